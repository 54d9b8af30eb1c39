#pragma once
// Decimal numbers in the Brazilian written form: thousands separated by ".",
// decimals by ",".

#include <string>

namespace Misc {

// `numero`: an optional "-", digits, one "." or "," and the decimal digits
// (the form the fixed-point amounts write). `decimais` is the least number of
// decimals shown: shorter decimals are padded with "0", trailing zeros beyond
// it are dropped, and a bare "," at the end is removed. Any other character is
// dropped. A text without a separator is an integer (grouped as well).
// Examples: 1234567.5 with 2 gives 1.234.567,50; 12.3400 with 2 gives 12,34;
// 5.00 with 0 gives 5.
[[nodiscard]] std::string FormatarNumeroBrasileiro(const std::string& numero, int decimais);

}  // namespace Misc
