#include "platform/odbc/Odbc.hpp"

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <type_traits>

namespace platform::odbc {

static_assert(std::is_same_v<SQLLEN, long>, "bound lengths are kept as long");

namespace {

[[nodiscard]] bool Ok(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

void Check(SQLRETURN r, SQLSMALLINT type, SQLHANDLE handle, std::string_view what) {
  if (!Ok(r)) throw Diagnostic(type, handle, what);
}

// The text as the driver manager takes it: a copy it may not change, but
// the interface is not const.
[[nodiscard]] SQLCHAR* Text(std::string& keep) { return reinterpret_cast<SQLCHAR*>(keep.data()); }

}  // namespace

OdbcError::OdbcError(std::string message, std::string sqlState, std::int32_t nativeError, bool connectionLost)
    : std::runtime_error(std::move(message)),
      sqlState_(std::move(sqlState)),
      nativeError_(nativeError),
      connectionLost_(connectionLost || IsConnectionLossState(sqlState_)) {}

bool OdbcError::IsConnectionLossState(std::string_view sqlState) {
  return sqlState.starts_with("08") || sqlState.starts_with("57P");
}

OdbcError Diagnostic(std::int16_t handleType, void* handle, std::string_view fallback) {
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  std::vector<SQLCHAR> message(1024);
  SQLSMALLINT length = 0;
  if (handle &&
      Ok(SQLGetDiagRec(handleType, handle, 1, state, &native, message.data(),
                       static_cast<SQLSMALLINT>(message.size()), &length))) {
    if (length >= static_cast<SQLSMALLINT>(message.size())) {
      message.resize(static_cast<std::size_t>(length) + 1);
      // result dropped: the first read gave the record; this one only its whole text
      (void)SQLGetDiagRec(handleType, handle, 1, state, &native, message.data(),
                          static_cast<SQLSMALLINT>(message.size()), &length);
    }
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), message.size() - 1);
    return OdbcError(std::string(reinterpret_cast<char*>(message.data()), n),
                     std::string(reinterpret_cast<char*>(state)), native);
  }
  return OdbcError(std::string(fallback), "HY000", 0);
}

Environment::Environment() {
  if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle_))) throw OdbcError("Ambiente ODBC n\xE3o alocado", "HY001", 0);
  const SQLRETURN r = SQLSetEnvAttr(handle_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!Ok(r)) {
    (void)SQLFreeHandle(SQL_HANDLE_ENV, handle_);  // result dropped: the error thrown is the answer
    throw OdbcError("ODBC 3 n\xE3o selecionado", "HY000", 0);
  }
}

// result dropped: a handle freed at the end has no one to tell
Environment::~Environment() { (void)SQLFreeHandle(SQL_HANDLE_ENV, handle_); }

Connection::Connection(Environment& env) {
  Check(SQLAllocHandle(SQL_HANDLE_DBC, env.Handle(), &handle_), SQL_HANDLE_ENV, env.Handle(), "Conex\xE3o ODBC n\xE3o alocada");
}

Connection::~Connection() {
  // result dropped: a link ended with its object has no one to tell
  if (connected_ || stale_) (void)SQLDisconnect(handle_);
  (void)SQLFreeHandle(SQL_HANDLE_DBC, handle_);  // result dropped: as above
}

