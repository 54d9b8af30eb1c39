// The exports as a host calls them: libjov.so loaded by a host program in a
// process of its own, with a registry file whose connection string is
// stored enciphered, the cipher and EAD key files, and the stand-in signing
// library on the loader's path (or not). The files are written from the
// test server and signed in place.

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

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
    teste::EnderecoServidor servidor = teste::EnderecoServidor::DoAmbiente();
    if (servidorProprio_) {
      proprio_ = std::make_unique<teste::ServidorProprio>();
      ASSERT_TRUE(proprio_->Iniciado()) << proprio_->Texto();
      servidor = proprio_->Endereco();
    }
    banco_ = registroPaf_ ? std::make_unique<teste::BancoTeste>(servidor, std::initializer_list<std::string_view>{
                                "schema.sql", "precos_esquema.sql", "registro_esquema.sql", "registro_dados.sql"})
                          : std::make_unique<teste::BancoTeste>(servidor, std::initializer_list<std::string_view>{
                                "schema.sql", "loja.sql"});
    temporaria_ = std::make_unique<teste::PastaTeste>("jov_exportacoes");
    dir_ = temporaria_->Caminho();
    fs::create_directories(dir_ / "relatorios");
    cifra_ = Escrever("cipher.key", Ler(KX_FIXTURES_DIR "/jov/chave_teste.key"));
    ead_ = Escrever("ead.key", std::string(256, 'c') + "\n" + std::string(256, '7') + "\n");
    GuardarConexao(banco_->StringConexao());
    pasta_ = (dir_ / "relatorios").string() + "/";
  }
  // The registry with the connection string as an installation stores it.
  void GuardarConexao(const std::string& conexao) {
    const std::string plano = Escrever("plano.txt", conexao);
    const teste::Saida guardado = teste::Executar({JOV_CIFRA_TOOL, cifra_}, {}, {}, plano);
    ASSERT_EQ(guardado.status, 0) << guardado.texto;
    std::string valor = guardado.texto;
    while (!valor.empty() && (valor.back() == '\n' || valor.back() == '\r')) valor.pop_back();
    registro_ = Escrever("registry.reg",
                         "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n"
                         "\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"POSTGRESQL\"\n\"StringConex\"=\"" + valor + "\"\n");
  }
  std::string Escrever(std::string_view nome, std::string_view texto) {
    const std::string p = (dir_ / nome).string();
    std::ofstream(p, std::ios::binary) << texto;
    ::chmod(p.c_str(), 0600);
    return p;
  }
  teste::Saida Chamar(std::vector<std::string> argumentos, bool comAssinatura,
                      const std::map<std::string, std::optional<std::string>>& mais = {}) {
    auto ambiente = Ambiente(comAssinatura);
    for (const auto& [nome, valor] : mais) ambiente[nome] = valor;
    return teste::Executar(Hospedeiro(argumentos), ambiente, dir_.string());
  }
  std::vector<std::string> Hospedeiro(const std::vector<std::string>& argumentos) const {
    std::vector<std::string> argv = {JOV_HOSPEDEIRO, JOV_LIBRARY};
    argv.insert(argv.end(), argumentos.begin(), argumentos.end());
    return argv;
  }
  std::map<std::string, std::optional<std::string>> Ambiente(bool comAssinatura) const {
    return {{"JOV_REGISTRY", registro_},
            {"JOV_KEY_FILE", cifra_},
            {"JOV_EAD_KEY_FILE", ead_},
            {"SIGN_BEMA_GRAVACAO", (dir_ / "gravacao.txt").string()},
            // A leak report still shows; the list of the driver's suppressed bytes does not.
            {"LSAN_OPTIONS", "print_suppressions=0"},
            {"LD_LIBRARY_PATH", comAssinatura ? std::optional<std::string>(fs::path(SIGN_BEMA_COMPLETA).parent_path().string())
                                              : std::nullopt}};
  }
  // The registration file as worked out by hand, but for what the host's
  // clock decides: today's date (E2, 112-119) and the prices of the moment
  // (P2, 109-120), which must be digits.
  void ConferirRegistroPaf(const fs::path& p) {
    std::string arquivo = Ler(p);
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
  }

  // The sales-by-customer file of branch 0001 as worked out by hand, signed
  // once. The generation date and time are the host's now: every Z4
  // carries the same ones; the rest is the golden file's.
  void ConferirVendas(const fs::path& p) {
    std::string z = Ler(p);
    const std::string esperado = Ler(KX_FIXTURES_DIR "/jov/relatorios/vendas_cpfcnpj_0001_012026.txt") + "EADSIMULADA\r\n";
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
  }
  // The paths the stand-in signer was handed, in order.
  std::vector<std::string> Assinados() {
    std::vector<std::string> caminhos;
    const std::string g = Ler(dir_ / "gravacao.txt");
    for (std::size_t pos = 0; (pos = g.find("generateEAD ", pos)) != std::string::npos; pos += 12)
      caminhos.push_back(g.substr(pos + 12, g.find(' ', pos + 12) - (pos + 12)));
    return caminhos;
  }
  std::set<std::string> NaPasta() {
    std::set<std::string> nomes;
    for (const auto& e : fs::directory_iterator(dir_ / "relatorios")) nomes.insert(e.path().filename().string());
    return nomes;
  }
  std::vector<std::string> Requisicoes(std::string_view arquivo) const {
    return {"RequisicaoExterna", "0001", "15/01/2026", "16/01/2026", "Kalvori Pdv A\xE7\xE3o", "2.1.07", pasta_,
            std::string(arquivo)};
  }
  std::string RequisicoesAssinadas() const {
    return Ler(KX_FIXTURES_DIR "/jov/relatorios/requisicao_externa_0001.txt") + "EADSIMULADA\r\n";
  }

  bool registroPaf_ = false;      // the registration file's shop in place of BancoTeste's own
  bool servidorProprio_ = false;  // a server of the test's own in place of the shared one
  std::unique_ptr<teste::ServidorProprio> proprio_;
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
  ConferirVendas(dir_ / "relatorios" / "Z.txt");

  const std::string chaves = " " + std::string(256, 'c') + " " + std::string(256, '7') + " saida=256 brancos modo=1\n";
  // Each signed as its temporary, before it took its name.
  EXPECT_EQ(teste::SemTemporarios(Ler(dir_ / "gravacao.txt")),
            "carregada\ngenerateEAD " + pasta_ + "TEMPORARIO" + chaves + "carregada\ngenerateEAD " + pasta_ +
                "TEMPORARIO" + chaves);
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

