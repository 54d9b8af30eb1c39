// Which statement each kind of server gets from the report data module and
// what is bound to it, over a recording back-end: the Oracle and SQL Server
// texts have no server here, so their choice and their parameters are
// checked as text. Dates go as dates, never as texts for a session's
// date format.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jov/base/Diario.hpp"
#include "jov/reports/Jov00001.hpp"
#include "jov/reports/SqlRegistroPaf.hpp"
#include "jov/reports/SqlRelatorios.hpp"
#include "jov/configuration/Srv_Registro.hpp"
#include "platform/data/SqlText.hpp"
#include "platform/registry/RegFile.hpp"
#include "tests/jov/PastaTeste.hpp"
#include "tests/jov/XDbFake.hpp"

namespace jov {
namespace {

using platform::component::MakeComponent;
using platform::component::Variant;
using platform::data::ColumnDef;
using platform::data::FieldType;
using platform::data::ResultSet;

class RelatoriosTextos : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = DefinirDestinoDiario([this](NivelDiario, std::string_view m) { diario_.emplace_back(m); });
    // Every statement answers one row with the columns the writers read.
    fake_.g->responder = [](std::string_view, const std::vector<Variant>&) {
      ResultSet r;
      for (const char* c : {"NRINSCRCONS", "TOTAL", "RE", "STATUS", "VRVENDA", "NMRAZSOCEMPR", "NRINSJUREMPR",
                            "CDINSJUREMPR", "NRINSCESTA", "CDINSCESTAEMPR", "CDINSCMUNI", "CDINSCMUNIEMPR"})
        r.columns.push_back(ColumnDef{c, FieldType::String, 20});
      r.rows.push_back({Variant("12345678909"), Variant::Decimal("1.00"), Variant("1"), Variant("A"),
                        Variant::Decimal("2.00"), Variant("Loja"), Variant("1"), Variant("2"), Variant("3"), Variant("4"),
                        Variant("5"), Variant("6")});
      return std::vector<ResultSet>{r};
    };
  }
  void TearDown() override {
    // result dropped: the one it replaces is this test's own
    (void)DefinirDestinoDiario(std::move(anterior_));
    LiberarConfiguracaoRegistro();
  }
  void Configurar(std::string_view linhas) {
    platform::registry::MemoryStore store(platform::registry::ParseRegFile(
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n\"StringConex\"=\"cs\"\n" +
        std::string(linhas)));
    CarregarConfiguracaoRegistro(store, [](std::string_view s) { return std::string(s); });
  }
  // The statements run, as sent ("?" markers), and their values.
  std::vector<std::pair<std::string, std::vector<Variant>>> Rodadas() const {
    std::vector<std::pair<std::string, std::vector<Variant>>> r;
    std::size_t v = 0;
    for (const std::string& e : fake_.g->eventos)
      if (e.rfind("run:", 0) == 0) r.emplace_back(e.substr(4), fake_.g->valores.at(v++));
    return r;
  }
  static std::string Enviado(std::string_view texto) { return platform::data::ParseSql(std::string(texto) + "\r\n").text; }

  teste::ComBackendGravador fake_;
  teste::PastaTeste pasta_{"jov_textos"};
  DestinoDiario anterior_;
  std::vector<std::string> diario_;
};