bool Connection::Dead() const {
  SQLUINTEGER dead = SQL_CD_FALSE;
  return Ok(SQLGetConnectAttr(handle_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE;
}

void Connection::Fail(std::int16_t handleType, void* handle, std::string_view what) {
  OdbcError e = Diagnostic(handleType, handle, what);
  // psqlODBC reports some losses in a state of their own ("HY000 internal
  // SAVEPOINT failed") and only its dead flag tells.
  if (connected_ && !e.ConnectionLost() && Dead())
    e = OdbcError(e.what(), e.SqlState(), e.NativeError(), true);
  if (connected_ && e.ConnectionLost()) {
    connected_ = false;
    stale_ = true;
    if (!autoCommit_) lostTransaction_ = e;
  }
  throw e;
}

void Connection::Check(short result, std::int16_t handleType, void* handle, std::string_view what) {
  if (!Ok(result)) Fail(handleType, handle, what);
}

void Connection::Connect(std::string_view connectionString, int timeoutSeconds) {
  if (connected_) {
    connected_ = false;
    // result dropped: a link given up for a new one; the new one's failure is the answer
    (void)SQLDisconnect(handle_);
  } else if (stale_) {
    (void)SQLDisconnect(handle_);  // result dropped: the driver's view of a dead link: nothing to tell
  }
  stale_ = false;
  // Attributes outlive a session on the handle: a transaction's manual
  // commit mode must not reach the next one.
  // A handle left in manual commit would keep every later statement in a
  // transaction no one commits: the connection fails instead.
  if (!autoCommit_)
    ::platform::odbc::Check(SQLSetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT,
                                              reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), 0),
                            SQL_HANDLE_DBC, handle_, "Falha na conex\xE3o ODBC");
  autoCommit_ = true;
  if (timeoutSeconds > 0)
    // result dropped: a driver without a login time-out waits its own
    (void)SQLSetConnectAttr(handle_, SQL_ATTR_LOGIN_TIMEOUT,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)), 0);
  std::string keep(connectionString);
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  Check(SQLDriverConnect(handle_, nullptr, Text(keep), static_cast<SQLSMALLINT>(keep.size()), out,
                         sizeof out, &outLength, SQL_DRIVER_NOPROMPT),
        SQL_HANDLE_DBC, handle_, "Falha na conex\xE3o ODBC");
  connected_ = true;
}

void Connection::Disconnect() {
  if (stale_) {
    stale_ = false;
    (void)SQLDisconnect(handle_);  // result dropped: the link is dead already
    return;
  }
  if (!connected_) return;
  connected_ = false;
  ::platform::odbc::Check(SQLDisconnect(handle_), SQL_HANDLE_DBC, handle_, "Falha ao desconectar do ODBC");
}

void Connection::SetAutoCommit(bool on) {
  if (!on) lostTransaction_.reset();  // a new transaction: the lost one was given up
  if (connected_)
    Check(SQLSetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0),
          SQL_HANDLE_DBC, handle_, "Auto-commit do ODBC n\xE3o definido");
  autoCommit_ = on;
}

void Connection::EndTransaction(bool commit) {
  if (lostTransaction_) {
    const OdbcError lost = *lostTransaction_;
    lostTransaction_.reset();
    if (commit) throw lost;
    return;
  }
  try {
    Check(SQLEndTran(SQL_HANDLE_DBC, handle_, commit ? SQL_COMMIT : SQL_ROLLBACK), SQL_HANDLE_DBC, handle_,
          "Transa\xE7\xE3o ODBC n\xE3o encerrada");
  } catch (const OdbcError&) {
    lostTransaction_.reset();  // told now, by this very call
    throw;
  }
}
void Connection::Commit() { EndTransaction(true); }
void Connection::Rollback() { EndTransaction(false); }

Statement::Statement(Connection& connection) : connection_(connection) {
  connection_.Check(SQLAllocHandle(SQL_HANDLE_STMT, connection.Handle(), &handle_), SQL_HANDLE_DBC, connection.Handle(),
                    "Comando ODBC n\xE3o alocado");
}

void Statement::Check(short result, std::string_view what) { connection_.Check(result, SQL_HANDLE_STMT, handle_, what); }

// result dropped: a statement freed with its object has no one to tell
Statement::~Statement() { (void)SQLFreeHandle(SQL_HANDLE_STMT, handle_); }

void Statement::Prepare(std::string_view sql) {
  std::string keep(sql);
  Check(SQLPrepare(handle_, Text(keep), static_cast<SQLINTEGER>(keep.size())), "Falha ao preparar o comando ODBC");
}

std::size_t Statement::ParameterCount() {
  SQLSMALLINT n = 0;
  Check(SQLNumParams(handle_, &n), "Falha ao contar os par\xE2metros ODBC");
  return static_cast<std::size_t>(n);
}

