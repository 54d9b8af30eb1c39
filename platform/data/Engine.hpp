#pragma once
// The engine components: the inner connection ("Connection"), the inner
// query ("Query"), the inner command ("Command") and the inner SQL monitor
// ("SQLMonitor") that the database-neutral components own. One engine (the
// back-end of Backend.hpp) serves every engine kind; the kind selects the
// options and events each kind has.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/component/Component.hpp"
#include "platform/component/StringList.hpp"
#include "platform/data/Backend.hpp"
#include "platform/data/Field.hpp"
#include "platform/data/Param.hpp"

namespace platform::data {

// The Oracle session engine, the SQL Server engine, and the generic one.
enum class EngineKind : std::uint8_t { OracleSession, SqlServer, Ado };

enum class TraceFlag : std::uint8_t {
  tfQPrepare, tfQExecute, tfQFetch, tfError, tfStmt, tfConnect, tfTransact, tfBlob, tfService, tfMisc, tfParams,
};

using component::Component;
using component::NotifyEvent;

class DbDataSet;
class DbCommand;
class DbMonitor;

// The options a connection of each kind records; the back-end applies the
// connection string, the rest are kept for whoever reads them.
struct ConnectionOptions {
  bool keepDesignConnected = true;  // both Devart-like kinds
  bool loginPrompt = true;
  bool enableIntegers = true;       // Oracle session: integer mapping of numbers
  bool pooling = false;
  bool disconnectedMode = false;
  std::int32_t maxPoolSize = 100;
  std::int32_t minPoolSize = 0;
  std::string userName, server, password, database;
};

class DbConnection : public Component {
 public:
  DbConnection(Component* owner, EngineKind kind);
  ~DbConnection() override;

  [[nodiscard]] EngineKind Kind() const { return kind_; }
  [[nodiscard]] ConnectionOptions& Options() { return options_; }
  [[nodiscard]] const std::string& ConnectString() const { return connectString_; }
  void SetConnectString(std::string s) { connectString_ = std::move(s); }
  // Settings of the driver's own ("KEY=VALUE;..."), added after the
  // connection string when connecting, so that they hold whatever it says.
  std::string driverSettings;
  // The rows of a data set read forward only: 0 through the driver's own
  // fetch; N through a cursor declared on the server, read N rows a
  // statement (Backend::OpenCursor).
  std::size_t serverCursorBlock = 0;

  // False once a failure lost the link: the next statement connects anew.
  [[nodiscard]] bool Connected() const { return backend_ && backend_->Connected(); }
  void SetConnected(bool on);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  [[nodiscard]] bool InTransaction() const { return backend_ && backend_->InTransaction(); }
  void StartTransaction();
  // Raises the error that lost the link when the transaction was lost with
  // its session, however the driver answers.
  void Commit();
  void Rollback();
  // Whether the last error this connection received lost the link to the
  // server (DatabaseError::ConnectionLost); false again once it has
  // connected anew. A caller that catches an error by its text asks this to
  // know whether connecting again and running its work once more may help.
  [[nodiscard]] bool ConnectionLost() const { return lastErrorLost_; }

  // The last database error the session received (number, SQLSTATE and
  // message).
  [[nodiscard]] std::int32_t LastErrorCode() const { return lastErrorCode_; }
  [[nodiscard]] const std::string& LastErrorState() const { return lastErrorState_; }
  [[nodiscard]] const std::string& LastErrorMessage() const { return lastErrorMessage_; }

  // Runs a statement for a data set or command (opening the connection on
  // first use); fires will-execute and execute-complete, traces and the
  // error event. `command` is the command object the ADO-like kind passes:
  // nullptr for a query's record set.
  [[nodiscard]] std::vector<ResultSet> Run(Component& issuer, Component* command, const std::string& sql,
                             const std::vector<component::Variant>& values);
  // The same for a data set that reads its rows as they come (the events
  // and traces of Run), and the fetch of its next row, whose failure the
  // connection records and reports as it does a statement's.
  [[nodiscard]] std::unique_ptr<RowCursor> OpenCursor(Component& issuer, const std::string& sql,
                                        const std::vector<component::Variant>& values);
  [[nodiscard]] bool Fetch(Component& issuer, RowCursor& cursor, std::vector<component::Variant>& row);

  // Run on the back-end as soon as it has connected, before any event or
  // statement: a session setting the engine needs. When it raises, the link
  // is closed again and its error passes on as the connection's failure.
  std::function<void(Backend&)> SessionStart;

  // Events.
  NotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
  std::function<void(Component& sender, const DatabaseError& e, bool& fail)> OnError;  // Devart-like kinds
  std::function<void(DbConnection&, const DatabaseError* error)> OnConnectComplete;      // ADO-like
  std::function<void(DbConnection&, std::string& sql, Component*& command)> OnWillExecute;
  std::function<void(DbConnection&, const DatabaseError* error, Component* command, const std::string& sql)> OnExecuteComplete;
  std::function<void(DbConnection&, const DatabaseError* error)> OnCommitComplete;

