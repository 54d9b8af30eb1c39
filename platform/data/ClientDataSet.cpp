/*
 * Holds a copy of the packet as the table and a separate order_ vector of row positions; the
 * cursor walks order_, so an index changes the reading order without moving rows. SetData,
 * EmptyDataSet and SetIndexName all rebuild order_ through Order, which also puts the cursor back
 * on the first position. ClientField reads the row under the cursor through friend access.
 */
#include "platform/data/ClientDataSet.hpp"

#include <algorithm>
#include <numeric>

#include "platform/data/Field.hpp"
#include "platform/data/Param.hpp"
#include "platform/data/SqlText.hpp"

namespace platform::data {

using component::Variant;
using component::VarType;

namespace {

[[nodiscard]] bool Numeric(const Variant& v) {
  switch (v.Type()) {
    case VarType::Integer:
    case VarType::Int64:
    case VarType::Double:
    case VarType::Decimal: return true;
    default: return false;
  }
}

[[nodiscard]] std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Nulls first, numbers and dates by value, everything else by text.
[[nodiscard]] int Compare(const Variant& a, const Variant& b, bool caseInsensitive) {
  // A null sorts before any value: a null against a non-null gives 0 - 1 = -1, and two nulls tie.
  if (a.IsNull() || b.IsNull()) return (a.IsNull() ? 0 : 1) - (b.IsNull() ? 0 : 1);
  // A number against a date, or any pair involving a text, falls to the text comparison below.
  if ((Numeric(a) && Numeric(b)) || (a.Type() == VarType::Date && b.Type() == VarType::Date)) {
    const double x = a.AsDouble(), y = b.AsDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  std::string x = component::VarToStr(a), y = component::VarToStr(b);
  if (caseInsensitive) {
    x = Upper(std::move(x));
    y = Upper(std::move(y));
  }
  // Texts compare byte by byte, so without caseInsensitive "B" sorts before "a".
  return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

}  // namespace

const std::string& ClientField::FieldName() const { return ds_->table_.columns[column_].name; }
FieldType ClientField::DataType() const { return ds_->table_.columns[column_].type; }

const Variant& ClientField::Value() const {
  static const Variant kNull = Variant::Null();
  if (!ds_->active_) throw DataError(std::string(kDataSetFechado));
  // A static Null is returned by reference, so reads past the last row need no stored row.
  if (ds_->Eof()) return kNull;
  // cursor_ indexes order_, whose entry is the row's position in table_.
  return ds_->table_.rows[ds_->order_[ds_->cursor_]][column_];
}

void ClientDataSet::SetData(const DataPacket& packet) {
  table_ = packet;
  active_ = true;
  Order();
}

void ClientDataSet::Close() {
  active_ = false;
  table_ = DataPacket{};
  order_.clear();
  cursor_ = 0;
}

void ClientDataSet::EmptyDataSet() {
  table_.rows.clear();
  Order();
}

std::size_t ClientDataSet::ColumnOf(std::string_view name) const {
  for (std::size_t i = 0; i < table_.columns.size(); ++i)
    if (SameText(table_.columns[i].name, name)) return i;
  throw DataError(Name() + ": Campo '" + std::string(name) + "' n\xE3o encontrado");
}

ClientField ClientDataSet::FieldByName(std::string_view name) const {
  if (!active_) throw DataError(std::string(kDataSetFechado));
  return ClientField(*this, ColumnOf(name));
}

void ClientDataSet::AddIndex(std::string name, std::string fields, bool caseInsensitive) {
  Index index{std::move(name), {}, caseInsensitive};
  std::string_view rest = fields;
  while (!rest.empty()) {
    const std::size_t semi = rest.find(';');
    // With npos as the length substr takes the rest, so "A;B" gives columns A then B, and a
    // trailing ";" adds nothing.
    index.columns.push_back(ColumnOf(rest.substr(0, semi)));
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
  }
  // Without a current index nothing is reselected, current_ stays null and the order is left as it
  // was.
  const std::string current = current_ ? current_->name : std::string();
  indexes_.push_back(std::move(index));
  current_ = nullptr;
  if (!current.empty()) SetIndexName(current);  // the vector may have moved
}

void ClientDataSet::SetIndexName(std::string_view name) {
  current_ = nullptr;
  if (!name.empty()) {
    const auto it = std::find_if(indexes_.begin(), indexes_.end(), [&](const Index& i) { return SameText(i.name, name); });
    if (it == indexes_.end()) throw DataError("\xCDndice '" + std::string(name) + "' n\xE3o encontrado");
    current_ = &*it;
  }
  Order();
}

void ClientDataSet::Order() {
  order_.resize(table_.rows.size());
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  if (current_) {
    const auto& rows = table_.rows;
    const Index& index = *current_;
    // stable_sort keeps rows that tie on every index column in packet order.
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
      for (std::size_t c : index.columns) {
        const int r = Compare(rows[a][c], rows[b][c], index.caseInsensitive);
        if (r != 0) return r < 0;
      }
      return false;
    });
  }
  cursor_ = 0;
}

}  // namespace platform::data
