/*
 * Runs SQL statements through a DbConnection: DbDataSet for rows, DbCommand for statements without
 * them. Each parses its text into "?" markers and marker names, and fills the markers by name from
 * its Params. Open either keeps every result with rows copied under a cursor, or keeps a stream
 * that holds one row at a time. Forward() is just whether that stream exists. rows_, results_,
 * cursor_ and the bound fields stay valid only between Open and Close.
 */
#include <algorithm>

#include "platform/data/Engine.hpp"
#include "platform/data/SqlText.hpp"

namespace platform::data {

using component::Operation;
using component::Variant;

// A name repeated in the text gets its value at each marker, and a missing or empty parameter
// sends Null. For example, names {a, b, a} with a=1 and b empty give {1, Null, 1}.
std::vector<Variant> MarkerValues(const std::vector<std::string>& names, const Params& params) {
  std::vector<Variant> values;
  values.reserve(names.size());
  for (const std::string& n : names) {
    const Param* p = params.FindParam(n);
    values.push_back(p && !p->value.IsEmpty() ? p->value : Variant::Null());
  }
  return values;
}

namespace {

// The parameters of a statement: one per distinct name, in order; values
// kept under their names.
void ReadParams(const std::string& text, bool check, Params& params) {
  // Without paramCheck the text is sent unparsed, so the list is left untouched.
  if (!check) return;
  // The copy lets values survive Clear. For example, "id=:id" becoming "id=:id and n=:n" keeps
  // id's value, n starts fresh, and names no longer in the text are dropped.
  Params old = params;
  params.Clear();
  for (const std::string& name : ParseSql(text).names) {
    if (params.FindParam(name)) continue;
    Param& p = params.Add(name);
    if (const Param* before = old.FindParam(name)) p = *before;
  }
}

}  // namespace

DbDataSet::DbDataSet(Component* owner, EngineKind kind) : Component(owner), kind_(kind) {
  // Changing the text closes an open set, so the rows held always come from the current statement.
  sql_.OnChange = [this](component::StringList&) {
    if (active) Close();
    RefreshParams();
  };
}

DbDataSet::~DbDataSet() {
  // The loop walks a copy so it does not depend on fields_ staying the same while each field is
  // detached.
  for (Field* f : std::vector<Field*>(fields_)) f->SetDataSet(nullptr);
  // Detach is skipped while the connection is itself being destroyed.
  if (connection_ && !connection_->Destroying()) connection_->Detach(*this);
}

void DbDataSet::SetConnection(DbConnection* c) {
  if (c == connection_) return;
  if (connection_) {
    connection_->Detach(*this);
    RemoveFreeNotification(*connection_);
  }
  connection_ = c;
  if (c) c->Attach(*this);
}

void DbDataSet::RefreshParams() { ReadParams(sql_.Text(), paramCheck, params_); }

void DbDataSet::Notification(Component& c, Operation op) {
  Component::Notification(c, op);
  if (op != Operation::Remove) return;
  // Losing the connection marks the set inactive without firing the close events.
  if (&c == connection_) {
    connection_ = nullptr;
    active = false;
  }
  if (&c == masterSource) masterSource = nullptr;
}

void DbDataSet::Fire(DataSetEvent e) {
  const auto& handler = events[static_cast<std::size_t>(e)];
  if (handler) handler(*this);
}

std::string DbDataSet::PreparedText() const { return paramCheck ? ParseSql(sql_.Text()).text : sql_.Text(); }

void DbDataSet::Open() {
  // BeforeOpen fires before the connection check, so its handler may still set a connection.
  if (active) return;
  Fire(DataSetEvent::BeforeOpen);
  if (!connection_) throw DataError("Falta a conex\xE3o (Connection ou ConnectionString)");
  if (BeforeInitFieldDefs) BeforeInitFieldDefs();
  // Without paramCheck the text goes as is, with no markers to fill.
  const ParsedSql parsed = paramCheck ? ParseSql(sql_.Text()) : ParsedSql{sql_.Text(), {}};
  Fire(DataSetEvent::BeforeFetch);
  const std::vector<Variant> values = MarkerValues(parsed.names, params_);
  // The peak counts only from this open.
  peak_ = {};
  if (uniDirectional) {
    std::unique_ptr<RowCursor> stream = connection_->OpenCursor(*this, parsed.text, values);
    // A statement whose stream has no columns returns no rows, so it cannot open a data set.
    if (stream->Columns().empty()) throw DataError(Name() + ": CommandText n\xE3o retorna um conjunto de resultados");
    // Forward only, the result keeps just the columns; rows arrive one at a time through FetchRow.
    results_.assign(1, ResultSet{stream->Columns(), {}, -1});
    stream_ = std::move(stream);
    cursor_ = 0;
    try {
      FetchRow();
      BindFields();
    } catch (...) {
      stream_.reset();
      rows_.clear();
      results_.clear();
      throw;
    }
  } else {
    results_ = connection_->Run(*this, nullptr, parsed.text, values);
    const auto first = std::find_if(results_.begin(), results_.end(), [](const ResultSet& r) { return !r.columns.empty(); });
    if (first == results_.end()) {
      results_.clear();
      throw DataError(Name() + ": CommandText n\xE3o retorna um conjunto de resultados");
    }
    // The first result with columns moves to the front, keeping the order of the rest. For
    // example, [update, select1, select2] becomes [select1, update, select2].
    if (first != results_.begin()) std::rotate(results_.begin(), first, first + 1);
    rows_ = results_.front().rows;
    cursor_ = 0;
    Hold(rows_);
    BindFields();
  }
  active = true;
  Fire(DataSetEvent::AfterFetch);
  Fire(DataSetEvent::AfterOpen);
  Fire(DataSetEvent::AfterScroll);
}

namespace {

[[nodiscard]] std::size_t BytesOf(const Variant& v) {
  // Size estimate: the Variant itself plus the text a string or decimal owns, so "abc" counts
  // sizeof(Variant) + 3.
  std::size_t n = sizeof(Variant);
  if (v.Type() == component::VarType::String) n += v.AsString().size();
  else if (v.Type() == component::VarType::Decimal) n += v.DecimalText().size();
  return n;
}

}  // namespace

// What the data set holds now, counted against its peak: the rows, each
// with its vector and values. The client table of a data set read whole
// holds every row twice (the result and the rows under the cursor).
void DbDataSet::Hold(const std::vector<std::vector<Variant>>& rows) {
  HeldRows now;
  // In the read-whole case, two rows count as 4 rows, since the result and rows_ each hold a copy.
  now.rows = Forward() ? rows.size() : rows.size() * 2;
  for (const auto& row : rows) {
    std::size_t bytes = sizeof row;
    for (const Variant& v : row) bytes += BytesOf(v);
    now.bytes += Forward() ? bytes : bytes * 2;
  }
  // Rows and bytes peak on their own, so the two maxima may come from different moments.
  peak_.rows = std::max(peak_.rows, now.rows);
  peak_.bytes = std::max(peak_.bytes, now.bytes);
}

void DbDataSet::FetchRow() {
  // One row slot is reused and Fetch fills it in place.
  if (rows_.empty()) rows_.emplace_back();
  bool more = false;
  try {
    more = connection_ && connection_->Fetch(*this, *stream_, rows_.front());
  } catch (...) {
    // A failed read leaves rows_ empty, so the set sits at its end before the error passes on.
    rows_.clear();
    throw;
  }
  // The end of the stream, or no connection, empties rows_, which is what Eof reports.
  if (!more) rows_.clear();
  Hold(rows_);
}

std::size_t DbDataSet::RecordCount() const {
  if (!active) return 0;
  if (Forward()) throw DataError(std::string(kDataSetUnidirecional));
  return rows_.size();
}

void DbDataSet::BindFields() {
  const auto& columns = results_.front().columns;
  // Fields made for the columns last time go; persistent ones stay.
  for (Field* f : std::vector<Field*>(defaultFields_)) delete f;
  defaultFields_.clear();
  if (fields_.empty()) {
    for (const ColumnDef& c : columns) {
      const auto kind = FieldKindOf(c.type);
      // Columns whose type FieldKindOf cannot map get no field.
      if (!kind) continue;
      Field& f = component::Create<Field>(*this, *kind);
      f.SetFieldName(c.name);
      f.SetDataType(c.type);
      f.SetSize(c.size);
      f.SetDataSet(this);
      defaultFields_.push_back(&f);
    }
    return;
  }
  // Persistent fields are not rebuilt; each must match a column by SameText, or the open fails.
  for (Field* f : fields_) {
    const bool found = std::any_of(columns.begin(), columns.end(), [&](const ColumnDef& c) { return SameText(c.name, f->FieldName()); });
    if (!found) throw DataError(Name() + ": Campo '" + f->FieldName() + "' n\xE3o encontrado");
  }
}

void DbDataSet::Close() {
  if (!active) return;
  Fire(DataSetEvent::BeforeClose);
  active = false;
  rows_.clear();
  results_.clear();
  stream_.reset();
  cursor_ = 0;
  for (Field* f : std::vector<Field*>(defaultFields_)) delete f;
  defaultFields_.clear();
  Fire(DataSetEvent::AfterClose);
}

void DbDataSet::First() {
  // Forward only, First is allowed only while still on the first row, because rows already passed
  // are gone.
  if (Forward() && cursor_ != 0) throw DataError(std::string(kDataSetUnidirecional));
  Fire(DataSetEvent::BeforeScroll);
  cursor_ = 0;
  Fire(DataSetEvent::AfterScroll);
}

void DbDataSet::Next() {
  if (Eof()) return;
  Fire(DataSetEvent::BeforeScroll);
  ++cursor_;
  // The cursor still counts the rows passed, so RecNo keeps rising while rows_ holds only the
  // newly read row.
  if (Forward()) FetchRow();
  Fire(DataSetEvent::AfterScroll);
}

bool DbDataSet::Locate(std::string_view keyFields, const std::vector<Variant>& values, bool caseInsensitive, bool partialKey) {
  if (!active) throw DataError(std::string(kDataSetFechado));
  if (Forward()) throw DataError(std::string(kDataSetUnidirecional));
  std::vector<std::size_t> columns;
  const auto& defs = results_.front().columns;
  // The key list splits on ';'. For example, "ID;NAME" gives the two column indices, and a
  // trailing ';' adds nothing.
  while (!keyFields.empty()) {
    const std::size_t semi = keyFields.find(';');
    const std::string_view name = keyFields.substr(0, semi);
    const auto it = std::find_if(defs.begin(), defs.end(), [&](const ColumnDef& c) { return SameText(c.name, name); });
    if (it == defs.end()) throw DataError(Name() + ": Campo '" + std::string(name) + "' n\xE3o encontrado");
    columns.push_back(static_cast<std::size_t>(it - defs.begin()));
    keyFields = semi == std::string_view::npos ? std::string_view() : keyFields.substr(semi + 1);
  }
  // An empty key list with no values matches the first row, if there is one.
  if (columns.size() != values.size()) throw DataError("Locate: um valor por campo chave");
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    bool all = true;
    for (std::size_t k = 0; k < columns.size() && all; ++k) {
      const Variant& have = rows_[r][columns[k]];
      const Variant& want = values[k];
      // A Null key matches only a Null value.
      if (have.IsNull() || want.IsNull()) {
        all = have.IsNull() && want.IsNull();
        continue;
      }
      std::string a = component::VarToStr(have), b = component::VarToStr(want);
      if (caseInsensitive) {
        // Only ASCII letters are uppercased for the case-insensitive compare.
        auto up = [](std::string& s) { for (char& c : s) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A'); };
        up(a);
        up(b);
      }
      // A partial key matches on a prefix of the row's text: "SMITH" matches "SM".
      all = partialKey ? a.compare(0, b.size(), b) == 0 : a == b;
    }
    // The cursor moves, with scroll events, only on a hit; a miss leaves it where it was.
    if (all) {
      Fire(DataSetEvent::BeforeScroll);
      cursor_ = r;
      Fire(DataSetEvent::AfterScroll);
      return true;
    }
  }
  return false;
}

Field* DbDataSet::FindField(std::string_view name) const {
  // The first field in fields_ order that matches wins.
  for (Field* f : fields_)
    if (SameText(f->FieldName(), name)) return f;
  return nullptr;
}

Field& DbDataSet::FieldByName(std::string_view name) const {
  if (Field* f = FindField(name)) return *f;
  throw DataError(Name() + ": Campo '" + std::string(name) + "' n\xE3o encontrado");
}

void DbDataSet::AddField(Field& f) {
  // Adding a field twice keeps one entry, but still points the field at this set.
  if (std::find(fields_.begin(), fields_.end(), &f) == fields_.end()) fields_.push_back(&f);
  f.dataSet_ = this;
}

void DbDataSet::RemoveField(Field& f) {
  std::erase(fields_, &f);
  std::erase(defaultFields_, &f);
  f.dataSet_ = nullptr;
}

// Past the end or while closed, every field reads the shared Null.
const Variant& DbDataSet::CurrentValue(const Field& f) const {
  static const Variant kNull = Variant::Null();
  if (Eof()) return kNull;
  const auto& row = Forward() ? rows_.front() : rows_[cursor_];
  const auto& defs = results_.front().columns;
  // The column is found by name in the result on each read, not by the field's position.
  for (std::size_t i = 0; i < defs.size(); ++i)
    if (SameText(defs[i].name, f.FieldName())) return row[i];
  throw DataError(Name() + ": Campo '" + f.FieldName() + "' n\xE3o encontrado");
}

DbCommand::DbCommand(Component* owner, EngineKind kind) : Component(owner), kind_(kind) {
  sql_.OnChange = [this](component::StringList&) {
    // New text drops the prepared state.
    prepared_ = false;
    RefreshParams();
  };
}

DbCommand::~DbCommand() {
  if (connection_ && !connection_->Destroying()) connection_->Detach(*this);
}

void DbCommand::SetConnection(DbConnection* c) {
  if (c == connection_) return;
  if (connection_) {
    connection_->Detach(*this);
    RemoveFreeNotification(*connection_);
  }
  connection_ = c;
  prepared_ = false;
  if (c) c->Attach(*this);
}

void DbCommand::RefreshParams() { ReadParams(sql_.Text(), paramCheck, params_); }

std::int64_t DbCommand::Execute() {
  if (!connection_) throw DataError("Falta a conex\xE3o (Connection ou ConnectionString)");
  const ParsedSql parsed = paramCheck ? ParseSql(sql_.Text()) : ParsedSql{sql_.Text(), {}};
  auto results = connection_->Run(*this, this, parsed.text, MarkerValues(parsed.names, params_));
  if (AfterExecute) AfterExecute(*this, true);
  // AfterExecute runs only once Run has returned. The count is the first result's rowsAffected, or
  // -1 when Run gives no result.
  return results.empty() ? -1 : results.front().rowsAffected;
}

void DbCommand::Notification(Component& c, Operation op) {
  Component::Notification(c, op);
  if (op == Operation::Remove && &c == connection_) connection_ = nullptr;
}

}  // namespace platform::data
