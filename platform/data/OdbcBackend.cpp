// The ODBC back-end: one environment and connection per back-end, one
// statement per Run, every row of every result read at once; or, through a
// cursor, the rows of the first result read one SQLFetch at a time, or a
// block at a time from a cursor the back-end declares on the server.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/component/DateTime.hpp"
#include "platform/component/FloatText.hpp"
#include "platform/data/Backend.hpp"
#include "platform/odbc/Odbc.hpp"

namespace platform::data {

namespace {

using component::Variant;
namespace odbc = platform::odbc;

[[nodiscard]] FieldType TypeOfColumn(const odbc::ColumnInfo& c) {
  switch (c.sqlType) {
    case SQL_CHAR: return FieldType::FixedChar;
    case SQL_VARCHAR: return FieldType::String;
    case SQL_LONGVARCHAR: return FieldType::Memo;
    case -8 /* SQL_WCHAR */:
    case -9 /* SQL_WVARCHAR */: return FieldType::WideString;
    case -10 /* SQL_WLONGVARCHAR */: return FieldType::Memo;
    case SQL_SMALLINT:
    case -6 /* SQL_TINYINT */: return FieldType::Smallint;
    case SQL_INTEGER: return FieldType::Integer;
    case -5 /* SQL_BIGINT */: return FieldType::LargeInt;
    case -7 /* SQL_BIT */: return FieldType::Boolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return FieldType::Float;
    case SQL_NUMERIC:
    case SQL_DECIMAL: return FieldType::BCD;  // exact: read as decimal text
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_TYPE_TIMESTAMP: return FieldType::DateTime;
    case -2 /* SQL_BINARY */: return FieldType::Bytes;
    case -3 /* SQL_VARBINARY */: return FieldType::VarBytes;
    case -4 /* SQL_LONGVARBINARY */: return FieldType::Blob;
    case -11 /* SQL_GUID */: return FieldType::Guid;
    default: return FieldType::String;
  }
}

[[nodiscard]] bool IsExactNumber(std::int16_t sqlType) { return sqlType == SQL_NUMERIC || sqlType == SQL_DECIMAL; }

// The driver's text of a NUMERIC or DECIMAL value as a Decimal; a text that
// is no number (a driver's odd form) stays a text rather than fail the read.
[[nodiscard]] Variant ExactNumber(const Variant& text) {
  std::string canonical;
  if (!component::TryParseDecimal(text.AsString(), canonical)) return text;
  return Variant::Decimal(canonical);
}

[[nodiscard]] odbc::CellValue ToCell(const Variant& v) {
  using component::VarType;
  switch (v.Type()) {
    case VarType::Empty:
    case VarType::Null: return {};
    case VarType::Boolean: return v.AsBoolean();
    case VarType::Integer: return v.AsInteger();
    case VarType::Int64: return v.AsInt64();
    case VarType::Double: return v.AsDouble();
    case VarType::Date: {
      const auto d = component::DecodeDate(v.AsDateTime());
      const auto t = component::DecodeTime(v.AsDateTime());
      return odbc::Timestamp{d.year, d.month, d.day, t.hour, t.minute, t.second,
                             static_cast<std::uint32_t>(t.millisecond) * 1000000u};
    }
    case VarType::String: return v.AsString();
    case VarType::Decimal: return v.DecimalText();  // the exact digits, typed by the server
  }
  return {};
}

[[nodiscard]] std::vector<odbc::CellValue> ToCells(const std::vector<Variant>& values) {
  std::vector<odbc::CellValue> cells;
  cells.reserve(values.size());
  for (const Variant& v : values) cells.push_back(ToCell(v));
  return cells;
}

[[nodiscard]] Variant FromCell(const odbc::CellValue& c) {
  struct Visit {
    [[nodiscard]] Variant operator()(std::monostate) const { return Variant::Null(); }
    [[nodiscard]] Variant operator()(bool b) const { return Variant(b); }
    [[nodiscard]] Variant operator()(std::int32_t n) const { return Variant(n); }
    [[nodiscard]] Variant operator()(std::int64_t n) const { return Variant(n); }
    [[nodiscard]] Variant operator()(double d) const { return Variant(d); }
    [[nodiscard]] Variant operator()(const odbc::Timestamp& t) const {
      const bool timeOnly = t.year == 0;
      const component::DateTime date = timeOnly ? component::DateTime{} : component::EncodeDate(t.year, t.month, t.day);
      return Variant(component::CombineDateTime(
          date, component::EncodeTime(t.hour, t.minute, t.second, static_cast<int>(t.fraction / 1000000u))));
    }
    [[nodiscard]] Variant operator()(const std::string& s) const { return Variant(s); }
    [[nodiscard]] Variant operator()(const odbc::Bytes& b) const { return Variant(b.data); }
  };
  return std::visit(Visit{}, c);
}

[[nodiscard]] std::vector<ColumnDef> ColumnDefs(const std::vector<odbc::ColumnInfo>& columns) {
  std::vector<ColumnDef> defs;
  defs.reserve(columns.size());
  for (const auto& c : columns) defs.push_back(ColumnDef{c.name, TypeOfColumn(c), static_cast<std::size_t>(c.size)});
  return defs;
}

// The current row of the statement, one value per column.
void ReadRow(odbc::Statement& statement, const std::vector<odbc::ColumnInfo>& columns, std::vector<Variant>& row) {
  row.clear();
  row.reserve(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    Variant v = FromCell(statement.Get(i, columns[i].sqlType));
    if (IsExactNumber(columns[i].sqlType) && v.Type() == component::VarType::String) v = ExactNumber(v);
    if (columns[i].sqlType == SQL_TYPE_TIME && !v.IsNull())
      v = Variant(component::DateTime{v.AsDateTime().days - static_cast<long long>(v.AsDateTime().days)});
    row.push_back(std::move(v));
  }
}

template <class F>
void Guard(F&& f) {
  try {
    f();
  } catch (const odbc::OdbcError& e) {
    throw DatabaseError(e.what(), e.SqlState(), e.NativeError(), e.ConnectionLost());
  }
}

// The rows of a result, read to its end.
void ReadRows(odbc::Statement& statement, const std::vector<odbc::ColumnInfo>& columns,
              std::vector<std::vector<Variant>>& rows) {
  while (statement.Fetch()) {
    std::vector<Variant> row;
    ReadRow(statement, columns, row);
    rows.push_back(std::move(row));
  }
}

constexpr std::string_view kCursorSemSessao = "A sess\xE3o do cursor terminou antes da sua \xFAltima linha";

// A cursor a back-end has open. Its statements live in the back-end's
// session: the back-end tells every open cursor before that session ends.
class BackendCursor : public RowCursor {
 public:
  // The session is ending (disconnect, a new connect, the back-end goes):
  // the cursor sends nothing more, and its Fetch raises from now on.
  virtual void SessionEnded() = 0;
};

struct OpenCursors {
  std::vector<BackendCursor*> list;
};

// The driver's cursor: one SQLFetch a row. The statement stays open while
// rows remain, and is freed at the last one, which ends the server's
// cursor.
class OdbcCursor final : public BackendCursor {
 public:
  OdbcCursor(std::shared_ptr<OpenCursors> open, std::unique_ptr<odbc::Statement> statement,
             std::vector<odbc::ColumnInfo> columns)
      : open_(std::move(open)), statement_(std::move(statement)), info_(std::move(columns)) {
    columns_ = ColumnDefs(info_);
    if (columns_.empty()) statement_.reset();
    else open_->list.push_back(this);
  }
  ~OdbcCursor() override { Release(); }

