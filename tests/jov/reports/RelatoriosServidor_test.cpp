// The report writers against the test server: each file compared byte for
// byte with its golden file (tests/fixtures/jov/relatorios, worked out by
// hand from the shop of tests/fixtures/jov/banco/loja.sql), checked as
// Windows-1252 text with CR LF line ends by python3's codecs, and the
// writers' failures: nothing written, the reason logged.


#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "jov/base/Diario.hpp"
#include "jov/reports/Jov00001.hpp"
#include "jov/configuration/Srv_Registro.hpp"
#include "platform/registry/RegFile.hpp"
#include "tests/jov/BancoTeste.hpp"
#include "tests/jov/PastaTeste.hpp"
#include "tests/jov/ProcessoTeste.hpp"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's runtime counts what its allocator handed out; the
// compiler need not ship the header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace jov {
namespace {

namespace fs = std::filesystem;
using platform::component::MakeComponent;

std::string Ler(const fs::path& p) { return teste::LerArquivo(p); }

std::string Golden(std::string_view nome) { return Ler(std::string(KX_FIXTURES_DIR "/jov/relatorios/") + std::string(nome)); }

// The file decodes as Windows-1252 and is lines ended by CR LF, the last
// one too, with no other line break: python3's codecs, not ours.
std::string Python1252(const fs::path& p) {
  const char* script =
      "import sys\n"
      "d = open(sys.argv[1], 'rb').read()\n"
      "t = d.decode('cp1252')\n"
      "assert t.endswith('\\r\\n'), 'last line'\n"
      "linhas = t[:-2].split('\\r\\n')\n"
      "assert all('\\r' not in l and '\\n' not in l for l in linhas), 'stray break'\n"
      "print(len(linhas), ' '.join(str(len(l)) for l in linhas))\n";
  return teste::Executar({"/usr/bin/python3", "-c", script, p.string()}).texto;
}

class RelatoriosServidor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!teste::BancoTeste::Disponivel()) GTEST_SKIP() << "no test server";
    banco_ = std::make_unique<teste::BancoTeste>();
    Configurar(banco_->StringConexao());
    dtm_ = MakeComponent<TdtmJOV>();
    dtm_->relogio = [] { return platform::component::StrToDateTime("05/02/2026 14:03:09"); };
    anterior_ = DefinirDestinoDiario([this](NivelDiario nivel, std::string_view m) {
      // The signing library is not on this process's path: every file is
      // written unsigned, which is said once per file.
      if (m.find("n\xE3o carregada; arquivo n\xE3o assinado") != std::string_view::npos) return;
      diario_.push_back((nivel == NivelDiario::Erro ? "Erro: " : "Aviso: ") + std::string(m));
    });
    temporaria_ = std::make_unique<teste::PastaTeste>("jov_relatorios");
    dir_ = temporaria_->Caminho();
    pasta_ = dir_.string() + "/";
  }
  void TearDown() override {
    if (!banco_) return;
    // result dropped: the one it replaces is this test's own
    (void)DefinirDestinoDiario(std::move(anterior_));
    dtm_.reset();
    LiberarConfiguracaoRegistro();
  }
  void Configurar(const std::string& stringConexao) {
    platform::registry::MemoryStore store(platform::registry::ParseRegFile(
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n"
        "\"UsedDatabase\"=\"POSTGRESQL\"\n\"StringConex\"=\"" + stringConexao + "\"\n"));
    CarregarConfiguracaoRegistro(store, [](std::string_view s) { return std::string(s); });
  }
  bool Vendas(std::string_view filial, std::string_view cpf, std::string_view mes, std::string_view arquivo = "Z.txt") {
    return dtm_->GerarVendasCPFCNPJ(filial, cpf, mes, "Kalvori Pdv A\xE7\xE3o", "2.1.07", pasta_, arquivo);
  }
  bool Requisicoes(std::string_view ini, std::string_view fim, std::string_view arquivo = "W.txt") {
    return dtm_->GerarRequisicaoExterna("0001", ini, fim, "Kalvori Pdv A\xE7\xE3o", "2.1.07", pasta_, arquivo);
  }
  std::vector<std::string> Linhas(const fs::path& p) {
    std::vector<std::string> linhas;
    std::string t = Ler(p);
    for (std::size_t pos = 0, fim; (fim = t.find("\r\n", pos)) != std::string::npos; pos = fim + 2)
      linhas.push_back(t.substr(pos, fim - pos));
    return linhas;
  }

  std::unique_ptr<teste::BancoTeste> banco_;
  platform::component::ComponentPtr<TdtmJOV> dtm_;
  DestinoDiario anterior_;
  std::vector<std::string> diario_;
  std::unique_ptr<teste::PastaTeste> temporaria_;
  fs::path dir_;
  std::string pasta_;
};