  // Data sets and commands using this connection, in the order they came.
  [[nodiscard]] const std::vector<Component*>& DataSets() const { return dataSets_; }
  void Attach(Component& c);
  void Detach(Component& c);
  // Trace: every attached monitor hears it.
  void AddMonitor(DbMonitor& m);
  void RemoveMonitor(DbMonitor& m);
  void Trace(Component& sender, const std::string& text, TraceFlag flag);

  // With the generic kind, a statement announced without its command object
  // is matched by its text to an attached command, then to an attached data
  // set, when this says so (asked at every statement).
  std::function<bool()> MatchMissingCommand;

  // For tests and the components: the back-end in use (made on first use).
  [[nodiscard]] Backend& Engine();

 protected:
  void Notification(Component& c, component::Operation op) override;

 private:
  [[nodiscard]] Component* FindCommandFor(std::string_view statement) const;
  // Runs `work` for a statement of `issuer`, with the events and traces of
  // one.
  template <class Work>
  [[nodiscard]] auto Execute(Component& issuer, Component* command, const std::string& sql, Work&& work);
  void RecordError(Component& sender, const DatabaseError& e);
  void StartSession();
  EngineKind kind_;
  ConnectionOptions options_;
  std::string connectString_;
  std::unique_ptr<Backend> backend_;
  std::int32_t lastErrorCode_ = 0;
  std::string lastErrorState_, lastErrorMessage_;
  bool lastErrorLost_ = false;
  std::vector<Component*> dataSets_;
  std::vector<DbMonitor*> monitors_;
};

enum class CursorLocation : std::uint8_t { clUseServer, clUseClient };

// The events of a data set that the components pass on, in one table.
enum class DataSetEvent : std::uint8_t {
  AfterCancel, AfterClose, AfterDelete, AfterEdit, AfterExecute, AfterFetch, AfterInsert, AfterOpen,
  AfterPost, AfterRefresh, AfterScroll, AfterUpdateExecute, BeforeCancel, BeforeClose, BeforeDelete,
  BeforeEdit, BeforeFetch, BeforeInsert, BeforeOpen, BeforePost, BeforeRefresh, BeforeScroll,
  BeforeUpdateExecute, OnCalcFields, OnDeleteError, OnEditError, OnFilterRecord, OnNewRecord,
  OnPostError, OnUpdateError, OnUpdateRecord,
};
inline constexpr std::size_t kDataSetEventCount = static_cast<std::size_t>(DataSetEvent::OnUpdateRecord) + 1;
using DataSetEvents = std::array<NotifyEvent, kDataSetEventCount>;

// What a data set holds of its rows at one time.
struct HeldRows {
  std::size_t rows = 0;
  std::size_t bytes = 0;  // the values and the texts they own
};

// The message of an operation that would go back, or count the rows, on a
// data set that only goes forward.
inline constexpr std::string_view kDataSetUnidirecional =
    "Opera\xE7\xE3o n\xE3o permitida em um dataset unidirecional";

// The inner query: a statement that returns rows. A data set opened with
// `uniDirectional` reads its rows from the server as it moves forward and
// holds only the current one (the reports that write each row once); any
// other reads every row at open and can go back, count and locate.
class DbDataSet : public Component {
 public:
  DbDataSet(Component* owner, EngineKind kind);
  ~DbDataSet() override;

  [[nodiscard]] EngineKind Kind() const { return kind_; }
  [[nodiscard]] DbConnection* Connection() const { return connection_; }
  void SetConnection(DbConnection* c);

  [[nodiscard]] component::StringList& SQL() { return sql_; }
  [[nodiscard]] Params& GetParams() { return params_; }
  // Reads the parameters of the statement anew (names; each keeps the value
  // it had under that name).
  void RefreshParams();

  bool active = false;  // read through Active()
  std::string filter;
  bool filtered = false, paramCheck = true, readOnly = false, uniDirectional = false, cachedUpdates = false;
  std::string indexFieldNames, masterFields;
  Component* masterSource = nullptr;
  CursorLocation cursorLocation = CursorLocation::clUseClient;
  bool enableBCD = true, autoCommit = false, fetchAll = false, requiredFields = true, keepPrepared = false,
       autoPrepare = false;
  // A failed read of a field names this data set and the column.
  bool nameFailedReads = false;

  [[nodiscard]] bool Active() const { return active; }
  void SetActive(bool on) { on ? Open() : Close(); }
  void Open();
  void Close();

  // Run before the field definitions are read from the statement.
  std::function<void()> BeforeInitFieldDefs;
  DataSetEvents events;

