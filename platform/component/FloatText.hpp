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

std::string FloatToStr(double value);
std::string FormatFloat(std::string_view pattern, double value);

// A number written with the decimal comma: optional blanks around it, a
// sign, digits, "," and an exponent ("1,5E3"); no thousand separators.
// ConvertError "'TEXT' is not a valid floating point value" otherwise.
double StrToFloat(std::string_view text);
bool TryStrToFloat(std::string_view text, double& value);

// A whole number: optional blanks, sign, decimal digits, or "$" and hex
// digits; ConvertError "'TEXT' is not a valid integer value" otherwise.
long long StrToInt64(std::string_view text);
bool TryStrToInt64(std::string_view text, long long& value);

}  // namespace platform::component