TEST_F(RelatoriosServidor, SalesByCustomerOfAMonth) {
  ASSERT_TRUE(Vendas("0001", "T", "01/2026")) << ::testing::PrintToString(diario_);
  EXPECT_EQ(Ler(dir_ / "Z.txt"), Golden("vendas_cpfcnpj_0001_012026.txt"));
  EXPECT_EQ(Python1252(dir_ / "Z.txt"), "9 94 94 62 60 60 60 60 60 36\n");
  EXPECT_TRUE(diario_.empty()) << ::testing::PrintToString(diario_);
  // A branch whose company lacks its registrations, and a name cut to 50.
  ASSERT_TRUE(Vendas("0002", "T", "01/2026", "Z2.txt"));
  EXPECT_EQ(Ler(dir_ / "Z2.txt"), Golden("vendas_cpfcnpj_0002_012026.txt"));
}

// A month of 6,000 sales by 3,000 customers: a Z4 for each, in ascending
// order, while the query of the sales holds one row at a time.
TEST_F(RelatoriosServidor, ManyCustomersAreWrittenWithOneRowOfTheQueryHeld) {
  banco_->Executar(
      "INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, NRINSCRCONS)"
      " SELECT '0001', CAST(101 + n % 10 AS VARCHAR), LPAD(CAST(n / 10 AS VARCHAR), 6, '0'),"
      "        TIMESTAMP '2026-03-01 08:00:00' + (n % 31) * INTERVAL '1 day', 'O',"
      "        CAST(10000000000 + (n % 3000) * 7919 AS VARCHAR)"
      " FROM generate_series(0, 5999) AS n;"
      "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, QTPRODVEND, VRUNITVEND, VRDESITVEND, VRACRITVEND)"
      " SELECT V.CDFILIAL, V.CDCAIXA, V.NRSEQVENDA, 1, 3.35, NULL, NULL FROM VENDA V"
      " WHERE V.DTENTRVENDA >= TIMESTAMP '2026-03-01 00:00:00';"
      "ANALYZE VENDA; ANALYZE ITEMVENDA");
  ASSERT_TRUE(Vendas("0001", "T", "03/2026")) << ::testing::PrintToString(diario_);
  const auto linhas = Linhas(dir_ / "Z.txt");
  ASSERT_EQ(linhas.size(), 3u + 3000u + 1u);
  for (std::size_t i = 3; i + 1 < linhas.size(); ++i) {
    EXPECT_EQ(linhas[i].substr(16, 14), "00000000000670") << linhas[i];  // two sales of 3,35
    if (i > 3) {
      EXPECT_LT(linhas[i - 1].substr(2, 14), linhas[i].substr(2, 14));
    }
  }
  EXPECT_EQ(linhas.back().substr(30), "003000");
  EXPECT_LE(dtm_->adqVendaCPFCNPJ->Inner()->PeakHeld().rows, 1u);
}

TEST_F(RelatoriosServidor, OneCustomerAMonthWithoutSalesAndAnUnknownBranch) {
  ASSERT_TRUE(Vendas("0001", "12345678909", "01/2026"));
  auto linhas = Linhas(dir_ / "Z.txt");
  ASSERT_EQ(linhas.size(), 5u);
  EXPECT_EQ(linhas[3], "Z400012345678909000000000010012026010120260131" "20260205140309");
  EXPECT_EQ(linhas[4], "Z948170352000190              000001");
  // The punctuated CPF asked by its digits.
  ASSERT_TRUE(Vendas("0001", "11144477735", "01/2026"));
  linhas = Linhas(dir_ / "Z.txt");
  ASSERT_EQ(linhas.size(), 5u);
  EXPECT_EQ(linhas[3].substr(0, 30), "Z40001114447773500000000123400");
  // A month without sales: the blocks and a count of 0.
  ASSERT_TRUE(Vendas("0001", "T", "03/2026"));
  linhas = Linhas(dir_ / "Z.txt");
  ASSERT_EQ(linhas.size(), 4u);
  EXPECT_EQ(linhas[3], "Z948170352000190              000000");
  // February of a leap year, and a branch that is not there: zeros and blanks.
  ASSERT_TRUE(Vendas("9999", "T", "02/2028"));
  linhas = Linhas(dir_ / "Z.txt");
  EXPECT_EQ(linhas[0], "Z1" + std::string(14, '0') + std::string(78, ' '));
}

