#pragma once
// The database-neutral components that the data modules place on their
// forms: the connection TXConnection and the data sets derived from
// TXDataSet (TXQuery, TXCommand, TXSQLMonitor). Each owns an inner engine
// component of the kind the registry configuration selects when it is
// created: "Connection", "Query", "Command" or "SQLMonitor".
//
// Links between them are references: a data set registers with its
// connection, which rebuilds the data set's inner part when its own engine
// changes (SwitchConnectionId). Parameters are always bound by name, never
// put into the statement text.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/Component.hpp"
#include "platform/component/StringList.hpp"
#include "platform/data/DataLink.hpp"
#include "platform/data/Engine.hpp"

namespace jov {

using platform::component::Component;
using platform::component::NotifyEvent;
using platform::data::CursorLocation;
using platform::data::DatabaseError;
using platform::data::DataSetEvent;
using platform::data::DataSetEvents;
using platform::data::Field;
using platform::data::Param;
using platform::data::Params;
using platform::data::TraceFlag;

// The four kinds of the maker's engines, then PostgreSQL over its ODBC
// driver, which runs on the generic engine.
enum class TXDBType : std::uint8_t { xdtCR_Oracle, xdtCR_MSSQL, xdtADO_Oracle, xdtADO_MSSQL, xdtODBC_PostgreSQL };

// From the registry: a database kind of "POSTGRESQL" (exactly) selects
// PostgreSQL whatever the connection type; otherwise "CORELAB" selects the
// Devart kinds, anything else ADO, and a database kind of "ORACLE"
// (exactly) the Oracle ones.
[[nodiscard]] TXDBType ChooseServerType(std::string_view connectionId);
[[nodiscard]] platform::data::EngineKind EngineOf(TXDBType type);
[[nodiscard]] bool IsDevart(TXDBType type);
[[nodiscard]] bool IsOracle(TXDBType type);
[[nodiscard]] bool IsPostgreSQL(TXDBType type);

class TXDataSet;

class TXConnection : public Component {
 public:
  explicit TXConnection(Component* owner);
  ~TXConnection() override;
  void Loaded() override;

  [[nodiscard]] bool Connected() const;
  void SetConnected(bool on);
  [[nodiscard]] std::string ConnectString() const;
  void SetConnectString(std::string_view text);
  [[nodiscard]] const std::string& Password() const;
  [[nodiscard]] const std::string& Server() const;
  [[nodiscard]] const std::string& UserName() const;
  [[nodiscard]] const std::string& Database() const { return database_; }
  void SetPassword(std::string_view s);
  void SetServer(std::string_view s);
  void SetUserName(std::string_view s);
  void SetDatabase(std::string_view s);
  [[nodiscard]] TXDBType ServerType() const { return type_; }
  // Takes effect at design time only.
  void SetServerType(TXDBType type);

  NotifyEvent AfterConnect, AfterDisconnect, BeforeConnect, BeforeDisconnect;
  std::function<void(Component& sender, const DatabaseError& e, bool& fail)> OnError;
  std::function<void(TXConnection& connection, const DatabaseError* error)> OnCommitComplete;

  void SwitchConnectionId(std::string_view connectionId);
  // False, as Connected, once the link was lost: the server ended the
  // transaction with the session.
  [[nodiscard]] bool InTransaction() const;
  void Rollback();
  // Whether the last failure on this connection lost the link to the server
  // (the driver's connection-failure states, SQLSTATE class 08, or the
  // server ending the session, "terminating connection", 57P01 and the
  // rest of 57P); false again once it has connected anew. The connection
  // then reads as not connected and the next query or command connects
  // again, so a caller that got the failure may run its work once more.
  // The error itself tells the same (DatabaseError::ConnectionLost).
  [[nodiscard]] bool ConnectionLost() const;
  // The database's number and text of the last error on the Devart kinds;
  // 0 and "" on ADO. PostgreSQL names its errors by SQLSTATE, not by number
  // (its driver reports 1 for every one): there the number is the SQLSTATE
  // read as a decimal number ("23505" is 23505), and 0 for a state that
  // holds a letter.
  [[nodiscard]] std::int32_t LastNativeError() const;
  [[nodiscard]] std::string LastErrorText() const;
  // The inner connection's open data sets.
  [[nodiscard]] std::size_t DataSetCount() const;
  [[nodiscard]] Component& DataSets(std::size_t index) const;

  void RegisterDataSet(TXDataSet& ds);
  void UnregisterDataSet(TXDataSet& ds);
  [[nodiscard]] const std::vector<TXDataSet*>& Registered() const { return dataSets_; }

  [[nodiscard]] platform::data::DbConnection& Inner() const { return *inner_; }
  [[nodiscard]] bool PoolingOn() const { return pooling_; }
  [[nodiscard]] std::int32_t PoolMax() const { return poolMax_; }
  [[nodiscard]] std::int32_t PoolMin() const { return poolMin_; }
  // Whether the settings were applied to the current inner connection.
  [[nodiscard]] bool SettingsApplied() const { return static_cast<bool>(inner_->BeforeConnect); }

 private:
  void CreateInnerConnection();
  void ApplyConnectionSettings();

  TXDBType type_;
  platform::data::DbConnection* inner_ = nullptr;  // owned, "Connection"
  std::vector<TXDataSet*> dataSets_;                // not owned
  bool connected_ = false;
  std::string connectString_, password_, server_, userName_, database_;
  bool pooling_ = false;
  std::int32_t poolMax_ = 100, poolMin_ = 0;
};

class TXDataSet : public Component {
 public:
  explicit TXDataSet(Component* owner);
  ~TXDataSet() override;
  [[nodiscard]] TXConnection* Connection() const { return connection_; }
  void SetConnection(TXConnection* connection);
  [[nodiscard]] TXDBType Type() const { return type_; }

