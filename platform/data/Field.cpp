/*
 * Gives a field its data set and reads the value under that data set's cursor, converting it to
 * one C++ type per accessor. SetDataSet and the destructor keep the data set's field list and
 * dataSet_ in step. Every accessor goes through Value, then Read.
 */
#include "platform/data/Field.hpp"

#include "platform/component/ConvertError.hpp"
#include "platform/data/Engine.hpp"

namespace platform::data {

using component::Variant;

Field::~Field() {
  // The data set is told the field is going, so its list does not keep this field.
  if (dataSet_) dataSet_->RemoveField(*this);
}

void Field::SetDataSet(DbDataSet* ds) {
  // Same data set, nullptr to nullptr included: nothing is removed or re-added.
  if (ds == dataSet_) return;
  if (dataSet_) dataSet_->RemoveField(*this);
  // With ds null the field is left detached here; otherwise AddField sets dataSet_ again.
  dataSet_ = nullptr;
  if (ds) ds->AddField(*this);  // sets dataSet_
}

const Variant& Field::Value() const {
  // Read depends on this check, because its catch handler uses dataSet_ without testing it.
  if (!dataSet_ || !dataSet_->Active()) throw DataError(std::string(kDataSetFechado));
  return dataSet_->CurrentValue(*this);
}

template <class F>
auto Field::Read(F&& f) const -> decltype(f(Variant())) {
  const Variant& v = Value();
  try {
    return f(v);
  } catch (const component::ConvertError& e) {
    if (!dataSet_->nameFailedReads) throw;
    throw DataError(std::string(e.what()) + "\n\rComponente: " + dataSet_->Name() + " - Coluna: " + fieldName_);
  }
}

std::string Field::AsString() const { return Read([](const Variant& v) { return component::VarToStr(v); }); }
// Null reads as 0, an empty DateTime or false here rather than reaching the conversion.
std::int32_t Field::AsInteger() const { return Read([](const Variant& v) { return v.IsNull() ? 0 : v.AsInteger(); }); }
std::int64_t Field::AsLargeInt() const { return Read([](const Variant& v) { return v.IsNull() ? 0 : v.AsInt64(); }); }
double Field::AsFloat() const { return Read([](const Variant& v) { return v.IsNull() ? 0.0 : v.AsDouble(); }); }
component::DateTime Field::AsDateTime() const {
  return Read([](const Variant& v) { return v.IsNull() ? component::DateTime{} : v.AsDateTime(); });
}
bool Field::AsBoolean() const { return Read([](const Variant& v) { return v.IsNull() ? false : v.AsBoolean(); }); }

}  // namespace platform::data
