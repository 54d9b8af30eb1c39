#include "korax/base/CodificacaoTexto.hpp"

namespace Misc {

namespace {

[[nodiscard]] bool Continuacao(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// The length of the well-formed UTF-8 sequence of two to four bytes that
// starts at `i` (RFC 3629: no overlong form, no surrogate, nothing above
// U+10FFFF); 0 when none starts there.
[[nodiscard]] std::size_t SequenciaValida(const std::string& texto, std::size_t i) {
  const auto byte = [&](std::size_t k) {
    return i + k < texto.size() ? static_cast<unsigned char>(texto[i + k]) : 0u;
  };
  const unsigned char lead = byte(0);
  unsigned char minimo = 0x80, maximo = 0xBF;  // bounds of the second byte
  std::size_t tamanho = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    tamanho = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    tamanho = 3;
    if (lead == 0xE0) minimo = 0xA0;
    if (lead == 0xED) maximo = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    tamanho = 4;
    if (lead == 0xF0) minimo = 0x90;
    if (lead == 0xF4) maximo = 0x8F;
  } else {
    return 0;
  }
  if (byte(1) < minimo || byte(1) > maximo) return 0;
  for (std::size_t k = 2; k < tamanho; ++k)
    if (!Continuacao(byte(k))) return 0;
  return tamanho;
}

// The code point of the well-formed sequence of `tamanho` bytes at i.
[[nodiscard]] std::uint32_t PontoCodigo(const std::string& texto, std::size_t i, std::size_t tamanho) {
  static constexpr unsigned char kMascaraLead[] = {0, 0, 0x1F, 0x0F, 0x07};
  std::uint32_t c = static_cast<unsigned char>(texto[i]) & kMascaraLead[tamanho];
  for (std::size_t k = 1; k < tamanho; ++k) c = (c << 6) | (static_cast<unsigned char>(texto[i + k]) & 0x3Fu);
  return c;
}

// The page's letters that are an ASCII letter and one combining mark (their
// canonical decomposition, as python3's unicodedata has it).
struct Composicao {
  std::uint32_t marca;
  const char* bases;
  const char* compostos;  // the page's byte of each base with the mark
};
constexpr Composicao kComposicoes[] = {
    {0x0300, "AEIOUaeiou", "\xC0\xC8\xCC\xD2\xD9\xE0\xE8\xEC\xF2\xF9"},
    {0x0301, "AEIOUYaeiouy", "\xC1\xC9\xCD\xD3\xDA\xDD\xE1\xE9\xED\xF3\xFA\xFD"},
    {0x0302, "AEIOUaeiou", "\xC2\xCA\xCE\xD4\xDB\xE2\xEA\xEE\xF4\xFB"},
    {0x0303, "ANOano", "\xC3\xD1\xD5\xE3\xF1\xF5"},
    {0x0308, "AEIOUYaeiouy", "\xC4\xCB\xCF\xD6\xDC\x9F\xE4\xEB\xEF\xF6\xFC\xFF"},
    {0x030A, "Aa", "\xC5\xE5"},
    {0x030C, "SZsz", "\x8A\x8E\x9A\x9E"},
    {0x0327, "Cc", "\xC7\xE7"},
};

}  // namespace

bool ComporComMarca(std::string& texto, std::uint32_t caractere) {
  if (texto.empty()) return false;
  const char base = texto.back();
  for (const Composicao& c : kComposicoes) {
    if (c.marca != caractere) continue;
    for (std::size_t k = 0; c.bases[k] != '\0'; ++k)
      if (c.bases[k] == base) {
        texto.back() = c.compostos[k];
        return true;
      }
    return false;
  }
  return false;
}

char CaractereDaPagina(std::uint32_t caractere) {
  constexpr std::uint32_t kInicioC1 = 0x80, kFimC1 = 0x9F, kFimLatin1 = 0xFF;
  if (caractere >= kInicioC1 && caractere <= kFimC1) return ' ';
  if (caractere <= kFimLatin1) return static_cast<char>(caractere);
  for (unsigned b = 0; b < 32; ++b)
    if (kPaginaLatin1Extras[b] == caractere) return static_cast<char>(0x80 + b);
  return '?';
}

std::string Utf8ParaLatin1(const std::string& texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const auto lead = static_cast<unsigned char>(texto[i]);
    if (lead < 0x80) {
      saida.push_back(texto[i]);
      continue;
    }
    if (lead >= 0xC1 && lead <= 0xC3 && i + 1 < texto.size() &&
        Continuacao(static_cast<unsigned char>(texto[i + 1]))) {
      // 0xC1 xx would be an overlong ASCII form; the byte wraps as it did.
      const auto next = static_cast<unsigned char>(texto[i + 1]);
      const auto byte = static_cast<unsigned char>((lead * 64 + (next & 0x3F)) & 0xFF);
      // A C1 control is no character on paper: a blank, as a C0 one is
      // where texts are printed; its byte would print the page's glyph.
      saida.push_back(lead == 0xC2 ? CaractereDaPagina(byte) : static_cast<char>(byte));
      ++i;
      continue;
    }
    // A character the page holds is its byte; one it lacks is one "?", not
    // its bytes read as Latin-1; a byte that starts no well-formed sequence
    // is kept, so a host that sends single-byte text keeps it.
    if (const std::size_t tamanho = SequenciaValida(texto, i); tamanho != 0) {
      const std::uint32_t caractere = PontoCodigo(texto, i, tamanho);
      if (!ComporComMarca(saida, caractere)) saida.push_back(CaractereDaPagina(caractere));
      i += tamanho - 1;
      continue;
    }
    saida.push_back(texto[i]);
  }
  return saida;
}

std::string Latin1ParaUtf8(const std::string& texto) {
  std::string saida;
  saida.reserve(texto.size() * 2);
  for (const char c : texto) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      saida.push_back(c);
    } else if (byte < 0xA0 && kPaginaLatin1Extras[byte - 0x80] != 0) {
      const std::uint32_t caractere = kPaginaLatin1Extras[byte - 0x80];
      if (caractere < 0x800) {
        saida.push_back(static_cast<char>(0xC0 | (caractere >> 6)));
      } else {
        saida.push_back(static_cast<char>(0xE0 | (caractere >> 12)));
        saida.push_back(static_cast<char>(0x80 | ((caractere >> 6) & 0x3F)));
      }
      saida.push_back(static_cast<char>(0x80 | (caractere & 0x3F)));
    } else {
      saida.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      saida.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return saida;
}

}  // namespace Misc
