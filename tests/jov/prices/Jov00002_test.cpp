// The price lookup against the test server: the rules of the price tables,
// the day prices, sale hours and blocked products as one table of cases,
// over tables dated from the server's current date with the lookup's clock
// set from that date.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "jov/prices/ConsultasPreco.hpp"
#include "jov/prices/Jov00002.hpp"
#include "jov/configuration/Srv_Registro.hpp"
#include "platform/component/DateTime.hpp"
#include "platform/registry/RegFile.hpp"
#include "platform/registry/Store.hpp"
#include "tests/jov/BancoTeste.hpp"

namespace jov {
namespace {

namespace dt = platform::component;
using dt::Variant;

// The library's registry for the test server: PostgreSQL, the connection
// string in the clear.
void ConfigurarRegistro(std::string_view conexao) {
  std::string texto = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n"
                      "\"UsedDatabase\"=\"POSTGRESQL\"\n\"StringConex\"=\"";
  for (char c : conexao) {
    if (c == '\\' || c == '"') texto.push_back('\\');
    texto.push_back(c);
  }
  texto += "\"\n";
  platform::registry::MemoryStore store(platform::registry::ParseRegFile(texto));
  CarregarConfiguracaoRegistro(store, [](std::string_view s) { return std::string(s); });
}

class PrecoServidor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!teste::BancoTeste::Disponivel()) GTEST_SKIP() << "no test server";
    banco_ = std::make_unique<teste::BancoTeste>(std::initializer_list<std::string_view>{"precos_esquema.sql", "precos_dados.sql"});
    ConfigurarRegistro(banco_->StringConexao());
    hoje_ = dt::StrToDate(banco_->Valor("SELECT TO_CHAR(CURRENT_DATE, 'DD/MM/YYYY')"));
    modulo_ = dt::MakeComponent<TdtmRetornaPreco>();
  }
  void TearDown() override {
    modulo_.reset();
    banco_.reset();
    LiberarConfiguracaoRegistro();
  }

  // The clock at the server's day plus `dias`, at hh:mm:ss.
  void Relogio(int dias, int h, int m, int s = 0) {
    const dt::DateTime agora{hoje_.days + dias + dt::EncodeTime(h, m, s, 0).days};
    modulo_->Relogio = [agora] { return agora; };
  }

  std::unique_ptr<teste::BancoTeste> banco_;
  dt::ComponentPtr<TdtmRetornaPreco> modulo_;
  dt::DateTime hoje_;
};

struct Caso {
  const char* filial;
  const char* cliente;
  const char* produto;
  const char* loja;
  const char* consumidor;
  const char* combinacao;
  std::optional<bool> usarCliente;  // absent: the argument is left out
  const char* coluna;
  int dias, hora, minuto, segundo;  // the clock, from the server's day
  const char* status;
  double preco, desconto, acrescimo, precoCliente;
};

