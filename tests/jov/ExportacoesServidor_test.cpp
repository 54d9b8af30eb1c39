// The exports as a host calls them: libjov.so loaded by a host program in a
// process of its own, with a registry file whose connection string is
// stored enciphered, the cipher and EAD key files, and the stand-in signing
// library on the loader's path (or not). The files are written from the
// test server and signed in place.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/jov/BancoTeste.hpp"
#include "tests/jov/PastaTeste.hpp"
#include "tests/jov/ProcessoTeste.hpp"

namespace jov {
namespace {

namespace fs = std::filesystem;

std::string Ler(const fs::path& p) { return teste::LerArquivo(p); }

class ExportacoesServidor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!teste::BancoTeste::Disponivel()) GTEST_SKIP() << "no test server";
    banco_ = registroPaf_ ? std::make_unique<teste::BancoTeste>(std::initializer_list<std::string_view>{
                                "schema.sql", "precos_esquema.sql", "registro_esquema.sql", "registro_dados.sql"})
                          : std::make_unique<teste::BancoTeste>();
    temporaria_ = std::make_unique<teste::PastaTeste>("jov_exportacoes");
    dir_ = temporaria_->Caminho();
    fs::create_directories(dir_ / "relatorios");
    cifra_ = Escrever("cipher.key", Ler(KX_FIXTURES_DIR "/jov/chave_teste.key"));
    ead_ = Escrever("ead.key", std::string(256, 'c') + "\n" + std::string(256, '7') + "\n");
    // The connection string as an installation stores it.
    const std::string plano = Escrever("plano.txt", banco_->StringConexao());
    const teste::Saida guardado = teste::Executar({JOV_CIFRA_TOOL, cifra_}, {}, {}, plano);
    ASSERT_EQ(guardado.status, 0) << guardado.texto;
    std::string valor = guardado.texto;
    while (!valor.empty() && (valor.back() == '\n' || valor.back() == '\r')) valor.pop_back();
    registro_ = Escrever("registry.reg",
                         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n"
                         "\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"POSTGRESQL\"\n\"StringConex\"=\"" + valor + "\"\n");
    pasta_ = (dir_ / "relatorios").string() + "/";
  }
  std::string Escrever(std::string_view nome, std::string_view texto) {
    const std::string p = (dir_ / nome).string();
    std::ofstream(p, std::ios::binary) << texto;
    ::chmod(p.c_str(), 0600);
    return p;
  }
  teste::Saida Chamar(std::vector<std::string> argumentos, bool comAssinatura) {
    std::vector<std::string> argv = {JOV_HOSPEDEIRO, JOV_LIBRARY};
    argv.insert(argv.end(), argumentos.begin(), argumentos.end());
    return teste::Executar(
        argv,
        {{"JOV_REGISTRY", registro_},
         {"JOV_KEY_FILE", cifra_},
         {"JOV_EAD_KEY_FILE", ead_},
         {"SIGN_BEMA_GRAVACAO", (dir_ / "gravacao.txt").string()},
         // A leak report still shows; the list of the driver's suppressed bytes does not.
         {"LSAN_OPTIONS", "print_suppressions=0"},
         {"LD_LIBRARY_PATH", comAssinatura ? std::optional<std::string>(fs::path(SIGN_BEMA_COMPLETA).parent_path().string())
                                           : std::nullopt}},
        dir_.string());
  }

  bool registroPaf_ = false;  // the registration file's shop in place of BancoTeste's own
  std::unique_ptr<teste::BancoTeste> banco_;
  std::unique_ptr<teste::PastaTeste> temporaria_;
  fs::path dir_;
  std::string cifra_, ead_, registro_, pasta_;
};

TEST_F(ExportacoesServidor, SalesByCustomerAndExternalRequisitionsAreWrittenAndSigned) {
  const auto vendas =
      Chamar({"VendasCPFCNPJ", "0001", "T", "01/2026", "Kalvori Pdv A\xE7\xE3o", "2.1.07", pasta_, "Z.txt"}, true);
  EXPECT_EQ(vendas.texto, "RETORNO 0\n");
  const auto requisicoes =
      Chamar({"RequisicaoExterna", "0001", "15/01/2026", "16/01/2026", "Kalvori Pdv A\xE7\xE3o", "2.1.07", pasta_, "W.txt"},
             true);
  EXPECT_EQ(requisicoes.texto, "RETORNO 0\n");

  EXPECT_EQ(Ler(dir_ / "relatorios" / "W.txt"),
            Ler(KX_FIXTURES_DIR "/jov/relatorios/requisicao_externa_0001.txt") + "EADSIMULADA\r\n");
  // The generation date and time are the host's now: every Z4 carries the
  // same ones; the rest is the golden file's.
  std::string z = Ler(dir_ / "relatorios" / "Z.txt");
  std::string esperado = Ler(KX_FIXTURES_DIR "/jov/relatorios/vendas_cpfcnpj_0001_012026.txt") + "EADSIMULADA\r\n";
  ASSERT_EQ(z.size(), esperado.size());
  std::string geracao;
  for (std::size_t pos = 0; (pos = z.find("\r\nZ4", pos)) != std::string::npos; pos += 4) {
    const std::string aqui = z.substr(pos + 2 + 46, 14);
    EXPECT_TRUE(geracao.empty() || geracao == aqui);
    geracao = aqui;
    z.replace(pos + 2 + 46, 14, esperado.substr(pos + 2 + 46, 14));
  }
  EXPECT_EQ(z, esperado);
  EXPECT_EQ(geracao.find_first_not_of("0123456789"), std::string::npos);

  const std::string chaves = " " + std::string(256, 'c') + " " + std::string(256, '7') + " saida=256 brancos modo=1\n";
  EXPECT_EQ(Ler(dir_ / "gravacao.txt"), "carregada\ngenerateEAD " + pasta_ + "Z.txt" + chaves + "carregada\ngenerateEAD " +
                                            pasta_ + "W.txt" + chaves);
}