// One CPF stored four ways is one customer with one total, in "T" and
// asked alone in any of its forms; a number one digit away is another.
TEST_F(RelatoriosServidor, EveryStoredFormOfOneTaxNumberIsOneCustomerWithOneTotal) {
  banco_->Executar(
      "INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, NRINSCRCONS) VALUES "
      "('0001', '005', '000001', '2026-05-02 10:00', 'O', '52998224725'),"
      "('0001', '005', '000002', '2026-05-03 10:00', 'O', '00052998224725'),"
      "('0001', '005', '000003', '2026-05-04 10:00', 'O', '529.982.247-25'),"
      "('0001', '005', '000004', '2026-05-05 10:00', 'O', '52998224725 '),"
      "('0001', '005', '000005', '2026-05-06 10:00', 'O', '52998224726');"
      "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, QTPRODVEND, VRUNITVEND) VALUES "
      "('0001', '005', '000001', 1, 1.00), ('0001', '005', '000002', 1, 2.00), ('0001', '005', '000003', 1, 4.00),"
      "('0001', '005', '000004', 1, 8.00), ('0001', '005', '000005', 1, 16.00)");
  const std::string umCliente = "Z40005299822472500000000001500";
  ASSERT_TRUE(Vendas("0001", "T", "05/2026")) << ::testing::PrintToString(diario_);
  auto linhas = Linhas(dir_ / "Z.txt");
  ASSERT_EQ(linhas.size(), 6u);
  EXPECT_EQ(linhas[3].substr(0, 30), umCliente);
  EXPECT_EQ(linhas[4].substr(0, 30), "Z40005299822472600000000001600");
  for (const char* forma : {"52998224725", "00052998224725", "529.982.247-25", "52998224725 ", "529982247-25"}) {
    SCOPED_TRACE(std::string("'") + forma + "'");
    ASSERT_TRUE(Vendas("0001", forma, "05/2026")) << ::testing::PrintToString(diario_);
    linhas = Linhas(dir_ / "Z.txt");
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(linhas[3].substr(0, 30), umCliente);
  }
}

// A number stored as zeros, its mask or blanks alone is a customer of no
// digits, written as 14 zeros: asked for in any of those forms it is the
// same customer the month's report writes, and an empty request is no one.
TEST_F(RelatoriosServidor, ANumberOfZerosOrMaskAloneIsOneCustomerAskedForAsInTheMonthsReport) {
  banco_->Executar(
      "INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, NRINSCRCONS) VALUES "
      "('0001', '005', '000001', '2026-05-02 10:00', 'O', '000'),"
      "('0001', '005', '000002', '2026-05-03 10:00', 'O', '000.000.000-00'),"
      "('0001', '005', '000003', '2026-05-04 10:00', 'O', '   '),"
      "('0001', '005', '000004', '2026-05-05 10:00', 'O', '52998224725');"
      "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, QTPRODVEND, VRUNITVEND) VALUES "
      "('0001', '005', '000001', 1, 1.00), ('0001', '005', '000002', 1, 2.00), ('0001', '005', '000003', 1, 4.00),"
      "('0001', '005', '000004', 1, 8.00)");
  const std::string semDigitos = "Z40000000000000000000000000700";
  ASSERT_TRUE(Vendas("0001", "T", "05/2026")) << ::testing::PrintToString(diario_);
  auto linhas = Linhas(dir_ / "Z.txt");
  ASSERT_EQ(linhas.size(), 6u);
  EXPECT_EQ(linhas[3].substr(0, 30), semDigitos);
  EXPECT_EQ(linhas[4].substr(0, 30), "Z40005299822472500000000000800");
  for (const char* forma : {"000", "0", "000.000.000-00", "   ", "/"}) {
    SCOPED_TRACE(std::string("'") + forma + "'");
    ASSERT_TRUE(Vendas("0001", forma, "05/2026")) << ::testing::PrintToString(diario_);
    linhas = Linhas(dir_ / "Z.txt");
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(linhas[3].substr(0, 30), semDigitos);
  }
  ASSERT_TRUE(Vendas("0001", "", "05/2026")) << ::testing::PrintToString(diario_);
  linhas = Linhas(dir_ / "Z.txt");
  ASSERT_EQ(linhas.size(), 4u);
  EXPECT_EQ(linhas[3].substr(0, 2), "Z9");
}

