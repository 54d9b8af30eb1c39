// The database-neutral components over a recording back-end: engine
// choice, the settings applied to the inner connection, event forwarding,
// parameter synchronisation and transfer, the SQL monitor.
#include "jov/database/XDb.hpp"

#include <gtest/gtest.h>

#include "jov/database/SqlMonitorSwitch.hpp"
#include "jov/configuration/Srv_Registro.hpp"
#include "platform/component/FormBuilder.hpp"
#include "platform/component/HostTimeZone.hpp"
#include "platform/registry/RegFile.hpp"
#include "tests/jov/XDbFake.hpp"

namespace jov {
namespace {

using platform::component::Component;
using platform::component::FormBuilder;
using platform::component::MakeComponent;
using platform::component::Variant;
using platform::data::ColumnDef;
using platform::data::DbConnection;
using platform::data::EngineKind;
using platform::data::FieldType;
using platform::data::ResultSet;
using platform::registry::MemoryStore;
using platform::registry::ParseRegFile;

// Builds the text of a registry file whose key holds the given value lines, so each test states
// only the values it needs, such as "\"DBConnType\"=\"ADO\"\n".
std::string Chave(std::string_view linhas) {
  return "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n" + std::string(linhas);
}

// Fixture over the recording back-end. Both the library's registry configuration and the SQL
// monitor switch are process-wide, so they are set per case through Configurar and undone in
// TearDown.
class XDbTest : public ::testing::Test {
 protected:
  // Releases the configuration and re-arms the monitor switch. Without this, the engine or monitor
  // state of one test would carry into the next.
  void TearDown() override {
    LiberarConfiguracaoRegistro();
    ReiniciarSqlMonitor();
  }
  // The configuration of the library and the monitor switch from one key.
  void Configurar(std::string_view linhas) {
    // Keeps the store in the fixture, so the key that the loader and the switch read from stays
    // the one this test just wrote.
    store_ = MemoryStore(ParseRegFile(Chave(linhas)));
    // The identity transform passes every string value on exactly as the key holds it.
    CarregarConfiguracaoRegistro(store_, [](std::string_view s) { return std::string(s); });
    // The switch is latched on its first read, so it must be re-armed before this store can decide
    // it.
    ReiniciarSqlMonitor();
    (void)SqlMonitorEnabled(store_);  // result dropped: read once, from this store
  }
  // Replaced on every Configurar call.
  MemoryStore store_;
  // The recording back-end. Its g member records events, session statements and bound values, and
  // holds the scripted results and failures that the next call gets.
  teste::ComBackendGravador fake_;
};

// The engine is fixed from DBConnType and UsedDatabase when the connection is created. DBConnType
// is compared without regard to case ("corelab" still works). UsedDatabase must match exactly:
// "oracle" or "PostgreSQL" fall to SQL Server. POSTGRESQL gives the ODBC PostgreSQL type on either
// connection type.
TEST_F(XDbTest, TheRegistryChoosesTheEngineWhateverTheFormSays) {
  struct Caso {
    const char* linhas;
    TXDBType tipo;
    EngineKind motor;
  } casos[] = {
      {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"ORACLE\"\n", TXDBType::xdtCR_Oracle, EngineKind::OracleSession},
      {"\"DBConnType\"=\"corelab\"\n\"UsedDatabase211\"=\"MSSQL\"\n", TXDBType::xdtCR_MSSQL, EngineKind::SqlServer},
      {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"oracle\"\n", TXDBType::xdtCR_MSSQL, EngineKind::SqlServer},
      {"\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"ORACLE\"\n", TXDBType::xdtADO_Oracle, EngineKind::Ado},
      {"\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"MSSQL\"\n", TXDBType::xdtADO_MSSQL, EngineKind::Ado},
      // PostgreSQL whatever the connection type; the name is compared exactly.
      {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"POSTGRESQL\"\n", TXDBType::xdtODBC_PostgreSQL, EngineKind::Ado},
      {"\"DBConnType\"=\"ADO\"\n\"UsedDatabase211\"=\"POSTGRESQL\"\n", TXDBType::xdtODBC_PostgreSQL, EngineKind::Ado},
      {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"PostgreSQL\"\n", TXDBType::xdtCR_MSSQL, EngineKind::SqlServer},
  };
  // Configures the registry before creating the connection, because the type is read at creation.
  for (const auto& c : casos) {
    Configurar(c.linhas);
    auto con = MakeComponent<TXConnection>();
    EXPECT_EQ(con->ServerType(), c.tipo) << c.linhas;
    EXPECT_EQ(con->Inner().Kind(), c.motor) << c.linhas;
    // The inner connection always carries this name, whatever the outer component is called.
    EXPECT_EQ(con->Inner().Name(), "Connection");
    // At run time a new type is ignored.
    con->SetServerType(TXDBType::xdtADO_MSSQL == c.tipo ? TXDBType::xdtCR_Oracle : TXDBType::xdtADO_MSSQL);
    // Outside design time, SetServerType leaves the type that the registry chose.
    EXPECT_EQ(con->ServerType(), c.tipo);
  }
  // A registry that could not be read leaves DBConnType empty: ADO.
  LiberarConfiguracaoRegistro();
  // With no configuration loaded, the chosen type is ADO on SQL Server.
  EXPECT_EQ(ChooseServerType(""), TXDBType::xdtADO_MSSQL);
  // Per connection id.
  Configurar("\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"ORACLE\"\n\"UsedDatabase5\"=\"POSTGRESQL\"\n");
  // An id reads its own suffixed key: "5" finds UsedDatabase5.
  EXPECT_EQ(ChooseServerType("5"), TXDBType::xdtODBC_PostgreSQL);
  // Id "6" has no UsedDatabase6, so the plain UsedDatabase (ORACLE) decides.
  EXPECT_EQ(ChooseServerType("6"), TXDBType::xdtCR_Oracle);
}

// A data module as a form builds it: a connection and a query on it.
class Modulo : public Component {
 public:
  // Built the way a form loader builds a data module. Components are added by name, and the cross
  // references are registered as links that Finish resolves. The optional text becomes the connect
  // string on every connect.
  explicit Modulo(Component* owner, std::string_view conexao = "") : Component(owner) {
    FormBuilder form(*this);
    con = &form.Add<TXConnection>("netJOV");
    qry = &form.Add<TXQuery>("adqArqEmpresa");
    qry->SQL().SetText("SELECT * FROM EMPRESA WHERE CDFILIAL = :P_CDFILIAL");
    cmd = &form.Add<TXCommand>("adcGrava");
    cmd->SQL().SetText("UPDATE T SET A = :P_A");
    prv = &form.Add<platform::data::DataSetProvider>("dspArqEmpresa");
    // The link resolves the name to the connection and points both the query and the command at
    // it.
    form.Link<TXConnection>("netJOV", [this](TXConnection* c) { qry->SetConnection(c); cmd->SetConnection(c); });
    // The ".Query" path names the query's inner data set, so the provider is bound to the engine
    // data set, not to the wrapper.
    form.Link<DbDataSetAlias>("adqArqEmpresa.Query", [this](DbDataSetAlias* d) { prv->SetDataSet(d); });
    if (!conexao.empty()) {
      texto = std::string(conexao);
      // The string is read on each connect, so changing texto between connects changes what the
      // next connect uses. antes counts how often the handler ran.
      con->BeforeConnect = [this](Component&) { ++antes; con->SetConnectString(texto); };
    }
    // Resolves the links registered above. Until then the query and command have no connection.
    form.Finish();
  }
  using DbDataSetAlias = platform::data::DbDataSet;
  TXConnection* con;
  TXQuery* qry;
  TXCommand* cmd;
  platform::data::DataSetProvider* prv;
  // Connect string handed over by BeforeConnect.
  std::string texto;
  // Number of BeforeConnect calls.
  int antes = 0;
};

// MaxPoolSize dword 0x14 is 20. On SQL Server with the non-ADO type, the pool settings reach the
// inner connection's options, together with disconnected mode and no login prompt.
TEST_F(XDbTest, SettingsGoToTheInnerConnectionByEngine) {
  Configurar("\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"MSSQL\"\n\"Pooling\"=dword:00000001\n\"MaxPoolSize\"=dword:00000014\n");
  {
    auto m = MakeComponent<Modulo>();
    DbConnection& c = m->con->Inner();
    EXPECT_TRUE(c.Options().pooling);
    EXPECT_TRUE(c.Options().disconnectedMode);
    EXPECT_EQ(c.Options().maxPoolSize, 20);
    EXPECT_FALSE(c.Options().keepDesignConnected);
    EXPECT_FALSE(c.Options().loginPrompt);
    // Records that the registry settings were applied to this inner connection.
    EXPECT_TRUE(m->con->SettingsApplied());
  }
  // The same pool on ADO is not handed on.
  Configurar("\"DBConnType\"=\"ADO\"\n\"Pooling\"=dword:00000001\n\"MaxPoolSize\"=dword:00000014\n");
  auto m = MakeComponent<Modulo>();
  // Under ADO the inner options keep their defaults: pooling off and a maximum of 100.
  EXPECT_FALSE(m->con->Inner().Options().pooling);
  EXPECT_EQ(m->con->Inner().Options().maxPoolSize, 100);
  // The outer connection still holds the configured 20.
  EXPECT_EQ(m->con->PoolMax(), 20);
}

// When the settings are applied to a SQL Server connection, a connect string lacking "Provider="
// is cleared. The test spells it with a capital P, since the lowercase form counts as lacking.
TEST_F(XDbTest, SqlServerDropsAConnectStringWithoutProviderWhenSettingsApply) {
  Configurar("\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"MSSQL\"\n");
  const std::pair<const char*, const char*> casos[] = {
      {"Server=s;Database=d", ""},
      {"provider=SQLOLEDB;Server=s", ""},  // the word in small letters is not it
      {"Provider=SQLOLEDB;Server=s", "Provider=SQLOLEDB;Server=s"},
  };
  for (const auto& [dado, fica] : casos) {
    auto con = MakeComponent<TXConnection>();
    con->SetConnectString(dado);
    // The same type is kept, so nothing is re-applied and the string survives untouched.
    con->SwitchConnectionId("");  // same type: nothing is applied again
    EXPECT_EQ(con->ConnectString(), dado);
    // At design time a type change is honoured. Going to ADO and back rebuilds the inner
    // connection and applies the settings again, which is when the string is dropped.
    con->SetDesigning(true);
    con->SetServerType(TXDBType::xdtADO_MSSQL);  // rebuilt and applied at design time
    con->SetServerType(TXDBType::xdtCR_MSSQL);
    EXPECT_EQ(con->ConnectString(), fica) << dado;
  }
}

// BeforeConnect runs on every connect, even a reconnect caused by reopening a query. AfterConnect
// and BeforeDisconnect fire with the inner connection as sender, named "Connection".
TEST_F(XDbTest, BeforeConnectIsAskedBeforeEveryConnectAndEventsComeFromTheInnerConnection) {
  Configurar("\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"ORACLE\"\n");
  auto m = MakeComponent<Modulo>("user/pw@ORCL");
  std::vector<std::string> visto;
  m->con->AfterConnect = [&](Component& s) { visto.push_back("after:" + s.Name()); };
  m->con->BeforeDisconnect = [&](Component& s) { visto.push_back("before-disc:" + s.Name()); };
  // Scripted answer: one integer column CDFILIAL and one row holding 1.
  fake_.g->resposta = {ResultSet{{ColumnDef{"CDFILIAL", FieldType::Integer, 4}}, {{Variant(std::int32_t{1})}}, 1}};
  m->qry->ParamByName("P_CDFILIAL").SetAsInteger(1);
  m->qry->Open();
  // Disconnecting fires BeforeDisconnect. The next Open must reconnect, and that reconnect calls
  // BeforeConnect again.
  m->con->SetConnected(false);
  // The new string proves that the second connect read texto afresh.
  m->texto = "user/pw2@ORCL";
  m->qry->Open();
  EXPECT_EQ(m->antes, 2);
  EXPECT_EQ(visto, (std::vector<std::string>{"after:Connection", "before-disc:Connection", "after:Connection"}));
  ASSERT_GE(fake_.g->eventos.size(), 4u);
  EXPECT_EQ(fake_.g->eventos[0], "connect:user/pw@ORCL");
  // The named parameter reaches the engine as "?", and the stored text ends with a CRLF line
  // break.
  EXPECT_EQ(fake_.g->eventos[1], "run:SELECT * FROM EMPRESA WHERE CDFILIAL = ?\r\n");
  EXPECT_EQ(fake_.g->eventos[3], "connect:user/pw2@ORCL");
  EXPECT_FALSE(m->qry->IsEmpty());
  // An integer column gets this library's own field class.
  EXPECT_EQ(m->qry->FieldByName("CDFILIAL")->ClassName(), "TXIntegerField");
}

// PostgreSQL sessions speak Windows-1252, write dates as the driver reads
// them and keep the host's time zone whatever the connection string says:
// the library sets them as soon as it has connected, before anyone else
// runs a statement, the zone as a bound value; a session that refuses any
// is closed and the connection fails with the server's reason. Forward reads go through the library's own
// server cursor, a block at a time, never the driver's, which is turned
// off after whatever the connection string says.
TEST_F(XDbTest, APostgreSQLSessionIsSetToWindows1252ISODatesAndTheHostsZoneBeforeAnythingElseRuns) {
  // The three session statements a PostgreSQL connect must run, in this order.
  const std::string kSet = "SET client_encoding TO 'WIN1252'";
  const std::string kDatas = "SET DateStyle TO 'ISO'";
  // The zone is sent as a bound value, not spliced into the text.
  const std::string kFuso = "SELECT set_config('TimeZone', ?, false)";
  const std::optional<std::string> fuso = platform::component::HostTimeZone();
  ASSERT_TRUE(fuso.has_value());
  // Oracle on ADO is the control case: it must get no session statements and no driver settings.
  for (const std::string banco : {"POSTGRESQL", "ORACLE"}) {
    Configurar("\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"" + banco + "\"\n");
    fake_.g->eventos.clear();
    fake_.g->sessao.clear();
    auto m = MakeComponent<Modulo>("cs");
    std::vector<std::string> antesDoEvento;
    // Snapshots the events at AfterConnect, which proves the session statements ran before the
    // event fired.
    m->con->AfterConnect = [&](Component&) { antesDoEvento = fake_.g->eventos; };
    m->cmd->Execute();
    // The driver's own cursor off after whatever the string says.
    std::vector<std::string> esperado{banco == "POSTGRESQL" ? "connect:cs;UseDeclareFetch=0" : "connect:cs"};
    if (banco == "POSTGRESQL") {
      esperado.push_back("session:" + kSet);
      esperado.push_back("session:" + kDatas);
      esperado.push_back("session:" + kFuso);
      // The third recorded session call is the zone statement, bound to the host's zone.
      ASSERT_EQ(fake_.g->sessao.size(), 3u);
      EXPECT_EQ(fake_.g->sessao[2], std::vector<Variant>{Variant(*fuso)});
    }
    EXPECT_EQ(antesDoEvento, esperado) << banco;
    // PostgreSQL reads go through the library's server cursor in blocks of 1000. Other engines
    // keep 0.
    EXPECT_EQ(m->con->Inner().serverCursorBlock, banco == "POSTGRESQL" ? 1000u : 0u);
    EXPECT_EQ(m->con->Inner().driverSettings, banco == "POSTGRESQL" ? "UseDeclareFetch=0" : "");
  }
  // Each row makes one session statement fail: 0 the encoding, 1 the date style, 2 the zone. The
  // row also gives the expected message and the events up to the disconnect.
  const struct {
    std::size_t falha;  // which setting refuses
    const char* erro;
    const char* mensagem;
    std::vector<std::string> eventos;
  } recusas[] = {
      {0, "ERROR: conversion between WIN1252 and EUC_JP is not supported",
       "A sess\xE3o do PostgreSQL recusou a codifica\xE7\xE3o WIN1252: "
       "ERROR: conversion between WIN1252 and EUC_JP is not supported",
       {"connect:cs;UseDeclareFetch=0", "session:" + kSet, "disconnect"}},
      {1, "ERROR: invalid value for parameter \"DateStyle\"",
       "A sess\xE3o do PostgreSQL recusou as datas no formato ISO: ERROR: invalid value for parameter \"DateStyle\"",
       {"connect:cs;UseDeclareFetch=0", "session:" + kSet, "session:" + kDatas, "disconnect"}},
      {2, "ERROR: invalid value for parameter \"TimeZone\"",
       "A sess\xE3o do PostgreSQL recusou o fuso hor\xE1rio do computador '",
       {"connect:cs;UseDeclareFetch=0", "session:" + kSet, "session:" + kDatas, "session:" + kFuso, "disconnect"}},
  };
  for (const auto& r : recusas) {
    SCOPED_TRACE(r.falha);
    Configurar("\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"POSTGRESQL\"\n");
    fake_.g->eventos.clear();
    // The back-end raises this error on the session statement at index falhaNaSessao.
    fake_.g->falhaSessao = DatabaseError(r.erro, "0A000", 1);
    fake_.g->falhaNaSessao = r.falha;
    auto m = MakeComponent<Modulo>("cs");
    bool conectou = false;
    m->con->AfterConnect = [&](Component&) { conectou = true; };
    try {
      m->cmd->Execute();
      ADD_FAILURE() << "a session that refused its setting was used";
    } catch (const DatabaseError& e) {
      const std::string esperada =
          r.falha < 2 ? std::string(r.mensagem) : std::string(r.mensagem) + *fuso + "': " + r.erro;
      EXPECT_EQ(e.what(), esperada);
      // The server's SQLSTATE is kept on the error raised to the caller.
      EXPECT_EQ(e.SqlState(), "0A000");
    }
    // A refused session never reaches AfterConnect and is left disconnected. The events stop right
    // after the refused statement, followed by a disconnect.
    EXPECT_FALSE(conectou);
    EXPECT_FALSE(m->con->Connected());
    EXPECT_EQ(fake_.g->eventos, r.eventos);
  }
}

// On PostgreSQL the native number is the SQLSTATE read as a number, but only when it is five
// digits. "23503" gives 23503, while "42P01" (it has a letter), "" and the four-character "2350"
// give 0.
TEST_F(XDbTest, PostgreSQLGivesTheSqlStateAsItsNativeNumber) {
  Configurar("\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"POSTGRESQL\"\n");
  auto m = MakeComponent<Modulo>("cs");
  const struct {
    const char* estado;
    std::int32_t numero;
  } casos[] = {{"23503", 23503}, {"42P01", 0}, {"", 0}, {"2350", 0}};
  for (const auto& c : casos) {
    // The driver's own number is the same for every error.
    fake_.g->falha = DatabaseError("ERROR: texto do servidor", c.estado, 1);
    EXPECT_THROW(m->cmd->Execute(), DatabaseError);
    EXPECT_EQ(m->con->LastNativeError(), c.numero) << c.estado;
    // The server's message is kept as the last error text.
    EXPECT_EQ(m->con->LastErrorText(), "ERROR: texto do servidor");
  }
}

// OnError receives the engine's message on both connection types. The native number (1400 here)
// and the last error text are kept only on the non-ADO type; ADO leaves 0 and "".
TEST_F(XDbTest, EngineErrorsReachOnErrorAndTheNativeNumberOnTheDevartKindsOnly) {
  for (const char* tipo : {"CORELAB", "ADO"}) {
    Configurar(std::string("\"DBConnType\"=\"") + tipo + "\"\n\"UsedDatabase\"=\"ORACLE\"\n");
    auto m = MakeComponent<Modulo>("cs");
    std::string erro;
    m->con->OnError = [&](Component&, const DatabaseError& e, bool&) { erro = e.what(); };
    // An explicit connect also goes through BeforeConnect, once.
    m->con->SetConnected(true);
    EXPECT_EQ(m->antes, 1);
    fake_.g->falha = DatabaseError("ORA-01400: cannot insert NULL", "23000", 1400);
    EXPECT_THROW(m->cmd->Execute(), DatabaseError);
    EXPECT_EQ(erro, "ORA-01400: cannot insert NULL") << tipo;
    const bool devart = std::string(tipo) == "CORELAB";
    EXPECT_EQ(m->con->LastNativeError(), devart ? 1400 : 0) << tipo;
    EXPECT_EQ(m->con->LastErrorText(), devart ? "ORA-01400: cannot insert NULL" : "") << tipo;
  }
}

// Switching to an id whose engine differs rebuilds the inner connection, query and command for the
// new engine. The provider is re-pointed at the new inner data set, and the new data set uses the
// new inner connection.
TEST_F(XDbTest, SwitchingTheConnectionIdRebuildsEveryDataSetAndKeepsTheProviderLink) {
  Configurar("\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"ORACLE\"\n\"UsedDatabase7\"=\"MSSQL\"\n");
  auto m = MakeComponent<Modulo>();
  // The inner data set before the switch, which the provider is bound to.
  auto* antes = m->qry->Inner();
  ASSERT_EQ(m->prv->DataSet(), antes);
  // UsedDatabase7 is MSSQL, so the type moves from Oracle to SQL Server.
  m->con->SwitchConnectionId("7");
  EXPECT_EQ(m->con->ServerType(), TXDBType::xdtCR_MSSQL);
  EXPECT_EQ(m->qry->Type(), TXDBType::xdtCR_MSSQL);
  EXPECT_EQ(m->qry->Inner()->Kind(), EngineKind::SqlServer);
  EXPECT_EQ(m->qry->Inner()->Name(), "Query");
  EXPECT_EQ(m->prv->DataSet(), m->qry->Inner());
  EXPECT_EQ(m->cmd->Inner()->Kind(), EngineKind::SqlServer);
  EXPECT_EQ(m->qry->Inner()->Connection(), &m->con->Inner());
}

// Setting new text rebuilds the parameter list from it. A name that is no longer used disappears,
// a name used twice is one parameter, and lookups ignore case.
TEST_F(XDbTest, ParametersFollowTheStatement) {
  Configurar("\"DBConnType\"=\"ADO\"\n");
  auto m = MakeComponent<Modulo>("cs");
  m->qry->SQL().SetText("SELECT * FROM T WHERE D = :P_DATA AND F = :P_CDFILIAL");
  // :P_DATA and :P_CDFILIAL give two parameters.
  ASSERT_EQ(m->qry->GetParams().Count(), 2u);
  m->qry->ParamByName("P_DATA").SetAsString("16/12/2026");
  // P_CDFILIAL appears twice but becomes a single parameter, and P_DATA is gone.
  m->qry->SQL().SetText("SELECT * FROM T WHERE F = :P_CDFILIAL OR G = :P_CDFILIAL");
  // result dropped: only the throw is checked
  EXPECT_THROW((void)m->qry->ParamByName("P_DATA"), platform::data::DataError);
  // Lowercase lookup finds P_CDFILIAL.
  m->qry->ParamByName("p_cdfilial").SetAsString("12");
  fake_.g->resposta = {ResultSet{{ColumnDef{"A", FieldType::String, 1}}, {}, 0}};
  m->qry->Open();
  ASSERT_EQ(fake_.g->valores.size(), 1u);
  // The single parameter is bound at both positions, so "12" is sent twice.
  EXPECT_EQ(fake_.g->valores[0], (std::vector<Variant>{Variant("12"), Variant("12")}));
}

// TransferParam converts the value to the declared type. An empty string becomes NULL but a blank
// is kept, a value that does not convert becomes NULL, a comma marks decimals ("4,5" gives 4.5),
// and BCD and Currency values go as exact decimals.
TEST_F(XDbTest, TransferSendsAnEmptyTextAsNullAndABlankAsItIs) {
  struct Caso {
    Variant dado;
    FieldType tipo;
    Variant enviado;
  } casos[] = {
      {Variant(""), FieldType::String, Variant::Null()},
      {Variant(" "), FieldType::String, Variant(" ")},
      {Variant(), FieldType::Integer, Variant::Null()},
      {Variant::Null(), FieldType::String, Variant::Null()},
      {Variant("42"), FieldType::Integer, Variant(std::int32_t{42})},
      {Variant("4,5"), FieldType::Float, Variant(4.5)},
      {Variant("abc"), FieldType::Integer, Variant::Null()},  // does not convert
      {Variant(std::int32_t{7}), FieldType::String, Variant("7")},
      // Exact types go as exact decimals, every digit kept.
      {Variant("12345678901234567890,1234567891"), FieldType::BCD, Variant::Decimal("12345678901234567890.1234567891")},
      {Variant::Decimal("-0.0000000001"), FieldType::BCD, Variant::Decimal("-0.0000000001")},
      {Variant(1234.5), FieldType::Currency, Variant::Decimal("1234.5")},
      {Variant("doze"), FieldType::BCD, Variant::Null()},
  };
  Configurar("\"DBConnType\"=\"ADO\"\n");
  for (const auto& c : casos) {
    // The fields are name, data type, parameter type, value and bound flag, in the order the brace
    // list shows.
    Param own{"P", c.tipo, platform::data::ParamType::Unknown, c.dado, false};
    Param engine;
    engine.name = "P";
    auto dono = MakeComponent<Component>();
    TransferParam(own, engine, TXDBType::xdtADO_MSSQL, nullptr, *dono);
    // The engine side is always marked as input and left unbound for these types.
    EXPECT_EQ(engine.value, c.enviado) << VarToStr(c.dado);
    EXPECT_EQ(engine.paramType, platform::data::ParamType::Input);
    EXPECT_FALSE(engine.bound);
  }
  // On the Oracle engine a graphic goes as a blob, marked bound.
  Param own{"P", FieldType::Graphic, platform::data::ParamType::Unknown, Variant("\x89PNG"), false};
  // On Oracle a graphic is sent as a blob and marked bound, with its bytes unchanged.
  Param engine;
  engine.name = "P";
  auto dono = MakeComponent<Component>();
  TransferParam(own, engine, TXDBType::xdtCR_Oracle, nullptr, *dono);
  EXPECT_EQ(engine.dataType, FieldType::Blob);
  EXPECT_EQ(engine.value, Variant("\x89PNG"));
  EXPECT_TRUE(engine.bound);
}

// With the monitor switch on, a value sent as NULL because it did not convert is reported through
// the monitor's parameter trace. With the switch off, nothing is reported, though the value is
// still sent as NULL.
TEST_F(XDbTest, AValueThatDoesNotConvertIsToldToTheMonitorWhenMonitoringIsOn) {
  for (const char* chave : {"\"SqlMonitor\"=dword:00000001\n", "\"SqlMonitor\"=dword:00000000\n"}) {
    Configurar(std::string("\"DBConnType\"=\"CORELAB\"\n") + chave);
    auto m = MakeComponent<Modulo>("cs");
    // A monitor owned by the module and watching its connection.
    auto& mon = platform::component::Create<TXSQLMonitor>(*m);
    mon.SetConnection(m->con);
    std::vector<std::string> ditos;
    mon.OnSQL = [&](Component&, const std::string& t, TraceFlag f) { if (f == TraceFlag::tfParams) ditos.push_back(t); };
    Param& p = m->cmd->ParamByName("P_A");
    p.dataType = FieldType::Integer;
    // "doze" cannot become an integer.
    p.value = Variant("doze");
    m->cmd->Execute();
    // The last bound values show the failed conversion went as NULL.
    EXPECT_EQ(fake_.g->valores.back(), std::vector<Variant>{Variant::Null()});
    // Only the key holding dword 1 contains "01", which separates the two loop passes.
    if (std::string(chave).find("01") != std::string::npos) {
      ASSERT_EQ(ditos.size(), 1u);
      EXPECT_EQ(ditos[0].rfind("Par\xE2metro P_A enviado como NULL: ", 0), 0u) << ditos[0];
    } else {
      EXPECT_TRUE(ditos.empty());
    }
  }
}

// SQL Server commands are prepared on every execution, so two executions mean two prepares. Oracle
// commands are not prepared and run with auto-commit on.
TEST_F(XDbTest, SqlServerCommandsArePreparedBeforeEveryExecution) {
  Configurar("\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"MSSQL\"\n");
  auto m = MakeComponent<Modulo>("cs");
  m->cmd->Execute();
  m->cmd->Execute();
  EXPECT_EQ(m->cmd->Inner()->PrepareCount(), 2);
  Configurar("\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"ORACLE\"\n");
  auto o = MakeComponent<Modulo>("cs");
  o->cmd->Execute();
  EXPECT_EQ(o->cmd->Inner()->PrepareCount(), 0);
  EXPECT_TRUE(o->cmd->Inner()->autoCommit);
}

// A failed conversion on ADO gives an error that names the inner data set ("Query") and the
// column. Once the query is closed, the field cannot be looked up at all.
TEST_F(XDbTest, AFailedFieldReadOnAdoNamesTheDataSetAndTheColumn) {
  Configurar("\"DBConnType\"=\"ADO\"\n");
  auto m = MakeComponent<Modulo>("cs");
  // One string column holding "abc", which cannot be read as a number.
  fake_.g->resposta = {ResultSet{{ColumnDef{"VRPRECO", FieldType::String, 10}}, {{Variant("abc")}}, 1}};
  m->qry->Open();
  try {
    // result dropped: only the throw is checked
    (void)m->qry->FieldByName("VRPRECO")->AsFloat();
    FAIL();
  } catch (const platform::data::DataError& e) {
    EXPECT_EQ(std::string(e.what()), "N\xE3o foi poss\xEDvel converter o variant do tipo (String) no tipo (Double)\n\rComponente: Query - Coluna: VRPRECO");
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
  // After Close, FieldByName throws instead of returning a field.
  m->qry->Close();
  try {
    // result dropped: only the throw is checked
    (void)m->qry->FieldByName("VRPRECO");
    FAIL();
  } catch (const platform::data::DataError&) {
  }
}

// Locate on a server cursor reopens the query with a client cursor and then searches. The two
// flags let "bi" find "Bia", and the statement runs twice in all.
TEST_F(XDbTest, LocateOnAServerCursorReopensWithAClientCursor) {
  Configurar("\"DBConnType\"=\"ADO\"\n");
  auto m = MakeComponent<Modulo>("cs");
  m->qry->SetCursorLocation(CursorLocation::clUseServer);
  fake_.g->resposta = {ResultSet{{ColumnDef{"NM", FieldType::String, 10}}, {{Variant("ANA")}, {Variant("Bia")}}, 2}};
  m->qry->Open();
  EXPECT_TRUE(m->qry->Locate("NM", {Variant("bi")}, true, true));
  EXPECT_EQ(m->qry->GetCursorLocation(), CursorLocation::clUseClient);
  EXPECT_EQ(m->qry->FieldByName("NM")->AsString(), "Bia");
  std::size_t runs = 0;
  // Counts the statements the back-end received.
  for (const auto& e : fake_.g->eventos) runs += e.rfind("run:", 0) == 0;
  EXPECT_EQ(runs, 2u);
}

// The monitor first shows the connect string with the password masked. With the switch on, a
// statement is attributed to the query and followed by its parameter list. With the switch off, it
// is attributed to the connection with nothing after the blank line.
TEST_F(XDbTest, TheAdoMonitorMatchesAQueryStatementOnlyWithTheRegistrySwitchOn) {
  for (const char* chave : {"\"SqlMonitor\"=dword:00000000\n", "\"SqlMonitor\"=dword:00000001\n"}) {
    Configurar(std::string("\"DBConnType\"=\"ADO\"\n") + chave);
    auto m = MakeComponent<Modulo>("Provider=X;Password=segredo;User ID=u");
    auto& mon = platform::component::Create<TXSQLMonitor>(*m);
    mon.SetConnection(m->con);
    std::vector<std::pair<std::string, std::string>> vistos;
    mon.OnSQL = [&](Component& s, const std::string& t, TraceFlag) { vistos.emplace_back(s.Name(), t); };
    fake_.g->resposta = {ResultSet{{ColumnDef{"A", FieldType::String, 1}}, {}, 0}};
    m->qry->ParamByName("P_CDFILIAL").SetAsString("3");
    m->qry->Open();
    ASSERT_EQ(vistos.size(), 3u);
    EXPECT_EQ(vistos[0].second, "Provider=X;Password=***;User ID=u");
    const bool ligado = std::string(chave).find("01") != std::string::npos;
    const std::string sql = "SELECT * FROM EMPRESA WHERE CDFILIAL = ?\r\n";
    EXPECT_EQ(vistos[1].first, ligado ? "Query" : "Connection");
    EXPECT_EQ(vistos[1].second, sql + "\r\n" + (ligado ? "Parametros: \r\n   No.: 0 - Nome: P_CDFILIAL - Valor: 3\r\n" : ""));
    // A statement that differs from the query's text only in letter case
    // is still that query's.
    vistos.clear();
    // result dropped: only the statements it sent are checked
    (void)m->con->Inner().Run(*m->qry->Inner(), nullptr, "select * from empresa where cdfilial = ?\r\n", {Variant("3")});
    ASSERT_FALSE(vistos.empty());
    // With the switch on it is still matched to the query.
    EXPECT_EQ(vistos[0].first, ligado ? "Query" : "Connection");
  }
}

// The switch reads SqlMonitor as a dword and is on only when its low byte, taken as signed, is
// positive. 0x7f is 127 (on). 0xc8 is -56 (off), as are 0xff and 0xffffffff (-1). 0x100 has low
// byte 0 (off). A string value, or a missing one, is off.
TEST(SqlMonitorSwitch, TheLowByteAsASignedNumber) {
  const std::pair<const char*, bool> casos[] = {
      {"", false},
      {"\"SqlMonitor\"=dword:00000000\n", false},
      {"\"SqlMonitor\"=dword:ffffffff\n", false},
      {"\"SqlMonitor\"=dword:00000001\n", true},
      {"\"SqlMonitor\"=dword:0000007f\n", true},
      {"\"SqlMonitor\"=dword:00000100\n", false},
      {"\"SqlMonitor\"=dword:000000c8\n", false},
      {"\"SqlMonitor\"=dword:000000ff\n", false},
      {"\"SqlMonitor\"=\"1\"\n", false},  // a text where an integer is read
  };
  for (const auto& [linhas, ligado] : casos) {
    MemoryStore store(ParseRegFile(Chave(linhas)));
    // Re-armed before each case, since the switch keeps its first reading.
    ReiniciarSqlMonitor();
    EXPECT_EQ(SqlMonitorEnabled(store), ligado) << linhas;
  }
  // Read once: a value added later is not seen...
  MemoryStore vazio(ParseRegFile(Chave("")));
  ReiniciarSqlMonitor();
  EXPECT_FALSE(SqlMonitorEnabled(vazio));
  MemoryStore depois(ParseRegFile(Chave("\"SqlMonitor\"=dword:00000001\n")));
  // Not re-armed, so the earlier "off" stands despite the new value.
  EXPECT_FALSE(SqlMonitorEnabled(depois));
  // ...except after 255, whose low byte is the not-yet-read mark.
  MemoryStore marca(ParseRegFile(Chave("\"SqlMonitor\"=dword:000000ff\n")));
  // A value whose low byte is 0xff leaves the switch unread, so the next call reads again.
  ReiniciarSqlMonitor();
  EXPECT_FALSE(SqlMonitorEnabled(marca));
  // That next call sees the new store and turns on.
  EXPECT_TRUE(SqlMonitorEnabled(depois));
  // Leaves the switch re-armed for later tests.
  ReiniciarSqlMonitor();
}

}  // namespace
}  // namespace jov
