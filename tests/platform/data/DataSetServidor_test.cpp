// A data set read forward only, against the test server
// ($KX_ODBC_CONNECTION) through the PostgreSQL driver reading by blocks, as
// the report library connects: what it holds does not grow with the rows,
// the server sends them a block at a time, and a failure part-way through
// the rows raises rather than end them early.
#include <gtest/gtest.h>
#include <sql.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/data/DataLink.hpp"
#include "platform/data/Engine.hpp"
#include "platform/odbc/Odbc.hpp"

namespace platform::data {
namespace {

using component::MakeComponent;
using component::Variant;

constexpr const char* kBlocos = "UseDeclareFetch=1;Fetch=1000";

// Row n of a result of `linhas` rows, in the order the series makes them
// (no sort, which would compute every row before the first): its number and
// a text of 100 bytes.
std::string Consulta(long linhas) {
  return "SELECT n, repeat(chr(65 + CAST(n % 26 AS INTEGER)), 100) AS t FROM generate_series(1, " +
         std::to_string(linhas) + ") AS n";
}

class DataSetServidor : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* cs = std::getenv("KX_ODBC_CONNECTION");
    if (!cs) GTEST_SKIP() << "KX_ODBC_CONNECTION is not set";
    conexao_ = MakeComponent<DbConnection>(EngineKind::Ado);
    conexao_->SetConnectString(cs);
    conexao_->driverSettings = kBlocos;
    ds_ = &component::Create<DbDataSet>(*conexao_, EngineKind::Ado);
    ds_->SetName("Query");
    ds_->SetConnection(conexao_.get());
    outra_.Connect(cs, 10);
  }

  // The value of a one-value statement on the second session.
  std::string Valor(const std::string& sql) {
    odbc::Statement s(outra_);
    s.ExecDirect(sql, {});
    const auto colunas = s.Columns();
    if (!s.Fetch()) return {};
    const odbc::CellValue v = s.Get(0, SQL_VARCHAR);
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
  }

  std::string Sessao() {
    const auto r = conexao_->Run(*ds_, nullptr, "SELECT pg_backend_pid()", {});
    return component::VarToStr(r.at(0).rows.at(0).at(0));
  }

