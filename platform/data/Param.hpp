#pragma once
// Parameters of a statement: name, data type, direction, value. A Params
// collection keeps them in order; names compare without regard to ASCII case.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/Variant.hpp"
#include "platform/data/FieldType.hpp"

namespace platform::data {

enum class ParamType : std::uint8_t { Unknown, Input, Output, InputOutput, Result };

class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Param {
  std::string name;
  FieldType dataType = FieldType::Unknown;
  ParamType paramType = ParamType::Unknown;
  component::Variant value;  // Empty: never assigned
  bool bound = false;

  void Clear() { value = component::Variant::Null(); }
  [[nodiscard]] bool IsNull() const { return value.IsNull() || value.IsEmpty(); }
  // Assigning a value also takes its data type when the parameter has none.
  void SetValue(component::Variant v);
  void SetAsString(std::string s) { dataType = FieldType::String; value = std::move(s); }
  void SetAsInteger(std::int32_t n) { dataType = FieldType::Integer; value = n; }
  void SetAsFloat(double d) { dataType = FieldType::Float; value = d; }
  void SetAsDateTime(component::DateTime d) { dataType = FieldType::DateTime; value = d; }
  [[nodiscard]] std::string AsString() const { return component::VarToStr(value); }
};

class Params {
 public:
  [[nodiscard]] std::size_t Count() const { return items_.size(); }
  [[nodiscard]] Param& operator[](std::size_t i) { return items_.at(i); }
  [[nodiscard]] const Param& operator[](std::size_t i) const { return items_.at(i); }
  [[nodiscard]] Param& Add(std::string name, FieldType type = FieldType::Unknown, ParamType paramType = ParamType::Input);
  void Delete(std::size_t i) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i)); }
  void Clear() { items_.clear(); }
  [[nodiscard]] Param* FindParam(std::string_view name);
  [[nodiscard]] const Param* FindParam(std::string_view name) const;
  // DataError "Parâmetro 'NAME' não encontrado" when absent.
  [[nodiscard]] Param& ParamByName(std::string_view name);

 private:
  std::vector<Param> items_;
};

}  // namespace platform::data