// A signing library that ran and signed nothing fails the report: -1, the
// reason and the report's line, no file and no temporary, an older file
// left as it was; one that answers 1 when it signed has signed. A file name
// as long as the file system takes (250 bytes) is written as any other.
TEST_F(ExportacoesServidor, TheSignatureIsReadFromTheFileAndALongFileName) {
  const std::string longo(250, 'W');
  const auto r = Chamar({"RequisicaoExterna", "0001", "15/01/2026", "16/01/2026", "P", "1", pasta_, longo}, true,
                        {{"SIGN_BEMA_RESPOSTA", "0"}, {"SIGN_BEMA_ASSINAR", "0"}});
  EXPECT_EQ(r.texto, "jov: Erro: Biblioteca de assinatura n\xE3o alterou o tamanho do arquivo (generateEAD respondeu 0); "
                     "arquivo n\xE3o assinado: " + pasta_ + longo +
                         "\njov: Erro: RequisicaoExterna n\xE3o gerado: arquivo n\xE3o assinado\nRETORNO -1\n");
  EXPECT_TRUE(NaPasta().empty());  // no file, no temporary

  const auto assinado = Chamar({"RequisicaoExterna", "0001", "15/01/2026", "16/01/2026", "P", "1", pasta_, longo}, true);
  EXPECT_EQ(assinado.texto, "RETORNO 0\n");
  const std::string arquivo = Ler(dir_ / "relatorios" / longo);
  EXPECT_EQ(arquivo.rfind("W1", 0), 0u);
  ASSERT_GE(arquivo.size(), 13u);
  EXPECT_EQ(arquivo.substr(arquivo.size() - 13), "EADSIMULADA\r\n");
  // A signer that fails later leaves the signed file whole.
  const auto denovo = Chamar({"RequisicaoExterna", "0001", "15/01/2026", "16/01/2026", "P", "1", pasta_, longo}, true,
                             {{"SIGN_BEMA_RESPOSTA", "1"}, {"SIGN_BEMA_ASSINAR", "0"}});
  ASSERT_GE(denovo.texto.size(), 11u);
  EXPECT_EQ(denovo.texto.substr(denovo.texto.size() - 11), "RETORNO -1\n");
  EXPECT_EQ(Ler(dir_ / "relatorios" / longo), arquivo);
  EXPECT_EQ(NaPasta(), std::set<std::string>{longo});

  const auto um = Chamar({"RequisicaoExterna", "0001", "15/01/2026", "16/01/2026", "P", "1", pasta_, "W.txt"}, true,
                         {{"SIGN_BEMA_RESPOSTA", "1"}});
  EXPECT_EQ(um.texto, "RETORNO 0\n");
  const std::string w = Ler(dir_ / "relatorios" / "W.txt");
  EXPECT_EQ(w.substr(w.size() - 13), "EADSIMULADA\r\n");
}

