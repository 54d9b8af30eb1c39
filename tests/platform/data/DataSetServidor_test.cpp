// A data set read forward only, against the test server
// ($KX_ODBC_CONNECTION) through a cursor the back-end declares on the server
// and reads a block at a time, as the report library connects: what it
// holds does not grow with the rows, the server sends them a block at a
// time, and a failure part-way through the rows raises rather than end them
// early, whatever block it comes in.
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

constexpr std::size_t kBloco = 1000;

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
    conexao_->serverCursorBlock = kBloco;
    // The library's sessions speak Windows-1252, whatever the driver chose.
    conexao_->SessionStart = [](Backend& b) { b.SetSession("SET client_encoding TO 'WIN1252'"); };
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

// The back-end holds a block, not the result: half-way through, the
// session's last statement on the server is a fetch of a block from the
// cursor it declared.
TEST_F(DataSetServidor, TheServerSendsTheRowsABlockAtATime) {
  const std::string pid = Sessao();
  ds_->uniDirectional = true;
  ds_->SQL().SetText(Consulta(5000));
  ds_->Open();
  for (int i = 0; i < 2500; ++i) ds_->Next();
  const std::string ultima = Valor("SELECT query FROM pg_stat_activity WHERE pid = " + pid);
  // (The driver puts each statement of a transaction under a savepoint of
  // its own, in the same message.)
  const std::size_t fetch = ultima.rfind("FETCH FORWARD 1000 FROM kx_cursor_");
  ASSERT_NE(fetch, std::string::npos) << ultima;
  EXPECT_EQ(ultima.find(';', fetch), std::string::npos) << ultima;
  for (; !ds_->Eof(); ds_->Next()) {
  }
  EXPECT_EQ(ds_->RecNo(), 5000u);
}

// A failure part-way through the rows raises from Next and leaves the data
// set at its end; it never reads as an early end of the rows, nor takes
// the process down, in whichever block it comes: the first, the second, or
// one far on. A session ended from outside is also told as a lost link,
// and the next statement connects anew.
TEST_F(DataSetServidor, AFailurePartWayThroughTheRowsRaisesAndIsNeverAnEarlyEnd) {
  // Row `n` of 200,000 computed by `valor`, the others plain.
  auto na = [](long n, const std::string& valor) {
    return "SELECT n, CASE WHEN n = " + std::to_string(n) + " THEN " + valor +
           " ELSE 'x' END AS t FROM generate_series(1, 200000) AS n";
  };
  const struct {
    const char* caso;
    long linha;      // the row that fails (its block's rows before it are lost with it)
    bool terminar;   // end the session from the second one at that row
    bool tempo;      // under a statement time-out of 300 ms from the second block on
    const char* estado;  // the SQLSTATE told
    std::string sql;
  } casos[] = {
      {"the session ended by an operator", 1500, true, false, "", Consulta(200000)},
      {"a row that cannot be computed", 4321, false, false, "22012",
       "SELECT n, CAST(10 / (n - 4321) AS VARCHAR) AS t FROM generate_series(1, 200000) AS n"},
      {"a value Windows-1252 lacks, in the first row", 1, false, false, "22P05", na(1, "chr(9749)")},
      {"the same at row 1,001", 1001, false, false, "22P05", na(1001, "'caf\xE9 ' || chr(9749)")},
      {"the same at row 100,001", 100001, false, false, "22P05", na(100001, "chr(321)")},
      {"a statement time-out at row 1,001", 1001, false, true, "57014",
       na(1001, "CAST(pg_sleep(60) AS VARCHAR)")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    ds_->Close();
    const std::string pid = Sessao();
    ds_->uniDirectional = true;
    ds_->SQL().SetText(c.sql);
    long lidas = 0;
    bool falhou = false;
    try {
      for (ds_->Open(); !ds_->Eof(); ds_->Next()) {
        ++lidas;
        if (c.terminar && lidas == c.linha) Terminar(pid);
        // The first block came whatever its time; the second must come
        // within the time-out.
        // result dropped: a setting; its rows are not read
        if (c.tempo && lidas == 1) (void)conexao_->Run(*ds_, nullptr, "SET statement_timeout = 300", {});
      }
    } catch (const DatabaseError& e) {
      falhou = true;
      EXPECT_EQ(e.ConnectionLost(), c.terminar) << e.what();
      if (*c.estado) {
        EXPECT_EQ(e.SqlState(), c.estado) << e.what();
      }
    }
    EXPECT_TRUE(falhou) << lidas << " rows, then the end";
    // The rows of the blocks before the failing one came, none after it.
    EXPECT_GE(lidas, (c.linha - 1) / static_cast<long>(kBloco) * static_cast<long>(kBloco));
    EXPECT_LT(lidas, c.terminar ? 200000 : c.linha);
    // result dropped: a setting; its rows are not read
    if (c.tempo) (void)conexao_->Run(*ds_, nullptr, "SET statement_timeout = 0", {});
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
  EXPECT_EQ(mensagem([&] { (void)ds_->RecordCount(); }), esperada);  // result dropped: each raises
  // result dropped: only the throw is checked
  EXPECT_EQ(mensagem([&] { (void)ds_->Locate("n", {Variant(1)}, false, false); }), esperada);
  // result dropped: only the throw is checked
  EXPECT_EQ(mensagem([&] { (void)provedor->Data(); }), esperada);
  EXPECT_EQ(ds_->FieldByName("n").AsString(), "2");
}

}  // namespace
}  // namespace platform::data