// The bytes the process's allocator has handed out and not taken back.
std::size_t BytesEmUso() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// A month of 100,000 customers, each stored in two forms: the report holds
// one customer at a time, so what it takes does not grow with them. The
// query gives one row per customer in the file's order, and each Z4 goes to
// the file as its row comes; one customer's total is both forms'.
TEST_F(RelatoriosServidor, AMonthOfAHundredThousandCustomersIsWrittenHoldingOneAtATime) {
  constexpr long kClientes = 100000;
  banco_->Executar(
      "INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, NRINSCRCONS)"
      " SELECT '0001', 'M' || (n % 2), LPAD(CAST(n / 2 AS VARCHAR), 6, '0'), TIMESTAMP '2026-07-10 10:00:00', 'O',"
      "        CASE WHEN n % 2 = 0 THEN CAST(10000000000 + n / 2 AS VARCHAR)"
      "             ELSE '000' || CAST(10000000000 + n / 2 AS VARCHAR) END"
      " FROM generate_series(0, " + std::to_string(2 * kClientes - 1) + ") AS n;"
      "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, QTPRODVEND, VRUNITVEND)"
      " SELECT CDFILIAL, CDCAIXA, NRSEQVENDA, 1, CASE WHEN CDCAIXA = 'M0' THEN 1.25 ELSE 2.50 END"
      " FROM VENDA WHERE CDCAIXA LIKE 'M%';"
      "ANALYZE VENDA; ANALYZE ITEMVENDA");
  std::size_t linhas = 0, inicio = 0, pico = 0;
  dtm_->adqVendaCPFCNPJ->events[static_cast<std::size_t>(platform::data::DataSetEvent::AfterScroll)] =
      [&](platform::component::Component&) {
        if (++linhas % 1000 != 0) return;
        if (linhas == 1000) inicio = BytesEmUso();
        pico = std::max(pico, BytesEmUso());
      };
  dtm_->adqVendaCPFCNPJ->ApplyInner();
  ASSERT_TRUE(Vendas("0001", "T", "07/2026")) << ::testing::PrintToString(diario_);
  const auto z = Linhas(dir_ / "Z.txt");
  ASSERT_EQ(z.size(), 4u + kClientes);
  EXPECT_EQ(linhas, kClientes + 1);  // one row a customer, then the end
  for (long c = 0; c < kClientes; c += 9973) {
    SCOPED_TRACE(c);
    EXPECT_EQ(z[3 + c].substr(0, 30), "Z4000" + std::to_string(10000000000 + c) + "00000000000375");
  }
  EXPECT_EQ(z.back(), "Z948170352000190              100000");
  // A customer of each of the last 99,000 rows held would be megabytes.
  EXPECT_LT(pico - inicio, 1u << 20) << "from " << inicio << " to " << pico << " bytes";
}