  virtual void CreateInner(TXDBType type);
  virtual void FreeInner();
  virtual void ApplyInner();

 protected:
  void Notification(Component& c, platform::component::Operation op) override;
  TXDBType type_;
  TXConnection* connection_ = nullptr;
};

class TXQuery : public TXDataSet {
 public:
  explicit TXQuery(Component* owner);
  ~TXQuery() override;
  void Loaded() override;
  void CreateInner(TXDBType type) override;
  void FreeInner() override;
  void ApplyInner() override;

  [[nodiscard]] bool Active() const;
  void SetActive(bool on);
  [[nodiscard]] bool CachedUpdates() const;
  void SetCachedUpdates(bool on);
  [[nodiscard]] std::string Filter() const;
  void SetFilter(std::string_view f);
  [[nodiscard]] bool Filtered() const;
  void SetFiltered(bool on);
  [[nodiscard]] std::string IndexFieldNames() const;
  void SetIndexFieldNames(std::string_view names);
  [[nodiscard]] Component* MasterSource() const;
  void SetMasterSource(platform::data::DataSource* ds);
  [[nodiscard]] bool ParamCheck() const;
  void SetParamCheck(bool on);
  [[nodiscard]] Params& GetParams() { return params_; }
  [[nodiscard]] bool ReadOnly() const;
  void SetReadOnly(bool on);
  [[nodiscard]] platform::component::StringList& SQL();
  [[nodiscard]] bool UniDirectional() const;
  void SetUniDirectional(bool on);
  [[nodiscard]] platform::data::DataSource* DataSource() const { return dataSource_; }
  void SetDataSource(platform::data::DataSource* ds);
  [[nodiscard]] platform::data::DataSetProvider* Provider() const { return provider_; }
  void SetProvider(platform::data::DataSetProvider* p);
  [[nodiscard]] CursorLocation GetCursorLocation() const;
  void SetCursorLocation(CursorLocation c);
  DataSetEvents events;

  void Open();
  void Close();
  [[nodiscard]] bool IsEmpty() const;
  [[nodiscard]] Field* FieldByName(std::string_view name) const;
  [[nodiscard]] Param& ParamByName(std::string_view name) { return params_.ParamByName(name); }
  [[nodiscard]] bool Locate(std::string_view keyFields, const std::vector<platform::component::Variant>& values,
              bool caseInsensitive = false, bool partialKey = false);
  void SynchronizeParams();

  [[nodiscard]] platform::data::DbDataSet* Inner() const { return inner_; }

 protected:
  void Notification(Component& c, platform::component::Operation op) override;

 private:
  void SqlChanged();
  void CheckLinks();
  platform::data::DbDataSet* inner_ = nullptr;  // owned, "Query"
  bool active_ = false, activeFromForm_ = false, cachedUpdates_ = false, filtered_ = false, paramCheck_ = true,
       readOnly_ = false, uniDirectional_ = false;
  std::string filter_, indexFieldNames_;
  platform::data::DataSource* masterSource_ = nullptr;
  Params params_;
  platform::component::StringList sql_;
  platform::data::DataSource* dataSource_ = nullptr;
  platform::data::DataSetProvider* provider_ = nullptr;
  CursorLocation cursorLocation_ = CursorLocation::clUseClient;
};

class TXCommand : public TXDataSet {
 public:
  explicit TXCommand(Component* owner);
  ~TXCommand() override;
  void Loaded() override;
  void CreateInner(TXDBType type) override;
  void FreeInner() override;
  void ApplyInner() override;

  [[nodiscard]] platform::component::StringList& SQL();
  [[nodiscard]] bool ParamCheck() const;
  void SetParamCheck(bool on);
  [[nodiscard]] Params& GetParams() { return params_; }
  [[nodiscard]] Param& ParamByName(std::string_view name) { return params_.ParamByName(name); }
  std::function<void(Component& sender, bool result)> AfterExecute;

  void Execute();
  void SynchronizeParams();
  [[nodiscard]] platform::data::DbCommand* Inner() const { return inner_; }

 private:
  platform::data::DbCommand* inner_ = nullptr;  // owned, "Command"
  platform::component::StringList sql_;
  bool paramCheck_ = true;
  Params params_;
};

class TXSQLMonitor : public TXDataSet {
 public:
  explicit TXSQLMonitor(Component* owner);
  ~TXSQLMonitor() override;
  void Loaded() override;
  void CreateInner(TXDBType type) override;
  void FreeInner() override;
  void ApplyInner() override;
  std::function<void(Component& sender, const std::string& text, TraceFlag flag)> OnSQL;
  [[nodiscard]] platform::data::DbMonitor* Inner() const { return inner_; }

 private:
  platform::data::DbMonitor* inner_ = nullptr;  // owned, "SQLMonitor"; Devart kinds only
};

// Transfer of one value from a component's own parameter to the engine's:
// the data type, then the value converted to that type (NULL when it does
// not convert, told to the SQL monitors of `connection` when monitoring is
// on), an empty text as NULL, input direction.
void TransferParam(const Param& own, Param& engine, TXDBType type, TXConnection* connection, Component& sender);

// Adds to `own` every parameter of `engine` it lacks (by name), unassigned.
void AddMissingParams(Params& own, const Params& engine);

// The listing of parameters the monitor adds to a statement text.
[[nodiscard]] std::string ParameterListing(const Component* found, std::string_view statement);

}  // namespace jov
