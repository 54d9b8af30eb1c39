/*
 * Finds the key file, reads it through LerArquivoProtegido, and parses its lines into a
 * ChaveCifra. Each refusal of the protected-file check becomes an ErroChaveCifra whose fixed text
 * names the cause and the path. Blank lines and "#" lines are skipped, "offset=" and "scrambled="
 * lines are parsed, and any other line is refused. Both values must be present at the end.
 * FormatarChaveCifra writes the same two lines back out.
 */
#include "jov/configuration/ChaveCifraArquivo.hpp"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "jov/configuration/ArquivoProtegido.hpp"

#ifndef JOV_CHAVE_PADRAO
#define JOV_CHAVE_PADRAO "/etc/jov/cipher.key"
#endif

namespace jov {

namespace {

constexpr std::string_view kPadrao = JOV_CHAVE_PADRAO;
// A larger file is refused as Grande.
constexpr std::size_t kTamanhoMaximo = 64 * 1024;

// The message is the fixed text, ": " and the path.
[[nodiscard]] ErroChaveCifra Erro(std::string_view texto, const std::string& caminho) {
  return ErroChaveCifra(std::string(texto) + ": " + caminho);
}

// The fixed texts of the refusals, by their cause.
[[nodiscard]] std::string_view TextoDaFalha(FalhaArquivoProtegido falha) {
  switch (falha) {
    case FalhaArquivoProtegido::Inacessivel: return "Chave de cifra inacess\xEDvel";
    case FalhaArquivoProtegido::NaoComum: return "Chave de cifra n\xE3o \xE9 um arquivo comum";
    case FalhaArquivoProtegido::AbertoAOutros: return "Chave de cifra aberta a outros usu\xE1rios";
    case FalhaArquivoProtegido::OutroDono: return "Chave de cifra de outro dono";
    // Grande has no text of its own and is reported as a malformed key.
    case FalhaArquivoProtegido::Grande: break;
  }
  return "Chave de cifra malformada";
}

// Returns -1 for any character that is not a hexadecimal digit, which callers treat as malformed.
[[nodiscard]] int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Trailing '\r' is removed as well, so a file with CRLF line ends parses.
[[nodiscard]] std::string_view Aparar(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

// An empty variable is treated as unset.
std::string CaminhoChaveCifra() {
  const char* env = std::getenv("JOV_KEY_FILE");
  return (env && *env) ? std::string(env) : std::string(kPadrao);
}

ChaveCifra LerChaveCifra() { return LerChaveCifra(CaminhoChaveCifra()); }

ChaveCifra LerChaveCifra(const std::string& caminho) {
  // optional lets the secret be built inside the try, because TextoSecreto cannot be
  // move-assigned.
  std::optional<TextoSecreto> arquivo;
  try {
    arquivo.emplace(LerArquivoProtegido(caminho, kTamanhoMaximo));
  } catch (const ErroArquivoProtegido& e) {
    throw Erro(TextoDaFalha(e.Falha()), caminho);
  }
  const std::string& texto = arquivo->Texto();

  ChaveCifra chave;
  bool temDeslocamento = false;
  std::string_view resto = texto;
  while (!resto.empty()) {
    // find returns npos when there is no further newline; min turns that into the size, so the
    // last line may lack a newline.
    const std::size_t fim = std::min(resto.find('\n'), resto.size());
    const std::string_view linha = Aparar(resto.substr(0, fim));
    // min keeps remove_prefix within the text on that last line.
    resto.remove_prefix(std::min(fim + 1, resto.size()));
    if (linha.empty() || linha.front() == '#') continue;
    if (linha.starts_with("offset=")) {
      const std::string_view n = linha.substr(7);
      // The number must take up the rest of the line and lie between -255 and 255: "offset=-7"
      // passes, "offset=7x" fails.
      auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), chave.deslocamento);
      if (ec != std::errc() || p != n.data() + n.size() || chave.deslocamento < -255 ||
          chave.deslocamento > 255)
        throw Erro("Chave de cifra malformada", caminho);
      temDeslocamento = true;
    } else if (linha.starts_with("scrambled=")) {
      const std::string_view h = linha.substr(10);
      // An odd number of digits cannot form whole bytes.
      if (h.size() % 2 != 0) throw Erro("Chave de cifra malformada", caminho);
      // A later "scrambled=" line replaces an earlier one, while a later "offset=" line overwrites
      // the value.
      chave.embaralhada.clear();
      for (std::size_t i = 0; i < h.size(); i += 2) {
        const int alto = Hex(h[i]), baixo = Hex(h[i + 1]);
        if (alto < 0 || baixo < 0) throw Erro("Chave de cifra malformada", caminho);
        // For example, "3b" gives 3 * 16 + 11 = 59.
        chave.embaralhada.push_back(static_cast<char>(alto * 16 + baixo));
      }
    } else {
      throw Erro("Chave de cifra malformada", caminho);
    }
  }
  // A file with no offset line or with an empty key is refused even when each of its lines parsed.
  if (!temDeslocamento || chave.embaralhada.empty()) throw Erro("Chave de cifra malformada", caminho);
  return chave;
}

std::string FormatarChaveCifra(const ChaveCifra& chave) {
  static constexpr std::string_view kDigitos = "0123456789abcdef";
  // The offset is written in decimal, so a negative value keeps its sign and LerChaveCifra reads
  // it back.
  std::string s = "offset=" + std::to_string(chave.deslocamento) + "\nscrambled=";
  for (char c : chave.embaralhada) {
    // The high nibble is written first and the low one second, matching how Hex pairs are read.
    s.push_back(kDigitos[static_cast<unsigned char>(c) >> 4]);
    s.push_back(kDigitos[static_cast<unsigned char>(c) & 15]);
  }
  s.push_back('\n');
  return s;
}

}  // namespace jov
