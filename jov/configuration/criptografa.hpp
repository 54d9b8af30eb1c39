#pragma once
// Deciphering of the connection strings stored in the registry.
//
// A stored value is the base64 text of the connection string enciphered with
// Blowfish under the RIPEMD-256 digest of a key text, in this chaining
// (F starts as the encryption of eight 0xFF bytes):
//   full block:   C = E(P ^ F), then F = C ^ F
//   last r bytes: C = P ^ first r bytes of E(F)
// so the enciphered bytes are exactly as many as the plain ones. The key
// text is never held in clear: the key file keeps a scrambled form and an
// offset, and MontarChave rebuilds the text for each value.

#include <memory>
#include <string>
#include <string_view>

namespace jov {

// The key text from its scrambled form: for n characters (positions from 1),
// exchange positions 2i-n-1 and i for i from ceil(n/2)+1 up to n, then j and
// 2j for j from floor(n/2) down to 1, then take the offset from every code.
[[nodiscard]] std::string MontarChave(std::string_view embaralhada, int deslocamento);

// Lenient base64 decoding: every character outside the standard alphabet
// and "=" is dropped first (line breaks and blanks inside a stored value),
// the rest is padded with "=" to a multiple of four, and each "=" shortens
// the output by one byte. Never fails.
[[nodiscard]] std::string DecodificarBase64(std::string_view texto);
// Standard base64 with "=" padding, no line breaks.
[[nodiscard]] std::string CodificarBase64(std::string_view bytes);

// The scrambled key and its offset, as the key file holds them.
struct ChaveCifra {
  std::string embaralhada;
  int deslocamento = 0;
};

// The chaining above, keyed with the RIPEMD-256 digest of a key text.
class CifraConexao {
 public:
  explicit CifraConexao(std::string_view textoChave);
  ~CifraConexao();
  CifraConexao(const CifraConexao&) = delete;
  CifraConexao& operator=(const CifraConexao&) = delete;

  [[nodiscard]] std::string Cifrar(std::string_view claro) const;
  [[nodiscard]] std::string Decifrar(std::string_view cifrado) const;

 private:
  struct Motor;
  std::unique_ptr<Motor> motor_;
};

// The connection string held by a stored value; "" for an empty value. A
// value made under another key comes out as unreadable bytes, not an error.
[[nodiscard]] std::string DecifrarTexto(std::string_view armazenado, const ChaveCifra& chave);
// The stored value of a connection string (what whoever writes the registry
// stores); DecifrarTexto(CifrarTexto(s, k), k) == s.
[[nodiscard]] std::string CifrarTexto(std::string_view claro, const ChaveCifra& chave);

// DecifrarTexto under the installation's key (LerChaveCifra of
// ChaveCifraArquivo.hpp); raises ErroChaveCifra when it cannot be read.
[[nodiscard]] std::string DecifrarTexto(std::string_view armazenado);

}  // namespace jov