TEST_F(RelatoriosTextos, EachServerGetsItsOwnTextAndTheDatesGoAsDates) {
  const struct {
    const char* linhas;
    std::string_view requisicoes;
    std::vector<std::string> sessao;  // what runs right after connecting
  } casos[] = {
      {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"ORACLE\"\n", sql::kReqExterna_ORACLE,
       {"ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'\r\n", "ALTER SESSION SET NLS_SORT = 'BINARY'\r\n"}},
      {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"MSSQL\"\n", sql::kReqExterna_MSSQL, {}},
      {"\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"MSSQL\"\n", sql::kReqExterna_MSSQL, {}},
      {"\"UsedDatabase\"=\"POSTGRESQL\"\n", sql::kReqExterna_POSTGRESQL, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.linhas);
    Configurar(c.linhas);
    fake_.g->eventos.clear();
    fake_.g->valores.clear();
    auto dtm = MakeComponent<TdtmJOV>();
    ASSERT_TRUE(dtm->GerarRequisicaoExterna("0001", "15/01/2026", "16/01/2026", "P", "1", pasta_.Caminho().string() + "/",
                                            "W.txt"))
        << ::testing::PrintToString(diario_);
    const auto rodadas = Rodadas();
    ASSERT_EQ(rodadas.size(), c.sessao.size() + 2);
    for (std::size_t i = 0; i < c.sessao.size(); ++i) EXPECT_EQ(rodadas[i].first, c.sessao[i]);
    EXPECT_EQ(rodadas[c.sessao.size()].first, Enviado(sql::kArqEmpresa));
    EXPECT_EQ(rodadas[c.sessao.size()].second, std::vector<Variant>{Variant("0001")});
    const auto& [texto, valores] = rodadas.back();
    EXPECT_EQ(texto, Enviado(c.requisicoes));
    // P_CDFILIAL, then the period's two dates wherever the text uses them,
    // in the same order on every server.
    const Variant filial("0001"), inicio(platform::component::EncodeDate(2026, 1, 15)),
        fim(platform::component::EncodeDate(2026, 1, 16));
    EXPECT_EQ(valores, (std::vector<Variant>{filial, inicio, fim, inicio, fim, filial, inicio, fim}));
  }
}

TEST_F(RelatoriosTextos, SalesByCustomerBindTheMonthTheBranchAndTheCustomerTwice) {
  const std::pair<const char*, std::string_view> casos[] = {
      {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"ORACLE\"\n\"SetOraSession\"=dword:00000000\n", sql::kVendaCPFCNPJ_ORACLE},
      {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"MSSQL\"\n", sql::kVendaCPFCNPJ_MSSQL},
      {"\"UsedDatabase\"=\"POSTGRESQL\"\n", sql::kVendaCPFCNPJ_POSTGRESQL},
  };
  for (const auto& [linhas, texto] : casos) {
    SCOPED_TRACE(linhas);
    Configurar(linhas);
    fake_.g->eventos.clear();
    fake_.g->valores.clear();
    auto dtm = MakeComponent<TdtmJOV>();
    ASSERT_TRUE(dtm->GerarVendasCPFCNPJ("0001", "T", "01/2026", "P", "1", pasta_.Caminho().string() + "/", "Z.txt"))
        << ::testing::PrintToString(diario_);
    const auto rodadas = Rodadas();
    ASSERT_EQ(rodadas.size(), 2u);
    EXPECT_EQ(rodadas[1].first, Enviado(texto));
    EXPECT_EQ(rodadas[1].second, (std::vector<Variant>{Variant("01/2026"), Variant("0001"), Variant("#T"), Variant("T")}));
  }
}

