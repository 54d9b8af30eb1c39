// The tables and columns that docs/jov.md lists for each report, held to
// the statements the report data modules hold, as the test server reads
// them: every statement of the modules (the reports', the price lookup's and
// the error translation's) is compiled by the server into a function whose
// recorded dependencies are the table columns it reads or writes. A column
// a statement uses that the page lacks fails the test, and so does one the
// page lists that no statement uses. The reports are then run against the
// registration shop, and every statement each one sends must be one of
// those this test gave it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jov/datamodule/Srv_Kalvori.hpp"
#include "jov/prices/Jov00002.hpp"
#include "jov/reports/Jov00001.hpp"
#include "platform/data/Backend.hpp"
#include "platform/data/SqlText.hpp"
#include "tests/jov/reports/ModuloServidor.hpp"

namespace jov {
namespace {

const std::string kPagina = KX_FIXTURES_DIR "/../../docs/jov.md";

// The sections of the page's list, by the report that reads them.
const std::vector<std::string> kSecoes = {"VendasCPFCNPJ", "RequisicaoExterna", "RegistroPaf", "On a database error"};

// Which reports run each statement of the report data module, by its
// component; every other statement of the module, and every statement of
// the price lookup, is RegistroPaf's.
const std::map<std::string, std::vector<std::string>> kDonos = {
    {"adqArqEmpresa", {"VendasCPFCNPJ", "RequisicaoExterna", "RegistroPaf"}},
    {"adqVendaCPFCNPJ", {"VendasCPFCNPJ"}},
    {"adqReqExterna", {"RequisicaoExterna"}},
};

// Table -> columns.
using Colunas = std::map<std::string, std::set<std::string>>;
struct UsoDasTabelas {
  Colunas lidas, escritas;
};

std::string Maiusculas(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The page's lists: under "### `NAME`" (or "### NAME"), rows
// "| `TABLE` | `COL`, `COL` | `COL` |" (read, then written).
std::map<std::string, UsoDasTabelas> LerPagina() {
  std::ifstream arquivo(kPagina);
  std::map<std::string, UsoDasTabelas> secoes;
  std::string linha, secao;
  bool lista = false;
  auto nomes = [](const std::string& celula) {
    std::set<std::string> r;
    for (std::size_t a = celula.find('`'); a != std::string::npos; a = celula.find('`', a)) {
      const std::size_t b = celula.find('`', a + 1);
      if (b == std::string::npos) break;
      r.insert(celula.substr(a + 1, b - a - 1));
      a = b + 1;
    }
    return r;
  };
  while (std::getline(arquivo, linha)) {
    if (linha.rfind("## ", 0) == 0) lista = linha.find("Tables and columns") != std::string::npos;
    if (!lista) continue;
    if (linha.rfind("### ", 0) == 0) {
      secao = linha.substr(4);
      secao.erase(std::remove(secao.begin(), secao.end(), '`'), secao.end());
      continue;
    }
    if (secao.empty() || linha.rfind("| `", 0) != 0) continue;
    std::vector<std::string> celulas;
    std::stringstream partes(linha.substr(1));
    for (std::string c; std::getline(partes, c, '|');) celulas.push_back(c);
    if (celulas.size() < 3) continue;
    const std::set<std::string> tabela = nomes(celulas[0]);
    if (tabela.size() != 1) continue;
    UsoDasTabelas& l = secoes[secao];
    for (const std::string& c : nomes(celulas[1])) l.lidas[*tabela.begin()].insert(c);
    for (const std::string& c : nomes(celulas[2])) l.escritas[*tabela.begin()].insert(c);
  }
  return secoes;
}

// A statement of a module, with the names and types of its markers.
struct Declaracao {
  std::string componente;
  std::string texto;  // ":P_NAME" markers
  const platform::data::Params* parametros = nullptr;
};

std::string NuloDoTipo(const platform::data::Params* parametros, const std::string& nome) {
  using platform::data::FieldType;
  const platform::data::Param* p = parametros ? parametros->FindParam(nome) : nullptr;
  switch (p ? p->dataType : FieldType::Unknown) {
    case FieldType::String:
      return "CAST(NULL AS VARCHAR)";
    case FieldType::Date:
    case FieldType::DateTime:
      return "CAST(NULL AS TIMESTAMP)";
    case FieldType::Integer:
    case FieldType::Smallint:
      return "CAST(NULL AS INTEGER)";
    default:
      return "NULL";
  }
}

class PaginaJovServidor : public teste::ModuloServidor {
 protected:
  PaginaJovServidor() : ModuloServidor("registro_dados.sql", "10/03/2026 14:00:00", "jov_pagina") {}

  // The columns the statement reads, and those it writes when it changes
  // rows; catalogue tables are left out.
  UsoDasTabelas Dependencias(const Declaracao& d) {
    const platform::data::ParsedSql parsed = platform::data::ParseSql(d.texto);
    std::string corpo;
    std::size_t marcador = 0;
    for (const char c : parsed.text) {
      if (c == '?' && marcador < parsed.names.size())
        corpo += NuloDoTipo(d.parametros, parsed.names[marcador++]);
      else
        corpo += c;
    }
    EXPECT_EQ(marcador, parsed.names.size()) << d.componente;
    banco_->Executar("CREATE FUNCTION pg_temp.jov_pagina() RETURNS void LANGUAGE sql BEGIN ATOMIC " + corpo +
                     "; END");
    const std::string lista = banco_->Valor(
        "SELECT STRING_AGG(UPPER(C.RELNAME) || '.' || UPPER(A.ATTNAME), ' ' ORDER BY 1) FROM PG_DEPEND D "
        "JOIN PG_CLASS C ON C.OID = D.REFOBJID JOIN PG_NAMESPACE N ON N.OID = C.RELNAMESPACE "
        "JOIN PG_ATTRIBUTE A ON A.ATTRELID = D.REFOBJID AND A.ATTNUM = D.REFOBJSUBID "
        "WHERE D.CLASSID = 'pg_proc'::REGCLASS AND D.REFCLASSID = 'pg_class'::REGCLASS "
        "AND D.OBJID = 'pg_temp.jov_pagina'::REGPROC AND N.NSPNAME NOT IN ('pg_catalog', 'information_schema')");
    banco_->Executar("DROP FUNCTION pg_temp.jov_pagina()");
    const std::string inicio = Maiusculas(d.texto.substr(0, d.texto.find_first_of(" \r\n")));
    const bool muda = inicio == "UPDATE" || inicio == "INSERT" || inicio == "DELETE";
    UsoDasTabelas l;
    std::stringstream pares(lista);
    for (std::string par; pares >> par;) {
      const std::size_t ponto = par.find('.');
      (muda ? l.escritas : l.lidas)[par.substr(0, ponto)].insert(par.substr(ponto + 1));
    }
    return l;
  }

  // Every statement a component of the module holds.
  static void Declaracoes(platform::component::Component& modulo, std::vector<Declaracao>& saida) {
    for (std::size_t i = 0; i < modulo.ComponentCount(); ++i) {
      platform::component::Component& c = modulo.Components(i);
      if (auto* q = dynamic_cast<TXQuery*>(&c); q && !q->SQL().Text().empty())
        saida.push_back({c.Name(), q->SQL().Text(), &q->GetParams()});
      if (auto* m = dynamic_cast<TXCommand*>(&c); m && !m->SQL().Text().empty())
        saida.push_back({c.Name(), m->SQL().Text(), &m->GetParams()});
    }
  }
};

void Juntar(UsoDasTabelas& a, const UsoDasTabelas& b) {
  for (const auto& [t, cs] : b.lidas) a.lidas[t].insert(cs.begin(), cs.end());
  for (const auto& [t, cs] : b.escritas) a.escritas[t].insert(cs.begin(), cs.end());
}

std::set<std::string> Pares(const Colunas& c) {
  std::set<std::string> r;
  for (const auto& [t, cs] : c)
    for (const std::string& n : cs) r.insert(t + "." + n);
  return r;
}

// The pairs of `a` that `b` lacks, one line.
std::string Falta(const Colunas& a, const Colunas& b) {
  const std::set<std::string> pa = Pares(a), pb = Pares(b);
  std::string r;
  for (const std::string& p : pa)
    if (!pb.count(p)) r += (r.empty() ? "" : " ") + p;
  return r;
}

// A back-end that hands everything to the one it wraps and notes each
// statement sent, under the report being written.
struct Envios {
  std::string relatorio;
  std::map<std::string, std::set<std::string>> porRelatorio;
};
class BackendAnotador final : public platform::data::Backend {
 public:
  BackendAnotador(std::unique_ptr<Backend> real, std::shared_ptr<Envios> e) : real_(std::move(real)), e_(std::move(e)) {}
  void Connect(std::string_view cs) override { real_->Connect(cs); }
  void Disconnect() override { real_->Disconnect(); }
  bool Connected() const override { return real_->Connected(); }
  std::vector<platform::data::ResultSet> Run(std::string_view sql,
                                             const std::vector<platform::component::Variant>& v) override {
    e_->porRelatorio[e_->relatorio].insert(std::string(sql));
    return real_->Run(sql, v);
  }
  std::unique_ptr<platform::data::RowCursor> OpenCursor(std::string_view sql,
                                                        const std::vector<platform::component::Variant>& v,
                                                        std::size_t bloco) override {
    e_->porRelatorio[e_->relatorio].insert(std::string(sql));
    return real_->OpenCursor(sql, v, bloco);
  }
  void SetSession(std::string_view sql, const std::vector<platform::component::Variant>& v) override {
    real_->SetSession(sql, v);
  }
  void StartTransaction() override { real_->StartTransaction(); }
  void Commit() override { real_->Commit(); }
  void Rollback() override { real_->Rollback(); }
  bool InTransaction() const override { return real_->InTransaction(); }

 private:
  std::unique_ptr<Backend> real_;
  std::shared_ptr<Envios> e_;
};

TEST_F(PaginaJovServidor, EveryTableAndColumnTheReportsReadIsOnThePageAndNoOther) {
  std::vector<Declaracao> relatorios, precos, erros;
  Declaracoes(*dtm_, relatorios);
  Declaracoes(*precos_, precos);
  auto traducao = platform::component::MakeComponent<TdtmKalvori>();
  for (const TXSqlStorage* store : {traducao->assRestricao, traducao->assTabela})
    erros.push_back({store->Name(), store->SQLOTHER.Text(), nullptr});
  ASSERT_FALSE(relatorios.empty());
  ASSERT_FALSE(precos.empty());

  std::map<std::string, UsoDasTabelas> esperado;
  std::map<std::string, std::set<std::string>> enviaveis;  // report -> statements as sent
  auto dar = [&](const std::string& relatorio, const Declaracao& d) {
    Juntar(esperado[relatorio], Dependencias(d));
    enviaveis[relatorio].insert(platform::data::ParseSql(d.texto).text);
  };
  for (const Declaracao& d : relatorios) {
    const auto donos = kDonos.find(d.componente);
    for (const std::string& r : donos == kDonos.end() ? std::vector<std::string>{"RegistroPaf"} : donos->second)
      dar(r, d);
  }
  for (const Declaracao& d : precos) dar("RegistroPaf", d);
  for (const Declaracao& d : erros) dar("On a database error", d);

  const std::map<std::string, UsoDasTabelas> pagina = LerPagina();
  for (const std::string& secao : kSecoes) {
    const auto p = pagina.find(secao);
    ASSERT_NE(p, pagina.end()) << "docs/jov.md has no list for " << secao;
    const UsoDasTabelas& e = esperado[secao];
    EXPECT_EQ(Falta(e.lidas, p->second.lidas), "") << secao << ": read by a statement, not on the page";
    EXPECT_EQ(Falta(p->second.lidas, e.lidas), "") << secao << ": read on the page, by no statement";
    EXPECT_EQ(Falta(e.escritas, p->second.escritas), "") << secao << ": written by a statement, not on the page";
    EXPECT_EQ(Falta(p->second.escritas, e.escritas), "") << secao << ": written on the page, by no statement";
  }
  EXPECT_EQ(pagina.size(), kSecoes.size());

  // What each report sends is one of the statements given it above.
  auto envios = std::make_shared<Envios>();
  platform::data::BackendFactory anterior;
  anterior = platform::data::SetBackendFactory([&anterior, envios] {
    return std::make_unique<BackendAnotador>(anterior ? anterior() : platform::data::NewOdbcBackend(), envios);
  });
  envios->relatorio = "VendasCPFCNPJ";
  (void)dtm_->GerarVendasCPFCNPJ("0007", "T", "03/2026", "PAF", "1.0", pasta_, "V.txt");  // result dropped: written or not: what it sent counts
  envios->relatorio = "RequisicaoExterna";
  // result dropped: written or not: what it sent counts
  (void)dtm_->GerarRequisicaoExterna("0007", "01/03/2026", "09/03/2026", "PAF", "1.0", pasta_, "E.txt");
  envios->relatorio = "RegistroPaf";
  EXPECT_TRUE(dtm_->GerarRegistroPaf("0007", "001", "01/03/2026", "09/03/2026", pasta_, "R.txt"));
  // result dropped: the one it replaces is this test's own
  (void)platform::data::SetBackendFactory(std::move(anterior));
  for (const auto& [relatorio, enviados] : envios->porRelatorio) {
    EXPECT_FALSE(enviados.empty()) << relatorio;
    for (const std::string& sql : enviados) EXPECT_EQ(enviaveis[relatorio].count(sql), 1u) << relatorio << ":\n" << sql;
  }
  EXPECT_EQ(envios->porRelatorio.size(), 3u);
}

// The worked example's schema creates the tables and columns of the page's
// lists, every one of them and no other.
TEST(PaginaJovExemplo, TheExampleSchemaHoldsExactlyTheListedColumns) {
  if (!teste::BancoTeste::Disponivel()) GTEST_SKIP() << "no test server";
  // Fixtures are named from tests/fixtures/jov/banco.
  teste::BancoTeste exemplo({"../../../../examples/jov/esquema.sql"});
  Colunas criadas;
  std::stringstream pares(exemplo.Valor(
      "SELECT STRING_AGG(UPPER(TABLE_NAME) || '.' || UPPER(COLUMN_NAME), ' ') FROM INFORMATION_SCHEMA.COLUMNS "
      "WHERE TABLE_SCHEMA = '" + exemplo.Esquema() + "'"));
  for (std::string par; pares >> par;) criadas[par.substr(0, par.find('.'))].insert(par.substr(par.find('.') + 1));
  Colunas listadas;
  for (const auto& [secao, l] : LerPagina())
    for (const Colunas* c : {&l.lidas, &l.escritas})
      for (const auto& [t, cs] : *c) listadas[t].insert(cs.begin(), cs.end());
  ASSERT_FALSE(listadas.empty());
  EXPECT_EQ(Falta(listadas, criadas), "") << "listed, not made by the example";
  EXPECT_EQ(Falta(criadas, listadas), "") << "made by the example, not listed";
}

}  // namespace
}  // namespace jov