  [[nodiscard]] bool Fetch(std::vector<Variant>& row) override {
    if (done_) return false;
    if (!statement_) throw DatabaseError(std::string(kCursorSemSessao), "08003", 0, true);
    bool more = false;
    try {
      Guard([&] {
        more = statement_->Fetch();
        if (more) ReadRow(*statement_, info_, row);
      });
    } catch (const DatabaseError&) {
      // No row follows a failed one: the cursor, and on the server the
      // transaction it ran in, end here rather than at the data set's close.
      done_ = true;
      Release();
      throw;
    }
    if (!more) {
      done_ = true;
      Release();
    }
    return more;
  }

  void SessionEnded() override { Release(); }

 private:
  void Release() {
    if (!statement_) return;
    statement_.reset();
    std::erase(open_->list, this);
  }
  std::shared_ptr<OpenCursors> open_;
  std::unique_ptr<odbc::Statement> statement_;
  std::vector<odbc::ColumnInfo> info_;
  bool done_ = false;
};

class OdbcBackend;

// A cursor declared on the server by the back-end's own statements, read a
// block of rows at a time, each block a FETCH statement of its own: a
// failure of any block (a value the session's encoding lacks, a statement
// time-out, the session ended) is that statement's error, which the driver
// reports as it reports any other. Its statements are PostgreSQL's:
//   DECLARE name NO SCROLL CURSOR FOR query      (at open, with the values)
//   FETCH FORWARD n FROM name                    (at open, then per block)
//   CLOSE name                                   (after the rows, or early)
// It runs in a transaction: the caller's when one is open, else one the
// back-end starts for its cursors and ends when the last of them ends
// (committed when every one ended well, else rolled back). Statements run
// on the session meanwhile run in that transaction.
class DeclaredCursor final : public BackendCursor {
 public:
  DeclaredCursor(OdbcBackend& backend, std::string name, std::size_t block)
      : backend_(&backend), name_(std::move(name)), block_(block) {}
  ~DeclaredCursor() override;