void Statement::Bind(const std::vector<CellValue>& parameters) {
  // The buffers of the bindings before are freed below: a driver that kept
  // them would read freed memory at the next execution.
  Check(SQLFreeStmt(handle_, SQL_RESET_PARAMS), "Par\xE2metro ODBC n\xE3o associado");
  buffers_.assign(parameters.size(), {});
  lengths_.assign(parameters.size(), 0);
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    auto& buffer = buffers_[i];
    SQLLEN& length = lengths_[i];
    SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    auto put = [&](const void* p, std::size_t n) {
      buffer.resize(n + 1);  // never empty, so data() is a valid pointer
      if (n) std::memcpy(buffer.data(), p, n);
      length = static_cast<SQLLEN>(n);
    };
    const CellValue& v = parameters[i];
    if (std::holds_alternative<std::monostate>(v)) {
      put(nullptr, 0);
      length = SQL_NULL_DATA;
    } else if (auto* b = std::get_if<bool>(&v)) {
      const unsigned char bit = *b ? 1 : 0;
      put(&bit, 1);
      cType = SQL_C_BIT;
      sqlType = SQL_BIT;
    } else if (auto* n32 = std::get_if<std::int32_t>(&v)) {
      put(n32, sizeof *n32);
      cType = SQL_C_SLONG;
      sqlType = SQL_INTEGER;
      columnSize = 10;
    } else if (auto* n64 = std::get_if<std::int64_t>(&v)) {
      put(n64, sizeof *n64);
      cType = SQL_C_SBIGINT;
      sqlType = SQL_BIGINT;
      columnSize = 19;
    } else if (auto* d = std::get_if<double>(&v)) {
      put(d, sizeof *d);
      cType = SQL_C_DOUBLE;
      sqlType = SQL_DOUBLE;
      columnSize = 15;
    } else if (auto* t = std::get_if<Timestamp>(&v)) {
      SQL_TIMESTAMP_STRUCT ts{};
      ts.year = static_cast<SQLSMALLINT>(t->year);
      ts.month = static_cast<SQLUSMALLINT>(t->month);
      ts.day = static_cast<SQLUSMALLINT>(t->day);
      ts.hour = static_cast<SQLUSMALLINT>(t->hour);
      ts.minute = static_cast<SQLUSMALLINT>(t->minute);
      ts.second = static_cast<SQLUSMALLINT>(t->second);
      ts.fraction = t->fraction;
      put(&ts, sizeof ts);
      cType = SQL_C_TYPE_TIMESTAMP;
      sqlType = SQL_TYPE_TIMESTAMP;
      columnSize = 23;
      digits = 3;
    } else if (auto* s = std::get_if<std::string>(&v)) {
      put(s->data(), s->size());
      sqlType = SQL_UNKNOWN_TYPE;  // let the server infer it
      columnSize = std::max<std::size_t>(s->size(), 1);
    } else if (auto* by = std::get_if<Bytes>(&v)) {
      put(by->data.data(), by->data.size());
      cType = SQL_C_BINARY;
      sqlType = SQL_LONGVARBINARY;
      columnSize = std::max<std::size_t>(by->data.size(), 1);
    }
    Check(SQLBindParameter(handle_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, cType, sqlType, columnSize, digits,
                           buffer.data(), static_cast<SQLLEN>(buffer.size()), &length),
          "Par\xE2metro ODBC n\xE3o associado");
  }
}

void Statement::Execute(const std::vector<CellValue>& parameters) {
  Bind(parameters);
  const SQLRETURN r = SQLExecute(handle_);
  if (r != SQL_NO_DATA) Check(r, "Falha ao executar o comando ODBC");
}

void Statement::ExecDirect(std::string_view sql, const std::vector<CellValue>& parameters) {
  Bind(parameters);
  std::string keep(sql);
  const SQLRETURN r = SQLExecDirect(handle_, Text(keep), static_cast<SQLINTEGER>(keep.size()));
  if (r != SQL_NO_DATA) Check(r, "Falha ao executar o comando ODBC");
}

