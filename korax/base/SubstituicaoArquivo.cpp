#include "korax/base/SubstituicaoArquivo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace Misc {
namespace {

// The file that the rename must replace: a link is followed to its target.
std::string Alvo(const std::string& caminho) {
  char resolvido[PATH_MAX];
  if (::realpath(caminho.c_str(), resolvido) != nullptr) return resolvido;
  return caminho;
}

bool EscreverTudo(int fd, std::string_view conteudo) {
  while (!conteudo.empty()) {
    const ssize_t n = ::write(fd, conteudo.data(), conteudo.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    conteudo.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

class ArquivoTemporario {
 public:
  explicit ArquivoTemporario(const std::string& alvo) {
    const auto barra = alvo.rfind('/');
    const std::string pasta = barra == std::string::npos ? "" : alvo.substr(0, barra + 1);
    const std::string nome = barra == std::string::npos ? alvo : alvo.substr(barra + 1);
    std::string modelo = pasta + "." + nome + ".XXXXXX";
    std::vector<char> texto(modelo.begin(), modelo.end());
    texto.push_back('\0');
    fd_ = ::mkostemp(texto.data(), O_CLOEXEC);
    if (fd_ >= 0) caminho_.assign(texto.data());
  }
  ArquivoTemporario(const ArquivoTemporario&) = delete;
  ArquivoTemporario& operator=(const ArquivoTemporario&) = delete;
  ~ArquivoTemporario() {
    Fechar();
    if (!caminho_.empty()) ::unlink(caminho_.c_str());
  }
  int Fd() const { return fd_; }
  bool Fechar() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }
  bool RenomearPara(const std::string& alvo) {
    if (::rename(caminho_.c_str(), alvo.c_str()) != 0) return false;
    caminho_.clear();  // it is the file now
    return true;
  }

 private:
  int fd_ = -1;
  std::string caminho_;
};

}  // namespace

bool SubstituirArquivo(const std::string& caminho, std::string_view conteudo) {
  const std::string alvo = Alvo(caminho);
  ArquivoTemporario temporario(alvo);
  if (temporario.Fd() < 0) return false;
  struct stat antigo{};
  if (::stat(alvo.c_str(), &antigo) == 0 &&
      ::fchmod(temporario.Fd(), antigo.st_mode & 07777) != 0) {
    return false;
  }
  if (!EscreverTudo(temporario.Fd(), conteudo)) return false;
  if (::fsync(temporario.Fd()) != 0) return false;
  if (!temporario.Fechar()) return false;
  return temporario.RenomearPara(alvo);
}

}  // namespace Misc
