#include "korax/base/SubstituicaoArquivo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

namespace Misc {
namespace {

class Descritor {
 public:
  explicit Descritor(int fd = -1) : fd_(fd) {}
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  ~Descritor() { Fechar(); }
  int Get() const { return fd_; }
  void Fechar() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

ResultadoSubstituicao Resultado(Substituicao forma, int erro = 0) { return {forma, erro}; }

// The errors by which the system refuses a write to this process.
bool SemDireito(int erro) {
  return erro == EACCES || erro == EPERM || erro == EROFS || erro == ETXTBSY;
}

// The file that is written: a link is followed to its target.
std::string Alvo(const std::string& caminho) {
  char resolvido[PATH_MAX];
  if (::realpath(caminho.c_str(), resolvido) != nullptr) return resolvido;
  return caminho;
}

bool EscreverTudo(int fd, std::string_view conteudo, off_t posicao) {
  while (!conteudo.empty()) {
    const ssize_t n = ::pwrite(fd, conteudo.data(), conteudo.size(), posicao);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    conteudo.remove_prefix(static_cast<std::size_t>(n));
    posicao += n;
  }
  return true;
}

// The whole contents of an open file; nullopt when they cannot be read.
std::optional<std::string> LerTudo(int fd, off_t tamanho) {
  std::string texto(static_cast<std::size_t>(tamanho), '\0');
  std::size_t lidos = 0;
  while (lidos < texto.size()) {
    const ssize_t n = ::pread(fd, texto.data() + lidos, texto.size() - lidos, static_cast<off_t>(lidos));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    lidos += static_cast<std::size_t>(n);
  }
  return texto;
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

// A new file renamed over the old one (`antigo`, null when there is none),
// with the old one's owner, group and permission bits. Nullopt, with nothing
// changed, when the folder cannot take a new file or the new file could not
// be given the old one's owner or put in its place: the file is then
// rewritten in place.
std::optional<ResultadoSubstituicao> PorRenomeacao(const std::string& alvo, const struct stat* antigo,
                                                   std::string_view conteudo, int& erro) {
  ArquivoTemporario temporario(alvo);
  if (temporario.Fd() < 0) {
    erro = errno;
    if (SemDireito(erro)) return std::nullopt;
    return Resultado(Substituicao::Falhou, erro);
  }
  if (antigo != nullptr) {
    struct stat novo{};
    if (::fstat(temporario.Fd(), &novo) != 0) return Resultado(Substituicao::Falhou, errno);
    if ((novo.st_uid != antigo->st_uid || novo.st_gid != antigo->st_gid) &&
        ::fchown(temporario.Fd(), antigo->st_uid, antigo->st_gid) != 0) {
      erro = errno;
      return std::nullopt;
    }
    // After the owner: a change of owner clears the set-user and set-group
    // bits.
    if (::fchmod(temporario.Fd(), antigo->st_mode & 07777) != 0) return Resultado(Substituicao::Falhou, errno);
  }
  if (!EscreverTudo(temporario.Fd(), conteudo, 0) || ::fsync(temporario.Fd()) != 0 || !temporario.Fechar())
    return Resultado(Substituicao::Falhou, errno);
  if (!temporario.RenomearPara(alvo)) {
    erro = errno;
    // A sticky folder, or a file that is a mount point, refuses the rename.
    if (antigo != nullptr && (SemDireito(erro) || erro == EBUSY || erro == EXDEV)) return std::nullopt;
    return Resultado(Substituicao::Falhou, erro);
  }
  return Resultado(Substituicao::Substituido);
}

// The open file rewritten in place. The space the new contents need is taken
// before the first byte is written, so that a full disk leaves the file as
// it was; a write that fails all the same puts the old contents back.
ResultadoSubstituicao NoLugar(int fd, bool legivel, const struct stat& antigo, std::string_view conteudo) {
  const std::optional<std::string> velho = legivel ? LerTudo(fd, antigo.st_size) : std::nullopt;
  if (static_cast<off_t>(conteudo.size()) > antigo.st_size &&
      ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(conteudo.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    return Resultado(Substituicao::Falhou, errno);
  }
  if (!EscreverTudo(fd, conteudo, 0) || ::ftruncate(fd, static_cast<off_t>(conteudo.size())) != 0) {
    const int erro = errno;
    if (velho) {
      (void)EscreverTudo(fd, *velho, 0);
      (void)::ftruncate(fd, antigo.st_size);
    }
    return Resultado(Substituicao::Falhou, erro);
  }
  if (::fsync(fd) != 0) return Resultado(Substituicao::Falhou, errno);
  return Resultado(Substituicao::ReescritoNoLugar);
}

}  // namespace

ResultadoSubstituicao SubstituirArquivo(const std::string& caminho, std::string_view conteudo) {
  const std::string alvo = Alvo(caminho);
  int erro = 0;

  // Only a regular file is written: a FIFO or a device in the file's place
  // is refused before it is opened, and one put there in between is opened
  // without waiting, then refused.
  struct stat antes{};
  if (::stat(alvo.c_str(), &antes) == 0 && !S_ISREG(antes.st_mode)) return Resultado(Substituicao::Falhou, EINVAL);
  constexpr int kAbertura = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  bool legivel = true;
  int fd = ::open(alvo.c_str(), O_RDWR | kAbertura);
  if (fd < 0 && errno == EACCES) {  // a file that may be written but not read
    legivel = false;
    fd = ::open(alvo.c_str(), O_WRONLY | kAbertura);
  }
  erro = errno;
  Descritor arquivo(fd);
  if (arquivo.Get() < 0) {
    if (erro != ENOENT) return Resultado(SemDireito(erro) ? Substituicao::SemPermissao : Substituicao::Falhou, erro);
    // No file yet: only a new one can be made.
    const auto feito = PorRenomeacao(alvo, nullptr, conteudo, erro);
    return feito ? *feito : Resultado(Substituicao::SemPermissao, erro);
  }

  struct stat antigo{};
  if (::fstat(arquivo.Get(), &antigo) != 0) return Resultado(Substituicao::Falhou, errno);
  if (!S_ISREG(antigo.st_mode)) return Resultado(Substituicao::Falhou, EINVAL);
  // A file with other links is rewritten in place, so that every link sees
  // the new contents.
  if (antigo.st_nlink == 1) {
    const auto feito = PorRenomeacao(alvo, &antigo, conteudo, erro);
    if (feito) return *feito;
  }
  return NoLugar(arquivo.Get(), legivel, antigo, conteudo);
}

}  // namespace Misc