// A signer that cut the report, removed it, changed it or appended
// anything but one whole signature line did not sign it: the export
// answers -1 and says what the signer did, the file of an earlier run
// keeps its name, and no temporary is left.
TEST_F(ExportacoesServidor, AReportTheSignerSpoiltFailsAndTheEarlierFileStays) {
  const std::size_t tamanho = Ler(KX_FIXTURES_DIR "/jov/relatorios/requisicao_externa_0001.txt").size();
  const std::string linhaInteira = " bytes que n\xE3o s\xE3o uma linha de assinatura inteira";
  const struct {
    const char* comportamento;
    std::string como;
  } casos[] = {
      {"encurtar", "encurtou o arquivo de " + std::to_string(tamanho) + " para " + std::to_string(tamanho / 2) + " bytes"},
      {"esvaziar", "esvaziou o arquivo"},
      {"remover", "removeu o arquivo"},
      {"sem_fim_de_linha", "acrescentou ao arquivo 11" + linhaInteira},
      {"so_lf", "acrescentou ao arquivo 12" + linhaInteira},
      {"linha_vazia", "acrescentou ao arquivo 2" + linhaInteira},
      {"duas_linhas", "acrescentou ao arquivo 12" + linhaInteira},
      {"nul", "acrescentou ao arquivo 14" + linhaInteira},
      {"alterar", "alterou o conte\xFA" "do do arquivo"},
  };
  fs::create_directories(dir_ / "relatorios");
  const std::string antigo = "W1 de uma gera\xE7\xE3o anterior\r\nEADANTIGA\r\n";
  std::ofstream(dir_ / "relatorios" / "W.txt", std::ios::binary) << antigo;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comportamento);
    const auto r = Chamar(Requisicoes("W.txt"), true, {{"SIGN_BEMA_COMPORTAMENTO", std::string(c.comportamento)}});
    EXPECT_EQ(r.texto, "jov: Erro: Biblioteca de assinatura " + c.como + " (generateEAD respondeu 0); arquivo n\xE3o " +
                           "assinado: " + pasta_ + "W.txt\njov: Erro: RequisicaoExterna n\xE3o gerado: arquivo n\xE3o " +
                           "assinado\nRETORNO -1\n");
    EXPECT_EQ(Ler(dir_ / "relatorios" / "W.txt"), antigo);
    EXPECT_EQ(NaPasta(), std::set<std::string>{"W.txt"});
  }
  EXPECT_EQ(Ler(dir_ / "gravacao.txt").find("falhou"), std::string::npos);
}

// A host that calls the exports from several threads at once: they run one
// at a time, so each call answers and writes what it would alone. Two of
// the threads write the same file; the signer takes its time, so a second
// call that ran beside the first would sign or rename in the middle of it.
TEST_F(ExportacoesServidor, ThreadsOfOneHostRunTheExportsOneAtATimeEachFileWholeAndSignedOnce) {
  constexpr int kVezes = 4;
  std::vector<std::string> argumentos = {"-t", std::to_string(kVezes)};
  for (const auto& chamada :
       {Requisicoes("W.txt"), Requisicoes("W.txt"),
        std::vector<std::string>{"VendasCPFCNPJ", "0001", "T", "01/2026", "Kalvori Pdv A\xE7\xE3o", "2.1.07", pasta_,
                                 "Z.txt"}}) {
    argumentos.insert(argumentos.end(), chamada.begin(), chamada.end());
    argumentos.push_back("+");
  }
  argumentos.pop_back();
  const auto r = Chamar(argumentos, true, {{"SIGN_BEMA_PAUSA_MS", "20"}});
  EXPECT_EQ(r.status, 0);  // not crashed
  std::string todos;
  for (int i = 0; i < 3 * kVezes; ++i) todos += "RETORNO 0\n";
  EXPECT_EQ(r.texto, todos);
  EXPECT_EQ(Ler(dir_ / "relatorios" / "W.txt"), RequisicoesAssinadas());
  ConferirVendas(dir_ / "relatorios" / "Z.txt");
  EXPECT_EQ(NaPasta(), (std::set<std::string>{"W.txt", "Z.txt"}));  // no temporary left
  // Every call signed a temporary of its own, once.
  const std::vector<std::string> assinados = Assinados();
  EXPECT_EQ(assinados.size(), 3u * kVezes);
  EXPECT_EQ(std::set<std::string>(assinados.begin(), assinados.end()).size(), assinados.size());
  for (const std::string& a : assinados) EXPECT_EQ(teste::SemTemporarios(a), pasta_ + "TEMPORARIO");
}

