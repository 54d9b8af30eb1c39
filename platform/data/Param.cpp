/*
 * Assigns parameter values, taking a data type from the value when the parameter has none. Params
 * keeps them in a list searched by name in one linear pass.
 */
#include "platform/data/Param.hpp"

#include "platform/data/SqlText.hpp"

namespace platform::data {

void Param::SetValue(component::Variant v) {
  using component::VarType;
  // Only an untyped parameter takes the value's type. For example, an Int64 value makes an Unknown
  // parameter LargeInt, but leaves an Integer one as Integer. Null and Empty leave it Unknown.
  if (dataType == FieldType::Unknown) {
    switch (v.Type()) {
      case VarType::Boolean: dataType = FieldType::Boolean; break;
      case VarType::Integer: dataType = FieldType::Integer; break;
      case VarType::Int64: dataType = FieldType::LargeInt; break;
      case VarType::Double: dataType = FieldType::Float; break;
      case VarType::Date: dataType = FieldType::DateTime; break;
      case VarType::String: dataType = FieldType::String; break;
      case VarType::Decimal: dataType = FieldType::BCD; break;
      default: break;
    }
  }
  value = std::move(v);
}

Param& Params::Add(std::string name, FieldType type, ParamType paramType) {
  // Duplicate names are kept, and FindParam returns the first. A later Add can reallocate the
  // vector and invalidate this reference.
  items_.push_back(Param{std::move(name), type, paramType, {}, false});
  return items_.back();
}

Param* Params::FindParam(std::string_view name) {
  for (Param& p : items_)
    if (SameText(p.name, name)) return &p;
  return nullptr;
}

// Reuses the non-const search, which does not modify items_.
const Param* Params::FindParam(std::string_view name) const { return const_cast<Params*>(this)->FindParam(name); }

Param& Params::ParamByName(std::string_view name) {
  if (Param* p = FindParam(name)) return *p;
  throw DataError("Par\xE2metro '" + std::string(name) + "' n\xE3o encontrado");
}

}  // namespace platform::data