  // Declares the cursor and reads its first block, which gives the
  // columns. Raises DatabaseError, having ended the cursor.
  void Declare(std::string_view sql, const std::vector<odbc::CellValue>& cells);
  [[nodiscard]] bool Fetch(std::vector<Variant>& row) override;
  void SessionEnded() override;

 private:
  void ReadBlock();
  // Ends the cursor: closed on the server when `ok`, and given back to the
  // back-end, which ends the transaction it ran in when it was the last.
  void End(bool ok);

  OdbcBackend* backend_;  // nullptr once the session ended
  std::string name_;
  std::size_t block_;
  std::vector<odbc::ColumnInfo> info_;
  std::vector<std::vector<Variant>> rows_;  // the current block
  std::size_t next_ = 0;
  bool more_ = true;  // the last block was whole: the server may have more
  bool done_ = false;
};

class OdbcBackend final : public Backend {
 public:
  ~OdbcBackend() override { EndCursors(); }

  void Connect(std::string_view connectionString) override {
    EndCursors();
    Guard([&] { connection_.Connect(connectionString); });
    inTransaction_ = false;
  }
  void Disconnect() override {
    inTransaction_ = false;
    EndCursors();
    Guard([&] { connection_.Disconnect(); });
  }
  [[nodiscard]] bool Connected() const override { return connection_.Connected(); }

  [[nodiscard]] std::vector<ResultSet> Run(std::string_view sql, const std::vector<Variant>& values) override {
    std::vector<ResultSet> results;
    Guard([&] {
      const std::vector<odbc::CellValue> cells = ToCells(values);
      odbc::Statement statement(connection_);
      statement.ExecDirect(sql, cells);
      do {
        ResultSet r;
        const auto columns = statement.Columns();
        r.columns = ColumnDefs(columns);
        if (columns.empty()) {
          r.rowsAffected = statement.RowCount();
        } else {
          ReadRows(statement, columns, r.rows);
          r.rowsAffected = static_cast<std::int64_t>(r.rows.size());
        }
        results.push_back(std::move(r));
      } while (statement.MoreResults());
    });
    return results;
  }