TEST_F(PrecoServidor, TheRulesOfThePriceTablesAndTheDayPrices) {
  const std::optional<bool> nada;
  const Caso casos[] = {
      // 1-7: which table: the branch's, the store's, the client's, by branch
      {"0001", "", "BASE", "", "", "", nada, "", 0, 14, 0, 0, "OK", 10, 0, 0, 0},
      {"0001", "", "BASE", "L1", "", "", nada, "", 0, 14, 0, 0, "OK", 9, 0, 0, 0},
      {"0001", "C_CLI", "BASE", "L1", "", "", nada, "", 0, 14, 0, 0, "OK", 8, 0, 0, 0},
      {"0001", "C_CLI", "BASE", "L1", "", "", false, "", 0, 14, 0, 0, "OK", 9, 0, 0, 0},
      {"0001", "C_EXP", "BASE", "L1", "", "", nada, "", 0, 14, 0, 0, "DTCLI", 0, 0, 0, 0},
      {"0001", "C_FIL", "BASE", "", "", "", nada, "", 0, 14, 0, 0, "OK", 7, 0, 0, 0},
      {"0001", "", "BASE", "L9", "", "", nada, "", 0, 14, 0, 0, "DTLOJ", 0, 0, 0, 0},
      // 8-13: no table, no validity, the general table
      {"0003", "", "BASE", "", "", "", nada, "", 0, 14, 0, 0, "TABENCAD", 0, 0, 0, 0},
      {"0004", "", "BASE", "", "", "", nada, "", 0, 14, 0, 0, "DTPAR", 0, 0, 0, 0},
      {"0005", "", "BASE", "", "", "", nada, "", 0, 14, 0, 0, "DTPAR", 0, 0, 0, 0},
      {"0006", "", "GERA", "", "", "", nada, "", 0, 14, 0, 0, "OK", 6, 0, 0, 0},
      {"0001", "", "GERA", "", "", "", nada, "", 0, 14, 0, 0, "OK", 6, 0, 0, 0},
      {"0001", "", "NADA", "", "", "", nada, "", 0, 14, 0, 0, "PRECNCAD", 0, 0, 0, 0},
      // 14-19: a zero price before the sale hours; the hours, across midnight too
      {"0001", "", "ZERO", "", "", "", nada, "", 0, 14, 0, 0, "PRECZERO", 0, 0, 0, 0},
      {"0001", "", "HORA", "", "", "", nada, "", 0, 18, 0, 0, "OK", 10, 0, 0, 0},
      {"0001", "", "HORA", "", "", "", nada, "", 0, 18, 0, 30, "FORAHORA", 0, 0, 0, 0},
      {"0001", "", "NOITE", "", "", "", nada, "", 0, 23, 0, 0, "OK", 10, 0, 0, 0},
      {"0001", "", "NOITE", "", "", "", nada, "", 0, 1, 0, 0, "OK", 10, 0, 0, 0},
      {"0001", "", "NOITE", "", "", "", nada, "", 0, 12, 0, 0, "FORAHORA", 0, 0, 0, 0},
      // 20: blocked in the store, with its price
      {"0001", "", "BLOQ", "L0", "", "", nada, "", 0, 14, 0, 0, "BLOQUEADO", 5, 0, 0, 0},
      // 21-24: day prices shown apart and folded in; the consumer's own type
      {"0001", "", "DIAS", "", "", "", nada, "", 0, 14, 0, 0, "OK", 19.9, 1.99, 0, 0},
      {"0001", "", "DIAN", "", "", "", nada, "", 0, 14, 0, 0, "OK", 17.91, 0, 0, 0},
      {"0001", "C_CON", "CONS", "", "", "", nada, "", 0, 14, 0, 0, "OK", 9, 0, 0, 0},
      {"0001", "C_CON", "CONS", "", "CO1", "", nada, "", 0, 14, 0, 0, "OK", 8, 0, 0, 0},
      // 25-30: holiday, eve of a holiday, weekday, a day price valid tomorrow only
      {"0001", "", "FER", "", "", "", nada, "", 3, 14, 0, 0, "OK", 10.5, 0, 0, 0},
      {"0001", "", "FER", "", "", "", nada, "", 2, 14, 0, 0, "OK", 9, 0, 0, 0},
      {"0001", "", "SEMA", "", "", "", nada, "", 0, 14, 0, 0, "OK", 9, 0, 0, 0},
      {"0001", "", "SEMA", "", "", "", nada, "", 1, 14, 0, 0, "OK", 10, 0, 0, 0},
      {"0001", "", "AMAN", "", "", "", nada, "", 0, 14, 0, 0, "OK", 10, 0, 0, 0},
      {"0001", "", "AMAN", "", "", "", nada, "", 1, 14, 0, 0, "OK", 12, 0, 0, 0},
      // 31-35: the price columns, with and without a day price of their own
      {"0001", "", "CMD", "", "", "", nada, "", 0, 14, 0, 0, "OK", 10, 0, 0, 0},
      {"0001", "", "CMD", "", "", "", nada, "CMD", 0, 14, 0, 0, "OK", 12, 0, 0, 0},
      {"0001", "", "CMD", "", "", "", nada, "DLV", 0, 14, 0, 0, "OK", 10, 0, 0, 0},
      {"0001", "", "CMDD", "", "", "", nada, "", 0, 14, 0, 0, "OK", 9, 0, 0, 0},
      {"0001", "", "CMDD", "", "", "", nada, "C", 0, 14, 0, 0, "OK", 10, 0, 0, 0},
      // 36-38: the client price follows; a combination keeps its price
      {"0001", "", "CLIE", "", "", "", nada, "", 0, 14, 0, 0, "OK", 9, 0, 0, 7.2},
      {"0001", "", "COMB", "", "", "S", nada, "", 0, 14, 0, 0, "OK", 10, 0, 0, 0},
      {"0001", "", "COMB", "", "", "", nada, "", 0, 14, 0, 0, "OK", 9, 0, 0, 0},
      // 39: sale hours that are no time of day
      {"0001", "", "HRRUIM", "", "", "", nada, "", 0, 14, 0, 0, "'2500' n\xE3o \xE9 um hor\xE1rio de venda v\xE1lido", 0, 0, 0, 0},
  };
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    const Caso& c = casos[i];
    Relogio(c.dias, c.hora, c.minuto, c.segundo);
    char hhmm[5];
    std::snprintf(hhmm, sizeof hhmm, "%02d%02d", c.hora, c.minuto);
    std::vector<Variant> args = {c.filial, c.cliente, c.produto, c.loja, c.consumidor, hhmm, c.combinacao,
                                 c.usarCliente.value_or(true), c.coluna};
    // Left out: the column when not chosen, then the use-client flag when not given.
    if (!*c.coluna) args.pop_back();
    if (!*c.coluna && !c.usarCliente) args.pop_back();
    const RespostaPreco r = modulo_->Obter(args);
    EXPECT_EQ(r.status, c.status) << "case " << i + 1;
    const bool comLinha = r.status == "OK" || r.status == "BLOQUEADO";
    ASSERT_EQ(r.linha.has_value(), comLinha) << "case " << i + 1;
    if (!comLinha) continue;
    EXPECT_DOUBLE_EQ(r.linha->vrPreco, c.preco) << "case " << i + 1;
    EXPECT_DOUBLE_EQ(r.linha->vrDesconto, c.desconto) << "case " << i + 1;
    EXPECT_DOUBLE_EQ(r.linha->vrAcrescimo, c.acrescimo) << "case " << i + 1;
    EXPECT_DOUBLE_EQ(r.linha->vrPrecoClie, c.precoCliente) << "case " << i + 1;
  }
}