// MesAno is two digits, "/", four digits, naming a month: a looser text
// would be converted, and its query would match no sale of the month.
TEST_F(RelatoriosServidor, TheMonthIsTakenOnlyInItsForm) {
  const struct {
    const char* mes;
    const char* periodo;
    std::size_t clientes;
  } aceitos[] = {
      // the month of the shop's sales, a leap February, a December
      {"01/2026", "2026010120260131", 5},
      {"02/2028", "2028020120280229", 0},
      {"12/2025", "2025120120251231", 0},
  };
  // One-digit months, two-digit years, other separators, blanks and bytes
  // around it, no month, no year.
  const char* const recusados[] = {"1/2026",   "01/26",    "1/26",     "2026-01",   "01-2026",   "01//2026", "13/2026",
                                   "00/2026",  "01/0000",  " 01/2026", "01/2026 ",  "01/2026\n", "O1/2026",  "+1/2026",
                                   "01/+026",  "01/02/2026", ""};
  for (const auto& c : aceitos) {
    SCOPED_TRACE(c.mes);
    diario_.clear();
    ASSERT_TRUE(Vendas("0001", "T", c.mes)) << ::testing::PrintToString(diario_);
    std::size_t clientes = 0;
    for (const std::string& l : Linhas(dir_ / "Z.txt")) {
      if (l.compare(0, 2, "Z4") != 0) continue;
      ++clientes;
      EXPECT_EQ(l.substr(30, 16), c.periodo);
    }
    EXPECT_EQ(clientes, c.clientes);
    EXPECT_TRUE(diario_.empty()) << ::testing::PrintToString(diario_);
  }
  for (const char* mes : recusados) {
    SCOPED_TRACE(mes);
    diario_.clear();
    fs::remove(dir_ / "Z.txt");
    EXPECT_FALSE(Vendas("0001", "T", mes));
    EXPECT_EQ(diario_, std::vector<std::string>{"Erro: VendasCPFCNPJ n\xE3o gerado: MesAno n\xE3o \xE9 um m\xEAs mm/aaaa: '" +
                                                std::string(mes) + "'"});
    EXPECT_FALSE(fs::exists(dir_ / "Z.txt"));
  }
}

TEST_F(RelatoriosServidor, ANegativeTotalOrADeadServerWriteNothing) {
  // A discount larger than the sale: a sign has no place in the field.
  banco_->Executar(
      "INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, NRINSCRCONS) VALUES "
      "('0001', '002', '000001', '2026-01-10 10:00', 'O', '52998224725');"
      "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, QTPRODVEND, VRUNITVEND, VRDESITVEND) VALUES "
      "('0001', '002', '000001', 1, 5.00, 7.50)");
  diario_.clear();
  EXPECT_FALSE(Vendas("0001", "T", "01/2026"));
  EXPECT_EQ(diario_, std::vector<std::string>{"Erro: VendasCPFCNPJ n\xE3o gerado: Campo TOTAL n\xE3o pode ser gravado em 14 "
                                              "posi\xE7\xF5" "es: '-250'"});
  EXPECT_FALSE(fs::exists(dir_ / "Z.txt"));
  // A server that cannot be reached.
  LiberarConfiguracaoRegistro();
  Configurar("Driver={PostgreSQL ANSI};Servername=/nao/existe;Port=1;Database=x;Uid=x;");
  auto outro = MakeComponent<TdtmJOV>();
  diario_.clear();
  EXPECT_FALSE(outro->GerarVendasCPFCNPJ("0001", "T", "01/2026", "P", "1", pasta_, "Z.txt"));
  ASSERT_EQ(diario_.size(), 1u);
  EXPECT_EQ(diario_[0].rfind("Erro: VendasCPFCNPJ n\xE3o gerado: ", 0), 0u) << diario_[0];
  EXPECT_FALSE(fs::exists(dir_ / "Z.txt"));
}

TEST_F(RelatoriosServidor, ExternalRequisitionsOfAPeriod) {
  ASSERT_TRUE(Requisicoes("15/01/2026", "16/01/2026")) << ::testing::PrintToString(diario_);
  EXPECT_EQ(Ler(dir_ / "W.txt"), Golden("requisicao_externa_0001.txt"));
  EXPECT_EQ(Python1252(dir_ / "W.txt"), "8 94 94 62 69 69 69 69 36\n");
  // One day: the open order of that day (after midnight) and its two sales.
  ASSERT_TRUE(Requisicoes("16/01/2026", "16/01/2026"));
  const auto linhas = Linhas(dir_ / "W.txt");
  ASSERT_EQ(linhas.size(), 7u);
  EXPECT_EQ(linhas[3].substr(22, 10), "A000000055");
  EXPECT_EQ(linhas[4].substr(22, 10), "A000000700");
  EXPECT_EQ(linhas[5].substr(22, 10), "R000900001");
  EXPECT_EQ(linhas[6].substr(30), "000003");
  EXPECT_LE(dtm_->adqReqExterna->Inner()->PeakHeld().rows, 1u);  // read forward
}

