// The installation's key file, and the enciphering tool that makes stored
// values for a key.

#include "jov/configuration/ChaveCifraArquivo.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace jov {
namespace {

// Each test gets its own scratch folder, named from the process id and the test name so that
// parallel or repeated runs don't collide. A folder left over from an earlier crashed run is
// removed before it is created again.
class ChaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("jov_chave_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(std::string_view name, std::string_view text, mode_t mode = 0600) {
    const std::string path = (dir_ / name).string();
    // The file is written first and its mode set afterwards, so the permission bits are exactly
    // the given mode whatever the umask would have left.
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
    return path;
  }
  // Runs the tool with a text on its standard input; its output and status.
  std::pair<std::string, int> Tool(const std::string& args, std::string_view input) {
    const std::string in = Write("input.txt", input);
    // Standard error is merged into the output so the tool's refusal messages can be searched, and
    // the input file is redirected to its standard input.
    const std::string command = std::string(JOV_CIFRA_TOOL) + " " + args + " < '" + in + "' 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    std::string out;
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    // A tool killed by a signal reports -1, which no exit code can be.
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  }
  std::filesystem::path dir_;
};

TEST_F(ChaveTest, ReadsAWellFormedFile) {
  // Comment and blank lines are skipped, a CR before the line feed is tolerated, and the scrambled
  // value is hex, so "00ff41" becomes the three bytes 0x00 0xFF 0x41.
  const std::string path = Write("k", "# comment\n\noffset=-3\r\nscrambled=00ff41\n");
  const ChaveCifra chave = LerChaveCifra(path);
  EXPECT_EQ(chave.deslocamento, -3);
  EXPECT_EQ(chave.embaralhada, std::string("\x00\xff\x41", 3));
  // Formatting a key and reading it back must give the same offset and bytes.
  const ChaveCifra again = LerChaveCifra(Write("k2", FormatarChaveCifra(chave)));
  EXPECT_EQ(again.embaralhada, chave.embaralhada);
  EXPECT_EQ(again.deslocamento, chave.deslocamento);
}

TEST_F(ChaveTest, RefusesFilesThatAreNotSafeOrNotWellFormed) {
  struct Case {
    const char* text;
    mode_t mode;
    const char* message;
  };
  // The file is refused for any group or other permission bit (0644, 0620), a missing field, an
  // odd-length or non-hex scrambled value, a non-numeric or out-of-range offset, and an unknown
  // extra field.
  const Case cases[] = {
      {"offset=1\nscrambled=41\n", 0644, "Chave de cifra aberta a outros usu\xE1rios"},
      {"offset=1\nscrambled=41\n", 0620, "Chave de cifra aberta a outros usu\xE1rios"},
      {"offset=1\n", 0600, "Chave de cifra malformada"},
      {"scrambled=41\n", 0600, "Chave de cifra malformada"},
      {"offset=1\nscrambled=4\n", 0600, "Chave de cifra malformada"},
      {"offset=1\nscrambled=4g\n", 0600, "Chave de cifra malformada"},
      {"offset=x\nscrambled=41\n", 0600, "Chave de cifra malformada"},
      {"offset=1000\nscrambled=41\n", 0600, "Chave de cifra malformada"},
      {"offset=1\nscrambled=41\nkey=clear\n", 0600, "Chave de cifra malformada"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = Write("k", c.text, c.mode);
    try {
      // result dropped: only the throw is checked
      (void)LerChaveCifra(path);
      ADD_FAILURE() << "accepted";
    } catch (const ErroChaveCifra& e) {
      // The message is the reason, then a colon and a space, then the path.
      EXPECT_EQ(e.what(), std::string(c.message) + ": " + path);
    }
  }
  const std::string missing = (dir_ / "none").string();
  // result dropped: only the throw is checked
  EXPECT_THROW((void)LerChaveCifra(missing), ErroChaveCifra);
  try {
    // result dropped: only the throw is checked
    (void)LerChaveCifra(dir_.string());
  } catch (const ErroChaveCifra& e) {
    EXPECT_EQ(e.what(), "Chave de cifra n\xE3o \xE9 um arquivo comum: " + dir_.string());
  }
}

TEST_F(ChaveTest, EnvironmentNamesTheKeyFile) {
  ::setenv("JOV_KEY_FILE", "/x/y.key", 1);
  EXPECT_EQ(CaminhoChaveCifra(), "/x/y.key");
  ::unsetenv("JOV_KEY_FILE");
  EXPECT_EQ(CaminhoChaveCifra(), JOV_CHAVE_PADRAO);  // the build-time setting
}

TEST_F(ChaveTest, ToolRoundTrips) {
  const std::string key = (dir_ / "new.key").string();
  auto [made, status] = Tool("--new-key '" + key + "'", "");
  ASSERT_EQ(status, 0) << made;
  struct stat st {};
  ASSERT_EQ(::stat(key.c_str(), &st), 0);
  // A new key file is created readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const ChaveCifra chave = LerChaveCifra(key);
  EXPECT_EQ(chave.embaralhada.size(), 255u);
  // A second key file is never written over the first.
  EXPECT_NE(Tool("--new-key '" + key + "'", "").second, 0);

  const std::string plains[] = {"", "abc", "Provider=SQLOLEDB;Password=x\xE7;User ID=sa;Data Source=s",
                                std::string(64, 'z')};
  for (const std::string& plain : plains) {
    SCOPED_TRACE(plain);
    for (const char* end : {"", "\n", "\r\n"}) {
      // Enciphers the plain text piped in with the key file. The stored value ends with a line
      // feed whatever line ending the input had.
      auto [stored, rc] = Tool("'" + key + "'", plain + end);
      ASSERT_EQ(rc, 0) << stored;
      ASSERT_FALSE(stored.empty());
      EXPECT_EQ(stored.back(), '\n');
      EXPECT_EQ(DecifrarTexto(stored, chave), plain);  // the line break is skipped too
    }
  }
  // The tool checks the key file like the library.
  ::chmod(key.c_str(), 0644);
  auto [refused, rc] = Tool("'" + key + "'", "abc");
  // A refused key file gives exit status 1, while running with no arguments gives 2.
  EXPECT_EQ(rc, 1);
  EXPECT_NE(refused.find("Chave de cifra aberta a outros usu"), std::string::npos);
  EXPECT_EQ(Tool("", "").second, 2);
}

}  // namespace
}  // namespace jov
