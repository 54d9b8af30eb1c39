#include "korax/base/PotenciaDez.hpp"

namespace Misc {

std::int64_t DividirPotenciaDez(int n, char regra, std::int64_t valor) {
  if (n <= 0) return valor;
  // 10^38 is the largest power that a signed 128-bit integer holds; every
  // 64-bit value is far below it, so larger exponents give 0 as well.
  if (n > 38) return 0;
  __int128 d = 1;
  for (int i = 0; i < n; ++i) d *= 10;
  const __int128 v = valor;
  const __int128 q = v / d;
  const __int128 r = v % d;
  if (regra != 'A') return static_cast<std::int64_t>(q);
  const __int128 resto = r < 0 ? -r : r;
  const __int128 metade2 = resto * 2;  // 2r against d: d = 10^n is even
  const bool impar = (q % 2) != 0;
  const bool arredondaParaFora = metade2 > d || (metade2 == d && impar);
  if (!arredondaParaFora) return static_cast<std::int64_t>(q);
  return static_cast<std::int64_t>(v < 0 ? q - 1 : q + 1);
}

}  // namespace Misc