TEST_F(PrecoServidor, TheStatementsAPriceColumnChangedArePutBackAlsoAfterAnError) {
  std::vector<std::string> antes;
  for (ConsultaPreco c : {ConsultaPreco::ItemPreco, ConsultaPreco::ItemPrecoGer, ConsultaPreco::ItemPrecoDia,
                          ConsultaPreco::ItemPrecoDiaGer})
    antes.push_back(modulo_->Consulta(c).SQL().Text());
  Relogio(0, 14, 0);
  const char* produtos[] = {"CMDD", "HRCMD"};
  const char* status[] = {"OK", "'18h0' n\xE3o \xE9 um hor\xE1rio de venda v\xE1lido"};
  for (int i = 0; i < 2; ++i) {
    const std::vector<Variant> args = {"0001", "", produtos[i], "", "", "1400", "", true, "CMD"};
    EXPECT_EQ(modulo_->Obter(args).status, status[i]);
    std::size_t k = 0;
    for (ConsultaPreco c : {ConsultaPreco::ItemPreco, ConsultaPreco::ItemPrecoGer, ConsultaPreco::ItemPrecoDia,
                            ConsultaPreco::ItemPrecoDiaGer})
      EXPECT_EQ(modulo_->Consulta(c).SQL().Text(), antes[k++]) << produtos[i];
  }
  // The next lookup without a column reads the plain price.
  const std::vector<Variant> args = {"0001", "", "CMDD", "", "", "1400", ""};
  const RespostaPreco r = modulo_->Obter(args);
  ASSERT_TRUE(r.linha);
  EXPECT_DOUBLE_EQ(r.linha->vrPreco, 9);
}

