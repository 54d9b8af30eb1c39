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
  // Without O_NONBLOCK, opening a FIFO would wait for a writer that may
  // never come. The check is made on what was opened, so nothing can be
  // put in the file's place between the check and the reading.
  const Descritor fd(::open(caminho, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) return false;
  struct stat info {};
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
