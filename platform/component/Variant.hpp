#pragma once
// A value of one of the types a field or parameter carries, converted to
// another as the class library converts variants, under the regional
// settings: numbers to text with FloatToStr (decimal comma), dates as
// day/month/year, booleans as "True"/"False".
//
// Empty (never assigned) converts to "", 0, false; Null (the database's
// NULL) converts to nothing: every As... raises ConvertError "Não foi
// possível converter o variant do tipo (Null) no tipo (String)", while VarToStr gives "".
//
// A Decimal (the class library's FMTBcd) is an exact number as the database
// keeps it, held as its canonical decimal text (FloatText.hpp): it reads as
// text the way a float would ("1234,5"), and DecimalText gives its exact
// digits ("1234.50").

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/component/DateTime.hpp"

namespace platform::component {

enum class VarType { Empty, Null, Boolean, Integer, Int64, Double, Date, String, Decimal };

// The class library's names of the types, as the conversion errors show them.
[[nodiscard]] std::string_view VarTypeName(VarType type);

class Variant {
 public:
  Variant() = default;
  Variant(bool v) : value_(v) {}
  Variant(std::int32_t v) : value_(v) {}
  Variant(std::int64_t v) : value_(v) {}
  Variant(double v) : value_(v) {}
  Variant(DateTime v) : value_(v) {}
  Variant(std::string v) : value_(std::move(v)) {}
  Variant(std::string_view v) : value_(std::string(v)) {}
  Variant(const char* v) : value_(std::string(v)) {}

  [[nodiscard]] static Variant Null();
  // ConvertError "'TEXT' não é um valor BCD válido" when the text is no
  // decimal number (TryParseDecimal).
  [[nodiscard]] static Variant Decimal(std::string_view text);

  [[nodiscard]] VarType Type() const { return static_cast<VarType>(value_.index()); }
  [[nodiscard]] bool IsEmpty() const { return Type() == VarType::Empty; }
  [[nodiscard]] bool IsNull() const { return Type() == VarType::Null; }

  [[nodiscard]] std::string AsString() const;
  [[nodiscard]] std::int32_t AsInteger() const;  // doubles round half to even; range checked
  [[nodiscard]] std::int64_t AsInt64() const;
  [[nodiscard]] double AsDouble() const;
  [[nodiscard]] bool AsBoolean() const;           // numbers: not 0; texts: "True"/"False" or a number
  [[nodiscard]] DateTime AsDateTime() const;
  // The exact number in canonical form: a Decimal's digits, an integer's,
  // a Double's 15 significant digits, a text's number (decimal comma or
  // point); "0" for Empty. ConvertError for Null, booleans, dates and texts
  // that hold no number.
  [[nodiscard]] std::string DecimalText() const;

  // The same value converted to another type (Empty and Null stay as they are).
  [[nodiscard]] Variant AsType(VarType type) const;

  [[nodiscard]] bool operator==(const Variant& other) const { return value_ == other.value_; }

 private:
  struct NullTag {
    [[nodiscard]] bool operator==(const NullTag&) const = default;
  };
  struct DecimalValue {
    std::string canonical;
    [[nodiscard]] bool operator==(const DecimalValue&) const = default;
  };
  using Value =
      std::variant<std::monostate, NullTag, bool, std::int32_t, std::int64_t, double, DateTime, std::string, DecimalValue>;
  explicit Variant(Value v) : value_(std::move(v)) {}
  [[noreturn]] void CannotConvert(VarType to) const;

  Value value_;
};

// The text of a value; "" for Empty and Null.
[[nodiscard]] std::string VarToStr(const Variant& value);

}  // namespace platform::component