TEST_F(PrecoServidor, TheResultTableHoldsThePricesRowAndStaysAsItWasWithoutOne) {
  Relogio(0, 14, 0);
  platform::data::ClientDataSet tabela(nullptr);
  std::string status;
  const std::vector<Variant> dias = {"0001", "", "DIAS", "", "", "1400", ""};
  ObterPreco(*modulo_, dias, tabela, status);
  EXPECT_EQ(status, "OK");
  ASSERT_EQ(tabela.RecordCount(), 1u);
  EXPECT_EQ(tabela.FieldByName("VRPRECO").Value().DecimalText(), "19.9");
  EXPECT_EQ(tabela.FieldByName("VRDESCONTO").Value().DecimalText(), "1.99");
  EXPECT_EQ(tabela.FieldByName("VRACRESCIMO").Value().DecimalText(), "0");
  EXPECT_EQ(tabela.FieldByName("VRPRECOCLIE").Value().DecimalText(), "0");
  EXPECT_EQ(tabela.FieldByName("IDPRECVARIA").AsString(), "N");
  EXPECT_EQ(tabela.FieldByName("IDPERCVALOR").AsString(), "P");
  EXPECT_EQ(tabela.FieldByName("IDACREDESC").AsString(), "D");
  EXPECT_EQ(tabela.FieldByName("VRPRECODIA").Value().DecimalText(), "10");
  const std::vector<Variant> nada = {"0001", "", "NADA", "", "", "1400", ""};
  ObterPreco(*modulo_, nada, tabela, status);
  EXPECT_EQ(status, "PRECNCAD");
  ASSERT_EQ(tabela.RecordCount(), 1u);
  EXPECT_EQ(tabela.FieldByName("VRPRECO").Value().DecimalText(), "19.9");
}

TEST_F(PrecoServidor, ADatabaseErrorBecomesTheStatusAndNoRowIsGiven) {
  Relogio(0, 14, 0);
  banco_->Executar("DROP TABLE PRODBLOQVND");
  const std::vector<Variant> args = {"0001", "", "BASE", "", "", "1400", ""};
  const RespostaPreco r = modulo_->Obter(args);
  EXPECT_FALSE(r.linha);
  EXPECT_NE(r.status.find("prodbloqvnd"), std::string::npos) << r.status;
  // The connection stays usable for the next lookup of a product that gets
  // no row.
  const std::vector<Variant> nada = {"0001", "", "NADA", "", "", "1400", ""};
  EXPECT_EQ(modulo_->Obter(nada).status, "PRECNCAD");
}

TEST(PrecoSemServidor, AConnectionThatFailsGivesItsErrorAsTheStatus) {
  platform::registry::MemoryStore store(platform::registry::ParseRegFile(
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n"
      "\"UsedDatabase\"=\"POSTGRESQL\"\n\"StringConex\"=\"Driver={Nenhum driver de teste};\"\n"));
  CarregarConfiguracaoRegistro(store, [](std::string_view s) { return std::string(s); });
  auto modulo = dt::MakeComponent<TdtmRetornaPreco>();
  const std::vector<Variant> args = {"0001", "", "BASE", "", "", "1400", ""};
  const RespostaPreco r = modulo->Obter(args);
  EXPECT_FALSE(r.linha);
  EXPECT_FALSE(r.status.empty());
  EXPECT_FALSE(modulo->Conexao().Connected());
  LiberarConfiguracaoRegistro();
}

