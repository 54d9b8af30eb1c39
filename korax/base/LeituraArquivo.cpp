#include "korax/base/LeituraArquivo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Misc {

ArquivoRegular::ArquivoRegular(const char* caminho) {
  if (caminho == nullptr) return;
  // Opening a device has effects of its own (a serial line raises its modem
  // lines; a terminal may become the process's controlling one). Without
  // O_NONBLOCK, opening a FIFO put in the file's place would wait for a
  // writer that may never come; the check is made again on what was opened,
  // so nothing put there between the two checks is read.
  struct stat info {};
  if (::stat(caminho, &info) != 0 || !S_ISREG(info.st_mode)) return;
  const int fd = ::open(caminho, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

ArquivoRegular::~ArquivoRegular() {
  if (fd_ >= 0) ::close(fd_);
}

bool ArquivoRegular::LerInicio(std::size_t maximo, std::string& inicio) const {
  inicio.assign(maximo, '\0');
  std::size_t lidos = 0;
  while (fd_ >= 0 && lidos < maximo) {
    const ssize_t n = ::pread(fd_, inicio.data() + lidos, maximo - lidos, static_cast<off_t>(lidos));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    lidos += static_cast<std::size_t>(n);
  }
  inicio.resize(lidos);
  return fd_ >= 0;
}

bool LerArquivoInteiro(const char* caminho, std::string& conteudo) {
  const ArquivoRegular arquivo(caminho);
  if (!arquivo.Aberto()) return false;
  struct stat info {};
  if (::fstat(arquivo.Descritor(), &info) != 0) return false;
  std::string lido;
  lido.reserve(static_cast<std::size_t>(info.st_size));
  char bloco[65536];
  for (;;) {
    const ssize_t n = ::read(arquivo.Descritor(), bloco, sizeof bloco);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    lido.append(bloco, static_cast<std::size_t>(n));
  }
  conteudo = std::move(lido);
  return true;
}

}  // namespace Misc
