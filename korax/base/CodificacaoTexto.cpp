#include "korax/base/CodificacaoTexto.hpp"

namespace Misc {

std::string Utf8ParaLatin1(const std::string& texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const auto lead = static_cast<unsigned char>(texto[i]);
    if (lead >= 0xC1 && lead <= 0xC3 && i + 1 < texto.size()) {
      const auto next = static_cast<unsigned char>(texto[i + 1]);
      if (next >= 0x80 && next <= 0xBF) {
        // 0xC1 xx would be an overlong ASCII form; the byte wraps as it did.
        saida.push_back(static_cast<char>((lead * 64 + (next & 0x3F)) & 0xFF));
        ++i;
        continue;
      }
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
