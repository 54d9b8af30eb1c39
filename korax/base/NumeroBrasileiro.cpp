/*
 * Rewrites a decimal text in Brazilian form by scanning it from the right into a reversed buffer.
 * Scanning this way lets thousands points be inserted by counting integer digits. The buffer is
 * then reversed, and zeros and the trailing comma are fixed.
 */
#include "korax/base/NumeroBrasileiro.hpp"

#include <algorithm>

namespace Misc {

std::string FormatarNumeroBrasileiro(const std::string& numero, int decimais) {
  const bool temSeparador = numero.find_first_of(".,") != std::string::npos;

  // Built from the right, so reversed until the end.
  std::string invertido;
  invertido.reserve(numero.size() + numero.size() / 3 + 4);
  // Without a separator a comma is pushed first; after reversal it sits at the end and is removed
  // below.
  bool separador = !temSeparador;  // no separator: every digit is an integer digit
  if (!temSeparador) invertido.push_back(',');
  int digitosDecimais = 0;
  int digitosInteiros = 0;     // since the last separator, for the grouping
  int totalInteiros = 0;
  for (auto it = numero.rbegin(); it != numero.rend(); ++it) {
    const char c = *it;
    if (c >= '0' && c <= '9') {
      if (!separador) {
        ++digitosDecimais;
      } else {
        // Example: 1234567.5 gives the reversed text 5,765.432.1, which reads 1.234.567,5.
        if (digitosInteiros > 0 && digitosInteiros % 3 == 0) invertido.push_back('.');
        ++digitosInteiros;
        ++totalInteiros;
      }
      invertido.push_back(c);
    } else if (c == '.' || c == ',') {
      separador = true;
      digitosInteiros = 0;
      invertido.push_back(',');
    } else if (c == '-') {
      invertido.push_back('-');
    }
  }
  std::string texto(invertido.rbegin(), invertido.rend());

  // With no integer digits, a 0 goes after any sign, so -.5 becomes -0,5.
  if (totalInteiros == 0) {
    const std::size_t posicao = (!texto.empty() && texto.front() == '-') ? 1 : 0;
    texto.insert(posicao, 1, '0');
  }
  const int minimo = std::max(decimais, 0);
  for (int i = digitosDecimais; i < minimo; ++i) texto.push_back('0');
  if (totalInteiros > 0) {
    // Trailing zeros are trimmed down to the minimum only when integer digits exist; 5.00 with 0
    // becomes "5," and then loses the bare comma.
    for (int i = digitosDecimais; i > minimo && texto.back() == '0'; --i) texto.pop_back();
  }
  if (!texto.empty() && texto.back() == ',') texto.pop_back();
  return texto;
}

}  // namespace Misc