// Which text each kind of server gets, and the parameters it binds.
TEST(PrecoSemServidor, EachKindOfServerGetsItsOwnTextOfTheStoredQueries) {
  struct Caso {
    const char* registro;
    const char* nulo;  // the function of a null price
    const char* hoje;  // how the day prices' validity meets today
  };
  const Caso casos[] = {
      {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"ORACLE\"\n", "NVL(VRPRECITEM, 0)",
       ":P_HOJE BETWEEN DTINIVALPREC AND DTFINVALPREC"},
      {"\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"MSSQL\"\n", "ISNULL(VRPRECITEM, 0)",
       ":P_HOJE BETWEEN CONVERT(DATETIME, CONVERT(VARCHAR(10), DTINIVALPREC, 103), 103)"},
      {"\"UsedDatabase\"=\"POSTGRESQL\"\n", "COALESCE(VRPRECITEM, 0)",
       "CAST(:P_HOJE AS DATE) BETWEEN CAST(DTINIVALPREC AS DATE)"},
  };
  for (const Caso& c : casos) {
    platform::registry::MemoryStore store(platform::registry::ParseRegFile(
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n" +
        std::string(c.registro)));
    CarregarConfiguracaoRegistro(store, [](std::string_view s) { return std::string(s); });
    auto modulo = dt::MakeComponent<TdtmRetornaPreco>();
    for (ConsultaPreco q : {ConsultaPreco::ItemPreco, ConsultaPreco::ItemPrecoGer})
      EXPECT_NE(modulo->Consulta(q).SQL().Text().find(c.nulo), std::string::npos) << c.registro;
    for (ConsultaPreco q : {ConsultaPreco::ItemPrecoDia, ConsultaPreco::ItemPrecoDiaGer}) {
      TXQuery& dia = modulo->Consulta(q);
      EXPECT_NE(dia.SQL().Text().find(c.hoje), std::string::npos) << c.registro;
      EXPECT_EQ(dia.SQL().Text().find("SYSDATE"), std::string::npos);
      EXPECT_EQ(dia.SQL().Text().find("GETDATE"), std::string::npos);
      std::string nomes;
      for (std::size_t i = 0; i < dia.GetParams().Count(); ++i) nomes += dia.GetParams()[i].name + " ";
      EXPECT_EQ(nomes, std::string(q == ConsultaPreco::ItemPrecoDia ? "P_CDFILIAL " : "") +
                           "P_CDTABEPREC P_DTINIVGPREC P_CDPRODUTO P_CDPRPAITABPR P_NRDIASEMANPR P_CDTIPOCONSPD P_HORA "
                           "P_HOJE ")
          << c.registro;
    }
    // The queries without a store run one text everywhere.
    EXPECT_EQ(modulo->Consulta(ConsultaPreco::TabeVend).SQL().Text(),
              "SELECT DTINIVGPREC FROM TABEVEND\r\n"
              "WHERE CDFILIAL = :P_CDFILIAL AND CDTABEPREC = :P_CDTABEPREC\r\n"
              "  AND :P_DATA BETWEEN DTINIVGPREC AND DTFINVGPREC\r\n"
              "ORDER BY DTINIVGPREC DESC\r\n");
    modulo.reset();
    LiberarConfiguracaoRegistro();
  }
}

// Rows of overlapping validity are ordered by the statements, in each
// server's text: the table or day price that starts last comes first, and
// a price column's condition goes into the WHERE, before that order.
TEST(PrecoSemServidor, OverlappingValidityIsDecidedByEachTextsOrderAndConditionsGoBeforeIt) {
  const struct {
    ConsultaPreco consulta;
    std::string_view ordem;
  } casos[] = {
      {ConsultaPreco::TabeVend, "ORDER BY DTINIVGPREC DESC"},
      {ConsultaPreco::TabeVendGer, "ORDER BY T.DTINIVGPREC DESC, T.CDTABEPREC"},
      {ConsultaPreco::ItemPrecoDia, "ORDER BY DTINIVALPREC DESC, HRINIPRECDIA DESC"},
      {ConsultaPreco::ItemPrecoDiaGer, "ORDER BY DTINIVALPREC DESC, HRINIPRECDIA DESC"},
  };
  for (const auto& c : casos) {
    const TextoConsultaPreco& t = TextoDe(c.consulta);
    for (std::string_view texto : {t.oracle, t.mssql, t.outro}) {
      if (texto.empty()) continue;  // one text for every server
      SCOPED_TRACE(std::string(t.nome) + ": " + std::string(texto));
      EXPECT_NE(texto.find(c.ordem), std::string_view::npos);
      const std::string com = ComCondicao(texto, CondicaoColunaDia(ColunaPreco::CMD));
      EXPECT_LT(com.find(" AND VRPRECODIACMD > 0 AND IDTPMODCMD = 'S'"), com.find("ORDER BY"));
      EXPECT_EQ(com.substr(com.find("ORDER BY")), texto.substr(texto.find("ORDER BY")));
    }
  }
  // A statement without an order takes the condition at its end.
  EXPECT_EQ(ComCondicao("SELECT X FROM T\r\nWHERE A = :P_A\r\n", " AND B > 0"),
            "SELECT X FROM T\r\nWHERE A = :P_A\r\n AND B > 0");
  EXPECT_EQ(ComCondicao("SELECT X FROM T\r\nWHERE A = 1\r\nORDER BY X\r\n", " AND B > 0"),
            "SELECT X FROM T\r\nWHERE A = 1 AND B > 0\r\nORDER BY X\r\n");
}

}  // namespace
}  // namespace jov
