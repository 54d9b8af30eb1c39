// The ODBC back-end: one environment and connection per back-end, one
// statement per Run, every row of every result read at once; or, through a
// cursor, the rows of the first result read one SQLFetch at a time.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>

#include "platform/component/DateTime.hpp"
#include "platform/component/FloatText.hpp"
#include "platform/data/Backend.hpp"
#include "platform/odbc/Odbc.hpp"

namespace platform::data {

namespace {

using component::Variant;
namespace odbc = platform::odbc;

FieldType TypeOfColumn(const odbc::ColumnInfo& c) {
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

bool IsExactNumber(std::int16_t sqlType) { return sqlType == SQL_NUMERIC || sqlType == SQL_DECIMAL; }

// The driver's text of a NUMERIC or DECIMAL value as a Decimal; a text that
// is no number (a driver's odd form) stays a text rather than fail the read.
Variant ExactNumber(const Variant& text) {
  std::string canonical;
  if (!component::TryParseDecimal(text.AsString(), canonical)) return text;
  return Variant::Decimal(canonical);
}

odbc::CellValue ToCell(const Variant& v) {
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

std::vector<odbc::CellValue> ToCells(const std::vector<Variant>& values) {
  std::vector<odbc::CellValue> cells;
  cells.reserve(values.size());
  for (const Variant& v : values) cells.push_back(ToCell(v));
  return cells;
}

Variant FromCell(const odbc::CellValue& c) {
  struct Visit {
    Variant operator()(std::monostate) const { return Variant::Null(); }
    Variant operator()(bool b) const { return Variant(b); }
    Variant operator()(std::int32_t n) const { return Variant(n); }
    Variant operator()(std::int64_t n) const { return Variant(n); }
    Variant operator()(double d) const { return Variant(d); }
    Variant operator()(const odbc::Timestamp& t) const {
      const bool timeOnly = t.year == 0;
      const component::DateTime date = timeOnly ? component::DateTime{} : component::EncodeDate(t.year, t.month, t.day);
      return Variant(component::CombineDateTime(
          date, component::EncodeTime(t.hour, t.minute, t.second, static_cast<int>(t.fraction / 1000000u))));
    }
    Variant operator()(const std::string& s) const { return Variant(s); }
    Variant operator()(const odbc::Bytes& b) const { return Variant(b.data); }
  };
  return std::visit(Visit{}, c);
}

std::vector<ColumnDef> ColumnDefs(const std::vector<odbc::ColumnInfo>& columns) {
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

class OdbcCursor;

// The cursors a back-end has open: their statements are freed before its
// session ends, since the driver frees them with it.
struct OpenCursors {
  std::vector<OdbcCursor*> list;
};

// The statement stays open while rows remain, and is freed at the last one,
// which ends the server's cursor.
class OdbcCursor final : public RowCursor {
 public:
  OdbcCursor(std::shared_ptr<OpenCursors> open, std::unique_ptr<odbc::Statement> statement,
             std::vector<odbc::ColumnInfo> columns)
      : open_(std::move(open)), statement_(std::move(statement)), info_(std::move(columns)) {
    columns_ = ColumnDefs(info_);
    if (columns_.empty()) statement_.reset();
    else open_->list.push_back(this);
  }
  ~OdbcCursor() override { Release(); }

  bool Fetch(std::vector<Variant>& row) override {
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

  // Frees the statement (the session is ending, or the rows are over).
  void Release() {
    if (!statement_) return;
    statement_.reset();
    std::erase(open_->list, this);
  }

 private:
  static constexpr std::string_view kCursorSemSessao = "A sess\xE3o do cursor terminou antes da sua \xFAltima linha";
  std::shared_ptr<OpenCursors> open_;
  std::unique_ptr<odbc::Statement> statement_;
  std::vector<odbc::ColumnInfo> info_;
  bool done_ = false;
};

class OdbcBackend final : public Backend {
 public:
  ~OdbcBackend() override { ReleaseCursors(); }

  void Connect(std::string_view connectionString) override {
    ReleaseCursors();
    Guard([&] { connection_.Connect(connectionString); });
    inTransaction_ = false;
  }
  void Disconnect() override {
    inTransaction_ = false;
    ReleaseCursors();
    Guard([&] { connection_.Disconnect(); });
  }
  bool Connected() const override { return connection_.Connected(); }

  std::vector<ResultSet> Run(std::string_view sql, const std::vector<Variant>& values) override {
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
          while (statement.Fetch()) {
            std::vector<Variant> row;
            ReadRow(statement, columns, row);
            r.rows.push_back(std::move(row));
          }
          r.rowsAffected = static_cast<std::int64_t>(r.rows.size());
        }
        results.push_back(std::move(r));
      } while (statement.MoreResults());
    });
    return results;
  }

  std::unique_ptr<RowCursor> OpenCursor(std::string_view sql, const std::vector<Variant>& values) override {
    std::unique_ptr<RowCursor> cursor;
    Guard([&] {
      const std::vector<odbc::CellValue> cells = ToCells(values);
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
  }
  void Commit() override { End(true); }
  void Rollback() override { End(false); }
  bool InTransaction() const override { return inTransaction_ && connection_.Connected(); }

 private:
  void ReleaseCursors() {
    for (OdbcCursor* c : std::vector<OdbcCursor*>(open_->list)) c->Release();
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
  std::shared_ptr<OpenCursors> open_ = std::make_shared<OpenCursors>();
};

// The rows of a result already read whole.
class MemoryCursor final : public RowCursor {
 public:
  explicit MemoryCursor(ResultSet result) : rows_(std::move(result.rows)) { columns_ = std::move(result.columns); }
  bool Fetch(std::vector<Variant>& row) override {
    if (next_ >= rows_.size()) return false;
    row = std::move(rows_[next_]);
    rows_[next_++] = {};
    return true;
  }

 private:
  std::vector<std::vector<Variant>> rows_;
  std::size_t next_ = 0;
};

BackendFactory& Factory() {
  static BackendFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<RowCursor> Backend::OpenCursor(std::string_view sql, const std::vector<Variant>& values) {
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
