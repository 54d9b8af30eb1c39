#include "korax/base/CodificacaoTexto.hpp"

namespace Misc {

namespace {

bool Continuacao(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// The length of the well-formed UTF-8 sequence of two to four bytes that
// starts at `i` (RFC 3629: no overlong form, no surrogate, nothing above
// U+10FFFF); 0 when none starts there.
std::size_t SequenciaValida(const std::string& texto, std::size_t i) {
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

}  // namespace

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
      saida.push_back(static_cast<char>((lead * 64 + (next & 0x3F)) & 0xFF));
      ++i;
      continue;
    }
    // A character that Latin-1 lacks is one "?", not its bytes read as
    // Latin-1; a byte that starts no well-formed sequence is kept, so a
    // host that sends Latin-1 keeps its text.
    if (const std::size_t tamanho = SequenciaValida(texto, i); tamanho != 0) {
      saida.push_back('?');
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
    } else {
      saida.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      saida.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return saida;
}

}  // namespace Misc
