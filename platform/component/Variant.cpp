/*
 * Type() is the index of the held std::variant, whose alternatives follow VarType's order. Each
 * As... converts directly or through AsDouble, and any refusal raises ConvertError naming both
 * type names through CannotConvert. Texts are read with TryStrToInt64, TryStrToFloat and
 * TryParseDecimal. AsInteger narrows AsInt64, and AsType builds a new Variant from the matching
 * As... call.
 */
#include "platform/component/Variant.hpp"

#include <cmath>
#include <limits>

#include "platform/component/ConvertError.hpp"
#include "platform/component/FloatText.hpp"

namespace platform::component {

namespace {

[[nodiscard]] bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

// Round half to even, as the class library rounds a variant to an integer.
[[nodiscard]] bool RoundToInt64(double v, std::int64_t& out) {
  if (!std::isfinite(v)) return false;
  // nearbyint follows the current rounding mode; in the default mode 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(v);  // the default rounding mode: to even
  // The bounds are plus and minus 2^63; the upper one is excluded because 2^63 itself does not fit
  // an int64 and the cast would be undefined.
  if (r < -9.2233720368547758e18 || r >= 9.2233720368547758e18) return false;
  out = static_cast<std::int64_t>(r);
  return true;
}

}  // namespace

std::string_view VarTypeName(VarType type) {
  static constexpr std::string_view kNames[] = {"Empty", "Null",   "Boolean", "Integer", "Int64",
                                                "Double", "Date", "String",  "FMTBcd"};
  // Indexed by the enum's value, so the names must stay in VarType's order; Decimal shows as
  // "FMTBcd".
  return kNames[static_cast<int>(type)];
}

Variant Variant::Null() {
  // Built in place: no variant is moved (GCC warns of a moved-from string
  // member that is never read).
  Variant null;
  null.value_.emplace<NullTag>();
  return null;
}

Variant Variant::Decimal(std::string_view text) {
  std::string canonical;
  if (!TryParseDecimal(text, canonical)) throw ConvertError("'" + std::string(text) + "' n\xE3o \xE9 um valor BCD v\xE1lido");
  return Variant(Value(DecimalValue{std::move(canonical)}));
}

std::string Variant::DecimalText() const {
  switch (Type()) {
    case VarType::Empty: return "0";
    case VarType::Integer: return std::to_string(std::get<std::int32_t>(value_));
    case VarType::Int64: return std::to_string(std::get<std::int64_t>(value_));
    case VarType::Decimal: return std::get<DecimalValue>(value_).canonical;
    case VarType::Double: {
      std::string canonical;
      // The Double is first written with FloatToStr, so its canonical form carries the digits
      // FloatToStr prints, not the binary value's full expansion.
      if (TryParseDecimal(FloatToStr(std::get<double>(value_)), canonical)) return canonical;
      break;
    }
    case VarType::String: {
      std::string canonical;
      if (TryParseDecimal(std::get<std::string>(value_), canonical)) return canonical;
      break;
    }
    default: break;
  }
  // Null, Boolean, Date, and Doubles or texts that do not parse reach here.
  CannotConvert(VarType::Decimal);
}

void Variant::CannotConvert(VarType to) const {
  throw ConvertError("N\xE3o foi poss\xEDvel converter o variant do tipo (" + std::string(VarTypeName(Type())) +
                     ") no tipo (" + std::string(VarTypeName(to)) + ")");
}

std::string Variant::AsString() const {
  switch (Type()) {
    case VarType::Empty: return {};
    // CannotConvert never returns, so cases like this one do not fall through to the next.
    case VarType::Null: CannotConvert(VarType::String);
    case VarType::Boolean: return std::get<bool>(value_) ? "True" : "False";
    case VarType::Integer: return std::to_string(std::get<std::int32_t>(value_));
    case VarType::Int64: return std::to_string(std::get<std::int64_t>(value_));
    case VarType::Double: return FloatToStr(std::get<double>(value_));
    case VarType::Date: return DateTimeToStr(std::get<DateTime>(value_));
    case VarType::String: return std::get<std::string>(value_);
    case VarType::Decimal: return DecimalToStr(std::get<DecimalValue>(value_).canonical);
  }
  return {};
}

std::int64_t Variant::AsInt64() const {
  switch (Type()) {
    case VarType::Empty: return 0;
    case VarType::Null: CannotConvert(VarType::Int64);
    // True is -1, as the class library counts it; AsDouble gives the same.
    case VarType::Boolean: return std::get<bool>(value_) ? -1 : 0;
    case VarType::Integer: return std::get<std::int32_t>(value_);
    case VarType::Int64: return std::get<std::int64_t>(value_);
    case VarType::Double:
    case VarType::Date:
    case VarType::Decimal: {
      std::int64_t r = 0;
      if (!RoundToInt64(AsDouble(), r)) CannotConvert(VarType::Int64);
      return r;
    }
    case VarType::String: {
      const std::string& s = std::get<std::string>(value_);
      long long n = 0;
      // Integer text is tried first so large values keep every digit; only a text that fails this
      // is read as a float and rounded half to even.
      if (TryStrToInt64(s, n)) return n;
      double d = 0;
      std::int64_t r = 0;
      if (TryStrToFloat(s, d) && RoundToInt64(d, r)) return r;
      CannotConvert(VarType::Int64);
    }
  }
  return 0;
}

std::int32_t Variant::AsInteger() const {
  // AsInt64 would refuse Null too; checking here, and catching below, makes every refusal name
  // Integer as the target.
  if (Type() == VarType::Null) CannotConvert(VarType::Integer);
  std::int64_t v = 0;
  try {
    v = AsInt64();
  } catch (const ConvertError&) {
    CannotConvert(VarType::Integer);
  }
  // For example, 3000000000 passes AsInt64 but is refused here.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    CannotConvert(VarType::Integer);
  return static_cast<std::int32_t>(v);
}

double Variant::AsDouble() const {
  switch (Type()) {
    case VarType::Empty: return 0;
    case VarType::Null: CannotConvert(VarType::Double);
    case VarType::Boolean: return std::get<bool>(value_) ? -1 : 0;
    case VarType::Integer: return std::get<std::int32_t>(value_);
    case VarType::Int64: return static_cast<double>(std::get<std::int64_t>(value_));
    case VarType::Double: return std::get<double>(value_);
    case VarType::Date: return std::get<DateTime>(value_).days;
    case VarType::String: {
      double d = 0;
      if (!TryStrToFloat(std::get<std::string>(value_), d)) CannotConvert(VarType::Double);
      return d;
    }
    case VarType::Decimal: return DecimalToDouble(std::get<DecimalValue>(value_).canonical);
  }
  return 0;
}

bool Variant::AsBoolean() const {
  switch (Type()) {
    case VarType::Empty: return false;
    case VarType::Null: CannotConvert(VarType::Boolean);
    case VarType::Boolean: return std::get<bool>(value_);
    case VarType::String: {
      const std::string& s = std::get<std::string>(value_);
      // "true" and "TRUE" match as well; any other text must be a number, nonzero meaning true.
      if (SameNoCase(s, "True")) return true;
      if (SameNoCase(s, "False")) return false;
      double d = 0;
      if (!TryStrToFloat(s, d)) CannotConvert(VarType::Boolean);
      return d != 0;
    }
    // Integer, Int64, Double, Date and Decimal compare their numeric value with 0.
    default: return AsDouble() != 0;
  }
}

DateTime Variant::AsDateTime() const {
  switch (Type()) {
    case VarType::Null: CannotConvert(VarType::Date);
    case VarType::Date: return std::get<DateTime>(value_);
    case VarType::String: {
      DateTime d;
      if (!TryStrToDateTime(std::get<std::string>(value_), d)) CannotConvert(VarType::Date);
      return d;
    }
    case VarType::Boolean: CannotConvert(VarType::Date);
    // Empty lands here and gives DateTime{0}; numbers are taken as a day count.
    default: return DateTime{AsDouble()};
  }
}

Variant Variant::AsType(VarType type) const {
  // Checked before the target type, so converting Null to String returns Null instead of raising.
  if (IsEmpty() || IsNull()) return *this;
  switch (type) {
    case VarType::Empty:
    case VarType::Null: return *this;
    case VarType::Boolean: return Variant(AsBoolean());
    case VarType::Integer: return Variant(AsInteger());
    case VarType::Int64: return Variant(AsInt64());
    case VarType::Double: return Variant(AsDouble());
    case VarType::Date: return Variant(AsDateTime());
    case VarType::String: return Variant(AsString());
    // DecimalText already gives canonical digits, so the value is stored without going through
    // Variant::Decimal.
    case VarType::Decimal: return Variant(Value(DecimalValue{DecimalText()}));
  }
  return *this;
}

// Null gives "" here, while AsString raises for it.
std::string VarToStr(const Variant& value) { return value.IsNull() ? std::string() : value.AsString(); }

}  // namespace platform::component
