/*
 * Locates the signing key file and turns its contents into the two key texts. CaminhoChaveEAD
 * picks the path. LerChaveEAD reads the file through LerArquivoProtegido, which applies the file
 * checks and the size cap, and maps each failure kind to a fixed message followed by the path. It
 * then splits the text with Linha and accepts it only as two hexadecimal lines of 256 digits with
 * nothing after them.
 */
#include "jov/configuration/ChaveEADArquivo.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#ifndef JOV_EAD_PADRAO
#define JOV_EAD_PADRAO "/etc/jov/ead.key"
#endif

namespace jov {

namespace {

constexpr std::string_view kPadrao = JOV_EAD_PADRAO;
// Two lines of 256 digits with their line ends, and room for a last one.
constexpr std::size_t kTamanhoMaximo = 2 * (kDigitosChaveEAD + 2) + 2;

[[nodiscard]] std::string_view TextoDaFalha(FalhaArquivoProtegido falha) {
  switch (falha) {
    case FalhaArquivoProtegido::Inacessivel: return "Chave EAD inacess\xEDvel";
    case FalhaArquivoProtegido::NaoComum: return "Chave EAD n\xE3o \xE9 um arquivo comum";
    case FalhaArquivoProtegido::AbertoAOutros: return "Chave EAD aberta a outros usu\xE1rios";
    case FalhaArquivoProtegido::OutroDono: return "Chave EAD de outro dono";
    // A file over the size cap cannot hold two valid lines, so it is reported with the same text
    // as bad contents.
    case FalhaArquivoProtegido::Grande: break;
  }
  return "Chave EAD malformada";
}

[[nodiscard]] ErroChaveEAD Erro(std::string_view texto, const std::string& caminho) {
  return ErroChaveEAD(std::string(texto) + ": " + caminho);
}

[[nodiscard]] bool Hexadecimal(std::string_view s) {
  if (s.size() != kDigitosChaveEAD) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// The next line of the text, without its LF or CR LF.
[[nodiscard]] std::string_view Linha(std::string_view& resto) {
  // find returns npos when there is no LF, and min turns that into the whole rest; fim + 1 past
  // the end is clamped the same way. For "ab\r\ncd\n" two calls yield "ab" and then "cd", leaving
  // the rest empty.
  const std::size_t fim = std::min(resto.find('\n'), resto.size());
  std::string_view linha = resto.substr(0, fim);
  resto.remove_prefix(std::min(fim + 1, resto.size()));
  if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
  return linha;
}

}  // namespace

std::string CaminhoChaveEAD() {
  const char* env = std::getenv("JOV_EAD_KEY_FILE");
  return (env && *env) ? std::string(env) : std::string(kPadrao);
}

ChaveEAD LerChaveEAD(const std::string& caminho) {
  std::optional<TextoSecreto> arquivo;
  try {
    arquivo.emplace(LerArquivoProtegido(caminho, kTamanhoMaximo));
  } catch (const ErroArquivoProtegido& e) {
    throw Erro(TextoDaFalha(e.Falha()), caminho);
  }
  std::string_view resto = arquivo->Texto();
  const std::string_view primeira = Linha(resto);
  const std::string_view segunda = Linha(resto);
  // One final line end is accepted, but anything more, even one extra empty line, leaves resto
  // non-empty and fails.
  if (!Hexadecimal(primeira) || !Hexadecimal(segunda) || !resto.empty()) throw Erro("Chave EAD malformada", caminho);
  return ChaveEAD{TextoSecreto(std::string(primeira)), TextoSecreto(std::string(segunda))};
}

}  // namespace jov
