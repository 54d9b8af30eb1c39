#pragma once
// Numbers as text under the regional settings, with the rules of the class
// library the system was written for:
//
// FloatToStr: general format, 15 significant digits, trailing zeros
//   dropped; scientific form ("1,5E-7", "1E20") when the decimal exponent is
//   above 15 or the value is below 0,0001.
// FormatFloat(pattern, value): "0" a digit always written, "#" a digit
//   written when significant, "." the decimal separator, "," anywhere
//   before it groups thousands, "'text'" or "\"text\"" literal text, and up
//   to three sections "positive;negative;zero". The value is rounded to the
//   pattern's decimals, halves away from zero: FormatFloat("#.00", 0.5) is
//   ",50", FormatFloat("0000000000.00", 1234.5) is "0000001234,50".
// Both round from the value's 18 significant decimal digits, as that
// library does: FormatFloat("0.00", 2.675) is "2,67" (2,67499999999999982),
// FormatFloat("0.00", 0.005) is "0,01".

#include <string>
#include <string_view>

namespace platform::component {

[[nodiscard]] std::string FloatToStr(double value);
[[nodiscard]] std::string FormatFloat(std::string_view pattern, double value);

// Decimal texts: exact numbers as the database keeps them (NUMERIC and
// DECIMAL columns), never passed through a double. The canonical form is
// an optional "-", the integer digits without leading zeros (at least
// one), and "." with the decimals when there are any, as many as given:
// "-1234.50", "0.5", "12". Zero carries no sign.
//
// TryParseDecimal accepts blanks around the number, a sign, digits, "." or
// "," before the decimals (".5" too) and an exponent ("1.5E3" is "1500");
// false for anything else.
[[nodiscard]] bool TryParseDecimal(std::string_view text, std::string& canonical);
// The text FloatToStr gives for the same value (15 significant digits, the
// decimal comma, trailing zeros dropped).
[[nodiscard]] std::string DecimalToStr(std::string_view canonical);
// The nearest double.
[[nodiscard]] double DecimalToDouble(std::string_view canonical);
// FormatFloat's patterns applied to the exact value: FormatDecimal("#.00",
// "2.675") is "2,68" where FormatFloat gives "2,67".
[[nodiscard]] std::string FormatDecimal(std::string_view pattern, std::string_view canonical);

// A number written with the decimal comma: optional blanks around it, a
// sign, digits, "," and an exponent ("1,5E3"); no thousand separators.
// ConvertError "'TEXT' não é um valor de ponto flutuante válido" otherwise.
[[nodiscard]] double StrToFloat(std::string_view text);
[[nodiscard]] bool TryStrToFloat(std::string_view text, double& value);

// A whole number: optional blanks, sign, decimal digits, or "$" and hex
// digits; ConvertError "'TEXT' não é um valor inteiro válido" otherwise.
[[nodiscard]] long long StrToInt64(std::string_view text);
[[nodiscard]] bool TryStrToInt64(std::string_view text, long long& value);

}  // namespace platform::component