// Two hosts writing one report file at once, repeatedly: every file that a
// reader sees under the name, meanwhile and at the end, is whole and signed
// once, since each host signs its own temporary before it takes the name.
TEST_F(ExportacoesServidor, TwoHostsWritingOneFileLeaveItWholeAndSignedOnce) {
  constexpr int kVezes = 8;
  const std::vector<std::string> argv = [&] {
    std::vector<std::string> a = {"-t", std::to_string(kVezes)};
    const std::vector<std::string> chamada = Requisicoes("W.txt");
    a.insert(a.end(), chamada.begin(), chamada.end());
    return Hospedeiro(a);
  }();
  auto ambiente = Ambiente(true);
  ambiente["SIGN_BEMA_PAUSA_MS"] = "10";
  std::atomic<int> terminados{0};
  teste::Saida saidas[2];
  std::vector<std::thread> hosts;
  for (teste::Saida& s : saidas)
    hosts.emplace_back([&] {
      s = teste::Executar(argv, ambiente, dir_.string());
      ++terminados;
    });
  // Read the file while they write it, for as long as they run (each run is
  // bounded by Executar's minute) and at most 200,000 times.
  const std::string esperado = RequisicoesAssinadas();
  const fs::path arquivo = dir_ / "relatorios" / "W.txt";
  int lidas = 0, erradas = 0;
  for (int i = 0; i < 200000 && terminados.load() < 2; ++i) {
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) continue;
    std::ostringstream texto;
    texto << in.rdbuf();
    ++lidas;
    if (texto.str() != esperado && ++erradas <= 3) ADD_FAILURE() << "seen under the name:\n" << texto.str();
  }
  for (std::thread& h : hosts) h.join();
  EXPECT_EQ(erradas, 0) << "of " << lidas << " reads";
  std::string todos;
  for (int i = 0; i < kVezes; ++i) todos += "RETORNO 0\n";
  for (const teste::Saida& s : saidas) {
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.texto, todos);
  }
  EXPECT_EQ(Ler(arquivo), esperado);
  EXPECT_EQ(NaPasta(), std::set<std::string>{"W.txt"});
  const std::vector<std::string> assinados = Assinados();
  EXPECT_EQ(assinados.size(), 2u * kVezes);
  EXPECT_EQ(std::set<std::string>(assinados.begin(), assinados.end()).size(), assinados.size());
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
  // The golden file, then the signature.
  ConferirRegistroPaf(dir_ / "relatorios" / "R.txt");
  EXPECT_EQ(teste::SemTemporarios(Ler(dir_ / "gravacao.txt")),
            "carregada\ngenerateEAD " + pasta_ + "TEMPORARIO " + std::string(256, 'c') + " " + std::string(256, '7') +
                " saida=256 brancos modo=1\n");
  EXPECT_EQ(banco_->Valor("SELECT COUNT(*) FROM POSESTATU WHERE DTHOMOLOGAFOS = DATE '2026-03-09'"), "5");
}

