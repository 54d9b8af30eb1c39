#pragma once
// What the engine components need from a database client: connect with a
// connection string, run one statement with positional values and get every
// result it gives, and end transactions. The ODBC back-end serves
// production and the tests against a real server; tests of the components
// themselves put a recording back-end in its place (SetBackendFactory).

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/Variant.hpp"
#include "platform/data/FieldType.hpp"

namespace platform::data {

// An error reported by the database: its message, SQLSTATE and the
// server's own error number, and whether it lost the link to the server.
class DatabaseError : public std::runtime_error {
 public:
  DatabaseError(std::string message, std::string sqlState = {}, std::int32_t nativeError = 0,
                bool connectionLost = false)
      : std::runtime_error(std::move(message)),
        sqlState_(std::move(sqlState)),
        nativeError_(nativeError),
        connectionLost_(connectionLost) {}
  [[nodiscard]] const std::string& SqlState() const { return sqlState_; }
  [[nodiscard]] std::int32_t NativeError() const { return nativeError_; }
  // The link to the server failed or is gone (the back-end decides: for
  // ODBC a connection-failure state, class 08, the server ending the
  // session, 57P0x, or the driver's word that the connection is dead). The
  // back-end then reads as not connected, and the next statement connects
  // anew; what the session had not committed is gone.
  [[nodiscard]] bool ConnectionLost() const { return connectionLost_; }

 private:
  std::string sqlState_;
  std::int32_t nativeError_;
  bool connectionLost_;
};

struct ColumnDef {
  std::string name;
  FieldType type = FieldType::String;
  std::size_t size = 0;
};

struct ResultSet {
  std::vector<ColumnDef> columns;  // empty for a statement without rows
  std::vector<std::vector<component::Variant>> rows;
  std::int64_t rowsAffected = -1;
};

// The rows of one statement read as they come from the server, for a data
// set that only goes forward: the columns of the statement's first result
// that has columns, then one row at a time. However many rows the result
// has, a cursor holds a bounded number of them (the driver's fetch block).
class RowCursor {
 public:
  virtual ~RowCursor() = default;
  // Empty when no result of the statement has columns.
  [[nodiscard]] const std::vector<ColumnDef>& Columns() const { return columns_; }
  // The next row into `row` (one value per column); false past the last
  // one, and from then on. Raises DatabaseError: a failure part-way through
  // the rows is the statement's failure, never a short result.
  [[nodiscard]] virtual bool Fetch(std::vector<component::Variant>& row) = 0;

 protected:
  std::vector<ColumnDef> columns_;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual void Connect(std::string_view connectionString) = 0;
  virtual void Disconnect() = 0;
  // False once a failure lost the link.
  [[nodiscard]] virtual bool Connected() const = 0;
  // Runs one statement ("?" markers) with a value per marker (Null for
  // NULL); every result it gives, in order. Raises DatabaseError.
  [[nodiscard]] virtual std::vector<ResultSet> Run(std::string_view sql, const std::vector<component::Variant>& values) = 0;
  // Runs one statement as Run does and gives its rows through a cursor, as
  // the server sends them. The cursor lives no longer than the session:
  // once the back-end disconnects or connects again, its Fetch raises.
  // With `serverBlock` 0 the rows come through the driver's own fetch;
  // with N the statement (one query) is read through a cursor the back-end
  // declares on the server, N rows a statement, within a transaction (the
  // caller's when one is open, else one of the back-end's own that ends
  // with its last cursor): a failure part-way is then the failure of one
  // statement like any other, whatever the driver would make of it in the
  // middle of its own fetch.
  // This one runs the statement whole and serves its rows from memory, for
  // back-ends that cannot do better.
  [[nodiscard]] virtual std::unique_ptr<RowCursor> OpenCursor(std::string_view sql,
                                                              const std::vector<component::Variant>& values,
                                                              std::size_t serverBlock);
  // A statement that sets up the session (its values bound to its markers;
  // whatever rows it gives are not read), run right after connecting.
  // Raises DatabaseError.
  virtual void SetSession(std::string_view sql, const std::vector<component::Variant>& values = {}) {
    (void)Run(sql, values);  // result dropped: a setting's answer is the value it set
  }
  virtual void StartTransaction() = 0;
  // Raises, never returns normally, when the link was lost while the
  // transaction was open: the loss's error (ConnectionLost), once.
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // False on a lost link: the server has ended the transaction.
  [[nodiscard]] virtual bool InTransaction() const = 0;
};

using BackendFactory = std::function<std::unique_ptr<Backend>()>;

// The back-end new connections get; ODBC unless a test replaced it.
[[nodiscard]] std::unique_ptr<Backend> NewBackend();
// Replaces the factory; an empty one restores ODBC. Returns the previous one.
[[nodiscard]] BackendFactory SetBackendFactory(BackendFactory factory);

[[nodiscard]] std::unique_ptr<Backend> NewOdbcBackend();

}  // namespace platform::data
