// The database-neutral components against the test server
// ($KX_ODBC_CONNECTION): connecting on first use, binding, types, errors
// with the server's numbers, several results. Tables are temporary, so
// every test has its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "jov/database/SqlMonitorSwitch.hpp"
#include "jov/configuration/Srv_Registro.hpp"
#include "jov/database/XDb.hpp"
#include "platform/data/ClientDataSet.hpp"
#include "platform/data/DataLink.hpp"
#include "platform/component/DateTime.hpp"
#include "platform/component/FormBuilder.hpp"
#include "platform/odbc/Odbc.hpp"
#include "platform/registry/RegFile.hpp"

namespace jov {
namespace {

using platform::component::Component;
using platform::component::Create;
using platform::component::MakeComponent;
using platform::component::Variant;

class XDbServidor : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* cs = std::getenv("KX_ODBC_CONNECTION");
    if (!cs) GTEST_SKIP() << "KX_ODBC_CONNECTION is not set";
    platform::registry::MemoryStore store(platform::registry::ParseRegFile(
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n" + std::string(GetParam())));
    CarregarConfiguracaoRegistro(store, [](std::string_view s) { return std::string(s); });
    modulo_ = MakeComponent<Component>();
    platform::component::FormBuilder form(*modulo_);  // as a data module's form: settings applied at Loaded
    con_ = &form.Add<TXConnection>("netTeste");
    form.Finish();
    // The PostgreSQL engine sets the session's encoding itself, so it
    // connects without the settings item that the raw ODBC tests need.
    std::string texto = cs;
    if (IsPostgreSQL(con_->ServerType())) texto = SemConnSettings(texto);
    con_->BeforeConnect = [this, texto](Component&) { con_->SetConnectString(texto); };
  }
  static std::string SemConnSettings(std::string cs) {
    const std::size_t inicio = cs.find("ConnSettings={");
    if (inicio != std::string::npos) cs.erase(inicio, cs.find("};", inicio) + 2 - inicio);
    return cs;
  }
  void TearDown() override { LiberarConfiguracaoRegistro(); }

  TXCommand& Comando(std::string_view sql) {
    auto& c = Create<TXCommand>(*modulo_);
    c.SetConnection(con_);
    c.SQL().SetText(sql);
    return c;
  }
  TXQuery& Consulta(std::string_view sql) {
    auto& q = Create<TXQuery>(*modulo_);
    q.SetConnection(con_);
    q.SQL().SetText(sql);
    return q;
  }

  platform::component::ComponentPtr<Component> modulo_;
  TXConnection* con_ = nullptr;
};

TEST_P(XDbServidor, EmptyTextsGoAsNullBlanksAsThemselvesAndARepeatedParameterTakesOneValue) {
  Comando("CREATE TEMP TABLE bind_t (id INTEGER, s VARCHAR(10), f INTEGER)").Execute();
  EXPECT_TRUE(con_->Connected());
  auto& ins = Comando("INSERT INTO bind_t VALUES (:P_ID, :P_S, :P_F)");
  const std::pair<std::int32_t, const char*> linhas[] = {{1, ""}, {2, " "}, {3, "x"}};
  for (const auto& [id, s] : linhas) {
    ins.ParamByName("P_ID").SetAsInteger(id);
    ins.ParamByName("P_S").SetAsString(s);
    ins.ParamByName("P_F").Clear();
    ins.Execute();
  }
  auto& q = Consulta("SELECT id, s, s IS NULL AS nulo FROM bind_t WHERE id IN (:P_A, :P_A + 1) ORDER BY id");
  q.ParamByName("P_A").SetAsInteger(1);
  q.Open();
  ASSERT_FALSE(q.IsEmpty());
  EXPECT_EQ(q.Inner()->RecordCount(), 2u);
  EXPECT_EQ(q.FieldByName("id")->AsInteger(), 1);
  EXPECT_TRUE(q.FieldByName("s")->IsNull());
  q.Inner()->Next();
  EXPECT_EQ(q.FieldByName("s")->AsString(), " ");
  EXPECT_FALSE(q.FieldByName("nulo")->AsBoolean());
}

TEST_P(XDbServidor, NumbersDatesAndWindows1252TextsKeepTheirValues) {
  Comando("CREATE TEMP TABLE tipos_t (i INTEGER, n NUMERIC(12,2), d DATE, t TIMESTAMP, s VARCHAR(20))").Execute();
  auto& ins = Comando("INSERT INTO tipos_t VALUES (:I, :N, :D, :T, :S)");
  ins.ParamByName("I").SetAsInteger(-42);
  ins.ParamByName("N").SetAsFloat(1234.56);
  ins.ParamByName("D").SetAsString("16/12/2026");  // a day/month/year text into a date
  ins.ParamByName("T").SetAsDateTime(platform::component::StrToDateTime("01/02/2026 13:45:10"));
  ins.ParamByName("S").SetAsString("CAF\xC9 A\xC7\xDA" "CAR");
  ins.Execute();
  auto& q = Consulta("SELECT i, n, d, t, s, char_length(s) AS c FROM tipos_t WHERE d = :P_DATA");
  q.ParamByName("P_DATA").SetAsString("16/12/2026");
  q.Open();
  ASSERT_FALSE(q.IsEmpty());
  EXPECT_EQ(q.FieldByName("i")->AsInteger(), -42);
  EXPECT_EQ(q.FieldByName("n")->ClassName(), "TXBCDField");
  EXPECT_DOUBLE_EQ(q.FieldByName("n")->AsFloat(), 1234.56);
  EXPECT_EQ(q.FieldByName("n")->AsString(), "1234,56");
  EXPECT_EQ(q.FieldByName("n")->Value().DecimalText(), "1234.56");
  EXPECT_EQ(q.FieldByName("d")->AsString(), "16/12/2026");
  EXPECT_EQ(q.FieldByName("t")->AsString(), "01/02/2026 13:45:10");
  EXPECT_EQ(q.FieldByName("s")->AsString(), "CAF\xC9 A\xC7\xDA" "CAR");
  EXPECT_EQ(q.FieldByName("c")->AsInteger(), 11);  // characters, not bytes of another encoding
  // A text the server holds reads as its Windows-1252 bytes.
  auto& u = Consulta("SELECT U&'JO\\00C3O' AS N, current_setting('client_encoding') AS E");
  u.Open();
  EXPECT_EQ(u.FieldByName("N")->AsString(), "JO\xC3O");
  EXPECT_EQ(u.FieldByName("E")->AsString(), "WIN1252");
}

TEST_P(XDbServidor, NumericColumnsKeepEveryDigit) {
  // Values a double cannot hold: the cents of a large total, a half cent
  // that a double keeps just below the half.
  auto& q = Consulta(
      "SELECT CAST('12345678901234567.89' AS NUMERIC(19,2)) AS GRANDE, CAST(2.675 AS NUMERIC(6,3)) AS MEIO, "
      "CAST(-0.50 AS NUMERIC(5,2)) AS NEG, CAST(NULL AS NUMERIC(5,2)) AS NADA, SUM(x) AS SOMA "
      "FROM (VALUES (CAST(0.1 AS NUMERIC(3,1))), (0.2)) AS t(x)");
  q.Open();
  EXPECT_EQ(q.FieldByName("GRANDE")->Value().DecimalText(), "12345678901234567.89");
  EXPECT_EQ(q.FieldByName("MEIO")->Value().DecimalText(), "2.675");
  EXPECT_EQ(q.FieldByName("NEG")->Value().DecimalText(), "-0.50");
  EXPECT_EQ(q.FieldByName("NEG")->AsString(), "-0,5");
  EXPECT_TRUE(q.FieldByName("NADA")->IsNull());
  EXPECT_EQ(q.FieldByName("SOMA")->Value().DecimalText(), "0.3");
  EXPECT_EQ(q.FieldByName("SOMA")->AsInteger(), 0);
}

// Exact decimals go as their digits, so every value the column holds comes
// back as it went; as doubles they lost digits or overflowed. (Floats keep
// going as floats: SetAsFloat above.)
TEST_P(XDbServidor, DecimalParametersKeepEveryDigit) {
  struct Caso {
    const char* valor;
    const char* lido;  // NUMERIC(30,10) as the server keeps it
  } casos[] = {
      {"99999999999999999999.9999999999", "99999999999999999999.9999999999"},
      {"-99999999999999999999.9999999999", "-99999999999999999999.9999999999"},
      {"12345678901234567890.1234567891", "12345678901234567890.1234567891"},
      {"9999999999999.99", "9999999999999.9900000000"},
      {"-0.0000000001", "-0.0000000001"},
      {"0.1", "0.1000000000"},
      {"0", "0.0000000000"},
  };
  Comando("CREATE TEMP TABLE decimais_t (n INTEGER, v NUMERIC(30,10))").Execute();
  auto& ins = Comando("INSERT INTO decimais_t VALUES (:N, :V)");
  for (std::int32_t n = 0; const Caso& c : casos) {
    ins.ParamByName("N").SetAsInteger(n++);
    ins.ParamByName("V").SetValue(Variant::Decimal(c.valor));
    EXPECT_NO_THROW(ins.Execute()) << c.valor;
  }
  auto& q = Consulta("SELECT v FROM decimais_t ORDER BY n");
  q.Open();
  for (const Caso& c : casos) {
    ASSERT_FALSE(q.Inner()->Eof()) << c.valor;
    EXPECT_EQ(q.FieldByName("v")->Value().DecimalText(), c.lido) << c.valor;
    q.Inner()->Next();
  }
}

TEST_P(XDbServidor, AConstantTextColumnReadsAsItsText) {
  // PostgreSQL's driver gives a literal in the select list as a long text
  // column (a memo field), also inside a union and next to a parameter.
  auto& q = Consulta("SELECT 'R' AS STATUS, :P_X AS X UNION SELECT 'A', 'y' ORDER BY 1");
  q.ParamByName("P_X").SetAsString("x");
  q.Open();
  ASSERT_EQ(q.Inner()->RecordCount(), 2u);
  EXPECT_EQ(q.FieldByName("STATUS")->AsString(), "A");
  q.Inner()->Next();
  EXPECT_EQ(q.FieldByName("STATUS")->AsString(), "R");
  EXPECT_EQ(q.FieldByName("X")->AsString(), "x");
  // And so it stays in a client dataset loaded through a provider.
  auto& dsp = Create<platform::data::DataSetProvider>(*modulo_);
  dsp.SetDataSet(q.Inner());
  auto& cds = Create<platform::data::ClientDataSet>(*modulo_);
  cds.SetData(dsp.Data());
  ASSERT_EQ(cds.RecordCount(), 2u);
  EXPECT_EQ(cds.FieldByName("STATUS").AsString(), "A");
  cds.Next();
  EXPECT_EQ(cds.FieldByName("STATUS").AsString(), "R");
  // A long one comes whole, past the driver's announced size.
  auto& longo = Consulta("SELECT repeat('ab', 6000) AS T");
  longo.Open();
  std::string esperado;
  for (int i = 0; i < 6000; ++i) esperado += "ab";
  EXPECT_EQ(longo.FieldByName("T")->AsString(), esperado);
}

TEST_P(XDbServidor, ServerErrorsPassOnWithTheirNumberAndTheConnectionStaysUsable) {
  Comando("CREATE TEMP TABLE chave_t (k INTEGER PRIMARY KEY)").Execute();
  auto& ins = Comando("INSERT INTO chave_t VALUES (:K)");
  ins.ParamByName("K").SetAsInteger(1);
  ins.Execute();
  try {
    ins.Execute();
    FAIL() << "duplicate key accepted";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.SqlState(), "23505");
    EXPECT_NE(e.NativeError(), 0);
    if (IsDevart(con_->ServerType())) {
      EXPECT_EQ(con_->LastNativeError(), e.NativeError());
      EXPECT_EQ(con_->LastErrorText(), e.what());
    } else if (IsPostgreSQL(con_->ServerType())) {
      EXPECT_EQ(con_->LastNativeError(), 23505);
      EXPECT_EQ(con_->LastErrorText(), e.what());
    } else {
      EXPECT_EQ(con_->LastNativeError(), 0);
    }
  }
  auto& q = Consulta("SELECT count(*) AS n FROM chave_t");
  q.Open();
  EXPECT_EQ(q.FieldByName("n")->AsInteger(), 1);
  // A statement the server rejects.
  auto& ruim = Consulta("SELECT * FROM nao_existe_t");
  EXPECT_THROW(ruim.Open(), DatabaseError);
}

TEST_P(XDbServidor, AStatementWithSeveralResultsOpensOnTheFirstAndKeepsTheOthers) {
  auto& q = Consulta("SELECT 1 AS a; SELECT 'x' AS b, 2 AS c");
  q.Open();
  EXPECT_EQ(q.FieldByName("a")->AsInteger(), 1);
  ASSERT_EQ(q.Inner()->ResultCount(), 2u);
  EXPECT_EQ(q.Inner()->Result(1).columns.size(), 2u);
  EXPECT_EQ(q.Inner()->Result(1).rows.at(0).at(0), Variant("x"));
  // A statement without rows is no query.
  auto& c = Consulta("CREATE TEMP TABLE sem_linhas_t (a INTEGER)");
  EXPECT_THROW(c.Open(), platform::data::DataError);
}

// Before 30/12/1899 a date-time's day count is negative and its time of
// day is subtracted: read from the server, parsed from text and sent back,
// each keeps its day and its time.
TEST_P(XDbServidor, DateTimesBeforeDayZeroKeepTheirDayAndTime) {
  struct Caso {
    const char* servidor;  // as the server writes it
    const char* texto;     // as the library writes it
    double dias;
  } casos[] = {
      {"1899-12-29 06:00:00", "29/12/1899 06:00:00", -1.25},
      {"1800-01-01 12:00:00", "01/01/1800 12:00:00", -36522.5},
      {"1899-12-30 18:00:00", "30/12/1899 18:00:00", 0.75},
  };
  Comando("CREATE TEMP TABLE antigas_t (n INTEGER, t TIMESTAMP)").Execute();
  auto& ins = Comando("INSERT INTO antigas_t VALUES (:N, :T)");
  for (std::int32_t n = 0; const Caso& c : casos) {
    ins.ParamByName("N").SetAsInteger(n++);
    ins.ParamByName("T").SetAsDateTime(platform::component::StrToDateTime(c.texto));
    ins.Execute();
  }
  auto& q = Consulta("SELECT n, t, to_char(t, 'YYYY-MM-DD HH24:MI:SS') AS s, CAST(:P_T AS TIMESTAMP) AS lido "
                     "FROM antigas_t ORDER BY n");
  q.ParamByName("P_T").SetAsString("1899-12-29 06:00");
  q.Open();
  EXPECT_EQ(q.FieldByName("lido")->AsDateTime().days, -1.25);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    ASSERT_FALSE(q.Inner()->Eof());
    EXPECT_EQ(q.FieldByName("s")->AsString(), c.servidor);  // sent right
    EXPECT_EQ(q.FieldByName("t")->AsString(), c.texto);     // read right
    EXPECT_EQ(q.FieldByName("t")->AsDateTime().days, c.dias);
    q.Inner()->Next();
  }
}