// Sales, accounts, orders, their items and their cash movements are
// numbered per branch: in every statement of the reports, in each server's
// text, every such table is held to its branch (its alias's CDFILIAL is
// compared), or it takes rows of another branch that shares its numbers.
// Every "TABLE ALIAS" that follows FROM, JOIN or a comma and a blank: the
// table a word of capitals, the alias a capital and then capitals or digits,
// ending the word.
std::vector<std::pair<std::string, std::string>> TabelasComAlias(const std::string& texto) {
  const auto maiuscula = [](char c) { return c >= 'A' && c <= 'Z'; };
  const auto digito = [](char c) { return c >= '0' && c <= '9'; };
  const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  const auto palavra = [&](char c) { return maiuscula(c) || digito(c) || c == '_' || (c >= 'a' && c <= 'z'); };
  std::vector<std::pair<std::string, std::string>> achadas;
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t p = std::string::npos;
    if (texto.compare(i, 4, "FROM") == 0 || texto.compare(i, 4, "JOIN") == 0) p = i + 4;
    else if (texto[i] == ',') p = i + 1;
    if (p == std::string::npos) { ++i; continue; }
    const auto pular = [&](std::size_t k, auto classe) { while (k < texto.size() && classe(texto[k])) ++k; return k; };
    const std::size_t tabela = pular(p, branco), fimTabela = pular(tabela, maiuscula);
    const std::size_t alias = pular(fimTabela, branco);
    const std::size_t fimAlias = alias < texto.size() && maiuscula(texto[alias])
        ? pular(alias + 1, [&](char c) { return maiuscula(c) || digito(c); }) : alias;
    if (tabela > p && fimTabela > tabela && alias > fimTabela && fimAlias > alias &&
        (fimAlias == texto.size() || !palavra(texto[fimAlias]))) {
      achadas.emplace_back(texto.substr(tabela, fimTabela - tabela), texto.substr(alias, fimAlias - alias));
      i = fimAlias;
    } else {
      ++i;
    }
  }
  return achadas;
}

TEST(RelatoriosTextosFiliais, EveryTableNumberedPerBranchIsJoinedOnItsBranchInEveryText) {
  const std::set<std::string> porFilial = {"VENDA", "ITEMVENDA", "ITVENDAIMPOS", "VENDAREST", "COMANDAVEN",
                                           "ITCOMANDAVEN", "MESA", "MOVCAIXA"};
  const struct {
    const char* nome;
    std::string_view texto;
  } textos[] = {
      {"VendaCPFCNPJ Oracle", sql::kVendaCPFCNPJ_ORACLE}, {"VendaCPFCNPJ SQL Server", sql::kVendaCPFCNPJ_MSSQL},
      {"VendaCPFCNPJ PostgreSQL", sql::kVendaCPFCNPJ_POSTGRESQL}, {"ReqExterna Oracle", sql::kReqExterna_ORACLE},
      {"ReqExterna SQL Server", sql::kReqExterna_MSSQL},     {"ReqExterna PostgreSQL", sql::kReqExterna_POSTGRESQL},
      {"A2 Oracle", sql::kA2NFCe_ORACLE},                    {"A2 SQL Server", sql::kA2NFCe_MSSQL},
      {"A2 PostgreSQL", sql::kA2NFCe_POSTGRESQL},            {"S2 Oracle", sql::kS2OPEN_ORACLE},
      {"S2 SQL Server", sql::kS2OPEN_MSSQL},                 {"S2 PostgreSQL", sql::kS2OPEN_POSTGRESQL},
      {"S3 Oracle", sql::kS3_ORACLE},                        {"S3 SQL Server", sql::kS3_MSSQL},
      {"S3 PostgreSQL", sql::kS3_POSTGRESQL},                {"J1 Oracle", sql::kNFCeJ1_ORACLE},
      {"J1 SQL Server", sql::kNFCeJ1_MSSQL},                 {"J1 PostgreSQL", sql::kNFCeJ1_POSTGRESQL},
      {"J2 Oracle", sql::kNFCeJ2_ORACLE},                    {"J2 SQL Server", sql::kNFCeJ2_MSSQL},
      {"J2 PostgreSQL", sql::kNFCeJ2_POSTGRESQL},
  };
  for (const auto& t : textos) {
    SCOPED_TRACE(t.nome);
    const std::string texto(t.texto);
    std::size_t vistas = 0;
    for (const auto& [nome, alias] : TabelasComAlias(texto)) {
      if (!porFilial.count(nome) || alias == "ON" || alias == "WHERE") continue;
      ++vistas;
      EXPECT_NE(texto.find(alias + ".CDFILIAL"), std::string::npos) << nome << " " << alias;
    }
    EXPECT_GT(vistas, 0u);
  }
}

}  // namespace
}  // namespace jov