  [[nodiscard]] std::unique_ptr<RowCursor> OpenCursor(std::string_view sql, const std::vector<Variant>& values,
                                        std::size_t serverBlock) override {
    const std::vector<odbc::CellValue> cells = ToCells(values);
    if (serverBlock > 0) {
      StartCursorTransaction();
      auto cursor = std::make_unique<DeclaredCursor>(*this, "kx_cursor_" + std::to_string(++cursorNames_), serverBlock);
      open_->list.push_back(cursor.get());
      cursor->Declare(sql, cells);
      return cursor;
    }
    std::unique_ptr<RowCursor> cursor;
    Guard([&] {
      auto statement = std::make_unique<odbc::Statement>(connection_);
      statement->ExecDirect(sql, cells);
      auto columns = statement->Columns();
      while (columns.empty() && statement->MoreResults()) columns = statement->Columns();
      cursor = std::make_unique<OdbcCursor>(open_, std::move(statement), std::move(columns));
    });
    return cursor;
  }

  void StartTransaction() override {
    Guard([&] { connection_.SetAutoCommit(false); });
    inTransaction_ = true;
    // The caller's transaction takes over the one of the cursors open now.
    cursorTransaction_ = false;
  }
  void Commit() override { End(true); }
  void Rollback() override { End(false); }
  [[nodiscard]] bool InTransaction() const override { return inTransaction_ && connection_.Connected(); }

  // For DeclaredCursor.
  [[nodiscard]] odbc::Connection& Session() { return connection_; }
  // A declared cursor ended: it leaves the list, and the transaction the
  // back-end started for the cursors ends with the last of them. Raises
  // the error of that transaction's end (a link lost while it was open).
  void CursorEnded(BackendCursor& cursor, bool ok) {
    std::erase(open_->list, &cursor);
    if (!cursorTransaction_) return;
    cursorsOk_ = cursorsOk_ && ok;
    if (std::any_of(open_->list.begin(), open_->list.end(),
                    [](BackendCursor* c) { return dynamic_cast<DeclaredCursor*>(c) != nullptr; }))
      return;
    cursorTransaction_ = false;
    const bool commit = cursorsOk_;
    Guard([&] {
      if (commit) connection_.Commit(); else connection_.Rollback();
      connection_.SetAutoCommit(true);
    });
  }

 private:
  void StartCursorTransaction() {
    if (inTransaction_ || cursorTransaction_) return;
    Guard([&] { connection_.SetAutoCommit(false); });
    cursorTransaction_ = true;
    cursorsOk_ = true;
  }
  // The session is ending: every cursor is told, and the cursors'
  // transaction goes with the session (a loss it met is forgotten, not
  // left for the caller's next commit).
  void EndCursors() {
    for (BackendCursor* c : std::vector<BackendCursor*>(open_->list)) c->SessionEnded();
    open_->list.clear();
    if (!cursorTransaction_) return;
    cursorTransaction_ = false;
    try {
      connection_.Rollback();
      connection_.SetAutoCommit(true);
    } catch (const odbc::OdbcError&) {
      // The session ends next; its transaction ends with it.
    }
  }
  // A transaction lost with its session is ended here too: the commit
  // raises the loss, the rollback has nothing left to undo.
  void End(bool commit) {
    if (!inTransaction_ && !connection_.TransactionLost()) return;
    inTransaction_ = false;
    Guard([&] {
      if (commit) connection_.Commit(); else connection_.Rollback();
      connection_.SetAutoCommit(true);
    });
  }

