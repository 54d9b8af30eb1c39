#include "korax/base/LeituraArquivo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Misc {

namespace {

class Descritor {
 public:
  explicit Descritor(int fd) : fd_(fd) {}
  ~Descritor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool LerArquivoInteiro(const char* caminho, std::string& conteudo) {
  if (caminho == nullptr) return false;
  // Anything but a regular file is refused before it is opened: opening a
  // device has effects of its own (a serial line raises its modem lines; a
  // terminal may become the process's controlling one). Without O_NONBLOCK,
  // opening a FIFO put in the file's place would wait for a writer that may
  // never come; the check is made again on what was opened, so nothing put
  // there between the two checks is read.
  struct stat info {};
  if (::stat(caminho, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const Descritor fd(::open(caminho, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) return false;
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::string lido;
  lido.reserve(static_cast<std::size_t>(info.st_size));
  char bloco[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), bloco, sizeof bloco);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    lido.append(bloco, static_cast<std::size_t>(n));
  }
  conteudo = std::move(lido);
  return true;
}

}  // namespace Misc
