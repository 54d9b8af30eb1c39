/*
 * ASCII-only text helpers: upper-casing, case-blind comparison, trimming of bytes up to 0x20,
 * bounded replacement, hexadecimal rendering and zeroing of secrets. Each works byte by byte
 * without the locale, and the string overload of Aparar reuses the view-based scan.
 */
#include "korax/base/Texto.hpp"

namespace Misc {
namespace {

[[nodiscard]] constexpr char MaiusculaAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The cast to unsigned char keeps bytes from 0x80 up, negative as plain char, from counting as
// control bytes.
[[nodiscard]] constexpr bool EspacoOuControle(char c) { return static_cast<unsigned char>(c) <= 0x20; }

constexpr char kDigitosHexa[] = "0123456789abcdef";

}  // namespace

std::string Maiusculas(const std::string& texto) {
  std::string saida(texto);
  for (char& c : saida) c = MaiusculaAscii(c);
  return saida;
}

bool IguaisSemCaixa(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (MaiusculaAscii(a[i]) != MaiusculaAscii(b[i])) return false;
  }
  return true;
}

std::string_view Aparar(std::string_view texto) {
  std::size_t inicio = 0;
  std::size_t fim = texto.size();
  while (inicio < fim && EspacoOuControle(texto[inicio])) ++inicio;
  while (fim > inicio && EspacoOuControle(texto[fim - 1])) --fim;
  return texto.substr(inicio, fim - inicio);
}

std::string Aparar(const std::string& texto) {
  return std::string(Aparar(std::string_view(texto)));
}

int SubstituirTodos(std::string& texto, const std::string& de, const std::string& para, int,
                    int, unsigned limite) {
  if (de.empty()) return 0;
  int contagem = 0;
  std::size_t posicao = 0;
  for (;;) {
    posicao = texto.find(de, posicao);
    if (posicao == std::string::npos || posicao >= limite) break;
    texto.replace(posicao, de.size(), para);
    if (limite != kSemLimite) {
      // Unsigned arithmetic wraps, so a shorter `para` lowers the limit: with limite 10, de "abc"
      // and para "x", adding 1 minus 3 wraps around and leaves 8.
      limite += static_cast<unsigned>(para.size()) - static_cast<unsigned>(de.size());
    }
    // Skipping past the inserted text keeps a `para` that contains `de` from being matched again.
    posicao += para.size();
    ++contagem;
  }
  return contagem;
}

std::string HexaByte(unsigned char byte) {
  return {kDigitosHexa[byte >> 4], kDigitosHexa[byte & 0x0F]};
}

std::string TextoHexadecimal(const std::string& bytes) {
  std::string saida;
  saida.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    saida.push_back(kDigitosHexa[byte >> 4]);
    saida.push_back(kDigitosHexa[byte & 0x0F]);
  }
  return saida;
}

void ApagarTexto(std::string& texto) {
  // Writing through a volatile pointer keeps the zeroing from being dropped as a dead store before
  // the clear.
  volatile char* byte = texto.data();
  for (std::size_t i = 0; i < texto.size(); ++i) byte[i] = '\0';
  texto.clear();
}

}  // namespace Misc
