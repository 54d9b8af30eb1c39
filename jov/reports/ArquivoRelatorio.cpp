/*
 * Writes report files through a WholeFileWriter: the constructor opens it, Escrever adds each
 * record with CR LF, Temporario flushes and hands out the temporary's path, and Concluir commits
 * it. Each system_error from the writer comes back as ErroArquivoRelatorio, with the path and the
 * system's text for the error code.
 */
#include "jov/reports/ArquivoRelatorio.hpp"

#include <sys/stat.h>

#include <cstring>
#include <system_error>

#include "platform/erro/TextoErroSistema.hpp"

namespace jov {

namespace {

[[nodiscard]] ErroArquivoRelatorio NaoGravado(const std::string& caminho, std::string_view motivo) {
  return ErroArquivoRelatorio("Arquivo n\xE3o gravado: " + caminho + ": " + std::string(motivo));
}

// The reason is the system's text for the error's numeric code.
[[nodiscard]] ErroArquivoRelatorio NaoGravado(const std::string& caminho, const std::system_error& e) {
  return NaoGravado(caminho, platform::TextoErroSistemaLatin1(e.code().value()));
}

}  // namespace

void CriarPastaRelatorio(std::string_view diretorio) {
  const std::string pasta(diretorio);
  struct stat st {};
  // A path that already is a folder returns at once; a missing path, or one that is not a folder,
  // goes to mkdir.
  if (::stat(pasta.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  (void)::mkdir(pasta.c_str(), 0777);  // result dropped: a folder not made fails the open, with its error
}

ArquivoRelatorio::ArquivoRelatorio(std::string caminho) : caminho_(std::move(caminho)) {
  try {
    arquivo_.emplace(caminho_);
  } catch (const std::system_error& e) {
    throw NaoGravado(caminho_, e);
  }
}

void ArquivoRelatorio::Escrever(std::string_view linha) {
  // A CR or LF anywhere in the record is refused before any byte is written.
  if (linha.find_first_of("\r\n") != std::string_view::npos)
    throw NaoGravado(caminho_, "registro " + std::string(linha.substr(0, 2)) + " com quebra de linha");
  try {
    arquivo_->Write(linha);
    arquivo_->Write("\r\n");
  } catch (const std::system_error& e) {
    throw NaoGravado(caminho_, e);
  }
}

std::string ArquivoRelatorio::Temporario() {
  try {
    // The flush comes first so that the signer reads every line written so far.
    arquivo_->Flush();
  } catch (const std::system_error& e) {
    throw NaoGravado(caminho_, e);
  }
  return arquivo_->TemporaryPath();
}

void ArquivoRelatorio::Concluir() {
  try {
    arquivo_->Commit();
  } catch (const std::system_error& e) {
    throw NaoGravado(caminho_, e);
  }
}

void GravarArquivoRelatorio(const std::string& caminho, const std::vector<std::string>& linhas) {
  ArquivoRelatorio arquivo(caminho);
  // An exception from any line skips Concluir.
  for (const std::string& linha : linhas) arquivo.Escrever(linha);
  arquivo.Concluir();
}

}  // namespace jov
