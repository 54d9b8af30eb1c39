/*
 * Tests the SQL store that holds one statement per server kind (Oracle, SQL Server, other) plus
 * insert statements per engine, and writes the matching text into its linked query and command. A
 * Modulo is built as a form builds it, and the store rewrites the query's text once Finish
 * resolves the links. That rewrite relies on the registry already being loaded, because the engine
 * is chosen when the connection is created. Later rewrites happen only when the store receives the
 * reapply message, and design-time linking changes nothing.
 */
#include "jov/database/XSqlStorage.hpp"

#include <gtest/gtest.h>

#include "jov/configuration/Srv_Registro.hpp"
#include "platform/component/FormBuilder.hpp"
#include "platform/registry/RegFile.hpp"
#include "tests/jov/XDbFake.hpp"

namespace jov {
namespace {

using platform::component::Component;
using platform::component::FormBuilder;
using platform::component::MakeComponent;

// Loads the registry configuration from the given value lines, passing each string on as written.
void Configurar(std::string_view linhas) {
  platform::registry::MemoryStore store(platform::registry::ParseRegFile(
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n" + std::string(linhas)));
  CarregarConfiguracaoRegistro(store, [](std::string_view s) { return std::string(s); });
}

// A module as its form builds it: the query's own text is replaced by the
// store's once the links are resolved.
class Modulo : public Component {
 public:
  // The form's own query text is only a placeholder. Linking the query and command to the store,
  // which Finish does, replaces their texts.
  explicit Modulo(Component* owner) : Component(owner) {
    FormBuilder form(*this);
    con = &form.Add<TXConnection>("netJOV");
    qry = &form.Add<TXQuery>("adqParamGeral");
    // Overwritten by the store once the links resolve.
    qry->SQL().SetText("SELECT 'do form' FROM DUAL");
    ins = &form.Add<TXCommand>("adcInsere");
    sto = &form.Add<TXSqlStorage>("astParamGeral");
    sto->SQLORACLE.SetText("SELECT * FROM PARAMGERAL WHERE ROWNUM = 1 AND A = :P_A");
    sto->SQLMSSQL.SetText("SET ROWCOUNT 1 SELECT * FROM PARAMGERAL");
    sto->SQLOTHER.SetText("SELECT * FROM PARAMGERAL LIMIT 1");
    sto->InsertCmdORA.SetText("INSERT INTO T VALUES (:P_ORA)");
    sto->InsertCmdMSSQL.SetText("INSERT INTO T VALUES (:P_MS)");
    // The store's links come after the connection link, so the engine is known when the store
    // writes its text.
    form.Link<TXConnection>("netJOV", [this](TXConnection* c) { qry->SetConnection(c); ins->SetConnection(c); });
    form.Link<TXQuery>("adqParamGeral", [this](TXQuery* q) { sto->SetXQuery(q); });
    form.Link<TXCommand>("adcInsere", [this](TXCommand* c) { sto->SetXCmdInsert(c); });
    form.Finish();
  }
  TXConnection* con;
  TXQuery* qry;
  TXCommand* ins;
  TXSqlStorage* sto;
};

class XSqlStorageTest : public ::testing::Test {
 protected:
  // Releases the process-wide configuration so one case's engine choice cannot leak into another.
  void TearDown() override { LiberarConfiguracaoRegistro(); }
  teste::ComBackendGravador fake_;
};

// The text follows the server kind alone, so ADO and the non-ADO type on SQL Server get the same
// text, and PostgreSQL takes the "other" text. The text reaches both the wrapper and its inner
// query.
TEST_F(XSqlStorageTest, LinkedComponentsGetTheTextOfTheirServerKind) {
  const std::pair<const char*, const char*> casos[] = {
      {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"ORACLE\"\n", "SELECT * FROM PARAMGERAL WHERE ROWNUM = 1 AND A = :P_A\r\n"},
      {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"MSSQL\"\n", "SET ROWCOUNT 1 SELECT * FROM PARAMGERAL\r\n"},
      {"\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"MSSQL\"\n", "SET ROWCOUNT 1 SELECT * FROM PARAMGERAL\r\n"},
      {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"POSTGRESQL\"\n", "SELECT * FROM PARAMGERAL LIMIT 1\r\n"},
  };
  for (const auto& [linhas, sql] : casos) {
    Configurar(linhas);
    auto m = MakeComponent<Modulo>();
    EXPECT_EQ(m->qry->SQL().Text(), sql) << linhas;
    EXPECT_EQ(m->qry->Inner()->SQL().Text(), sql) << linhas;
  }
  // The parameters of the text the store wrote are the query's after loading.
  Configurar(casos[0].first);
  auto m = MakeComponent<Modulo>();
  // result dropped: only that it does not throw is checked
  EXPECT_NO_THROW((void)m->qry->ParamByName("P_A"));
  // result dropped: only that it does not throw is checked
  EXPECT_NO_THROW((void)m->ins->ParamByName("P_ORA"));
}

// After the first write, only the reapply message makes the store write again. Relinking the same
// query, switching the connection id and any other message all change nothing. The reapply picks
// the engine as it is at that moment (id 9 is SQL Server). Freeing the insert command clears the
// store's link, and reapplying afterwards skips it.
TEST_F(XSqlStorageTest, ReapplyFollowsTheEngineAfterItChangedAndSkipsAFreedCommand) {
  Configurar("\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"ORACLE\"\n\"UsedDatabase9\"=\"MSSQL\"\n");
  auto m = MakeComponent<Modulo>();
  // Writing the same query again re-applies nothing.
  m->qry->SQL().SetText("SELECT 2");
  // Relinking the same query does not rewrite its text.
  m->sto->SetXQuery(m->qry);
  EXPECT_EQ(m->qry->SQL().Text(), "SELECT 2\r\n");
  m->con->SwitchConnectionId("9");
  EXPECT_EQ(m->qry->SQL().Text(), "SELECT 2\r\n");  // nothing else re-applies
  m->sto->Dispatch(1024);
  EXPECT_EQ(m->qry->SQL().Text(), "SELECT 2\r\n");
  m->sto->Dispatch(kMensagemReaplicar);
  EXPECT_EQ(m->qry->SQL().Text(), "SET ROWCOUNT 1 SELECT * FROM PARAMGERAL\r\n");
  EXPECT_EQ(m->ins->SQL().Text(), "INSERT INTO T VALUES (:P_MS)\r\n");
  // Freeing the command notifies the store, which drops its pointer.
  delete m->ins;
  EXPECT_EQ(m->sto->XCmdInsert(), nullptr);
  // Must leave the freed command alone.
  m->sto->Dispatch(kMensagemReaplicar);
}

// At design time, linking a query to the store leaves the query's text as the form gave it.
TEST_F(XSqlStorageTest, AtDesignTimeLinkingChangesNoText) {
  Configurar("\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"ORACLE\"\n");
  auto sto = MakeComponent<TXSqlStorage>();
  auto q = MakeComponent<TXQuery>();
  q->SQL().SetText("SELECT 1");
  sto->SQLORACLE.SetText("SELECT 2");
  sto->SetDesigning(true);
  sto->SetXQuery(q.get());
  EXPECT_EQ(q->SQL().Text(), "SELECT 1\r\n");
  sto->SetXQuery(nullptr);
}

}  // namespace
}  // namespace jov
