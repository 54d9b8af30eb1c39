#include "jov/configuration/ArquivoProtegido.hpp"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace jov {

namespace {

// Owns an open descriptor.
class Descritor {
 public:
  explicit Descritor(int fd) : fd_(fd) {}
  ~Descritor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

TextoSecreto::~TextoSecreto() { ::explicit_bzero(texto_.data(), texto_.size()); }

TextoSecreto::TextoSecreto(TextoSecreto&& outro) noexcept : texto_(std::move(outro.texto_)) {
  ::explicit_bzero(outro.texto_.data(), outro.texto_.size());
  outro.texto_.clear();
}

TextoSecreto LerArquivoProtegido(const std::string& caminho, std::size_t tamanhoMaximo) {
  using F = FalhaArquivoProtegido;
  Descritor arquivo(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (arquivo.Fd() < 0) throw ErroArquivoProtegido(F::Inacessivel);
  struct stat st {};
  if (::fstat(arquivo.Fd(), &st) != 0 || !S_ISREG(st.st_mode)) throw ErroArquivoProtegido(F::NaoComum);
  if ((st.st_mode & 077) != 0) throw ErroArquivoProtegido(F::AbertoAOutros);
  if (st.st_uid != 0 && st.st_uid != ::geteuid()) throw ErroArquivoProtegido(F::OutroDono);
  if (st.st_size > static_cast<off_t>(tamanhoMaximo)) throw ErroArquivoProtegido(F::Grande);

  std::string texto(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t lidos = 0;
  while (lidos < texto.size()) {
    const ssize_t n = ::read(arquivo.Fd(), texto.data() + lidos, texto.size() - lidos);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    lidos += static_cast<std::size_t>(n);
  }
  texto.resize(lidos);
  return TextoSecreto(std::move(texto));
}

}  // namespace jov
