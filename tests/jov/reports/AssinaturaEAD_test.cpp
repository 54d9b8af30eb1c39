// Signing a report file through the outside library: the stand-in
// libsign_bema.so (tests/jov/assinatura) records what it is given. Each
// case runs the signing unit in a process of its own, since the loader
// reads its search path once and the library is never unloaded.

#include "jov/reports/AssinaturaEAD.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "jov/configuration/ChaveEADArquivo.hpp"
#include "tests/jov/PastaTeste.hpp"
#include "tests/jov/ProcessoTeste.hpp"

namespace jov {
namespace {

namespace fs = std::filesystem;

const std::string kChave1 = std::string(128, 'a') + std::string(128, '1');
const std::string kChave2 = std::string(64, 'F') + std::string(192, '0');
constexpr std::string_view kConteudo = "Z1relatorio\r\nZ9fim\r\n";

using teste::LerArquivo;
std::string Ler(const fs::path& p) { return LerArquivo(p); }

class AssinaturaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "vazia");
    arquivo_ = (dir_ / "Z.txt").string();
    std::ofstream(arquivo_, std::ios::binary) << kConteudo;
    chave_ = Escrever("ead.key", kChave1 + "\n" + kChave2 + "\n");
  }
  std::string Escrever(std::string_view nome, std::string_view texto, mode_t modo = 0600) {
    const std::string p = (dir_ / nome).string();
    std::ofstream(p, std::ios::binary) << texto;
    ::chmod(p.c_str(), modo);
    return p;
  }

  // The signing unit run with the stand-in's folder (or none) on the
  // loader's path, from the folder `pasta`.
  teste::Saida Assinar(const char* biblioteca, std::string modo = "1", int vezes = 1, std::string pasta = {}) {
    return AssinarCom(biblioteca ? std::optional<std::string>(fs::path(biblioteca).parent_path().string()) : std::nullopt,
                      pasta, {}, modo, vezes);
  }
  // The same with LD_LIBRARY_PATH as given (unset for nullopt) and more
  // variables.
  teste::Saida AssinarCom(std::optional<std::string> caminhoBusca, std::string pasta,
                          std::map<std::string, std::optional<std::string>> env = {}, std::string modo = "1",
                          int vezes = 1) {
    env["LD_LIBRARY_PATH"] = std::move(caminhoBusca);
    env["JOV_EAD_KEY_FILE"] = chave_;
    env["SIGN_BEMA_GRAVACAO"] = (dir_ / "gravacao.txt").string();
    return teste::Executar({JOV_ASSINADOR_TESTE, arquivo_, modo, std::to_string(vezes)}, env,
                           pasta.empty() ? (dir_ / "vazia").string() : pasta);
  }
  std::string Gravacao() { return Ler(dir_ / "gravacao.txt"); }

  teste::PastaTeste pasta_{"jov_assinatura"};
  const fs::path& dir_ = pasta_.Caminho();
  std::string arquivo_, chave_;
};

TEST_F(AssinaturaTest, TheLibrarySignsInPlaceWithTheKeyTextsABlankBufferAndTheMode) {
  const auto r = Assinar(SIGN_BEMA_COMPLETA, "1", 2);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.texto, "CARREGADA 1\n");  // nothing logged, and still loaded at the end
  const std::string chamada = "generateEAD " + arquivo_ + " " + kChave1 + " " + kChave2 + " saida=256 brancos modo=1\n";
  // Loaded once (a second load only adds a reference); only generateEAD called.
  EXPECT_EQ(Gravacao(), "carregada\n" + chamada + chamada);
  EXPECT_EQ(Ler(arquivo_), std::string(kConteudo) + "EADSIMULADA\r\nEADSIMULADA\r\n");
}

TEST_F(AssinaturaTest, WithoutTheLibraryOrAnEntryPointTheFileStaysUnsignedAndTheReasonIsLogged) {
  const std::string naoAssinado = "; arquivo n\xE3o assinado: " + arquivo_;
  {
    const auto r = Assinar(nullptr);
    EXPECT_EQ(r.texto, "LOG Erro: Biblioteca de assinatura libsign_bema.so n\xE3o carregada" + naoAssinado +
                           "\nCARREGADA 0\n");
  }
  {
    // A library lacking validateFile is not called at all.
    const auto r = Assinar(SIGN_BEMA_SEM_VALIDATE);
    EXPECT_EQ(r.texto, "LOG Erro: Biblioteca de assinatura sem a fun\xE7\xE3o validateFile" + naoAssinado +
                           "\nCARREGADA 1\n");
    EXPECT_EQ(Gravacao(), "carregada\n");
  }
  // A mode that is no number is not noticed before the library is there.
  EXPECT_EQ(Assinar(nullptr, "x").status, 0);
  EXPECT_EQ(Ler(arquivo_), kConteudo);
}