// The session of the connection under test is ended on the server from a
// second session, and the test goes on only once the server says it has
// gone, so that nothing the first session sends afterwards can still be
// served. The table is an ordinary one: a temporary table would go with
// the session.
TEST_P(XDbServidor, WorkLostWithTheSessionIsNeverReportedAsCommittedAndTheNextUseConnectsAgain) {
  struct Caso {
    const char* nome;
    bool transacao;       // the insert runs inside a transaction
    bool falhaNoMeio;     // a statement runs (and fails) between the loss and the commit
  } casos[] = {
      {"commit right after the loss", true, false},
      {"commit after a statement failed on the lost link", true, true},
      {"no transaction: the statement after the loss fails", false, true},
  };
  const std::string cs = std::getenv("KX_ODBC_CONNECTION");
  platform::odbc::Environment env;
  platform::odbc::Connection outra(env);
  outra.Connect(cs, 10);
  auto rodar = [&](const std::string& sql) {
    platform::odbc::Statement s(outra);
    s.ExecDirect(sql, {});
    const auto colunas = s.Columns();
    if (colunas.empty() || !s.Fetch()) return std::string();
    const auto v = s.Get(0, 12 /* as text */);
    return std::get<std::string>(v);
  };
  const std::string tabela = "perda_t" + std::to_string(::getpid()) + "_" + std::to_string(static_cast<int>(con_->ServerType()));
  rodar("DROP TABLE IF EXISTS " + tabela + "; CREATE TABLE " + tabela + " (k INTEGER)");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    rodar("DELETE FROM " + tabela);
    auto& pid = Consulta("SELECT pg_backend_pid() AS PID");
    pid.Open();
    const std::string sessao = pid.FieldByName("PID")->AsString();
    pid.Close();
    if (c.transacao) con_->Inner().StartTransaction();
    auto& ins = Comando("INSERT INTO " + tabela + " VALUES (:K)");
    ins.ParamByName("K").SetAsInteger(1);
    ins.Execute();
    ASSERT_EQ(rodar("SELECT pg_terminate_backend(" + sessao + ", 60000)"), "1");
    if (c.falhaNoMeio) {
      ins.ParamByName("K").SetAsInteger(2);
      try {
        ins.Execute();
        ADD_FAILURE() << "a statement on the lost link succeeded";
      } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.ConnectionLost()) << e.SqlState() << " " << e.what();
      }
    }
    if (c.transacao) {
      try {
        con_->Inner().Commit();
        ADD_FAILURE() << "the commit of a lost transaction succeeded";
      } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.ConnectionLost()) << e.SqlState() << " " << e.what();
      }
    }
    EXPECT_FALSE(con_->Connected());
    EXPECT_FALSE(con_->InTransaction());
    EXPECT_TRUE(con_->ConnectionLost());
    EXPECT_EQ(rodar("SELECT count(*) FROM " + tabela + " WHERE k = 2"), "0");
    EXPECT_EQ(rodar("SELECT count(*) FROM " + tabela), c.transacao ? "0" : "1");
    // The next use connects again, on a new session, and the lost
    // transaction is reported once only.
    auto& depois = Consulta("SELECT pg_backend_pid() AS PID");
    depois.Open();
    EXPECT_NE(depois.FieldByName("PID")->AsString(), sessao);
    EXPECT_TRUE(con_->Connected());
    EXPECT_FALSE(con_->ConnectionLost());
    EXPECT_NO_THROW(con_->Inner().Commit());
    depois.Close();
  }
  rodar("DROP TABLE " + tabela);
}

INSTANTIATE_TEST_SUITE_P(Motores, XDbServidor,
                         ::testing::Values("\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"MSSQL\"\n",
                                           "\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"ORACLE\"\n",
                                           "\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"POSTGRESQL\"\n"));

}  // namespace
}  // namespace jov