  // Rows and the cursor. Opened forward only, RecordCount and Locate raise
  // DataError kDataSetUnidirecional, and so does First once past the first
  // row; RecNo counts the rows passed. A failure to read the next row
  // raises from Next, leaving the data set at its end.
  [[nodiscard]] std::size_t RecordCount() const;
  [[nodiscard]] bool IsEmpty() const { return active ? (Forward() ? cursor_ == 0 && rows_.empty() : rows_.empty()) : true; }
  [[nodiscard]] bool Eof() const { return !active || (Forward() ? rows_.empty() : cursor_ >= rows_.size()); }
  void First();
  void Next();
  [[nodiscard]] std::size_t RecNo() const { return cursor_; }
  // The most this data set held of its rows at once since it was opened.
  [[nodiscard]] HeldRows PeakHeld() const { return peak_; }
  // "A;B" and one value per key; case-insensitive and partial-key options.
  [[nodiscard]] bool Locate(std::string_view keyFields, const std::vector<component::Variant>& values, bool caseInsensitive,
              bool partialKey);
  // Further results of the statement that opened the data set.
  [[nodiscard]] std::size_t ResultCount() const { return results_.size(); }
  [[nodiscard]] const ResultSet& Result(std::size_t i) const { return results_.at(i); }

  // Fields: persistent ones (added before opening) or one per column.
  [[nodiscard]] std::size_t FieldCount() const { return fields_.size(); }
  [[nodiscard]] Field& Fields(std::size_t i) const { return *fields_.at(i); }
  [[nodiscard]] Field* FindField(std::string_view name) const;
  // DataError "NAME: Campo 'FIELD' não encontrado".
  [[nodiscard]] Field& FieldByName(std::string_view name) const;
  void AddField(Field& f);
  void RemoveField(Field& f);
  [[nodiscard]] const std::vector<Field*>& FieldList() const { return fields_; }

  // The value under the cursor for a field; what a Field reads.
  [[nodiscard]] const component::Variant& CurrentValue(const Field& f) const;
  // The statement as sent ("?" markers) and the values for the markers.
  [[nodiscard]] std::string PreparedText() const;

 protected:
  void Notification(Component& c, component::Operation op) override;

 private:
  void Fire(DataSetEvent e);
  void BindFields();
  [[nodiscard]] bool Forward() const { return static_cast<bool>(stream_); }
  // Reads the next row of the stream into rows_ (none past the last).
  void FetchRow();
  void Hold(const std::vector<std::vector<component::Variant>>& rows);
  EngineKind kind_;
  DbConnection* connection_ = nullptr;
  component::StringList sql_;
  Params params_;
  std::vector<ResultSet> results_;  // forward only: the columns alone
  // Every row, or, forward only, the current row (none at the end).
  std::vector<std::vector<component::Variant>> rows_;
  std::unique_ptr<RowCursor> stream_;  // forward only, until Close
  HeldRows peak_;
  std::size_t cursor_ = 0;
  std::vector<Field*> fields_;  // not owned: persistent ones belong to their owner, default ones to this
  std::vector<Field*> defaultFields_;  // owned through the component tree
};

// The inner command: a statement without rows.
class DbCommand : public Component {
 public:
  DbCommand(Component* owner, EngineKind kind);
  ~DbCommand() override;
  [[nodiscard]] EngineKind Kind() const { return kind_; }
  [[nodiscard]] DbConnection* Connection() const { return connection_; }
  void SetConnection(DbConnection* c);
  [[nodiscard]] component::StringList& SQL() { return sql_; }
  [[nodiscard]] Params& GetParams() { return params_; }
  void RefreshParams();
  bool paramCheck = true, autoCommit = false;
  void Prepare() { ++prepareCount_; prepared_ = true; }
  [[nodiscard]] bool Prepared() const { return prepared_; }
  [[nodiscard]] int PrepareCount() const { return prepareCount_; }
  // Rows changed by the last execution (-1 when not told).
  [[nodiscard]] std::int64_t Execute();
  std::function<void(Component& sender, bool result)> AfterExecute;

 protected:
  void Notification(Component& c, component::Operation op) override;

 private:
  EngineKind kind_;
  DbConnection* connection_ = nullptr;
  component::StringList sql_;
  Params params_;
  bool prepared_ = false;
  int prepareCount_ = 0;
};

// The inner monitor of the Devart-like kinds: hears the statements of the
// connection it is attached to.
class DbMonitor : public Component {
 public:
  DbMonitor(Component* owner) : Component(owner) {}
  ~DbMonitor() override;
  void SetConnection(DbConnection* c);
  [[nodiscard]] DbConnection* Connection() const { return connection_; }
  std::function<void(Component& sender, const std::string& text, TraceFlag flag)> OnSQL;

 protected:
  void Notification(Component& c, component::Operation op) override;

 private:
  DbConnection* connection_ = nullptr;
};

// Statement values for a data set's or command's parameters: one per marker.
[[nodiscard]] std::vector<component::Variant> MarkerValues(const std::vector<std::string>& names, const Params& params);

}  // namespace platform::data
