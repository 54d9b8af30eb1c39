// What the wrapper reads around it: the two switches with their low-byte
// rule, SqlMonUser, the log folder (never the root for an empty setting),
// and the files of the library and the program.
#include "jov/automation/VCLComAmbiente.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "jov/configuration/TResStr.hpp"
#include "platform/registry/RegFile.hpp"
#include "platform/registry/Registry.hpp"

namespace jov {
namespace {

using platform::registry::MemoryStore;

// Builds an in-memory registry from .reg text, adding the REGEDIT4 header and the WebSrv key line,
// so each case supplies only its value lines, or an empty string for a key with no values.
MemoryStore Chave(std::string_view linhas) {
  return MemoryStore(platform::registry::ParseRegFile(
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n" + std::string(linhas)));
}

// The clock always gives a default DateTime and the pause does nothing, so no test here waits.
std::unique_ptr<AmbienteVCLCom> Ambiente(MemoryStore& store) {
  return std::make_unique<AmbienteVCLCom>(store, ArquivosDoModulo{}, [] { return platform::component::DateTime{}; },
                                          [](std::chrono::milliseconds) {});
}

// OpenKey is called with create set to true. A failed ASSERT_TRUE returns only from this helper,
// not from the test that called it.
void Gravar(MemoryStore& store, std::string_view nome, std::int32_t valor) {
  platform::registry::Registry reg(store);
  ASSERT_TRUE(reg.OpenKey(TResStr::ChaveWebSrv, true));
  reg.WriteInteger(nome, valor);
}

// The expected value is the low byte of the dword, read as a signed 8-bit number. Case 4 is 0xc8,
// which is 200, so -56. Case 5 is 0x100, whose low byte is 0. Case 7 has 0xff in its low byte,
// which is -1.
TEST(VCLComAmbiente, TheSwitchesAreTheLowByteAsASignedNumberReadOnceUnless255) {
  struct Caso {
    int indice;
    const char* linha;
    std::int8_t valor;
  } casos[] = {
      {1, "", 0},
      {2, "\"X\"=dword:00000001\n", 1},
      {3, "\"X\"=dword:00000101\n", 1},
      {4, "\"X\"=dword:000000c8\n", -56},  // 200
      {5, "\"X\"=dword:00000100\n", 0},    // 256
      {6, "\"X\"=\"1\"\n", 0},             // a text: the default
      {7, "\"X\"=dword:ffffffff\n", -1},   // 255 in the low byte
  };
  for (const Caso& c : casos)
    for (const std::string_view nome : {"TunningID", "SqlMonitor"}) {
      std::string linha = c.linha;
      // Puts the switch's name in place of the "X" placeholder. Case 1 has no line, so nothing is
      // replaced.
      if (auto p = linha.find("\"X\""); p != std::string::npos) linha.replace(p, 3, "\"" + std::string(nome) + "\"");
      MemoryStore store = Chave(linha);
      auto a = Ambiente(store);
      const std::int8_t lido = nome == "TunningID" ? a->TunningID() : a->SqlMonitor();
      EXPECT_EQ(lido, c.valor) << c.indice << " " << nome;
      // A value read is kept, except the not-yet-read mark, which is read anew.
      Gravar(store, nome, 1);
      const std::int8_t depois = nome == "TunningID" ? a->TunningID() : a->SqlMonitor();
      // Writing 1 after the first read changes nothing, except for -1, the not-yet-read mark,
      // which is read anew and gives 1.
      EXPECT_EQ(depois, c.valor == -1 ? 1 : c.valor) << c.indice << " " << nome;
    }
  // A key that cannot be opened: the defaults.
  MemoryStore store = Chave("\"TunningID\"=dword:00000001\n\"SqlMonUser\"=\"JOAO\"\n");
  // Refuse makes opening the key fail, so the TunningID and SqlMonUser values stored there are
  // never seen.
  store.Refuse(std::string("HKEY_LOCAL_MACHINE\\") + std::string(TResStr::ChaveWebSrv));
  auto a = Ambiente(store);
  EXPECT_EQ(a->TunningID(), 0);
  EXPECT_EQ(a->SqlMonUser(), "");
}

TEST(VCLComAmbiente, SqlMonUserIsCutTo255CharactersAndReadOnce) {
  MemoryStore store = Chave("\"SqlMonUser\"=\"" + std::string(300, 'J') + "\"\n");
  auto a = Ambiente(store);
  // The 300 J's come back as the first 255.
  EXPECT_EQ(a->SqlMonUser(), std::string(255, 'J'));
  platform::registry::Registry reg(store);
  ASSERT_TRUE(reg.OpenKey(TResStr::ChaveWebSrv, true));
  reg.WriteString("SqlMonUser", "MARIA");
  EXPECT_EQ(a->SqlMonUser(), std::string(255, 'J'));
}

// Points TMPDIR at a folder of this process's own, so the fallback log folder is known in advance.
class VCLComPasta : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* t = std::getenv("TMPDIR")) antes_ = t;
    temporaria_ = "/tmp/jov_vclcom_temporaria_" + std::to_string(::getpid());
    std::filesystem::create_directories(temporaria_);
    ::setenv("TMPDIR", temporaria_.c_str(), 1);
  }
  void TearDown() override {
    std::filesystem::remove_all(temporaria_);
    if (antes_) ::setenv("TMPDIR", antes_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  // Stays empty when TMPDIR was not set before, and TearDown then unsets it.
  std::optional<std::string> antes_;
  std::string temporaria_;
};

TEST_F(VCLComPasta, TheLogFolderIsTmpFileDirElseTheSystemsTemporaryFolderNeverTheRoot) {
  // Five plus 250 gives 255 characters. Case 5 expects the first 200 of them and a "/", so the
  // folder is cut before the slash is added.
  const std::string longa = "/srv/" + std::string(250, 'p');
  struct Caso {
    int indice;
    std::string linhas;
    bool recusada;
    std::string pasta;
  } casos[] = {
      {1, "", false, temporaria_ + "/"},
      {2, "\"TmpFileDir\"=\"\"\n", false, temporaria_ + "/"},
      {3, "\"TmpFileDir\"=\"/var/log/pdv\"\n", false, "/var/log/pdv/"},
      {4, "\"TmpFileDir\"=\"/var/log/pdv/\"\n", false, "/var/log/pdv/"},
      {5, "\"TmpFileDir\"=\"" + longa + "\"\n", false, longa.substr(0, 200) + "/"},
      {6, "\"TmpFileDir\"=dword:00000001\n", false, temporaria_ + "/"},
      {7, "\"TmpFileDir\"=\"/var/log/pdv\"\n", true, temporaria_ + "/"},
  };
  for (const Caso& c : casos) {
    MemoryStore store = Chave(c.linhas);
    if (c.recusada) store.Refuse(std::string("HKEY_LOCAL_MACHINE\\") + std::string(TResStr::ChaveWebSrv));
    auto a = Ambiente(store);
    EXPECT_EQ(a->PastaLogs(), c.pasta) << c.indice;
    // Computed once.
    platform::registry::Registry reg(store);
    // With the key refused, OpenKey may fail and nothing is written. Either way, the second read
    // must give the same folder.
    if (reg.OpenKey(TResStr::ChaveWebSrv, true)) reg.WriteString("TmpFileDir", "/outra");
    EXPECT_EQ(a->PastaLogs(), c.pasta) << c.indice;
  }
}

TEST(VCLComAmbiente, TheLibrarysFileIsWhereThisCodeIsLinked) {
  const ArquivosDoModulo a = ArquivosDoProcesso();
  const std::string programa = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(a.caminhoPrograma, programa);
  // The tests link the units into the program itself.
  EXPECT_EQ(a.caminhoModulo, programa);
  // The module's name is the program's file name cut to 15 characters.
  EXPECT_EQ(a.nomeModulo, std::filesystem::path(programa).filename().string().substr(0, 15));
}

}  // namespace
}  // namespace jov
