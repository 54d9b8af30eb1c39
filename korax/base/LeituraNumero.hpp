#pragma once
// Numbers that the exports read from the host's texts. The text is the
// number and nothing else: a blank, a sign, a currency symbol or any other
// character before, inside or after it makes it no number, so that a text
// is never read as far as it looked like one.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Misc {

// The value of `texto` times 10^decimais, for decimais 0 or 2; nothing when
// the text is not in one of the forms, or its value does not fit 64 bits.
//   0 decimals: decimal digits only ("9100").
//   2 decimals: an amount as a host writes it: digits ("1234"), with one or
//     two decimals after a comma or a point ("1234,5", "1234.56"), and
//     points grouping the thousands before a decimal comma only
//     ("1.234.567,89"). "1.234" is no amount: the point may group or mark.
[[nodiscard]] std::optional<std::int64_t> LerNumero(std::string_view texto, int decimais);

}  // namespace Misc
