#pragma once
// Division of a scaled amount by a power of ten, with the item rounding rule.

#include <cstdint>

namespace Misc {

// valor / 10^n. Rule 'A' rounds half to even (a negative value mirrors the
// positive one, as a decimal half-even rounding does); every other rule
// truncates toward zero. n <= 0 returns the value unchanged; n beyond the
// range of 64 bits divides as exactly as a larger power would.
[[nodiscard]] std::int64_t DividirPotenciaDez(int n, char regra, std::int64_t valor);

}  // namespace Misc