TEST_F(ExportacoesServidor, WithoutTheSigningLibraryTheFileIsUnsignedTheExportSucceedsAndTheShopIsTold) {
  const auto r = Chamar({"RequisicaoExterna", "0001", "15/01/2026", "16/01/2026", "P", "1", pasta_, "W.txt"}, false);
  EXPECT_EQ(r.texto, "jov: Erro: Biblioteca de assinatura libsign_bema.so n\xE3o carregada; arquivo n\xE3o assinado: " + pasta_ +
                         "W.txt\nRETORNO 0\n");
  EXPECT_EQ(Ler(dir_ / "relatorios" / "W.txt").find("EAD"), std::string::npos);
  // And a report that cannot be written (this shop has no registration
  // tables) answers -1 with its reason.
  const auto registro = Chamar({"RegistroPaf", "0001", "001", "01/01/2026", "31/01/2026", pasta_, "R.txt"}, true);
  EXPECT_EQ(registro.texto.rfind("jov: Erro: RegistroPaf n\xE3o gerado: ", 0), 0u) << registro.texto;
  EXPECT_EQ(registro.texto.substr(registro.texto.size() - 11), "RETORNO -1\n");
  // The driver's message spans lines; its record is one.
  EXPECT_EQ(std::count(registro.texto.begin(), registro.texto.end(), '\n'), 2) << registro.texto;
  EXPECT_NE(registro.texto.find("\\n"), std::string::npos) << registro.texto;
  EXPECT_FALSE(fs::exists(dir_ / "relatorios" / "R.txt"));
}

// The registration file of the restaurant of registro_dados.sql, which
// has the registration tables.
class ExportacaoRegistroPaf : public ExportacoesServidor {
 protected:
  ExportacaoRegistroPaf() { registroPaf_ = true; }
};

TEST_F(ExportacaoRegistroPaf, TheRegistrationFileIsWrittenFromTheDatabaseWithPricesAndSigned) {
  const auto r = Chamar({"RegistroPaf", "0007", "001", "01/03/2026", "09/03/2026", pasta_, "R.txt"}, true);
  EXPECT_EQ(r.texto, "RETORNO 0\n");
  // The host's clock decides today's date (E2, 112-119) and the moment of
  // the prices (P2, 109-120); the rest is the golden file's, then the
  // signature.
  std::string arquivo = Ler(dir_ / "relatorios" / "R.txt");
  const std::string esperado = Ler(KX_FIXTURES_DIR "/jov/relatorios/registro_paf_0007.txt") + "EADSIMULADA\r\n";
  ASSERT_EQ(arquivo.size(), esperado.size());
  for (std::size_t pos = 0; pos < arquivo.size(); pos = arquivo.find("\r\n", pos) + 2) {
    if (arquivo.compare(pos, 2, "E2") == 0) {
      EXPECT_EQ(arquivo.substr(pos + 111, 8).find_first_not_of("0123456789"), std::string::npos);
      arquivo.replace(pos + 111, 8, esperado.substr(pos + 111, 8));
    } else if (arquivo.compare(pos, 2, "P2") == 0) {
      EXPECT_EQ(arquivo.substr(pos + 108, 12).find_first_not_of("0123456789"), std::string::npos);
      arquivo.replace(pos + 108, 12, esperado.substr(pos + 108, 12));
    }
  }
  EXPECT_EQ(arquivo, esperado);
  EXPECT_EQ(Ler(dir_ / "gravacao.txt"), "carregada\ngenerateEAD " + pasta_ + "R.txt " + std::string(256, 'c') + " " +
                                            std::string(256, '7') + " saida=256 brancos modo=1\n");
  EXPECT_EQ(banco_->Valor("SELECT COUNT(*) FROM POSESTATU WHERE DTHOMOLOGAFOS = DATE '2026-03-09'"), "5");
}

}  // namespace
}  // namespace jov
