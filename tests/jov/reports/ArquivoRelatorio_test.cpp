// Writing a report file in one go: CR LF after every line, an older file
// replaced whole, nothing left behind when writing fails.
#include "jov/reports/ArquivoRelatorio.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/jov/PastaTeste.hpp"

namespace jov {
namespace {

namespace fs = std::filesystem;

class ArquivoRelatorioTest : public ::testing::Test {
 protected:
  std::string Ler(const fs::path& p) { return teste::LerArquivo(p); }
  std::size_t Entradas() { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }
  teste::PastaTeste pasta_{"jov_arquivo"};
  const fs::path& dir_ = pasta_.Caminho();
};

TEST_F(ArquivoRelatorioTest, LinesEndInCrLfAndAnOlderFileIsReplaced) {
  const std::string p = (dir_ / "Z.txt").string();
  std::ofstream(p) << "uma linha antiga bem mais longa que o novo arquivo\n";
  GravarArquivoRelatorio(p, {"Z1A\xE7\xE3o", "Z9"});
  EXPECT_EQ(Ler(p), "Z1A\xE7\xE3o\r\nZ9\r\n");
  GravarArquivoRelatorio(p, {});
  EXPECT_EQ(Ler(p), "");
  EXPECT_EQ(Entradas(), 1u);
}

TEST_F(ArquivoRelatorioTest, ALineBreakInsideARecordOrAnUnwritablePathWritesNothing) {
  const std::string p = (dir_ / "Z.txt").string();
  try {
    GravarArquivoRelatorio(p, {"Z1ok", "Z1Padaria\r\nZ9"});
    ADD_FAILURE();
  } catch (const ErroArquivoRelatorio& e) {
    EXPECT_EQ(e.what(), "Arquivo n\xE3o gravado: " + p + ": registro Z1 com quebra de linha");
  }
  fs::create_directories(dir_ / "pasta");
  EXPECT_THROW(GravarArquivoRelatorio((dir_ / "pasta").string(), {"Z1"}), ErroArquivoRelatorio);
  EXPECT_TRUE(fs::is_directory(dir_ / "pasta"));
  EXPECT_EQ(Entradas(), 1u);  // the folder alone: no temporary left behind
}

// The name is the host's: every name the file system takes is written.
TEST_F(ArquivoRelatorioTest, AFileNameOf250CharactersIsWritten) {
  const std::string p = (dir_ / (std::string(246, 'R') + ".txt")).string();
  GravarArquivoRelatorio(p, {"U1", "A2"});
  EXPECT_EQ(Ler(p), "U1\r\nA2\r\n");
  EXPECT_EQ(Entradas(), 1u);
}

TEST_F(ArquivoRelatorioTest, TheFolderIsMadeOneLevelOnly) {
  CriarPastaRelatorio((dir_ / "PAF").string());
  EXPECT_TRUE(fs::is_directory(dir_ / "PAF"));
  CriarPastaRelatorio((dir_ / "PAF").string());  // already there
  CriarPastaRelatorio((dir_ / "a" / "b").string());
  EXPECT_FALSE(fs::exists(dir_ / "a"));
}

}  // namespace
}  // namespace jov