  odbc::Environment environment_;
  odbc::Connection connection_{environment_};
  bool inTransaction_ = false;
  // The back-end started a transaction for its declared cursors, and
  // whether every one that ended so far ended well.
  bool cursorTransaction_ = false;
  bool cursorsOk_ = true;
  std::uint64_t cursorNames_ = 0;
  std::shared_ptr<OpenCursors> open_ = std::make_shared<OpenCursors>();
};

DeclaredCursor::~DeclaredCursor() {
  if (done_ || !backend_) return;
  try {
    End(true);  // closed part-way: what the session did meanwhile stays
  } catch (const DatabaseError&) {
    // A session already gone has no cursor left to close.
  }
}

void DeclaredCursor::Declare(std::string_view sql, const std::vector<odbc::CellValue>& cells) {
  try {
    Guard([&] {
      odbc::Statement statement(backend_->Session());
      statement.ExecDirect("DECLARE " + name_ + " NO SCROLL CURSOR FOR " + std::string(sql), cells);
    });
    ReadBlock();
  } catch (const DatabaseError&) {
    try {
      End(false);
    } catch (const DatabaseError&) {
      // The declaration's own failure is the one told.
    }
    throw;
  }
  columns_ = ColumnDefs(info_);
}

void DeclaredCursor::ReadBlock() {
  rows_.clear();
  next_ = 0;
  Guard([&] {
    odbc::Statement statement(backend_->Session());
    statement.ExecDirect("FETCH FORWARD " + std::to_string(block_) + " FROM " + name_, {});
    info_ = statement.Columns();
    ReadRows(statement, info_, rows_);
  });
  more_ = rows_.size() == block_;
}

[[nodiscard]] bool DeclaredCursor::Fetch(std::vector<Variant>& row) {
  if (done_) return false;
  if (!backend_) throw DatabaseError(std::string(kCursorSemSessao), "08003", 0, true);
  if (next_ == rows_.size()) {
    try {
      if (more_) ReadBlock();
      if (!more_ && next_ == rows_.size()) {
        End(true);
        return false;
      }
    } catch (const DatabaseError&) {
      // No row follows a failed block: the cursor and its transaction end
      // here, not at the data set's close.
      if (!done_) {
        try {
          End(false);
        } catch (const DatabaseError&) {
          // The block's own failure is the one told.
        }
      }
      throw;
    }
  }
  row = std::move(rows_[next_]);
  rows_[next_++] = {};
  return true;
}

void DeclaredCursor::SessionEnded() {
  backend_ = nullptr;
  rows_.clear();
  next_ = 0;
  more_ = false;
}

void DeclaredCursor::End(bool ok) {
  done_ = true;
  rows_.clear();
  next_ = 0;
  OdbcBackend* backend = std::exchange(backend_, nullptr);
  if (!backend) return;
  std::optional<DatabaseError> closing;
  if (ok) {
    try {
      Guard([&] {
        odbc::Statement statement(backend->Session());
        statement.ExecDirect("CLOSE " + name_, {});
      });
    } catch (const DatabaseError& e) {
      closing = e;
      ok = false;
    }
  }
  try {
    backend->CursorEnded(*this, ok);
  } catch (const DatabaseError&) {
    if (!closing) throw;  // else the close's failure is the one told
  }
  if (closing) throw *closing;
}

// The rows of a result already read whole.
class MemoryCursor final : public RowCursor {
 public:
  explicit MemoryCursor(ResultSet result) : rows_(std::move(result.rows)) { columns_ = std::move(result.columns); }
  [[nodiscard]] bool Fetch(std::vector<Variant>& row) override {
    if (next_ >= rows_.size()) return false;
    row = std::move(rows_[next_]);
    rows_[next_++] = {};
    return true;
  }

 private:
  std::vector<std::vector<Variant>> rows_;
  std::size_t next_ = 0;
};

[[nodiscard]] BackendFactory& Factory() {
  static BackendFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<RowCursor> Backend::OpenCursor(std::string_view sql, const std::vector<Variant>& values, std::size_t) {
  std::vector<ResultSet> results = Run(sql, values);
  const auto first = std::find_if(results.begin(), results.end(), [](const ResultSet& r) { return !r.columns.empty(); });
  return std::make_unique<MemoryCursor>(first == results.end() ? ResultSet{} : std::move(*first));
}

std::unique_ptr<Backend> NewOdbcBackend() { return std::make_unique<OdbcBackend>(); }

std::unique_ptr<Backend> NewBackend() { return Factory() ? Factory()() : NewOdbcBackend(); }

BackendFactory SetBackendFactory(BackendFactory factory) {
  BackendFactory old = std::move(Factory());
  Factory() = std::move(factory);
  return old;
}

}  // namespace platform::data
