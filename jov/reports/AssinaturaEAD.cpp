#include "jov/reports/AssinaturaEAD.hpp"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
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

namespace jov {

namespace {

using GenerateEAD = std::int32_t(JOV_STDCALL*)(char* caminho, char* chave1, char* chave2, char* saida,
                                              std::int32_t modo);

constexpr std::size_t kTamanhoSaida = 256;
constexpr std::size_t kGenerateEAD = 2;
static_assert(std::string_view(kFuncoesAssinatura[kGenerateEAD]) == "generateEAD");

// The mode as the 32-bit integer the library takes; ConvertError otherwise.
std::int32_t Modo(std::string_view modo) {
  const long long n = platform::component::StrToInt64(modo);
  if (n < INT32_MIN || n > INT32_MAX)
    throw platform::component::ConvertError("'" + std::string(modo) + "' n\xE3o \xE9 um valor inteiro v\xE1lido");
  return static_cast<std::int32_t>(n);
}

std::string NaoAssinado(std::string_view motivo, std::string_view caminho) {
  return std::string(motivo) + "; arquivo n\xE3o assinado: " + std::string(caminho);
}

// The file's size, or -1 when it cannot be read.
long long Tamanho(const std::string& caminho) {
  struct stat st {};
  return ::stat(caminho.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// A signature line is a few hundred characters; more than this is no line.
constexpr long long kMaiorAssinatura = 64 * 1024;

// Whether the bytes the signer appended, from `inicio` to the file's end,
// are one whole line: at least one character, then CR LF, no line break
// before it.
bool LinhaInteira(const std::string& caminho, long long inicio, long long fim) {
  const long long tamanho = fim - inicio;
  if (tamanho < 3 || tamanho > kMaiorAssinatura) return false;
  std::ifstream in(caminho, std::ios::binary);
  if (!in.seekg(inicio)) return false;
  std::string linha(static_cast<std::size_t>(tamanho), '\0');
  if (!in.read(linha.data(), tamanho) || in.gcount() != tamanho) return false;
  return linha.ends_with("\r\n") && linha.find_first_of("\r\n") == linha.size() - 2;
}

std::string Resposta(std::int32_t resposta) { return " (generateEAD respondeu " + std::to_string(resposta) + ")"; }

// A writable zero-terminated copy of a text, wiped when it goes.
class Buffer {
 public:
  explicit Buffer(std::string_view texto) : bytes_(texto.begin(), texto.end()) { bytes_.push_back('\0'); }
  ~Buffer() { ::explicit_bzero(bytes_.data(), bytes_.size()); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  char* Dados() { return bytes_.data(); }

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
  Buffer arquivo(caminho), primeira(chave->primeira.Texto()), segunda(chave->segunda.Texto()), buffer(saida);
  const auto generateEAD = reinterpret_cast<GenerateEAD>(funcoes[kGenerateEAD]);
  const long long antes = Tamanho(caminho);
  if (antes < 0) {
    RegistrarErro(NaoAssinado("Arquivo a assinar n\xE3o encontrado", noDiario));
    return ResultadoAssinatura::Falhou;
  }
  const std::int32_t resposta = generateEAD(arquivo.Dados(), primeira.Dados(), segunda.Dados(), buffer.Dados(), numeroModo);
  // The signature record is appended in place; the answer is not read.
  const long long depois = Tamanho(caminho);
  // Whatever went wrong, the file is not what the report wrote signed.
  auto falhou = [&](const std::string& como) {
    RegistrarErro(NaoAssinado("Biblioteca de assinatura " + como + Resposta(resposta), noDiario));
    return ResultadoAssinatura::Falhou;
  };
  if (depois < 0) return falhou("removeu o arquivo");
  if (depois == 0 && antes > 0) return falhou("esvaziou o arquivo");
  if (depois < antes)
    return falhou("encurtou o arquivo de " + std::to_string(antes) + " para " + std::to_string(depois) + " bytes");
  if (depois == antes) return falhou("n\xE3o alterou o tamanho do arquivo");
  if (!LinhaInteira(caminho, antes, depois))
    return falhou("acrescentou ao arquivo " + std::to_string(depois - antes) +
                  " bytes que n\xE3o s\xE3o uma linha de assinatura inteira");
  return ResultadoAssinatura::Assinado;
}

}  // namespace jov
