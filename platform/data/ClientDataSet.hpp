#pragma once
// The client dataset: an in-memory table that a data module loads from a
// dataset provider's data packet (every column and row of the provider's
// data set, copied) and reads by cursor and field name. It keeps no link to
// the data set it came from. Values stay as they came: a long text column
// reads as its text, a NUMERIC one as its exact Decimal.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/Component.hpp"
#include "platform/component/DateTime.hpp"
#include "platform/component/Variant.hpp"
#include "platform/data/Backend.hpp"

namespace platform::data {

// What a provider hands over: the columns and the rows of its data set.
using DataPacket = ResultSet;

class ClientDataSet;

// A column under the cursor of a client dataset; reads Null past the last
// row (so an empty table reads as empty texts and zeros).
class ClientField {
 public:
  ClientField(const ClientDataSet& ds, std::size_t column) : ds_(&ds), column_(column) {}
  [[nodiscard]] const std::string& FieldName() const;
  [[nodiscard]] FieldType DataType() const;
  [[nodiscard]] const component::Variant& Value() const;
  [[nodiscard]] bool IsNull() const { return Value().IsNull(); }
  [[nodiscard]] std::string AsString() const { return component::VarToStr(Value()); }
  [[nodiscard]] std::int32_t AsInteger() const { return IsNull() ? 0 : Value().AsInteger(); }
  [[nodiscard]] double AsFloat() const { return IsNull() ? 0.0 : Value().AsDouble(); }
  [[nodiscard]] component::DateTime AsDateTime() const { return IsNull() ? component::DateTime{} : Value().AsDateTime(); }

 private:
  const ClientDataSet* ds_;
  std::size_t column_;
};

class ClientDataSet : public component::Component {
 public:
  using Component::Component;

  // Replaces the table with the packet's and opens it at the first row.
  void SetData(const DataPacket& packet);
  [[nodiscard]] DataPacket Data() const { return table_; }
  [[nodiscard]] bool Active() const { return active_; }
  void Close();
  // Removes every row; the columns stay.
  void EmptyDataSet();

  [[nodiscard]] std::size_t RecordCount() const { return active_ ? order_.size() : 0; }
  [[nodiscard]] bool IsEmpty() const { return RecordCount() == 0; }
  [[nodiscard]] bool Eof() const { return !active_ || cursor_ >= order_.size(); }
  void First() { cursor_ = 0; }
  void Next() {
    if (!Eof()) ++cursor_;
  }

  // DataError "NAME: Campo 'X' não encontrado", or the closed-data-set message.
  [[nodiscard]] ClientField FieldByName(std::string_view name) const;

  // An in-memory index over fields ("A;B"), ascending, texts compared
  // without regard to ASCII case when asked; made current by SetIndexName
  // (an empty name returns to the packet's order). DataError "Índice 'X'
  // not found" for an unknown name.
  void AddIndex(std::string name, std::string fields, bool caseInsensitive);
  void SetIndexName(std::string_view name);

 private:
  friend class ClientField;
  struct Index {
    std::string name;
    std::vector<std::size_t> columns;
    bool caseInsensitive;
  };
  [[nodiscard]] std::size_t ColumnOf(std::string_view name) const;
  void Order();
  DataPacket table_;
  std::vector<std::size_t> order_;  // rows in the current index's order
  std::size_t cursor_ = 0;
  bool active_ = false;
  std::vector<Index> indexes_;
  const Index* current_ = nullptr;
};

}  // namespace platform::data
