/*
 * Opens a log file for appending without following a link at its name: the constructor first tries
 * to create the file exclusively with mode 0600. Only when that fails because the name exists does
 * it reopen the existing file, and it keeps that file only when the process's effective user owns
 * it. Escrever joins the lines into one CR LF block and writes it, looping over partial writes.
 */
#include "jov/automation/ArquivoLog.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file/RegularFile.hpp"

namespace jov {

ArquivoLog::ArquivoLog(const std::string& caminho) : caminho_(caminho) {
  using platform::file::FileError;
  using platform::file::OpenRegularFile;
  // Created here, or it was there: O_EXCL tells the two apart and never
  // follows a link at the name.
  platform::file::OpenedFile aberto =
      OpenRegularFile(caminho, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (aberto.status == FileError::Failed && aberto.error == EEXIST) {
    existia_ = true;
    aberto = OpenRegularFile(caminho, O_WRONLY | O_APPEND | O_NOFOLLOW);
    if (aberto.Ok() && aberto.info.st_uid != ::geteuid()) aberto.fd.Reset();
  }
  fd_ = std::move(aberto.fd);
  if (!fd_) throw ErroArquivoLog(std::string(kFalhaAbrirArquivo) + caminho);
}

void ArquivoLog::Escrever(const std::vector<std::string>& linhas) {
  std::string bloco;
  for (const std::string& l : linhas) {
    bloco += l;
    bloco += "\r\n";
  }
  std::size_t feito = 0;
  while (feito < bloco.size()) {
    const ssize_t n = ::write(fd_.Get(), bloco.data() + feito, bloco.size() - feito);
    // An interrupted write is retried; any other zero or negative count raises ErroArquivoLog,
    // even after part of the block went in.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw ErroArquivoLog(std::string(kFalhaGravarArquivo) + caminho_);
    feito += static_cast<std::size_t>(n);
  }
}

}  // namespace jov
