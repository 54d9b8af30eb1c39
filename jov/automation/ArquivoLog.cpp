#include "jov/automation/ArquivoLog.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace jov {

ArquivoLog::ArquivoLog(const std::string& caminho) : caminho_(caminho) {
  // Created here, or it was there: O_EXCL tells the two apart and never
  // follows a link at the name.
  fd_ = ::open(caminho.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0 && errno == EEXIST) {
    existia_ = true;
    // O_NONBLOCK: a pipe under the name must not keep the call waiting.
    fd_ = ::open(caminho.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  if (fd_ < 0) throw ErroArquivoLog(std::string(kFalhaAbrirArquivo) + caminho);
}

ArquivoLog::~ArquivoLog() {
  if (fd_ >= 0) ::close(fd_);
}

void ArquivoLog::Escrever(const std::vector<std::string>& linhas) {
  std::string bloco;
  for (const std::string& l : linhas) {
    bloco += l;
    bloco += "\r\n";
  }
  std::size_t feito = 0;
  while (feito < bloco.size()) {
    const ssize_t n = ::write(fd_, bloco.data() + feito, bloco.size() - feito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw ErroArquivoLog(std::string(kFalhaGravarArquivo) + caminho_);
    feito += static_cast<std::size_t>(n);
  }
}

}  // namespace jov