  // Ends the data set's session from the second one, as an operator would,
  // and waits (10 s at most) until the server has let it go.
  void Terminar(const std::string& pid) {
    ASSERT_EQ(Valor("SELECT CAST(pg_terminate_backend(" + pid + ") AS INTEGER)"), "1");
    for (int i = 0; i < 200; ++i) {
      if (Valor("SELECT CAST(count(*) AS INTEGER) FROM pg_stat_activity WHERE pid = " + pid) == "0") return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FAIL() << "session " << pid << " still there";
  }

  component::ComponentPtr<DbConnection> conexao_;
  DbDataSet* ds_ = nullptr;
  odbc::Environment ambiente_;
  odbc::Connection outra_{ambiente_};
};

// Every row in order, whatever the size, with one row held at a time: the
// sizes sit on and around the driver's block of 1,000 rows, and one is
// large. Read whole, the same rows are all held.
TEST_F(DataSetServidor, ForwardOnlyEveryRowComesInOrderAndOneIsHeldWhateverTheSize) {
  const long tamanhos[] = {0, 1, 999, 1000, 1001, 2500, 200000};
  HeldRows maior;
  for (const long n : tamanhos) {
    SCOPED_TRACE(n);
    ds_->Close();
    ds_->uniDirectional = true;
    ds_->SQL().SetText(Consulta(n));
    ds_->Open();
    EXPECT_EQ(ds_->IsEmpty(), n == 0);
    long lidas = 0;
    bool emOrdem = true;
    for (; !ds_->Eof(); ds_->Next()) {
      ++lidas;
      emOrdem = emOrdem && ds_->FieldByName("n").AsString() == std::to_string(lidas) &&
                ds_->FieldByName("t").AsString() == std::string(100, static_cast<char>('A' + lidas % 26));
    }
    EXPECT_EQ(lidas, n);
    EXPECT_TRUE(emOrdem);
    EXPECT_EQ(ds_->RecNo(), static_cast<std::size_t>(n));
    const HeldRows pico = ds_->PeakHeld();
    EXPECT_LE(pico.rows, 1u);
    EXPECT_LT(pico.bytes, 1024u);
    if (n > 0) maior = pico;
  }
  // The same bytes at 1,001 rows and at 200,000.
  EXPECT_GT(maior.bytes, 100u);

  ds_->Close();
  ds_->uniDirectional = false;
  ds_->SQL().SetText(Consulta(2500));
  ds_->Open();
  EXPECT_EQ(ds_->RecordCount(), 2500u);
  EXPECT_GE(ds_->PeakHeld().rows, 2500u);
  EXPECT_GT(ds_->PeakHeld().bytes, 2500u * 100u);
}

// The driver holds a block too, not the result: half-way through, the
// session's last statement on the server is a fetch from its cursor.
TEST_F(DataSetServidor, TheServerSendsTheRowsABlockAtATime) {
  const std::string pid = Sessao();
  ds_->uniDirectional = true;
  ds_->SQL().SetText(Consulta(5000));
  ds_->Open();
  for (int i = 0; i < 2500; ++i) ds_->Next();
  const std::string ultima = Valor("SELECT query FROM pg_stat_activity WHERE pid = " + pid);
  EXPECT_EQ(ultima.rfind("fetch 1000 in ", 0), 0u) << ultima;
  for (; !ds_->Eof(); ds_->Next()) {
  }
  EXPECT_EQ(ds_->RecNo(), 5000u);
}

// A failure part-way through the rows raises from Next and leaves the data
// set at its end; it never reads as an early end of the rows. A session
// ended from outside is also told as a lost link, and the next statement
// connects anew.
TEST_F(DataSetServidor, AFailurePartWayThroughTheRowsRaisesAndIsNeverAnEarlyEnd) {
  const struct {
    const char* caso;
    bool terminar;  // end the session from the second one at row 1,500
    std::string sql;
  } casos[] = {
      {"the session ended by an operator", true, Consulta(100000)},
      {"a row that cannot be computed", false,
       "SELECT n, CAST(10 / (n - 4321) AS VARCHAR) AS t FROM generate_series(1, 100000) AS n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    ds_->Close();
    const std::string pid = Sessao();
    ds_->uniDirectional = true;
    ds_->SQL().SetText(c.sql);
    ds_->Open();
    long lidas = 0;
    bool falhou = false;
    try {
      for (; !ds_->Eof(); ds_->Next()) {
        ++lidas;
        if (c.terminar && lidas == 1500) Terminar(pid);
      }
    } catch (const DatabaseError& e) {
      falhou = true;
      EXPECT_EQ(e.ConnectionLost(), c.terminar) << e.what();
    }
    EXPECT_TRUE(falhou) << lidas << " rows, then the end";
    EXPECT_GE(lidas, 1500);
    EXPECT_LT(lidas, 100000);
    EXPECT_TRUE(ds_->Eof());
    EXPECT_EQ(conexao_->ConnectionLost(), c.terminar);
    // The failed cursor is given up at once, not at the close.
    if (!c.terminar) {
      EXPECT_EQ(Valor("SELECT state FROM pg_stat_activity WHERE pid = " + pid), "idle");
    }
  }
  // A new session serves the next statement.
  EXPECT_NE(Sessao(), "");
}

// The server's cursor, and the transaction it runs in, end with the rows or
// with the data set's close part-way: the session is idle, holding no lock
// on what it read.
TEST_F(DataSetServidor, TheServerCursorEndsWithTheRowsOrWhenTheDataSetCloses) {
  const std::string pid = Sessao();
  const struct {
    const char* caso;
    int linhas;  // read before the close; -1 to the end
  } casos[] = {{"read to the end", -1}, {"closed part-way", 1500}, {"closed at the first row", 0}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    ds_->uniDirectional = true;
    ds_->SQL().SetText(Consulta(5000));
    ds_->Open();
    for (int i = 0; !ds_->Eof() && i != c.linhas; ++i) ds_->Next();
    if (c.linhas < 0) {
      EXPECT_EQ(Valor("SELECT state FROM pg_stat_activity WHERE pid = " + pid), "idle");
    } else {
      EXPECT_EQ(Valor("SELECT state FROM pg_stat_activity WHERE pid = " + pid), "idle in transaction");
      ds_->Close();
      EXPECT_EQ(Valor("SELECT state FROM pg_stat_activity WHERE pid = " + pid), "idle");
    }
    ds_->Close();
  }
}

// What would go back, count or copy the rows raises on a data set read
// forward only; before it has moved, First stays where it is.
TEST_F(DataSetServidor, ForwardOnlyRefusesWhatGoesBack) {
  ds_->uniDirectional = true;
  ds_->SQL().SetText(Consulta(3));
  ds_->Open();
  ds_->First();
  EXPECT_EQ(ds_->FieldByName("n").AsString(), "1");
  ds_->Next();
  auto provedor = MakeComponent<DataSetProvider>();
  provedor->SetDataSet(ds_);
  const auto mensagem = [](const auto& f) {
    try {
      f();
    } catch (const DataError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  const std::string esperada(kDataSetUnidirecional);
  EXPECT_EQ(mensagem([&] { ds_->First(); }), esperada);
  EXPECT_EQ(mensagem([&] { (void)ds_->RecordCount(); }), esperada);  // each raises
  EXPECT_EQ(mensagem([&] { (void)ds_->Locate("n", {Variant(1)}, false, false); }), esperada);
  EXPECT_EQ(mensagem([&] { provedor->Data(); }), esperada);
  EXPECT_EQ(ds_->FieldByName("n").AsString(), "2");
}

}  // namespace
}  // namespace platform::data
