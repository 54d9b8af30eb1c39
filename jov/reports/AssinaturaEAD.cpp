#include "jov/reports/AssinaturaEAD.hpp"

#include <crypto++/sha.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string.h>
#include <vector>

#include "jov/reports/AssinaturaEADBiblioteca.hpp"
#include "jov/configuration/ChaveEADArquivo.hpp"
#include "jov/base/ConvencaoChamada.hpp"
#include "jov/base/Diario.hpp"
#include "platform/component/ConvertError.hpp"
#include "platform/component/FloatText.hpp"
#include "platform/erro/TextoErroSistema.hpp"
#include "platform/file/RegularFile.hpp"

namespace jov {

namespace {

using GenerateEAD = std::int32_t(JOV_STDCALL*)(char* caminho, char* chave1, char* chave2, char* saida,
                                              std::int32_t modo);

constexpr std::size_t kTamanhoSaida = 256;
constexpr std::size_t kGenerateEAD = 2;
static_assert(std::string_view(kFuncoesAssinatura[kGenerateEAD]) == "generateEAD");

// The mode as the 32-bit integer the library takes; ConvertError otherwise.
[[nodiscard]] std::int32_t Modo(std::string_view modo) {
  const long long n = platform::component::StrToInt64(modo);
  if (n < INT32_MIN || n > INT32_MAX)
    throw platform::component::ConvertError("'" + std::string(modo) + "' n\xE3o \xE9 um valor inteiro v\xE1lido");
  return static_cast<std::int32_t>(n);
}

[[nodiscard]] std::string NaoAssinado(std::string_view motivo, std::string_view caminho) {
  return std::string(motivo) + "; arquivo n\xE3o assinado: " + std::string(caminho);
}

// A signature line is a few hundred characters; more than this is no line.
constexpr long long kMaiorAssinatura = 64 * 1024;

using Resumo = std::array<CryptoPP::byte, CryptoPP::SHA256::DIGESTSIZE>;

// The first `tamanho` bytes of the open file, read in blocks into
// `resumo`, and what follows them up to `fim` into `resto` (at most
// kMaiorAssinatura bytes). False when the file gives fewer.
[[nodiscard]] bool Ler(int fd, long long tamanho, long long fim, Resumo& resumo, std::string* resto) {
  CryptoPP::SHA256 sha;
  std::vector<char> bloco(64 * 1024);
  for (long long lido = 0; lido < fim;) {
    const long long quer = std::min<long long>(static_cast<long long>(bloco.size()),
                                               (lido < tamanho ? tamanho : fim) - lido);
    const ssize_t n = ::pread(fd, bloco.data(), static_cast<std::size_t>(quer), static_cast<off_t>(lido));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (lido < tamanho) sha.Update(reinterpret_cast<const CryptoPP::byte*>(bloco.data()), static_cast<std::size_t>(n));
    else resto->append(bloco.data(), static_cast<std::size_t>(n));
    lido += n;
  }
  sha.Final(resumo.data());
  return true;
}

// Whether the bytes the signer appended are one whole line of text: at
// least one character, no control byte, then CR LF.
[[nodiscard]] bool LinhaInteira(std::string_view linha) {
  if (linha.size() < 3 || !linha.ends_with("\r\n")) return false;
  for (const char c : linha.substr(0, linha.size() - 2)) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

// The report as it was handed to the signer: its descriptor (kept open
// while the signer runs, so that its mode can be given back whatever the
// signer did to it), size, digest and mode.
struct Entregue {
  platform::file::Descriptor fd;
  long long tamanho = 0;
  Resumo resumo{};
  mode_t modo = 0;
};

[[nodiscard]] std::string Resposta(std::int32_t resposta) { return " (generateEAD respondeu " + std::to_string(resposta) + ")"; }

// A writable zero-terminated copy of a text, wiped when it goes.
class Buffer {
 public:
  explicit Buffer(std::string_view texto) : bytes_(texto.begin(), texto.end()) { bytes_.push_back('\0'); }
  ~Buffer() { ::explicit_bzero(bytes_.data(), bytes_.size()); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  [[nodiscard]] char* Dados() { return bytes_.data(); }

 private:
  std::vector<char> bytes_;
};

}  // namespace

ResultadoAssinatura AssinarArquivoEAD(const std::string& caminho, std::string_view modo, std::string& saida, std::string_view nome) {
  const std::string_view noDiario = nome.empty() ? std::string_view(caminho) : nome;
  // Loaded by an absolute path only (AssinaturaEADBiblioteca.hpp); the
  // first candidate that loads is the library. The handle is kept for the
  // process's life.
  void* biblioteca = nullptr;
  std::string falha;
  for (const std::string& candidato : CandidatosBibliotecaDoProcesso(kBibliotecaAssinatura)) {
    biblioteca = ::dlopen(candidato.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (biblioteca) break;
    const char* erro = ::dlerror();
    falha = erro ? erro : candidato;
  }
  if (!biblioteca) {
    RegistrarErro(NaoAssinado(std::string("Biblioteca de assinatura ") + kBibliotecaAssinatura + " n\xE3o carregada" +
                                  (falha.empty() ? std::string() : ": " + falha),
                              noDiario));
    return ResultadoAssinatura::SemAssinador;
  }
  void* funcoes[std::size(kFuncoesAssinatura)] = {};
  for (std::size_t i = 0; i < std::size(kFuncoesAssinatura); ++i) {
    funcoes[i] = ::dlsym(biblioteca, kFuncoesAssinatura[i]);
    if (!funcoes[i]) {
      RegistrarErro(
          NaoAssinado(std::string("Biblioteca de assinatura sem a fun\xE7\xE3o ") + kFuncoesAssinatura[i], noDiario));
      return ResultadoAssinatura::SemAssinador;
    }
  }
  saida.assign(kTamanhoSaida, ' ');
  const std::int32_t numeroModo = Modo(modo);
  std::optional<ChaveEAD> chave;
  try {
    chave.emplace(LerChaveEAD(CaminhoChaveEAD()));
  } catch (const ErroChaveEAD& e) {
    RegistrarErro(NaoAssinado(e.what(), noDiario));
    return ResultadoAssinatura::SemAssinador;
  }
  // The report as it goes to the signer: a regular file at the path itself
  // (never through a link), read whole once into its digest.
  Entregue entregue;
  {
    platform::file::OpenedFile aberto = platform::file::OpenRegularFile(caminho, O_RDONLY | O_NOFOLLOW);
    if (!aberto.Ok() && aberto.status == platform::file::FileError::NotFound) {
      RegistrarErro(NaoAssinado("Arquivo a assinar n\xE3o encontrado", noDiario));
      return ResultadoAssinatura::Falhou;
    }
    entregue.tamanho = aberto.Ok() ? static_cast<long long>(aberto.info.st_size) : 0;
    if (!aberto.Ok() || !Ler(aberto.fd.Get(), entregue.tamanho, entregue.tamanho, entregue.resumo, nullptr)) {
      RegistrarErro(NaoAssinado("Arquivo a assinar n\xE3o p\xF4" "de ser lido: " +
                                    platform::TextoErroSistemaLatin1(aberto.Ok() ? EIO : aberto.error),
                                noDiario));
      return ResultadoAssinatura::Falhou;
    }
    entregue.modo = aberto.info.st_mode & 07777;
    entregue.fd = std::move(aberto.fd);
  }
  Buffer arquivo(caminho), primeira(chave->primeira.Texto()), segunda(chave->segunda.Texto()), buffer(saida);
  const auto generateEAD = reinterpret_cast<GenerateEAD>(funcoes[kGenerateEAD]);
  const std::int32_t resposta = generateEAD(arquivo.Dados(), primeira.Dados(), segunda.Dados(), buffer.Dados(), numeroModo);
  // The signature record is appended in place; the answer is not read.
  // Whatever went wrong, the file is not what the report wrote signed.
  auto falhou = [&](const std::string& como) {
    RegistrarErro(NaoAssinado("Biblioteca de assinatura " + como + Resposta(resposta), noDiario));
    return ResultadoAssinatura::Falhou;
  };
  // The report keeps the mode it was written with: given back to the file
  // handed over (a signer that changed it in place), and below to a file
  // the signer wrote anew in its place.
  (void)::fchmod(entregue.fd.Get(), entregue.modo);  // result dropped: an error shows on the file found at the path
  platform::file::OpenedFile assinado = platform::file::OpenRegularFile(caminho, O_RDONLY | O_NOFOLLOW);
  if (!assinado.Ok()) {
    switch (assinado.status) {
      case platform::file::FileError::NotFound: return falhou("removeu o arquivo");
      case platform::file::FileError::NotRegular: return falhou("p\xF4s no lugar do arquivo o que n\xE3o \xE9 um arquivo");
      default:
        if (assinado.error == ELOOP) return falhou("p\xF4s um link no lugar do arquivo");
        return falhou("deixou o arquivo ileg\xEDvel (" + platform::TextoErroSistemaLatin1(assinado.error) + ")");
    }
  }
  if ((assinado.info.st_mode & 07777) != entregue.modo && ::fchmod(assinado.fd.Get(), entregue.modo) != 0)
    return falhou("mudou o modo do arquivo, que n\xE3o lhe p\xF4" "de ser devolvido (" +
                  platform::TextoErroSistemaLatin1(errno) + ")");
  const long long antes = entregue.tamanho, depois = static_cast<long long>(assinado.info.st_size);
  if (depois == 0 && antes > 0) return falhou("esvaziou o arquivo");
  if (depois < antes)
    return falhou("encurtou o arquivo de " + std::to_string(antes) + " para " + std::to_string(depois) + " bytes");
  if (depois == antes) return falhou("n\xE3o alterou o tamanho do arquivo");
  const std::string naoLinha = "acrescentou ao arquivo " + std::to_string(depois - antes) +
                               " bytes que n\xE3o s\xE3o uma linha de assinatura inteira";
  if (depois - antes > kMaiorAssinatura) return falhou(naoLinha);
  Resumo resumo{};
  std::string linha;
  if (!Ler(assinado.fd.Get(), antes, depois, resumo, &linha))
    return falhou("deixou o arquivo ileg\xEDvel (" + platform::TextoErroSistemaLatin1(EIO) + ")");
  if (resumo != entregue.resumo) return falhou("alterou o conte\xFA" "do do arquivo");
  if (!LinhaInteira(linha)) return falhou(naoLinha);
  return ResultadoAssinatura::Assinado;
}

}  // namespace jov
