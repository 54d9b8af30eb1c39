#pragma once
// Small routines of the report writers and the price lookup: padding
// numbers, blank texts, upper case, month limits, repeating a text,
// choosing a value.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/component/DateTime.hpp"
#include "platform/component/Variant.hpp"

namespace jov {

// The text trimmed (blanks and control characters) and left-padded with
// "0" to the width when it holds only digits and "."; else unchanged
// (also when the trimmed text already has the width, or is blank).
[[nodiscard]] std::string PadNumericLeft(std::string_view text, int width);
// Empty or only blanks (character 32).
[[nodiscard]] bool IsBlankStr(std::string_view text);
// The letters a to z in upper case; every other character as it is.
[[nodiscard]] std::string Maiusculas(std::string_view texto);
// The text without its "." (a CEST or NCM code as the tables print it).
[[nodiscard]] std::string SemPontos(std::string_view texto);
[[nodiscard]] platform::component::DateTime FirstDayOfMonth(platform::component::DateTime date);
[[nodiscard]] platform::component::DateTime LastDayOfMonthOf(int month, int year);
[[nodiscard]] platform::component::DateTime LastDayOfMonth(platform::component::DateTime date);
// The text count times; "" for a count of 0 or less.
[[nodiscard]] std::string Replicate(std::string_view text, int count);
[[nodiscard]] platform::component::Variant IIf(bool condition, const platform::component::Variant& ifTrue,
                                 const platform::component::Variant& ifFalse);

}  // namespace jov
