/*
 * Parses the optional sign and leading digits of a key's text for Chave<int>, saturating the
 * result to the int range.
 */
#include "korax/settings/IniChave.hpp"

namespace Misc::ArquivoINI {

[[nodiscard]] int InteiroInicial(std::string_view texto) {
  std::size_t i = 0;
  bool negativo = false;
  if (i < texto.size() && (texto[i] == '-' || texto[i] == '+')) {
    negativo = texto[i] == '-';
    ++i;
  }
  long long valor = 0;
  bool algum = false;
  for (; i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; ++i) {
    algum = true;
    // Past INT_MAX+1 digits stop accumulating, so the long long cannot overflow and the clamp
    // yields INT_MAX or INT_MIN.
    if (valor <= static_cast<long long>(INT_MAX) + 1) valor = valor * 10 + (texto[i] - '0');
  }
  // A bare sign or no digits, as in "-" or "abc", gives 0.
  if (!algum) return 0;
  if (negativo) valor = -valor;
  return static_cast<int>(std::clamp<long long>(valor, INT_MIN, INT_MAX));
}

}  // namespace Misc::ArquivoINI
