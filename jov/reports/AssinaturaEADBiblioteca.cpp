#include "jov/reports/AssinaturaEADBiblioteca.hpp"

#include <fcntl.h>
#include <sys/auxv.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/file/RegularFile.hpp"

namespace jov {

namespace {

// The loader's cache, as its writer lays it out (all numbers in the
// machine's byte order):
//
//   [old table]  "ld.so-1.7.0", pad to 12, u32 count, count x 12-byte entries,
//                pad to a multiple of 8            (absent in newer caches)
//   header       "glibc-ld.so.cache" "1.1", u32 count, u32 string bytes,
//                u8 flags, 3 pad, u32 extension offset, 3 x u32 unused  = 48
//   entries      count x { i32 flags, u32 key, u32 value, u32 os version,
//                          u64 hwcap }                                  = 24
//   strings      zero-terminated; key (the name) and value (the path) are
//                offsets from the start of the header
constexpr std::string_view kMagicAntigo = "ld.so-1.7.0";
constexpr std::size_t kCabecalhoAntigo = 16, kEntradaAntiga = 12;
constexpr std::string_view kMagicNovo = "glibc-ld.so.cache1.1";
constexpr std::size_t kCabecalhoNovo = 48, kEntradaNova = 24;
// Far above any real cache; a larger file is not read.
constexpr std::size_t kTamanhoMaximoCache = 64u << 20;

[[nodiscard]] std::uint32_t U32(std::string_view bytes, std::size_t pos) {
  std::uint32_t n = 0;
  std::memcpy(&n, bytes.data() + pos, sizeof n);
  return n;
}

// The zero-terminated text at `pos` of `tabela`; empty when it does not
// end inside it.
[[nodiscard]] std::string_view TextoEm(std::string_view tabela, std::uint32_t pos) {
  if (pos >= tabela.size()) return {};
  const std::size_t fim = tabela.find('\0', pos);
  if (fim == std::string_view::npos) return {};
  return tabela.substr(pos, fim - pos);
}

// A candidate the loader could map: a regular file this process may read.
[[nodiscard]] bool ArquivoRegular(const std::string& caminho) {
  return platform::file::OpenRegularFile(caminho, O_RDONLY).Ok();
}

[[nodiscard]] std::string LerCache(const char* caminho) {
  platform::file::WholeFile lido = platform::file::ReadWholeFile(caminho, kTamanhoMaximoCache);
  return lido.Ok() ? std::move(lido.text) : std::string();
}

}  // namespace

std::vector<std::string> CaminhosNoCache(std::string_view nome, std::string_view cache) {
  std::vector<std::string> caminhos;
  std::size_t inicio = 0;
  if (cache.substr(0, kMagicAntigo.size()) == kMagicAntigo) {
    if (cache.size() < kCabecalhoAntigo) return caminhos;
    const std::uint64_t antigas = U32(cache, 12);
    const std::uint64_t fim = kCabecalhoAntigo + antigas * kEntradaAntiga;
    inicio = static_cast<std::size_t>(std::min<std::uint64_t>((fim + 7) / 8 * 8, cache.size()));
  }
  const std::string_view novo = cache.substr(inicio);
  if (novo.size() < kCabecalhoNovo || novo.substr(0, kMagicNovo.size()) != kMagicNovo) return caminhos;
  const std::uint64_t entradas = U32(novo, kMagicNovo.size());
  if (entradas > (novo.size() - kCabecalhoNovo) / kEntradaNova) return caminhos;
  for (std::size_t i = 0; i < entradas; ++i) {
    const std::size_t e = kCabecalhoNovo + i * kEntradaNova;
    if (TextoEm(novo, U32(novo, e + 4)) != nome) continue;
    const std::string_view caminho = TextoEm(novo, U32(novo, e + 8));
    if (!caminho.empty() && caminho.front() == '/') caminhos.emplace_back(caminho);
  }
  return caminhos;
}

std::vector<std::string> CandidatosBiblioteca(std::string_view nome, std::string_view caminhoBusca,
                                              std::string_view cache) {
  std::vector<std::string> candidatos;
  while (true) {
    const std::size_t fim = caminhoBusca.find_first_of(":;");
    const std::string_view pasta = caminhoBusca.substr(0, fim);
    // Only an absolute folder: the loader reads "" and "x" from the host's
    // current folder.
    if (!pasta.empty() && pasta.front() == '/') {
      std::string caminho(pasta);
      if (caminho.back() != '/') caminho.push_back('/');
      caminho.append(nome);
      if (ArquivoRegular(caminho)) candidatos.push_back(std::move(caminho));
    }
    if (fim == std::string_view::npos) break;
    caminhoBusca.remove_prefix(fim + 1);
  }
  for (std::string& c : CaminhosNoCache(nome, cache)) candidatos.push_back(std::move(c));
  return candidatos;
}

std::vector<std::string> CandidatosBibliotecaDoProcesso(std::string_view nome) {
  // The loader ignores LD_LIBRARY_PATH in a set-user-id host; so do we.
  const char* busca = ::getauxval(AT_SECURE) ? nullptr : std::getenv("LD_LIBRARY_PATH");
  return CandidatosBiblioteca(nome, busca ? busca : "", LerCache(kCacheCarregador));
}

}  // namespace jov
