// The session and "CONVERSOR.ini": read at session start from the current
// folder, the log level and folder taken from it, settings written back.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "korax/context/ContextoBiblioteca.hpp"
#include "tests/korax/settings/ArquivosTeste.hpp"

namespace fs = std::filesystem;
using PALVO_KORAX::ContextoBiblioteca;

namespace {

class ContextoConfiguracaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(pasta.Caminho().empty());
    anterior = fs::current_path();
    fs::current_path(pasta.Caminho());
  }
  void TearDown() override { fs::current_path(anterior); }

  static std::string Golden() { return teste::LerFixture("conversor_vazio_carregado.ini"); }
  static std::string Trocar(std::string texto, const std::string& de, const std::string& para) {
    const auto posicao = texto.find(de);
    EXPECT_NE(posicao, std::string::npos) << de;
    if (posicao != std::string::npos) texto.replace(posicao, de.size(), para);
    return texto;
  }

  teste::PastaTemporaria pasta;
  fs::path anterior;
};

TEST_F(ContextoConfiguracaoTest, SessionStartReadsTheSettingsOfTheCurrentFolder) {
  fs::create_directory("logs");
  std::string texto = Trocar(Golden(), "   LOG = 0", "   LOG = 2");
  texto = Trocar(texto, "PASTA_LOG = ./", "PASTA_LOG = " + pasta.Caminho() + "/logs/");
  texto = Trocar(texto, "= SERIAL", "= ethernet");
  texto = Trocar(texto, "TAMANHO_QRCODE = 3", "TAMANHO_QRCODE = 5");
  teste::Escrever("CONVERSOR.ini", texto);
  {
    ContextoBiblioteca contexto("/opt/pdv/caixa");
    EXPECT_EQ(contexto.registrador.Nivel(), 4);
    EXPECT_EQ(contexto.tamanhoModuloQR, 5);
    EXPECT_EQ(contexto.configuracao.metodoComunicacao, PALVO_KORAX::MetodoComunicacao::ETHERNET);
  }
  EXPECT_FALSE(fs::exists("log.txt"));
  const std::string log = teste::Ler("logs/log.txt");
  EXPECT_NE(log.find("\tM\xC3\xA9todo de comunica\xC3\xA7\xC3\xA3o configurado: ETHERNET\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\tN\xC3\xADvel de log: 2 (Rastro)\n"), std::string::npos) << log;
  EXPECT_EQ(teste::Ler("CONVERSOR.ini"), texto);  // every key there: not rewritten
}

TEST_F(ContextoConfiguracaoTest, NoSettingsFileIsEverCreated) {
  {
    ContextoBiblioteca contexto("");
    EXPECT_EQ(contexto.registrador.Nivel(), 0);
    contexto.configuracao.tabulacao = "8";
    EXPECT_FALSE(contexto.SalvarConfiguracao());
    contexto.CarregarConfiguracao();  // no file: the value in memory stays
    EXPECT_EQ(contexto.configuracao.tabulacao, "8");
  }
  EXPECT_FALSE(fs::exists("CONVERSOR.ini"));
  EXPECT_TRUE(fs::exists("log.txt"));
}

TEST_F(ContextoConfiguracaoTest, AnEmptySettingsFileIsFilledAndSavesGoBackToIt) {
  teste::Escrever("CONVERSOR.ini", "");
  ContextoBiblioteca contexto("");
  EXPECT_EQ(teste::Ler("CONVERSOR.ini"), Golden());
  contexto.configuracao.tabulacao = "4,8";
  contexto.configuracao.enterAutomatico = false;
  EXPECT_TRUE(contexto.SalvarConfiguracao());
  std::string esperado = Trocar(Golden(), "   TABULACAO = \r\n", "   TABULACAO = 4,8\r\n");
  esperado = Trocar(esperado, "ENTERAUTOMATICO = 1", "ENTERAUTOMATICO = 0");
  EXPECT_EQ(teste::Ler("CONVERSOR.ini"), esperado);
  contexto.configuracao.tabulacao.clear();
  contexto.CarregarConfiguracao();  // the reload before a fiscal printout
  EXPECT_EQ(contexto.configuracao.tabulacao, "4,8");
}

// A settings file this process may not write is left as it was, and the log
// says so at level 3: at session start (the load would add the missing keys)
// after the banner, and at a save. Root may write any file: the session runs
// in a child as a user whom the modes bind.
TEST_F(ContextoConfiguracaoTest, ASettingsFileThatCannotBeWrittenIsLeftAndLogged) {
  const teste::Usuario usuario = teste::UsuarioSemPrivilegios();
  const std::string original = "[SISTEMA]\r\nLOG=1\r\n";
  teste::Escrever("CONVERSOR.ini", original);
  ASSERT_EQ(::chown(pasta.Caminho().c_str(), usuario.uid, usuario.gid), 0);
  ASSERT_EQ(::chown("CONVERSOR.ini", usuario.uid, usuario.gid), 0);
  ASSERT_EQ(::chmod("CONVERSOR.ini", 0444), 0);

  EXPECT_EQ(teste::ComoUsuarioSemPrivilegios([] {
              ContextoBiblioteca contexto("");
              contexto.configuracao.tabulacao = "8";
              return std::string(contexto.SalvarConfiguracao() ? "salvo" : "mantido");
            }),
            "mantido");
  EXPECT_EQ(teste::Ler("CONVERSOR.ini"), original);
  const std::string log = teste::Ler("log.txt");
  const std::string linha =
      "*Falha     O arquivo de configura\xC3\xA7\xC3\xA3o './CONVERSOR.ini' n\xC3\xA3o pode ser gravado por este "
      "processo e foi mantido como estava. \n";
  const auto primeira = log.find(linha);
  ASSERT_NE(primeira, std::string::npos) << log;
  EXPECT_GT(primeira, log.find("Iniciou de sess\xC3\xA3o"));
  EXPECT_NE(log.find(linha, primeira + linha.size()), std::string::npos) << log;  // the save's
}

// A settings file over the size limit is read as missing, and the log names
// it as too large, after the banner; it is not rewritten.
TEST_F(ContextoConfiguracaoTest, ASettingsFileTooLargeIsNamedInTheLog) {
  const std::string grande = "[SISTEMA]\r\nLOG=1\r\n" + std::string((std::size_t{4} << 20) + 1, ';');
  teste::Escrever("CONVERSOR.ini", grande);
  { ContextoBiblioteca contexto(""); }
  EXPECT_EQ(teste::Ler("CONVERSOR.ini"), grande);
  const std::string log = teste::Ler("log.txt");
  const auto linha = log.find("O arquivo de configura\xC3\xA7\xC3\xA3o './CONVERSOR.ini' tem mais de 4194304 bytes "
                              "e foi lido como ausente.");
  ASSERT_NE(linha, std::string::npos) << log.substr(0, 2000);
  EXPECT_GT(linha, log.find("Iniciou de sess\xC3\xA3o"));
}

}  // namespace
