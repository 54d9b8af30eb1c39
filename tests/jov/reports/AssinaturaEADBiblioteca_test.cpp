// Finding the signing library: the absolute folders of the search path,
// then the loader's cache, read by our own reader and checked against the
// system's ldconfig on this machine's cache.

#include "jov/reports/AssinaturaEADBiblioteca.hpp"

#include <sys/stat.h>


#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/jov/PastaTeste.hpp"
#include "tests/jov/ProcessoTeste.hpp"

namespace jov {
namespace {

namespace fs = std::filesystem;
using Lista = std::vector<std::string>;

// A cache of the "glibc-ld.so.cache1.1" format with the given (name, path)
// entries, optionally behind an old "ld.so-1.7.0" table of `antigas`
// entries.
std::string Cache(const std::vector<std::pair<std::string, std::string>>& entradas, std::uint32_t antigas = 0,
                  bool comTabelaAntiga = false) {
  auto u32 = [](std::string& s, std::uint32_t n) { s.append(reinterpret_cast<const char*>(&n), 4); };
  std::string antigo;
  if (comTabelaAntiga) {
    antigo = "ld.so-1.7.0";
    antigo.push_back('\0');
    u32(antigo, antigas);
    antigo.append(antigas * 12, '\x01');
    antigo.resize((antigo.size() + 7) / 8 * 8, '\0');
  }
  std::string textos;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> posicoes;
  const std::uint32_t base = 48 + 24 * static_cast<std::uint32_t>(entradas.size());
  for (const auto& [nome, caminho] : entradas) {
    const auto chave = base + static_cast<std::uint32_t>(textos.size());
    textos += nome + '\0';
    const auto valor = base + static_cast<std::uint32_t>(textos.size());
    textos += caminho + '\0';
    posicoes.emplace_back(chave, valor);
  }
  std::string novo = "glibc-ld.so.cache1.1";
  u32(novo, static_cast<std::uint32_t>(entradas.size()));
  u32(novo, static_cast<std::uint32_t>(textos.size()));
  novo.append(4, '\0');   // flags and padding
  novo.append(16, '\0');  // extension offset, unused
  for (const auto& [chave, valor] : posicoes) {
    u32(novo, 0x0303);  // flags: ELF libc6, x86-64
    u32(novo, chave);
    u32(novo, valor);
    u32(novo, 0);
    novo.append(8, '\0');  // hwcap
  }
  return antigo + novo + textos;
}

TEST(BibliotecaAssinatura, TheCacheReaderAgreesWithLdconfigOnThisMachine) {
  const teste::Saida ldconfig = teste::Executar({"/sbin/ldconfig", "-p"});
  ASSERT_EQ(ldconfig.status, 0) << ldconfig.texto;
  // "\tNAME (FLAGS) => PATH", in the cache's order.
  std::map<std::string, Lista> esperado;
  std::istringstream linhas(ldconfig.texto);
  for (std::string l; std::getline(linhas, l);) {
    const std::size_t seta = l.find(" => ");
    if (l.empty() || l[0] != '\t' || seta == std::string::npos) continue;
    esperado[l.substr(1, l.find(" (") - 1)].push_back(l.substr(seta + 4));
  }
  ASSERT_GT(esperado.size(), 10u);
  const std::string cache = teste::LerArquivo(kCacheCarregador);
  for (const auto& [nome, caminhos] : esperado) EXPECT_EQ(CaminhosNoCache(nome, cache), caminhos) << nome;
  EXPECT_EQ(CaminhosNoCache("libsign_bema.so", cache), Lista{});
}

TEST(BibliotecaAssinatura, TheCacheGivesEveryAbsolutePathOfTheNameInItsOrder) {
  const std::vector<std::pair<std::string, std::string>> entradas = {
      {"libsign_bema.so", "/opt/a/libsign_bema.so"}, {"libsign_bema.so.1", "/opt/x/libsign_bema.so.1"},
      {"libsign_bema.so", "relativa/libsign_bema.so"}, {"libsign_bema.so", "/opt/b/libsign_bema.so"},
      {"libsign_bema", "/opt/c/libsign_bema"}};
  const Lista esperado = {"/opt/a/libsign_bema.so", "/opt/b/libsign_bema.so"};
  EXPECT_EQ(CaminhosNoCache("libsign_bema.so", Cache(entradas)), esperado);
  EXPECT_EQ(CaminhosNoCache("libsign_bema.so", Cache(entradas, 3, true)), esperado);
  EXPECT_EQ(CaminhosNoCache("libsign_bema.so", Cache(entradas, 0, true)), esperado);
}

TEST(BibliotecaAssinatura, ADamagedCacheGivesNoPathItDoesNotHold) {
  const std::string inteiro = Cache({{"libsign_bema.so", "/opt/a/libsign_bema.so"}, {"libz.so", "/opt/z/libz.so"}});
  // Cut anywhere: never a path that is not the whole one, never a read
  // past the end (the sanitizer trees watch).
  for (std::size_t n = 0; n < inteiro.size(); ++n) {
    const Lista r = CaminhosNoCache("libsign_bema.so", inteiro.substr(0, n));
    EXPECT_TRUE(r.empty() || r == Lista{"/opt/a/libsign_bema.so"}) << n;
  }
  // Offsets past the end, an entry count larger than the file, another format.
  std::string fora = inteiro;
  const std::uint32_t longe = 0x7fffffff;
  std::memcpy(fora.data() + 48 + 8, &longe, 4);
  EXPECT_EQ(CaminhosNoCache("libsign_bema.so", fora), Lista{});
  std::string muitas = inteiro;
  const std::uint32_t contagem = 0x10000000;
  std::memcpy(muitas.data() + 20, &contagem, 4);
  EXPECT_EQ(CaminhosNoCache("libsign_bema.so", muitas), Lista{});
  // An old table that claims more entries than the file holds hides the rest.
  const std::string antigo = std::string("ld.so-1.7.0\0\xff\xff\xff\xff", 16) + inteiro;
  EXPECT_EQ(CaminhosNoCache("libsign_bema.so", antigo), Lista{});
  EXPECT_EQ(CaminhosNoCache("libsign_bema.so", "glibc-ld.so.cache1.0" + inteiro.substr(20)), Lista{});
}

TEST(BibliotecaAssinatura, TheSearchPathsAbsoluteFoldersComeFirstThenTheCache) {
  const teste::PastaTeste pasta("jov_busca_assinatura");
  const fs::path a = pasta / "a", b = pasta / "b", vazia = pasta / "vazia", fila = pasta / "fila",
                 dispositivo = pasta / "dispositivo";
  for (const fs::path& p : {a, b, vazia, fila, dispositivo}) fs::create_directories(p);
  std::ofstream(a / "libsign_bema.so") << "x";
  std::ofstream(b / "libsign_bema.so") << "x";
  fs::create_directories(vazia / "libsign_bema.so");  // a folder of that name is no library
  ASSERT_EQ(::mkfifo((fila / "libsign_bema.so").c_str(), 0600), 0);  // nor a FIFO,
  fs::create_symlink("/dev/zero", dispositivo / "libsign_bema.so");   // nor a device
  const std::string cache = Cache({{"libsign_bema.so", "/opt/c/libsign_bema.so"}});
  const std::string pa = (a / "libsign_bema.so").string(), pb = (b / "libsign_bema.so").string();
  const struct {
    std::string caminho;
    Lista candidatos;
  } casos[] = {
      {a.string() + ":" + b.string(), {pa, pb, "/opt/c/libsign_bema.so"}},
      {b.string() + "/;" + a.string(), {pb, pa, "/opt/c/libsign_bema.so"}},
      {"::" + vazia.string() + ":.:a:" + b.string() + ":", {pb, "/opt/c/libsign_bema.so"}},
      {"", {"/opt/c/libsign_bema.so"}},
      {fila.string() + ":" + dispositivo.string() + ":" + a.string(), {pa, "/opt/c/libsign_bema.so"}},
  };
  for (const auto& c : casos) EXPECT_EQ(CandidatosBiblioteca("libsign_bema.so", c.caminho, cache), c.candidatos) << c.caminho;
  EXPECT_EQ(CandidatosBiblioteca("libsign_bema.so", a.string(), ""), Lista{pa});
}

}  // namespace
}  // namespace jov
