#pragma once
// The data types of columns and parameters, and the field class a column of
// each type gets. A cursor column and an unknown type have no field class.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/component/Variant.hpp"

namespace platform::data {

enum class FieldType : std::uint8_t {
  Unknown, String, FixedChar, WideString, Smallint, Integer, Word, Boolean, Float, Currency, BCD,
  Date, Time, DateTime, Bytes, VarBytes, AutoInc, Blob, Memo, Graphic, FmtMemo, ParadoxOle,
  DBaseOle, TypedBinary, Cursor, LargeInt, ADT, Array, Reference, DataSet, OraBlob, OraClob,
  Variant, Interface, IDispatch, Guid,
};
inline constexpr std::size_t kFieldTypeCount = static_cast<std::size_t>(FieldType::Guid) + 1;

// The field classes, in the order the component layer lists them.
enum class FieldKind : std::uint8_t {
  String, WideString, Smallint, Integer, Word, Boolean, Float, Currency, BCD, Date, Time, DateTime,
  Bytes, VarBytes, AutoInc, Blob, Memo, Graphic, LargeInt, ADT, Array, Reference, DataSet,
  Variant, Interface, IDispatch, Guid,
};
inline constexpr std::size_t kFieldKindCount = static_cast<std::size_t>(FieldKind::Guid) + 1;

// "TXStringField" and so on.
[[nodiscard]] std::string_view FieldClassName(FieldKind kind);

// The class of a column of the type; none for Unknown and Cursor.
[[nodiscard]] std::optional<FieldKind> FieldKindOf(FieldType type);

// The variant type a value of the data type is converted to before it is
// sent; Empty for a type whose values go as they are.
[[nodiscard]] component::VarType VarTypeOf(FieldType type);

}  // namespace platform::data
