#pragma once
// A field of a data set: one class for every field class, told apart by
// its kind. A field reads the value under its data set's cursor; a value
// that does not convert raises DataError, which names the data set and the
// column when the data set asks for it ("Componente: Query - Coluna: X").

#include <string>
#include <string_view>

#include "platform/component/Component.hpp"
#include "platform/component/Variant.hpp"
#include "platform/data/FieldType.hpp"

namespace platform::data {

class DbDataSet;

class Field : public component::Component {
 public:
  Field(Component* owner, FieldKind kind = FieldKind::String) : Component(owner), kind_(kind) {}
  ~Field() override;

  [[nodiscard]] FieldKind Kind() const { return kind_; }
  [[nodiscard]] std::string_view ClassName() const { return FieldClassName(kind_); }
  [[nodiscard]] FieldType DataType() const { return dataType_; }
  void SetDataType(FieldType t) { dataType_ = t; }
  [[nodiscard]] const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(std::string n) { fieldName_ = std::move(n); }
  [[nodiscard]] std::size_t Size() const { return size_; }
  void SetSize(std::size_t s) { size_ = s; }

  [[nodiscard]] DbDataSet* DataSet() const { return dataSet_; }
  // Attaches the field to a data set (detaching it from the one before).
  void SetDataSet(DbDataSet* ds);

  // DataError "Não é possível realizar esta operação com o dataset
  // fechado" when the data set is closed or missing.
  [[nodiscard]] const component::Variant& Value() const;
  [[nodiscard]] bool IsNull() const { return Value().IsNull(); }
  [[nodiscard]] std::string AsString() const;
  [[nodiscard]] std::int32_t AsInteger() const;
  [[nodiscard]] std::int64_t AsLargeInt() const;
  [[nodiscard]] double AsFloat() const;
  [[nodiscard]] component::DateTime AsDateTime() const;
  [[nodiscard]] bool AsBoolean() const;

 private:
  friend class DbDataSet;
  template <class F>
  [[nodiscard]] auto Read(F&& f) const -> decltype(f(component::Variant()));
  FieldKind kind_;
  FieldType dataType_ = FieldType::Unknown;
  std::string fieldName_;
  std::size_t size_ = 0;
  DbDataSet* dataSet_ = nullptr;
};

// The message of a read on a closed data set (Latin-1).
inline constexpr std::string_view kDataSetFechado =
    "N\xE3o \xE9 poss\xEDvel realizar esta opera\xE7\xE3o com o dataset fechado";

}  // namespace platform::data
