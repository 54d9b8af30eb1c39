/*
 * Maps each FieldType to the field kind of its column and to the variant type its values are
 * converted to, through a table indexed by the enum value. A second array maps each FieldKind to
 * its class name in that enum's order. Compile-time checks let both lookups be plain array
 * indexing: the table has one row per type, and row i holds type i.
 */
#include "platform/data/FieldType.hpp"

namespace platform::data {

namespace {

using K = FieldKind;
using V = component::VarType;

struct TypeRow {
  FieldType type;
  std::optional<FieldKind> kind;
  V varType;
};

// One row per FieldType, in its order.
constexpr TypeRow kTypes[] = {
    {FieldType::Unknown, std::nullopt, V::Empty},
    {FieldType::String, K::String, V::String},
    {FieldType::FixedChar, K::String, V::String},
    {FieldType::WideString, K::WideString, V::String},
    {FieldType::Smallint, K::Smallint, V::Integer},
    {FieldType::Integer, K::Integer, V::Integer},
    {FieldType::Word, K::Word, V::Integer},
    {FieldType::Boolean, K::Boolean, V::Boolean},
    {FieldType::Float, K::Float, V::Double},
    {FieldType::Currency, K::Currency, V::Decimal},  // exact: the digits, not a double
    {FieldType::BCD, K::BCD, V::Decimal},
    {FieldType::Date, K::Date, V::Date},
    {FieldType::Time, K::Time, V::Date},
    {FieldType::DateTime, K::DateTime, V::Date},
    {FieldType::Bytes, K::Bytes, V::String},
    {FieldType::VarBytes, K::VarBytes, V::String},
    {FieldType::AutoInc, K::AutoInc, V::Integer},
    {FieldType::Blob, K::Blob, V::Empty},
    {FieldType::Memo, K::Memo, V::String},
    {FieldType::Graphic, K::Graphic, V::Empty},
    {FieldType::FmtMemo, K::Blob, V::Empty},
    {FieldType::ParadoxOle, K::Blob, V::Empty},
    {FieldType::DBaseOle, K::Blob, V::Empty},
    {FieldType::TypedBinary, K::Blob, V::Empty},
    {FieldType::Cursor, std::nullopt, V::Empty},
    {FieldType::LargeInt, K::LargeInt, V::Int64},
    {FieldType::ADT, K::ADT, V::Empty},
    {FieldType::Array, K::Array, V::Empty},
    {FieldType::Reference, K::Reference, V::Empty},
    {FieldType::DataSet, K::DataSet, V::Empty},
    {FieldType::OraBlob, K::Blob, V::Empty},
    {FieldType::OraClob, K::Memo, V::String},
    {FieldType::Variant, K::Variant, V::Empty},
    {FieldType::Interface, K::Interface, V::Empty},
    {FieldType::IDispatch, K::IDispatch, V::Empty},
    {FieldType::Guid, K::Guid, V::String},
};
// With RowsInOrder, this lets FieldKindOf and VarTypeOf index kTypes with no search. A FieldType
// added without a row, or with its row out of place, fails to compile.
static_assert(std::size(kTypes) == kFieldTypeCount);

// Runs at compile time; for example, row 9 must hold FieldType::Currency, whose value is 9.
[[nodiscard]] constexpr bool RowsInOrder() {
  for (std::size_t i = 0; i < std::size(kTypes); ++i)
    if (static_cast<std::size_t>(kTypes[i].type) != i) return false;
  return true;
}
static_assert(RowsInOrder());

// Entry i names FieldKind i. The assert below checks only the count, so the order must be kept by
// hand.
constexpr std::string_view kClassNames[] = {
    "TXStringField", "TXWideStringField", "TXSmallintField", "TXIntegerField", "TXWordField",
    "TXBooleanField", "TXFloatField", "TXCurrencyField", "TXBCDField", "TXDateField",
    "TXTimeField", "TXDateTimeField", "TXBytesField", "TXVarBytesField", "TXAutoIncField",
    "TXBlobField", "TXMemoField", "TXGraphicField", "TXLargeIntField", "TXADTField",
    "TXArrayField", "TXReferenceField", "TXDataSetField", "TXVariantField", "TXInterfaceField",
    "TXIDispatchField", "TXGUIDField",
};
static_assert(std::size(kClassNames) == kFieldKindCount);

}  // namespace

// kind must be one of the enumerators; the array is indexed without a range check.
std::string_view FieldClassName(FieldKind kind) { return kClassNames[static_cast<std::size_t>(kind)]; }

// Several types share a kind: FixedChar gives String, OraClob gives Memo, and FmtMemo, ParadoxOle,
// DBaseOle, TypedBinary and OraBlob give Blob.
std::optional<FieldKind> FieldKindOf(FieldType type) { return kTypes[static_cast<std::size_t>(type)].kind; }

component::VarType VarTypeOf(FieldType type) { return kTypes[static_cast<std::size_t>(type)].varType; }

}  // namespace platform::data
