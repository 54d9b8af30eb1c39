#pragma once
// A thin owner of unixODBC handles: an environment, a connection on it and
// statements on the connection, each freed by its destructor. Every failed
// call raises OdbcError with the first diagnostic record (SQLSTATE, the
// driver's native error number and its message).
//
// A failure that lost the link to the server (ConnectionLost) closes the
// connection: Connected() reads false, and the next Connect starts a new
// session. Work of a transaction open at that moment is gone with the
// session, and drivers answer a later SQLEndTran with success once they
// have marked the link dead; so the next Commit raises the error that lost
// it, once.
//
// Parameters are bound by position ("?" markers); texts are sent as
// character data of unknown server type, so that the server infers the type
// from where the marker stands (a day/month/year text compares with a date).
// Results are read column by column with SQLGetData into a CellValue;
// NUMERIC and DECIMAL columns as their text, so that no digit is lost to a
// binary double.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::odbc {

class OdbcError : public std::runtime_error {
 public:
  // `connectionLost` adds the driver's word to what the state tells.
  OdbcError(std::string message, std::string sqlState, std::int32_t nativeError, bool connectionLost = false);
  [[nodiscard]] const std::string& SqlState() const { return sqlState_; }
  [[nodiscard]] std::int32_t NativeError() const { return nativeError_; }
  // The link to the server failed or is gone: a connection-failure state,
  // the server ending the session, or the driver's word that the
  // connection is dead.
  [[nodiscard]] bool ConnectionLost() const { return connectionLost_; }

  // SQLSTATE class 08 (connection exception: 08001 not connected, 08S01
  // link failure, ...) and PostgreSQL's 57P0x (the server ends the
  // session: shut down, crashed, dropped the database, idle too long). Not
  // 57014, a cancelled statement on a live session.
  [[nodiscard]] static bool IsConnectionLossState(std::string_view sqlState);

 private:
  std::string sqlState_;
  std::int32_t nativeError_;
  bool connectionLost_;
};

struct Timestamp {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::uint32_t fraction = 0;  // nanoseconds
  [[nodiscard]] bool operator==(const Timestamp&) const = default;
};

struct Bytes {
  std::string data;
  [[nodiscard]] bool operator==(const Bytes&) const = default;
};

// One parameter or one column value. monostate is NULL.
using CellValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, Timestamp, std::string, Bytes>;

// What a result column holds, from SQLDescribeCol.
struct ColumnInfo {
  std::string name;
  std::int16_t sqlType = 0;  // SQL_INTEGER, SQL_VARCHAR, ...
  std::uint64_t size = 0;
  std::int16_t decimals = 0;
  bool nullable = true;
};

class Environment {
 public:
  Environment();
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  [[nodiscard]] void* Handle() const { return handle_; }

 private:
  void* handle_ = nullptr;
};

class Connection {
 public:
  explicit Connection(Environment& env);
  ~Connection();  // disconnects when connected
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // SQLDriverConnect without a prompt; `timeoutSeconds` 0 leaves the driver's.
  // A transaction lost with the previous session stays to be reported.
  void Connect(std::string_view connectionString, int timeoutSeconds = 0);
  // Ends the session; a lost transaction stays to be reported.
  void Disconnect();
  // False once a failure lost the link.
  [[nodiscard]] bool Connected() const { return connected_; }

  void SetAutoCommit(bool on);
  [[nodiscard]] bool AutoCommit() const { return autoCommit_; }
  // Raises the error that lost a transaction, once, in place of committing.
  void Commit();
  // Of a lost transaction there is nothing left to roll back: it is only
  // forgotten.
  void Rollback();
  // Whether the link was lost while a transaction was open, and neither
  // Commit nor Rollback nor a new transaction (SetAutoCommit false) has yet
  // been told.
  [[nodiscard]] bool TransactionLost() const { return lostTransaction_.has_value(); }
  [[nodiscard]] void* Handle() const { return handle_; }

 private:
  friend class Statement;
  // Raises the diagnostic of a failed call on this connection or one of its
  // statements, closing the connection first when the link is lost.
  [[noreturn]] void Fail(std::int16_t handleType, void* handle, std::string_view what);
  void Check(short result, std::int16_t handleType, void* handle, std::string_view what);
  // Whether the driver says the connection is dead (false when it cannot tell).
  [[nodiscard]] bool Dead() const;
  void EndTransaction(bool commit);
  void* handle_ = nullptr;
  bool connected_ = false;
  // The handle still holds a session the driver found dead: it needs its
  // SQLDisconnect before it is used again or freed.
  bool stale_ = false;
  bool autoCommit_ = true;
  std::optional<OdbcError> lostTransaction_;
};

// A statement ends before its connection disconnects or connects again:
// the driver frees its statements with the session.
class Statement {
 public:
  explicit Statement(Connection& connection);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Prepare(std::string_view sql);
  // Binds values to the markers in order (replacing earlier bindings) and
  // executes the prepared statement. The values must outlive Execute.
  void Execute(const std::vector<CellValue>& parameters);
  // Prepare and execute in one step.
  void ExecDirect(std::string_view sql, const std::vector<CellValue>& parameters);
  [[nodiscard]] std::size_t ParameterCount();

  // Of the current result: its columns (none for a statement without rows),
  // the rows it changed (-1 when the driver does not tell).
  [[nodiscard]] std::vector<ColumnInfo> Columns();
  [[nodiscard]] std::int64_t RowCount();
  [[nodiscard]] bool Fetch();  // false past the last row
  [[nodiscard]] CellValue Get(std::size_t column, std::int16_t sqlType);
  // Moves to the next result; false when there is none.
  [[nodiscard]] bool MoreResults();
  void CloseCursor();

 private:
  void Bind(const std::vector<CellValue>& parameters);
  void Check(short result, std::string_view what);
  [[nodiscard]] bool GetChunks(std::uint16_t column, std::int16_t cType, std::string& out);
  Connection& connection_;
  void* handle_ = nullptr;
  // Buffers bound to the markers; kept until the next bind.
  std::vector<std::vector<unsigned char>> buffers_;
  std::vector<long> lengths_;
};

// The diagnostic of a failed call on a handle of type `handleType`.
[[nodiscard]] OdbcError Diagnostic(std::int16_t handleType, void* handle, std::string_view fallback);

}  // namespace platform::odbc