std::vector<ColumnInfo> Statement::Columns() {
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(handle_, &count), "Falha ao contar as colunas ODBC");
  std::vector<ColumnInfo> columns(static_cast<std::size_t>(count));
  for (SQLSMALLINT c = 1; c <= count; ++c) {
    SQLCHAR name[256];
    SQLSMALLINT nameLength = 0, type = 0, decimals = 0, nullable = 0;
    SQLULEN size = 0;
    Check(SQLDescribeCol(handle_, static_cast<SQLUSMALLINT>(c), name, sizeof name, &nameLength, &type, &size, &decimals, &nullable),
          "Coluna ODBC n\xE3o descrita");
    ColumnInfo& info = columns[static_cast<std::size_t>(c - 1)];
    info.name.assign(reinterpret_cast<char*>(name), std::min<std::size_t>(static_cast<std::size_t>(nameLength), sizeof name - 1));
    info.sqlType = type;
    info.size = size;
    info.decimals = decimals;
    info.nullable = nullable != SQL_NO_NULLS;
  }
  return columns;
}

std::int64_t Statement::RowCount() {
  SQLLEN n = -1;
  if (!Ok(SQLRowCount(handle_, &n))) return -1;
  return n;
}

bool Statement::Fetch() {
  const SQLRETURN r = SQLFetch(handle_);
  if (r == SQL_NO_DATA) return false;
  Check(r, "Falha ao ler a linha ODBC");
  return true;
}

// Reads a character or binary column in pieces until its end.
bool Statement::GetChunks(std::uint16_t column, std::int16_t cType, std::string& out) {
  out.clear();
  char piece[4096];
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN r = SQLGetData(handle_, column, cType, piece, sizeof piece, &indicator);
    if (r == SQL_NO_DATA) return true;
    Check(r, "Coluna ODBC n\xE3o lida");
    if (indicator == SQL_NULL_DATA) return false;
    const std::size_t room = cType == SQL_C_CHAR ? sizeof piece - 1 : sizeof piece;
    const std::size_t got = (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room) ? room : static_cast<std::size_t>(indicator);
    out.append(piece, got);
    if (r == SQL_SUCCESS) return true;
  }
}

CellValue Statement::Get(std::size_t column, std::int16_t sqlType) {
  const auto col = static_cast<SQLUSMALLINT>(column + 1);
  SQLLEN indicator = 0;
  auto fixed = [&](SQLSMALLINT cType, void* target, SQLLEN size) {
    Check(SQLGetData(handle_, col, cType, target, size, &indicator), "Coluna ODBC n\xE3o lida");
    return indicator != SQL_NULL_DATA;
  };
  switch (sqlType) {
    case SQL_BIT: {
      unsigned char b = 0;
      if (!fixed(SQL_C_BIT, &b, sizeof b)) return {};
      return b != 0;
    }
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER: {
      SQLINTEGER n = 0;
      if (!fixed(SQL_C_SLONG, &n, sizeof n)) return {};
      return static_cast<std::int32_t>(n);
    }
    case SQL_BIGINT: {
      SQLBIGINT n = 0;
      if (!fixed(SQL_C_SBIGINT, &n, sizeof n)) return {};
      return static_cast<std::int64_t>(n);
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
      double d = 0;
      if (!fixed(SQL_C_DOUBLE, &d, sizeof d)) return {};
      return d;
    }
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP: {
      SQL_TIMESTAMP_STRUCT ts{};
      if (!fixed(SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts)) return {};
      return Timestamp{ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, ts.fraction};
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: {
      Bytes b;
      if (!GetChunks(col, SQL_C_BINARY, b.data)) return {};
      return b;
    }
    default: {
      std::string s;
      if (!GetChunks(col, SQL_C_CHAR, s)) return {};
      return s;
    }
  }
}

bool Statement::MoreResults() {
  const SQLRETURN r = SQLMoreResults(handle_);
  if (r == SQL_NO_DATA) return false;
  Check(r, "Falha ao passar ao pr\xF3ximo resultado ODBC");
  return true;
}

// result dropped: a cursor that stayed open fails the next execution with its error
void Statement::CloseCursor() { (void)SQLFreeStmt(handle_, SQL_CLOSE); }

}  // namespace platform::odbc
