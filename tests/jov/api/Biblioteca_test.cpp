// libjov.so as a host loads it: only the three exports are visible, the
// configuration is read at load, and a configuration that fails to load
// leaves the host running with every export answering -1.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Export7 = std::int32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                 const char*);
using Export6 = std::int32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*);

TEST(Biblioteca, ExportsExactlyTheThreeReportFunctions) {
  FILE* p = ::popen(("nm -D --defined-only '" + std::string(JOV_LIBRARY) + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::istringstream ss(line);
    std::string address, type, name;
    if (ss >> address >> type >> name) names.insert(name);
  }
  ASSERT_EQ(::pclose(p), 0);
  // Each in the version node of the SONAME, beside the node's own symbol.
  EXPECT_EQ(names, (std::set<std::string>{"LIBJOV_3", "RegistroPaf@@LIBJOV_3", "RequisicaoExterna@@LIBJOV_3",
                                          "VendasCPFCNPJ@@LIBJOV_3"}));
}

class CargaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("jov_carga_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    key_ = (dir_ / "cipher.key").string();
    std::filesystem::copy_file(KX_FIXTURES_DIR "/jov/chave_teste.key", key_);
    ::chmod(key_.c_str(), 0600);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  struct Result {
    int status;  // the child's exit code: 0 when all three exports answered -1
    std::string stderrText;
  };

  struct Exports {
    Export7 vendas;
    Export6 registro;
    Export7 requisicao;
  };

  // Loads the library in a child process (so its load-time code runs anew)
  // with the given registry file, and calls every export.
  Result LoadWith(const std::string& registry) {
    return LoadAndCall(registry, [](const Exports& e, const char* d) {
      int bad = 0;
      bad += e.vendas("1", "T", "01/2026", "PAF", "1.0", d, "v.txt") != -1;
      bad += e.vendas(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != -1;
      bad += e.registro("1", "1", "01/01/2026", "31/01/2026", d, "r.txt") != -1;
      bad += e.requisicao("1", "01/01/2026", "31/01/2026", "PAF", "1.0", d, "q.txt") != -1;
      return bad;
    });
  }

  // The same with the calls given: `calls` answers how many went wrong.
  Result LoadAndCall(const std::string& registry, int (*calls)(const Exports&, const char* dir)) {
    const std::string errPath = (dir_ / "stderr.txt").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int fd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 2);
      ::setenv("JOV_REGISTRY", registry.c_str(), 1);
      ::setenv("JOV_KEY_FILE", key_.c_str(), 1);
      void* lib = ::dlopen(JOV_LIBRARY, RTLD_NOW | RTLD_LOCAL);
      if (!lib) ::_exit(10);
      const Exports e{reinterpret_cast<Export7>(::dlsym(lib, "VendasCPFCNPJ")),
                      reinterpret_cast<Export6>(::dlsym(lib, "RegistroPaf")),
                      reinterpret_cast<Export7>(::dlsym(lib, "RequisicaoExterna"))};
      if (!e.vendas || !e.registro || !e.requisicao) ::_exit(11);
      const int bad = calls(e, dir_.c_str());
      ::dlclose(lib);
      ::_exit(bad == 0 ? 0 : 12);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(errPath);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status),
            std::string(std::istreambuf_iterator<char>(in), {})};
  }

  std::filesystem::path dir_;
  std::string key_;
};

TEST_F(CargaTest, LoadsAndEveryExportAnswersMinusOneWithAReasonWhenTheDatabaseIsNotThere) {
  const std::string reg = (dir_ / "registry.reg").string();
  std::filesystem::copy_file(KX_FIXTURES_DIR "/jov/registro_completo.reg", reg);
  const Result r = LoadWith(reg);
  EXPECT_EQ(r.status, 0);
  // One line per call, naming the report; the stored password never shows.
  std::istringstream linhas(r.stderrText);
  std::vector<std::string> relatorios;
  for (std::string l; std::getline(linhas, l);) relatorios.push_back(l.substr(0, l.find(" n\xE3o gerado: ")));
  EXPECT_EQ(relatorios, (std::vector<std::string>{"jov: Erro: VendasCPFCNPJ", "jov: Erro: VendasCPFCNPJ",
                                                  "jov: Erro: RegistroPaf", "jov: Erro: RequisicaoExterna"}));
  EXPECT_EQ(r.stderrText.find("s3nha"), std::string::npos);
}

// An argument's bytes cannot write a record of their own: one message is
// one line of the host's standard error.
TEST_F(CargaTest, ALineBreakInAnArgumentStaysInsideItsLine) {
  const std::string reg = (dir_ / "registry.reg").string();
  std::filesystem::copy_file(KX_FIXTURES_DIR "/jov/registro_completo.reg", reg);
  const Result r = LoadAndCall(reg, [](const Exports& e, const char* d) {
    int bad = e.vendas("1", "T", "01/2026\njov: Erro: RegistroPaf gerado\r", "PAF", "1.0", d, "v.txt") != -1;
    bad += e.registro("1", "1", "01/01/2026", "31/01/2026\x1b[1A\x85", d, "r.txt") != -1;
    return bad;
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.stderrText,
            "jov: Erro: VendasCPFCNPJ n\xE3o gerado: MesAno n\xE3o \xE9 um m\xEAs mm/aaaa: "
            "'01/2026\\njov: Erro: RegistroPaf gerado\\r'\n"
            "jov: Erro: RegistroPaf n\xE3o gerado: DataFim n\xE3o \xE9 uma data dd/mm/aaaa: '31/01/2026\\x1b[1A\\x85'\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "v.txt"));
}

// The load's line names the step and the reason; every export refused
// afterwards says it again, so a host that reads its standard error later,
// or only around the call, still learns why.
TEST_F(CargaTest, AFailedLoadIsRecordedAndEveryRefusedExportSaysWhy) {
  struct Case {
    const char* fixture;  // nullptr: a registry file that is not REGEDIT4
    const char* reason;
  };
  const Case cases[] = {
      {"registro_tipo_errado.reg",
       "configura\xE7\xE3o n\xE3o carregada: Tipo de dado inv\xE1lido para 'MaxPoolSize'"},
      {nullptr, "configura\xE7\xE3o n\xE3o carregada: N\xE3o \xE9 um arquivo REGEDIT4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::string reg = (dir_ / "registry.reg").string();
    std::filesystem::remove(reg);
    if (c.fixture) {
      std::filesystem::copy_file(std::string(KX_FIXTURES_DIR "/jov/") + c.fixture, reg);
    } else {
      std::ofstream(reg) << "garbage\n";
    }
    const Result r = LoadWith(reg);
    EXPECT_EQ(r.status, 0);
    const std::string reason = std::string(c.reason) + "\n";
    const std::string refused = " n\xE3o gerado: " + reason;
    EXPECT_EQ(r.stderrText, "jov: " + reason + "jov: Erro: VendasCPFCNPJ" + refused + "jov: Erro: VendasCPFCNPJ" +
                                refused + "jov: Erro: RegistroPaf" + refused + "jov: Erro: RequisicaoExterna" + refused);
  }
}

TEST_F(CargaTest, AKeyFileOpenToOthersFailsTheLoadWithoutShowingSecrets) {
  const std::string reg = (dir_ / "registry.reg").string();
  std::filesystem::copy_file(KX_FIXTURES_DIR "/jov/registro_completo.reg", reg);
  ::chmod(key_.c_str(), 0644);
  const Result r = LoadWith(reg);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.stderrText.find("Chave de cifra aberta a outros usu"), std::string::npos);
  EXPECT_EQ(r.stderrText.find("s3nha"), std::string::npos);
}

}  // namespace