TEST_F(AssinaturaTest, TheCurrentFolderIsNeverSearched) {
  const fs::path pasta = dir_ / "pasta_atual";
  fs::create_directories(pasta);
  fs::copy_file(SIGN_BEMA_COMPLETA, pasta / kBibliotecaAssinatura);
  const auto r = Assinar(nullptr, "1", 1, pasta.string());
  EXPECT_NE(r.texto.find("n\xE3o carregada"), std::string::npos) << r.texto;
  EXPECT_EQ(Gravacao(), "");  // its code never ran
  EXPECT_EQ(Ler(arquivo_), kConteudo);
}

// The loader reads an empty or relative element of LD_LIBRARY_PATH from the
// host's current folder; the library is never taken from there, and an
// absolute folder after such an element still serves.
TEST_F(AssinaturaTest, EmptyAndRelativeSearchElementsNeverReachTheCurrentFolder) {
  const fs::path pasta = dir_ / "pasta_atual";
  fs::create_directories(pasta / "sub");
  fs::copy_file(SIGN_BEMA_COMPLETA, pasta / kBibliotecaAssinatura);
  fs::copy_file(SIGN_BEMA_COMPLETA, pasta / "sub" / kBibliotecaAssinatura);
  const std::string completa = fs::path(SIGN_BEMA_COMPLETA).parent_path().string();
  const struct {
    std::string caminho;
    bool assinado;
  } casos[] = {
      {"", false},           {":", false},
      {"::", false},         {".", false},
      {"sub", false},        {"./sub:;", false},
      {"/nao/existe:", false}, {";" + (dir_ / "vazia").string(), false},
      {":" + completa, true}, {"sub:" + completa + "/", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE("LD_LIBRARY_PATH=" + c.caminho);
    fs::remove(dir_ / "gravacao.txt");
    const auto r = AssinarCom(c.caminho, pasta.string());
    if (c.assinado) {
      EXPECT_EQ(r.texto, "CARREGADA 1\n");
      EXPECT_EQ(Gravacao().rfind("carregada\ngenerateEAD ", 0), 0u) << Gravacao();
    } else {
      EXPECT_EQ(r.texto, "LOG Erro: Biblioteca de assinatura libsign_bema.so n\xE3o carregada; arquivo n\xE3o assinado: " +
                             arquivo_ + "\nCARREGADA 0\n");
      EXPECT_EQ(Gravacao(), "");  // its code never ran
    }
  }
  EXPECT_EQ(Ler(arquivo_), std::string(kConteudo) + "EADSIMULADA\r\nEADSIMULADA\r\n");
}

// Whether the file was signed is read from the file, never from
// generateEAD's answer, which has no agreed meaning: a signer that signed
// and answered 1 has signed; one that answered 0 and appended nothing has
// not, and says so in the unsigned line.
TEST_F(AssinaturaTest, SignedMeansTheFileGrewWhateverGenerateEADAnswered) {
  const struct {
    const char* resposta;
    bool assina;
  } casos[] = {{"0", true}, {"1", true}, {"-1", true}, {"0", false}, {"1", false}, {"2147483647", false}};
  std::string esperado(kConteudo);
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.resposta) + (c.assina ? " assina" : " nao assina"));
    fs::remove(dir_ / "gravacao.txt");
    const auto r = AssinarCom(fs::path(SIGN_BEMA_COMPLETA).parent_path().string(), {},
                              {{"SIGN_BEMA_RESPOSTA", std::string(c.resposta)},
                               {"SIGN_BEMA_ASSINAR", std::string(c.assina ? "1" : "0")}});
    EXPECT_EQ(r.status, 0);
    if (c.assina) {
      esperado += "EADSIMULADA\r\n";
      EXPECT_EQ(r.texto, "CARREGADA 1\n");
    } else {
      EXPECT_EQ(r.texto, "LOG Erro: Biblioteca de assinatura n\xE3o alterou o tamanho do arquivo (generateEAD respondeu " +
                             std::string(c.resposta) + "); arquivo n\xE3o assinado: " + arquivo_ + "\nCARREGADA 1\n");
    }
    EXPECT_NE(Gravacao().find("generateEAD " + arquivo_), std::string::npos);
    EXPECT_EQ(Ler(arquivo_), esperado);
  }
}

