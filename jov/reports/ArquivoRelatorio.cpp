#include "jov/reports/ArquivoRelatorio.hpp"

#include <sys/stat.h>

#include <cstring>
#include <system_error>

#include "platform/erro/TextoErroSistema.hpp"
#include "platform/file/WholeFile.hpp"

namespace jov {

namespace {

ErroArquivoRelatorio NaoGravado(const std::string& caminho, std::string_view motivo) {
  return ErroArquivoRelatorio("Arquivo n\xE3o gravado: " + caminho + ": " + std::string(motivo));
}

}  // namespace

void CriarPastaRelatorio(std::string_view diretorio) {
  const std::string pasta(diretorio);
  struct stat st {};
  if (::stat(pasta.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  (void)::mkdir(pasta.c_str(), 0777);
}

void GravarArquivoRelatorio(const std::string& caminho, const std::vector<std::string>& linhas) {
  std::string texto;
  for (const std::string& linha : linhas) {
    if (linha.find_first_of("\r\n") != std::string::npos)
      throw NaoGravado(caminho, "registro " + linha.substr(0, 2) + " com quebra de linha");
    texto += linha;
    texto += "\r\n";
  }
  try {
    platform::file::WriteWholeFile(caminho, texto);
  } catch (const std::system_error& e) {
    throw NaoGravado(caminho, platform::TextoErroSistemaLatin1(e.code().value()));
  }
}

}  // namespace jov