// A site that turns on the driver's own server cursor, in its connection
// string (by the key's name or its short one) or in its data source, gets
// the library's reading all the same: the driver's cursor is turned off. A
// value the session's encoding lacks in row 1,101 of the product list,
// which is read whole, then fails the report with the server's reason, and
// the host lives on; in the driver's cursor it took the host down.
TEST_F(ExportacaoRegistroPaf, TheDriversOwnCursorIsOffWhateverTheSiteTurnsOn) {
  banco_->Executar(
      "INSERT INTO PRODUTO (CDPRODUTO, NMPRODUTO, CDARVPROD, CDNVPRODUTO, SGUNIDADE)"
      " SELECT 'P' || p, 'PRODUTO ' || p, '50.' || LPAD(CAST(p AS VARCHAR), 4, '0'), 3, 'UN'"
      " FROM generate_series(1, 1100) AS p;"
      "INSERT INTO PRODUTO (CDPRODUTO, NMPRODUTO, NMPRODIMPFIS, CDARVPROD, CDNVPRODUTO, SGUNIDADE)"
      " VALUES ('PFAL', 'CAFE', 'CAF' || CHR(201) || ' ' || CHR(9749), '99.9999', 3, 'UN')");
  const teste::EnderecoServidor servidor = teste::EnderecoServidor::DoAmbiente();
  const std::string fonte = Escrever("odbc.ini", "[kx_jov_loja]\nDriver=PostgreSQL ANSI\nServername=" + servidor.host +
                                                     "\nPort=" + servidor.porta + "\nDatabase=" + servidor.banco +
                                                     "\nUsername=" + servidor.usuario +
                                                     "\nUseDeclareFetch=1\nFetch=100\n");
  const struct {
    const char* onde;
    std::string conexao;
  } casos[] = {
      {"the connection string", banco_->StringConexao() + "UseDeclareFetch=1;Fetch=100"},
      {"its short key", banco_->StringConexao() + "B6=1;A7=100;"},
      {"the data source", "DSN=kx_jov_loja;ConnSettings={SET search_path TO " + banco_->Esquema() + "};"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.onde);
    GuardarConexao(c.conexao);
    const auto r = Chamar({"RegistroPaf", "0007", "001", "01/03/2026", "09/03/2026", pasta_, "R.txt"}, true,
                          {{"ODBCINI", fonte}});
    EXPECT_EQ(r.status, 0) << r.texto;
    EXPECT_EQ(r.texto.rfind("jov: Erro: RegistroPaf n\xE3o gerado: ERROR: character with byte sequence 0xe2 0x98 0x95 "
                            "in encoding \"UTF8\" has no equivalent in encoding \"WIN1252\"",
                            0),
              0u)
        << r.texto;
    ASSERT_GE(r.texto.size(), 11u);
    EXPECT_EQ(r.texto.substr(r.texto.size() - 11), "RETORNO -1\n");
    EXPECT_TRUE(NaPasta().empty());
  }
}

// The registration file's shop on a server of the test's own, which the
// test restarts under the host.
class ExportacaoServidorReiniciado : public ExportacoesServidor {
 protected:
  ExportacaoServidorReiniciado() {
    registroPaf_ = true;
    servidorProprio_ = true;
  }
};

// The library keeps its connections for the process's life; a server
// restart between two calls ends both sessions (the report's and the price
// lookup's). The second call finds them lost, connects anew and writes its
// file whole.
TEST_F(ExportacaoServidorReiniciado, AfterTheServerRestartsTheNextCallConnectsAgainAndWritesItsFile) {
  teste::ProcessoEmCurso host(
      Hospedeiro({"RegistroPaf", "0007", "001", "01/03/2026", "09/03/2026", pasta_, "R1.txt", "+",  //
                  "RegistroPaf", "0007", "001", "01/03/2026", "09/03/2026", pasta_, "R2.txt", "+",  //
                  "VendasCPFCNPJ", "0007", "T", "03/2026", "P", "1", pasta_, "Z.txt"}),
      Ambiente(true), dir_.string());
  EXPECT_EQ(host.LerAte("\n"), "RETORNO 0\n") << host.Texto();
  ASSERT_TRUE(proprio_->Reiniciar()) << proprio_->Texto();
  host.Escrever("\n");
  EXPECT_EQ(host.LerAte("\n"), "RETORNO 0\n") << host.Texto();
  host.Escrever("\n");
  EXPECT_EQ(host.LerAte("\n"), "RETORNO 0\n") << host.Texto();
  EXPECT_EQ(host.Esperar(), 0) << host.Texto();
  EXPECT_EQ(host.Texto().find("jov:"), std::string::npos) << host.Texto();
  ConferirRegistroPaf(dir_ / "relatorios" / "R2.txt");
  EXPECT_TRUE(fs::exists(dir_ / "relatorios" / "Z.txt"));
}

}  // namespace
}  // namespace jov