TEST_F(RelatoriosServidor, APeriodWithoutRequisitionsLeavesAnOlderFileAsItWas) {
  std::ofstream(dir_ / "W.txt", std::ios::binary) << "anterior";
  EXPECT_FALSE(Requisicoes("01/03/2026", "31/03/2026"));
  EXPECT_EQ(Ler(dir_ / "W.txt"), "anterior");
  EXPECT_EQ(diario_, std::vector<std::string>{"Aviso: RequisicaoExterna n\xE3o gerado: nenhuma requisi\xE7\xE3o externa de "
                                              "01/03/2026 a 31/03/2026"});
}

// Both dates are exactly "dd/mm/yyyy", a day of the calendar.
TEST_F(RelatoriosServidor, TheDatesOfThePeriodAreTakenOnlyInTheirForm) {
  const struct {
    const char* ini;
    const char* fim;
    const char* contagem;  // W5's count
  } aceitos[] = {
      {"15/01/2026", "16/01/2026", "000004"},
      {"16/01/2026", "16/01/2026", "000003"},
      {"01/01/2026", "31/01/2026", "000007"},
  };
  const struct {
    const char* ini;
    const char* fim;
    const char* recusada;  // the argument named in the line
  } recusados[] = {
      {"15/1/2026", "16/01/2026", "DataIni"}, {"15/01/2026", "16/1/2026", "DataFim"},
      {"15/01/26", "16/01/2026", "DataIni"}, {"2026-01-15", "16/01/2026", "DataIni"},
      {"15-01-2026", "16/01/2026", "DataIni"}, {"15/01/2026 10:00", "16/01/2026", "DataIni"},
      {"15/01/2026", "16/01/2026 23:59:59", "DataFim"}, {"31/02/2026", "31/03/2026", "DataIni"},
      {"01/01/2026", "29/02/2026", "DataFim"}, {"00/01/2026", "16/01/2026", "DataIni"},
      {"15/13/2026", "16/01/2026", "DataIni"}, {"15/01/0000", "16/01/2026", "DataIni"},
      {" 15/01/2026", "16/01/2026", "DataIni"}, {"15/01/2026", "16/01/2026\r", "DataFim"},
      {"15/01/2026", "", "DataFim"}, {"", "16/01/2026", "DataIni"},
  };
  for (const auto& c : aceitos) {
    SCOPED_TRACE(std::string(c.ini) + " " + c.fim);
    diario_.clear();
    ASSERT_TRUE(Requisicoes(c.ini, c.fim)) << ::testing::PrintToString(diario_);
    EXPECT_EQ(Linhas(dir_ / "W.txt").back().substr(30), c.contagem);
    EXPECT_TRUE(diario_.empty()) << ::testing::PrintToString(diario_);
  }
  for (const auto& c : recusados) {
    SCOPED_TRACE(std::string(c.ini) + " " + c.fim);
    diario_.clear();
    fs::remove(dir_ / "W.txt");
    EXPECT_FALSE(Requisicoes(c.ini, c.fim));
    const bool inicial = std::string_view(c.recusada) == "DataIni";
    EXPECT_EQ(diario_, std::vector<std::string>{"Erro: RequisicaoExterna n\xE3o gerado: " + std::string(c.recusada) +
                                                " n\xE3o \xE9 uma data dd/mm/aaaa: '" + (inicial ? c.ini : c.fim) + "'"});
    EXPECT_FALSE(fs::exists(dir_ / "W.txt"));
  }
}