// A signer that took from the file, or added anything but one whole CR LF
// line, did not sign it: what it did is logged, never taken for a
// signature.
TEST_F(AssinaturaTest, AFileTheSignerCutRemovedOrAppendedNoWholeLineToIsNotSigned) {
  const std::string tamanho = std::to_string(kConteudo.size());
  const struct {
    const char* comportamento;
    std::string como;
    std::optional<std::string> deixado;  // the file afterwards; nullopt: gone
  } casos[] = {
      {"encurtar", "encurtou o arquivo de " + tamanho + " para " + std::to_string(kConteudo.size() / 2) + " bytes",
       std::string(kConteudo.substr(0, kConteudo.size() / 2))},
      {"esvaziar", "esvaziou o arquivo", std::string()},
      {"remover", "removeu o arquivo", std::nullopt},
      {"sem_fim_de_linha", "acrescentou ao arquivo 11 bytes que n\xE3o s\xE3o uma linha de assinatura inteira",
       std::string(kConteudo) + "EADSIMULADA"},
      {"so_lf", "acrescentou ao arquivo 12 bytes que n\xE3o s\xE3o uma linha de assinatura inteira",
       std::string(kConteudo) + "EADSIMULADA\n"},
      {"linha_vazia", "acrescentou ao arquivo 2 bytes que n\xE3o s\xE3o uma linha de assinatura inteira",
       std::string(kConteudo) + "\r\n"},
      {"duas_linhas", "acrescentou ao arquivo 12 bytes que n\xE3o s\xE3o uma linha de assinatura inteira",
       std::string(kConteudo) + "EAD1\r\nEAD2\r\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comportamento);
    fs::remove(dir_ / "gravacao.txt");
    std::ofstream(arquivo_, std::ios::binary | std::ios::trunc) << kConteudo;
    const auto r = AssinarCom(fs::path(SIGN_BEMA_COMPLETA).parent_path().string(), {},
                              {{"SIGN_BEMA_COMPORTAMENTO", std::string(c.comportamento)},
                               {"SIGN_BEMA_RESPOSTA", std::string("1")}});
    EXPECT_EQ(r.texto, "LOG Erro: Biblioteca de assinatura " + c.como + " (generateEAD respondeu 1); arquivo n\xE3o " +
                           "assinado: " + arquivo_ + "\nCARREGADA 1\n");
    EXPECT_EQ(Gravacao().find("falhou"), std::string::npos) << Gravacao();
    if (c.deixado) {
      EXPECT_EQ(Ler(arquivo_), *c.deixado);
    } else {
      EXPECT_FALSE(fs::exists(arquivo_));
    }
  }
  // A file that is not there is not handed to the signer.
  fs::remove(arquivo_);
  fs::remove(dir_ / "gravacao.txt");
  EXPECT_EQ(Assinar(SIGN_BEMA_COMPLETA).texto,
            "LOG Erro: Arquivo a assinar n\xE3o encontrado; arquivo n\xE3o assinado: " + arquivo_ + "\nCARREGADA 1\n");
  EXPECT_EQ(Gravacao(), "carregada\n");
}

// What a signer did is read from the file itself, whatever way it took:
// one whole line of text appended, up to 64 KiB, is a signature, also when
// it wrote the signed file anew; a line holding a control byte, a report
// changed in place, or the file replaced by a link to another is none.
// The signed file keeps the mode the report was written with.
TEST_F(AssinaturaTest, ASignatureIsOneLineOfTextAppendedToTheReportAsItWasAndTheFileKeepsItsMode) {
  const std::string linhaInteira = " bytes que n\xE3o s\xE3o uma linha de assinatura inteira";
  const struct {
    const char* comportamento;
    std::optional<std::string> como;  // nullopt: signed
    std::string acrescimo;            // of a signed file
  } casos[] = {
      {"recriar", std::nullopt, "EADSIMULADA\r\n"},
      {"modo_aberto", std::nullopt, "EADSIMULADA\r\n"},
      {"modo_fechado", std::nullopt, "EADSIMULADA\r\n"},
      {"linha_de_65536", std::nullopt, std::string(65534, 'E') + "\r\n"},
      {"linha_de_65537", "acrescentou ao arquivo 65537" + linhaInteira, {}},
      {"nul", "acrescentou ao arquivo 14" + linhaInteira, {}},
      {"controle", "acrescentou ao arquivo 14" + linhaInteira, {}},
      {"alterar", std::string("alterou o conte\xFA" "do do arquivo"), {}},
      {"link", std::string("p\xF4s um link no lugar do arquivo"), {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comportamento);
    fs::remove(dir_ / "gravacao.txt");
    fs::remove(arquivo_);
    Escrever("Z.txt", kConteudo, 0640);
    const auto r = AssinarCom(fs::path(SIGN_BEMA_COMPLETA).parent_path().string(), {},
                              {{"SIGN_BEMA_COMPORTAMENTO", std::string(c.comportamento)}});
    EXPECT_EQ(Gravacao().find("falhou"), std::string::npos) << Gravacao();
    if (!c.como) {
      EXPECT_EQ(r.texto, "CARREGADA 1\n");
      EXPECT_EQ(Ler(arquivo_), std::string(kConteudo) + c.acrescimo);
      struct stat st {};
      ASSERT_EQ(::lstat(arquivo_.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, 0640u);
    } else {
      EXPECT_EQ(r.texto, "LOG Erro: Biblioteca de assinatura " + *c.como + " (generateEAD respondeu 0); arquivo n\xE3o " +
                             "assinado: " + arquivo_ + "\nCARREGADA 1\n");
    }
  }
}

TEST_F(AssinaturaTest, AModeThatIsNoWholeNumberFailsTheSignature) {
  const auto r = Assinar(SIGN_BEMA_COMPLETA, "um");
  EXPECT_EQ(r.texto, "EXCECAO 'um' n\xE3o \xE9 um valor inteiro v\xE1lido\nCARREGADA 1\n");
  EXPECT_EQ(Gravacao(), "carregada\n");
}

TEST_F(AssinaturaTest, AKeyFileThatIsMissingOpenOrMalformedLeavesTheFileUnsignedAndStaysSecret) {
  const struct {
    std::string texto;
    mode_t modo;
    const char* motivo;
  } casos[] = {
      {kChave1 + "\n" + kChave2 + "\n", 0644, "Chave EAD aberta a outros usu\xE1rios"},
      {kChave1 + "\n", 0600, "Chave EAD malformada"},
      {kChave1 + "\n" + kChave2.substr(1) + "\n", 0600, "Chave EAD malformada"},
      {kChave1 + "\n" + kChave2.substr(1) + "g\n", 0600, "Chave EAD malformada"},
      {kChave1 + "\n" + kChave2 + "\n" + kChave1 + "\n", 0600, "Chave EAD malformada"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.motivo);
    fs::remove(chave_);
    Escrever("ead.key", c.texto, c.modo);
    const auto r = Assinar(SIGN_BEMA_COMPLETA);
    EXPECT_EQ(r.texto, "LOG Erro: " + std::string(c.motivo) + ": " + chave_ + "; arquivo n\xE3o assinado: " + arquivo_ +
                           "\nCARREGADA 1\n");
    EXPECT_EQ(r.texto.find(kChave1.substr(0, 32)), std::string::npos);
  }
  fs::remove(chave_);
  EXPECT_NE(Assinar(SIGN_BEMA_COMPLETA).texto.find("LOG Erro: Chave EAD inacess\xEDvel: " + chave_), std::string::npos);
  EXPECT_EQ(Ler(arquivo_), kConteudo);
}

TEST(ChaveEAD, ReadsTwoLinesOfHexDigitsWithEitherLineEnd) {
  const fs::path p = fs::temp_directory_path() / ("jov_ead_" + std::to_string(::getpid()) + ".key");
  for (const std::string fim : {"\n", "\r\n", ""}) {
    std::ofstream(p, std::ios::binary) << kChave1 << "\r\n" << kChave2 << fim;
    ::chmod(p.c_str(), 0400);
    const ChaveEAD chave = LerChaveEAD(p.string());
    EXPECT_EQ(chave.primeira.Texto(), kChave1);
    EXPECT_EQ(chave.segunda.Texto(), kChave2);
    fs::remove(p);
  }
  ::setenv("JOV_EAD_KEY_FILE", "/outra/ead.key", 1);
  EXPECT_EQ(CaminhoChaveEAD(), "/outra/ead.key");
  ::unsetenv("JOV_EAD_KEY_FILE");
  EXPECT_EQ(CaminhoChaveEAD(), JOV_EAD_PADRAO);
}

}  // namespace
}  // namespace jov
