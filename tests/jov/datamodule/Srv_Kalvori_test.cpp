// The base data module over a recording back-end: the Oracle session
// statements, the error translation with its lookups, the constraint names
// cut from the servers' messages, the host program's connection id.
#include "jov/datamodule/Srv_Kalvori.hpp"

#include <gtest/gtest.h>

#include <map>

#include "jov/configuration/Srv_Registro.hpp"
#include "platform/component/FormBuilder.hpp"
#include "platform/registry/RegFile.hpp"
#include "tests/jov/XDbFake.hpp"

namespace jov {
namespace {

using platform::component::Component;
using platform::component::MakeComponent;
using platform::component::Variant;
using platform::data::ColumnDef;
using platform::data::FieldType;
using platform::data::ResultSet;

// The message lines of the catalogue (Latin-1) and what follows them.
constexpr std::string_view kInclusao = "Inclus\xE3o n\xE3o permitida. Esta informa\xE7\xE3o j\xE1 esta cadastrada no sistema.";
constexpr std::string_view kRequerida = "Coluna requerida n\xE3o foi informada.";
constexpr std::string_view kOperacao =
    "Opera\xE7\xE3o n\xE3o permitida. Existe alguma informa\xE7\xE3o n\xE3o cadastrada no sistema.";
constexpr std::string_view kInvalido = "Valor inv\xE1lido para a coluna.";
// Builds the expected translation: the catalogue line, a CRLF pair, the fixed header, another CRLF
// pair, then the server's own message unchanged. For example, Nativo(kRequerida, "ORA-01400:
// cannot insert NULL") ends with exactly that ORA text.
std::string Nativo(std::string_view linha, std::string_view mensagem) {
  return std::string(linha) + "\r\n\r\nErro nativo:\r\n\r\n" + std::string(mensagem);
}
// The parent table is named as the lookups leave it. It is the display name when the TABELA
// dictionary has one, else the bare table name, as the "Clientes" and "CLIENTE" cases show.
std::string OperacaoNaTabela(std::string_view pai, std::string_view mensagem) {
  return Nativo("Opera\xE7\xE3o n\xE3o permitida. Existe alguma informa\xE7\xE3o n\xE3o cadastrada na tabela " +
                    std::string(pai) + " .",
                mensagem);
}
// The delete line names the parent table first and the child table second, each resolved the same
// way as in OperacaoNaTabela.
std::string ExclusaoNaTabela(std::string_view pai, std::string_view filha, std::string_view mensagem) {
  // The literal is split after "\xF5" because a hex escape takes every hex digit that follows, so
  // "\xF5es" would swallow the "e" into the escape.
  return Nativo("Exclus\xE3o n\xE3o permitida. As informa\xE7\xF5" "es da tabela " + std::string(pai) +
                    " s\xE3o utilizadas na tabela " + std::string(filha) + ".",
                mensagem);
}

// Parses a registry file under the library's key into an in-memory store and loads it as the
// configuration. The lambda returns each value as given. Each case may call this again, and
// TearDown releases what was loaded.
void Configurar(std::string_view linhas) {
  platform::registry::MemoryStore store(platform::registry::ParseRegFile(
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n" + std::string(linhas)));
  CarregarConfiguracaoRegistro(store, [](std::string_view s) { return std::string(s); });
}

// A caller's module: its connection and a command that fails when told to.
class Chamador : public Component {
 public:
  // The builder adds a connection and a command by name, and Link binds the command to "netTeste".
  // The command's INSERT has one parameter, so executing it goes through the fake back-end.
  explicit Chamador(Component* owner) : Component(owner) {
    platform::component::FormBuilder form(*this);
    con = &form.Add<TXConnection>("netTeste");
    cmd = &form.Add<TXCommand>("adcGrava");
    cmd->SQL().SetText("INSERT INTO VENDA VALUES (:P_A)");
    form.Link<TXConnection>("netTeste", [this](TXConnection* c) { cmd->SetConnection(c); });
    form.Finish();
    // Runs before each connect, so every SetConnected(true) in these tests connects with the
    // string "cs".
    con->BeforeConnect = [this](Component&) { con->SetConnectString("cs"); };
  }
  TXConnection* con;
  TXCommand* cmd;
};

// One-row answer for the fake: every column is a String of size 30, named and filled in the order
// the pairs are given.
ResultSet Linha(std::vector<std::pair<const char*, Variant>> colunas) {
  ResultSet r;
  std::vector<Variant> valores;
  for (auto& [nome, valor] : colunas) {
    r.columns.push_back(ColumnDef{nome, FieldType::String, 30});
    valores.push_back(valor);
  }
  r.rows.push_back(std::move(valores));
  return r;
}
// Same columns but no rows, so a lookup that reads it finds nothing.
ResultSet Vazio(std::vector<const char*> nomes) {
  ResultSet r;
  for (const char* n : nomes) r.columns.push_back(ColumnDef{n, FieldType::String, 30});
  return r;
}

class KalvoriTest : public ::testing::Test {
 protected:
  // Releases the configuration after every test, so no registry values carry over from one test to
  // the next.
  void TearDown() override { LiberarConfiguracaoRegistro(); }

  // The error raised by the caller's command, as the caller catches it.
  std::string Traduzir(const platform::data::DatabaseError& falha, std::string_view padrao = {}) {
    // Connects, arms the fake's failure and executes so the command throws. The translation then
    // receives the caught exception and the caller's own connection.
    auto m = MakeComponent<Chamador>();
    m->con->SetConnected(true);
    fake_.g->falha = falha;
    try {
      m->cmd->Execute();
    } catch (const std::exception& e) {
      // Clears the recordings after the failing INSERT, so they hold only what the translation
      // itself runs, such as its lookups.
      fake_.g->eventos.clear();
      fake_.g->valores.clear();
      return TraduzirErroBanco(e, *m->con, padrao);
    }
    // Reached only when Execute returned normally; the test is marked failed and an empty text is
    // returned.
    ADD_FAILURE() << "the command did not fail";
    return {};
  }

  // Answers the lookups from a small dictionary: constraint → child and
  // parent, table → display name.
  void Dicionario(std::map<std::string, std::pair<std::string, std::string>> restricoes,
                  std::map<std::string, std::string> tabelas) {
    // Statements whose text contains "DSTABELABD" are answered as the table-name lookup. Every
    // other statement is treated as the constraint lookup. Both key on the first bound value, and
    // an unknown key gives an empty result with the expected columns.
    fake_.g->responder = [restricoes, tabelas](std::string_view sql, const std::vector<Variant>& v) {
      if (sql.find("DSTABELABD") != std::string_view::npos) {
        const auto it = tabelas.find(platform::component::VarToStr(v.at(0)));
        return std::vector<ResultSet>{it == tabelas.end() ? Vazio({"DSTABELABD"})
                                                          : Linha({{"DSTABELABD", Variant(it->second)}})};
      }
      const auto it = restricoes.find(platform::component::VarToStr(v.at(0)));
      return std::vector<ResultSet>{it == restricoes.end() ? Vazio({"FILHA", "PAI"})
                                                           : Linha({{"FILHA", Variant(it->second.first)},
                                                                    {"PAI", Variant(it->second.second)}})};
    };
  }

  // Records each statement as "run:" plus its text and each connect as "connect:" plus its string.
  // It also records the bound values, and answers through falha and responder.
  teste::ComBackendGravador fake_;
};

// Oracle with an owner; the owner is bound, upper-cased, in the constraint lookup.
constexpr const char* kOracle = "\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"ORACLE\"\n\"DBOwner\"=\"kalvori\"\n";
constexpr const char* kSqlServer = "\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"MSSQL\"\n";

// Both connection types give the two session statements on Oracle. The SetOraSession dword set to
// zero turns them off, and SQL Server and PostgreSQL get none.
TEST_F(KalvoriTest, OracleSessionStatementsRunOnlyOnOracleWithTheSwitchOn) {
  const struct {
    const char* linhas;
    std::vector<std::string> esperado;
  } casos[] = {
      {kOracle,
       {"run:ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'\r\n", "run:ALTER SESSION SET NLS_SORT = 'BINARY'\r\n"}},
      {"\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"ORACLE\"\n",
       {"run:ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'\r\n", "run:ALTER SESSION SET NLS_SORT = 'BINARY'\r\n"}},
      {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"ORACLE\"\n\"SetOraSession\"=dword:00000000\n", {}},
      {kSqlServer, {}},
      {"\"UsedDatabase\"=\"POSTGRESQL\"\n", {}},
  };
  for (const auto& c : casos) {
    Configurar(c.linhas);
    auto m = MakeComponent<Chamador>();
    m->con->SetConnected(true);
    // Cleared after connecting, so the connect event does not count among the expected statements.
    fake_.g->eventos.clear();
    AplicarSessaoOracle(*m->con);
    EXPECT_EQ(fake_.g->eventos, c.esperado) << c.linhas;
  }
  // A failing first statement skips the second and raises nothing.
  Configurar(kOracle);
  auto m = MakeComponent<Chamador>();
  m->con->SetConnected(true);
  fake_.g->eventos.clear();
  // The armed failure makes the first ALTER SESSION throw. It is still recorded, hence exactly one
  // event, and the connection stays open.
  fake_.g->falha = platform::data::DatabaseError("ORA-01031: insufficient privileges", "42000", 1031);
  EXPECT_NO_THROW(AplicarSessaoOracle(*m->con));
  EXPECT_EQ(fake_.g->eventos.size(), 1u);
  EXPECT_TRUE(m->con->Connected());
}

TEST_F(KalvoriTest, ErrorsBecomeTheCatalogueTextWithTheServersMessage) {
  using platform::data::DatabaseError;
  const std::string oraFk = "ORA-02291: integrity constraint (KALVORI.FK_VENDA_CLIENTE) violated - parent key not found";
  const std::string oraDet = "ORA-02292: integrity constraint (KALVORI.FK_VENDA_CLIENTE) violated - child record found";
  const std::string serRef =
      "The DELETE statement conflicted with the REFERENCE constraint 'FK_VENDA_CLIENTE'. The conflict occurred";
  const std::string serFk =
      "The INSERT statement conflicted with the FOREIGN KEY constraint 'FK_VENDA_CLIENTE'. The conflict occurred";
  const struct {
    const char* linhas;
    DatabaseError erro;
    // When false, the table dictionary is empty, so the translation falls back to the raw table
    // names.
    bool comTabela;  // TABELA holds display names
    std::string esperado;
  } casos[] = {
      {kOracle, DatabaseError("ORA-00001: unique constraint violated", "23000", 1), true,
       Nativo(kInclusao, "ORA-00001: unique constraint violated")},
      {kOracle, DatabaseError("ORA-01400: cannot insert NULL", "23000", 1400), true,
       Nativo(kRequerida, "ORA-01400: cannot insert NULL")},
      {kOracle, DatabaseError(oraFk, "23000", 2291), true, OperacaoNaTabela("Clientes", oraFk)},
      {kOracle, DatabaseError(oraFk, "23000", 2291), false, OperacaoNaTabela("CLIENTE", oraFk)},
      {kOracle, DatabaseError(oraDet, "23000", 2292), true, ExclusaoNaTabela("Clientes", "Vendas", oraDet)},
      {kOracle, DatabaseError("ORA-02290: check constraint violated", "23000", 2290), true,
       Nativo(kInvalido, "ORA-02290: check constraint violated")},
      // 547 matches the first position whatever the kind.
      {kOracle, DatabaseError("x", "23000", 547), true, Nativo(kInclusao, "x")},
      {kSqlServer, DatabaseError("Violation of PRIMARY KEY constraint", "23000", 2627), true,
       Nativo(kInclusao, "Violation of PRIMARY KEY constraint")},
      {kSqlServer, DatabaseError(serRef, "23000", 547), true, ExclusaoNaTabela("Clientes", "Vendas", serRef)},
      {kSqlServer, DatabaseError(serRef, "23000", 547), false, ExclusaoNaTabela("CLIENTE", "VENDA", serRef)},
      {kSqlServer, DatabaseError(serFk, "23000", 547), true, OperacaoNaTabela("Clientes", serFk)},
      {kSqlServer, DatabaseError("conflicted with the CHECK constraint", "23000", 547), true,
       Nativo(kInvalido, "conflicted with the CHECK constraint")},
      {kSqlServer, DatabaseError("none of the words", "23000", 547), true, Nativo(kInclusao, "none of the words")},
      // 30002 is a foreign key on SQL Server, but only 547 looks the tables up.
      {kSqlServer, DatabaseError(serFk, "23000", 30002), true, Nativo(kOperacao, serFk)},
      {kSqlServer, DatabaseError("Cannot insert the value NULL", "23000", 515), true,
       Nativo(kRequerida, "Cannot insert the value NULL")},
      // A kind that is neither: the Oracle row.
      {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"DB2\"\n", DatabaseError("dup", "23000", 1), true,
       Nativo(kInclusao, "dup")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.erro.what());
    Configurar(c.linhas);
    // On Oracle the lookup's PAI is the referenced constraint, PK_CLIENTE; elsewhere it is the
    // table, CLIENTE. The comparison works on contents because std::string compares equal to a
    // const char*.
    Dicionario({{"FK_VENDA_CLIENTE", {"VENDA", std::string(c.linhas) == kOracle ? "PK_CLIENTE" : "CLIENTE"}}},
               c.comTabela ? std::map<std::string, std::string>{{"CLIENTE", "Clientes"}, {"VENDA", "Vendas"}}
                           : std::map<std::string, std::string>{});
    EXPECT_EQ(Traduzir(c.erro), c.esperado);
  }
}

// One parent-key failure on Oracle, tracing what the translation binds. The registry's owner
// "kalvori" goes in upper-cased, and the child "venda" from the dictionary is looked up as
// "VENDA".
TEST_F(KalvoriTest, TheLookupsBindTheConstraintTheOwnerAndTheUpperCasedTable) {
  Configurar(kOracle);
  Dicionario({{"FK_VENDA_CLIENTE", {"venda", "PK_CLIENTE"}}}, {});
  const std::string msg = "ORA-02291: integrity constraint (KALVORI.FK_VENDA_CLIENTE) violated - parent key not found";
  auto m = MakeComponent<Chamador>();
  m->con->SetConnected(true);
  fake_.g->falha = platform::data::DatabaseError(msg, "23000", 2291);
  try {
    m->cmd->Execute();
  } catch (const std::exception& e) {
    fake_.g->eventos.clear();
    fake_.g->valores.clear();
    // result dropped: only the throw is checked
    (void)TraduzirErroBanco(e, *m->con);
  }
  // Three statements are expected: the constraint lookup, then the parent's display name, then the
  // child's. The parent is bound as CLIENTE even though the dictionary answered PK_CLIENTE.
  ASSERT_EQ(fake_.g->eventos.size(), 3u);
  EXPECT_EQ(fake_.g->eventos[0],
            "run:SELECT TABLE_NAME AS FILHA, R_CONSTRAINT_NAME AS PAI FROM ALL_CONSTRAINTS \r\n"
            "WHERE CONSTRAINT_NAME = ?\r\n  AND OWNER = ?\r\n");
  EXPECT_EQ(fake_.g->valores[0], (std::vector<Variant>{Variant("FK_VENDA_CLIENTE"), Variant("KALVORI")}));
  EXPECT_EQ(fake_.g->eventos[1], "run:SELECT DSTABELABD FROM TABELA\r\nWHERE UPPER(NMTABELABD) = ?\r\n");
  EXPECT_EQ(fake_.g->valores[1], (std::vector<Variant>{Variant("CLIENTE")}));
  EXPECT_EQ(fake_.g->valores[2], (std::vector<Variant>{Variant("VENDA")}));
}

// A number with no catalogue row gives the default text when one is passed, else the error's own
// message. Number zero behaves the same way.
TEST_F(KalvoriTest, WithoutATranslationTheDefaultTextOrTheErrorsOwnMessage) {
  using platform::data::DatabaseError;
  Configurar(kOracle);
  EXPECT_EQ(Traduzir(DatabaseError("ORA-12345: other", "HY000", 12345)), "ORA-12345: other");
  EXPECT_EQ(Traduzir(DatabaseError("ORA-12345: other", "HY000", 12345), "Falha ao gravar"), "Falha ao gravar");
  EXPECT_EQ(Traduzir(DatabaseError("no number", "HY000", 0)), "no number");
  // ADO gives no number at all.
  Configurar("\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"ORACLE\"\n");
  // With ADO the same ORA-00001 that translates under the other connection type stays as the raw
  // message.
  EXPECT_EQ(Traduzir(DatabaseError("ORA-00001: unique", "23000", 1)), "ORA-00001: unique");
}

TEST_F(KalvoriTest, AFailingLookupGivesTheUnknownErrorText) {
  Configurar(kOracle);
  // Every lookup throws, and the translation must not let that escape.
  fake_.g->responder = [](std::string_view, const std::vector<Variant>&) -> std::vector<ResultSet> {
    throw platform::data::DatabaseError("ORA-00942: table or view does not exist", "42S02", 942);
  };
  // A failing lookup gives one fixed text rather than the catalogue line or the server's message.
  EXPECT_EQ(Traduzir(platform::data::DatabaseError("ORA-00001: unique", "23000", 1)),
            "Erro inesperado. Contate a KALVORI.");
}

// In these cases Oracle yields the name inside the parenthesis after the owner's dot, only for an
// FK_ name. SQL Server needs single quotes, and PostgreSQL takes the quoted name after "foreign
// key constraint". Anything else gives an empty name.
TEST_F(KalvoriTest, ConstraintNamesAreCutFromTheMessagesMarkers) {
  const struct {
    TipoBanco tipo;
    const char* mensagem;
    const char* nome;
  } casos[] = {
      {TipoBanco::Oracle, "ORA-02291: integrity constraint (KALVORI.FK_VENDA_CLIENTE) violated", "FK_VENDA_CLIENTE"},
      {TipoBanco::Oracle, "ORA-02291: integrity constraint (KALVORI.PK_VENDA) violated", ""},
      {TipoBanco::Oracle, "ORA-02291: KALVORI.FK_VENDA without a parenthesis", ""},
      {TipoBanco::SqlServer, "conflicted with the REFERENCE constraint 'FK_VENDA_CLIENTE'. The conflict", "FK_VENDA_CLIENTE"},
      {TipoBanco::SqlServer, "conflicted with the REFERENCE constraint \"FK_VENDA_CLIENTE\". The conflict", ""},
      {TipoBanco::SqlServer, "no marker at all", ""},
      {TipoBanco::PostgreSQL,
       "ERROR: insert or update on table \"itemvenda\" violates foreign key constraint \"fk_itemvenda_venda\"\n"
       "DETAIL: Key (cdfilial)=(9) is not present in table \"venda\".",
       "fk_itemvenda_venda"},
      {TipoBanco::PostgreSQL, "ERROR: relation \"x\" does not exist", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(RestricaoDaMensagem(c.tipo, c.mensagem), c.nome) << c.mensagem;
}

TEST_F(KalvoriTest, TheTwoBackOfficeProgramsUseConnection212) {
  const std::pair<const char*, const char*> casos[] = {
      {"QRT.EXE", "212"}, {"qrt.exe", "212"}, {"Lmv.Exe", "212"}, {"qrt", ""}, {"PDV.EXE", ""}, {"", ""}};
  for (const auto& [programa, id] : casos) EXPECT_EQ(IdConexaoDoHospedeiro(programa), id) << programa;
  // This test program is neither: its module connects with the thread's id.
  Configurar("\"DBConnType\"=\"ADO\"\n\"StringConex\"=\"cs211\"\n\"StringConex212\"=\"cs212\"\n");
  auto m = MakeComponent<TdtmKalvori>();
  m->adcKalvori->SetConnected(true);
  // The first recorded event is the module's own connect, and it used StringConex, not
  // StringConex212.
  EXPECT_EQ(fake_.g->eventos.at(0), "connect:cs211");
}

}  // namespace
}  // namespace jov