TEST_F(RelatoriosServidor, TheFolderIsMadeOneLevelDeepAndThePathIsFolderAndNameJoined) {
  const std::string pai = (dir_ / "PAF").string();
  // No separator added: the file lands beside the new folder.
  ASSERT_TRUE(dtm_->GerarVendasCPFCNPJ("0001", "T", "01/2026", "P", "1", pai, "Z.txt"));
  EXPECT_TRUE(fs::is_directory(pai));
  EXPECT_TRUE(fs::exists(dir_ / "PAFZ.txt"));
  // A folder two levels down is not made, and nothing is written.
  EXPECT_FALSE(dtm_->GerarVendasCPFCNPJ("0001", "T", "01/2026", "P", "1", (dir_ / "a" / "b").string() + "/", "Z.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "a"));
  ASSERT_EQ(diario_.size(), 1u);
  EXPECT_EQ(diario_[0], "Erro: VendasCPFCNPJ n\xE3o gerado: Arquivo n\xE3o gravado: " + (dir_ / "a" / "b" / "Z.txt").string() +
                            ": Arquivo ou pasta inexistente");
  // Twice in a row: the second file replaces the first, whole.
  ASSERT_TRUE(Vendas("0001", "T", "01/2026"));
  ASSERT_TRUE(Vendas("0001", "T", "01/2026"));
  EXPECT_EQ(Ler(dir_ / "Z.txt"), Golden("vendas_cpfcnpj_0001_012026.txt"));
  std::size_t arquivos = 0;
  for (const auto& e : fs::directory_iterator(dir_)) arquivos += e.is_regular_file();
  EXPECT_EQ(arquivos, 2u);  // PAFZ.txt and Z.txt: no temporary left
}

TEST_F(RelatoriosServidor, TheRegistrationReportRunsItsFrameUpToItsRecords) {
  // This shop has no cash-register shifts to date its stock by.
  EXPECT_FALSE(dtm_->GerarRegistroPaf("0001", "001", "01/01/2026", "31/01/2026", pasta_ + "PAF/", "R.txt"));
  EXPECT_TRUE(fs::is_directory(dir_ / "PAF"));
  EXPECT_FALSE(fs::exists(dir_ / "PAF" / "R.txt"));
  ASSERT_EQ(diario_.size(), 1u);
  EXPECT_EQ(diario_[0].rfind("Erro: RegistroPaf n\xE3o gerado: data do estoque n\xE3o registrada: ", 0), 0u) << diario_[0];
  // The company query ran on the connection.
  EXPECT_EQ(dtm_->cdsArqEmpresa->FieldByName("NMRAZSOCEMPR").AsString(), "Padaria P\xE3o Quente Ltda");
}


// The alphanumeric CNPJ: its letters are capitals by its rule, so a form
// stored in small letters is the same customer, with one total in the
// month's report and when asked for alone in any form; other letters with
// the same digits are another customer.
TEST_F(RelatoriosServidor, AnAlphanumericCnpjIsOneCustomerWhateverTheCaseOfItsLetters) {
  banco_->Executar(
      "INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, NRINSCRCONS) VALUES "
      "('0001', '005', '000001', '2026-05-02 10:00', 'O', '12.ABC.345/01DE-35'),"
      "('0001', '005', '000002', '2026-05-03 10:00', 'O', '12ABC34501DE35'),"
      "('0001', '005', '000003', '2026-05-04 10:00', 'O', '12.abc.345/01de-35'),"
      "('0001', '005', '000004', '2026-05-05 10:00', 'O', '12.ABD.345/01DE-35');"
      "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, QTPRODVEND, VRUNITVEND) VALUES "
      "('0001', '005', '000001', 1, 1.00), ('0001', '005', '000002', 1, 2.00), ('0001', '005', '000003', 1, 4.00),"
      "('0001', '005', '000004', 1, 8.00)");
  const std::string umCliente = "Z412ABC34501DE3500000000000700";
  ASSERT_TRUE(Vendas("0001", "T", "05/2026")) << ::testing::PrintToString(diario_);
  auto linhas = Linhas(dir_ / "Z.txt");
  ASSERT_EQ(linhas.size(), 6u);
  EXPECT_EQ(linhas[3].substr(0, 30), umCliente);
  EXPECT_EQ(linhas[4].substr(0, 30), "Z412ABD34501DE3500000000000800");
  for (const char* forma : {"12ABC34501DE35", "12.abc.345/01de-35", "12abc34501DE35"}) {
    SCOPED_TRACE(std::string("'") + forma + "'");
    ASSERT_TRUE(Vendas("0001", forma, "05/2026")) << ::testing::PrintToString(diario_);
    linhas = Linhas(dir_ / "Z.txt");
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(linhas[3].substr(0, 30), umCliente);
  }
}

}  // namespace
}  // namespace jov
