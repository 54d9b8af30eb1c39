// The ODBC handles against the test server ($KX_ODBC_CONNECTION).
#include "platform/odbc/Odbc.hpp"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdlib>

namespace platform::odbc {
namespace {

// Each test gets a connection to the server named by KX_ODBC_CONNECTION. env_ is declared before
// connection_, so it is built first and destroyed last, outliving the connection made from it.
class OdbcServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* cs = std::getenv("KX_ODBC_CONNECTION");
    // GTEST_SKIP returns from SetUp, so Connect is not reached and the test body does not run.
    if (!cs) GTEST_SKIP() << "KX_ODBC_CONNECTION is not set";
    connection_.Connect(cs, 10);
  }
  // The Statement lives only for this call and its results are left unread; a failure surfaces as
  // the OdbcError that later tests catch.
  void Exec(std::string_view sql, const std::vector<CellValue>& values = {}) {
    Statement s(connection_);
    s.ExecDirect(sql, values);
  }
  Environment env_;
  Connection connection_{env_};
};

TEST_F(OdbcServer, TextParametersAreTypedByTheServerFromWhereTheyStand) {
  Statement s(connection_);
  // A day/month/year text against a date, a decimal-point text against a
  // number, and NULL, which matches nothing.
  s.ExecDirect("SELECT CASE WHEN DATE '2026-12-16' = ? THEN 1 ELSE 0 END, ? + 1, CAST(? AS DATE) IS NULL",
               {std::string("16/12/2026"), std::string("41"), CellValue{}});
  auto cols = s.Columns();
  ASSERT_EQ(cols.size(), 3u);
  ASSERT_TRUE(s.Fetch());
  EXPECT_EQ(std::get<std::int32_t>(s.Get(0, cols[0].sqlType)), 1);
  EXPECT_EQ(std::get<std::int32_t>(s.Get(1, cols[1].sqlType)), 42);
  // This column is read as SQL_VARCHAR instead of its own type, so the true result comes back as
  // the text "1".
  EXPECT_EQ(std::get<std::string>(s.Get(2, SQL_VARCHAR)), "1");
}

TEST_F(OdbcServer, ValuesOfEachTypeGoAndComeBack) {
  Exec("CREATE TEMP TABLE odbc_types (i INTEGER, b BIGINT, n NUMERIC(12,2), t TIMESTAMP, s VARCHAR(20), y BYTEA)");
  const std::string latin1 = "A\xC7\xC3O \xE9";  // "AÇÃO é" in Windows-1252
  // One value of each bound C++ type: int32, int64, a double for the NUMERIC column, a Timestamp,
  // single-byte text, and Bytes holding a NUL and a 0xFF byte.
  Exec("INSERT INTO odbc_types VALUES (?, ?, ?, ?, ?, ?)",
       {std::int32_t{-7}, std::int64_t{9000000000}, 1234.5, Timestamp{2026, 12, 16, 9, 5, 30, 0}, latin1,
        Bytes{std::string("\0\1\xFF", 3)}});
  Statement s(connection_);
  s.ExecDirect("SELECT i, b, n, t, s, y, char_length(s) FROM odbc_types", {});
  auto cols = s.Columns();
  ASSERT_TRUE(s.Fetch());
  EXPECT_EQ(std::get<std::int32_t>(s.Get(0, cols[0].sqlType)), -7);
  EXPECT_EQ(std::get<std::int64_t>(s.Get(1, cols[1].sqlType)), 9000000000);
  // The double 1234.5 stored in NUMERIC(12,2) is read back as text padded to the column's scale:
  // "1234.50".
  EXPECT_EQ(std::get<std::string>(s.Get(2, cols[2].sqlType)), "1234.50");  // exact, with its scale
  EXPECT_EQ(std::get<Timestamp>(s.Get(3, cols[3].sqlType)), (Timestamp{2026, 12, 16, 9, 5, 30, 0}));
  // The text bytes come back unchanged, so they were converted on the way in and again on the way
  // out.
  EXPECT_EQ(std::get<std::string>(s.Get(4, cols[4].sqlType)), latin1);
  EXPECT_EQ(std::get<Bytes>(s.Get(5, cols[5].sqlType)).data, std::string("\0\1\xFF", 3));
  // The server holds six characters, not the bytes of another encoding.
  EXPECT_EQ(std::get<std::int32_t>(s.Get(6, cols[6].sqlType)), 6);
  // Exactly one row was inserted, so a second Fetch finds none.
  EXPECT_FALSE(s.Fetch());
}

TEST_F(OdbcServer, LongTextsAreReadWhole) {
  // All 10000 characters must come back, not a prefix of them.
  const std::string longText(10000, 'x');
  Statement s(connection_);
  s.ExecDirect("SELECT CAST(? AS TEXT)", {longText});
  auto cols = s.Columns();
  ASSERT_TRUE(s.Fetch());
  EXPECT_EQ(std::get<std::string>(s.Get(0, cols[0].sqlType)), longText);
}

TEST_F(OdbcServer, ErrorsCarryTheStateAndTheNativeNumber) {
  Exec("CREATE TEMP TABLE odbc_keys (k INTEGER PRIMARY KEY)");
  Exec("INSERT INTO odbc_keys VALUES (1)");
  try {
    Exec("INSERT INTO odbc_keys VALUES (?)", {std::int32_t{1}});
    FAIL() << "duplicate key accepted";
  } catch (const OdbcError& e) {
    // 23505 is the standard SQLSTATE for a unique violation; the message must also carry the name
    // of the violated constraint.
    EXPECT_EQ(e.SqlState(), "23505");
    EXPECT_NE(e.NativeError(), 0);
    EXPECT_NE(std::string(e.what()).find("odbc_keys_pkey"), std::string::npos) << e.what();
  }
  // The connection is still usable.
  Exec("INSERT INTO odbc_keys VALUES (?)", {std::int32_t{2}});
}

TEST_F(OdbcServer, EveryResultOfABatchIsReached) {
  Statement s(connection_);
  // A batch of two statements yields two result sets. Columns describes the current one, and
  // MoreResults moves to the next, returning false after the last.
  s.ExecDirect("SELECT 1 AS a; SELECT 'x' AS b, 2 AS c", {});
  EXPECT_EQ(s.Columns().size(), 1u);
  ASSERT_TRUE(s.MoreResults());
  auto cols = s.Columns();
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(cols[0].name, "b");
  ASSERT_TRUE(s.Fetch());
  EXPECT_EQ(std::get<std::string>(s.Get(0, cols[0].sqlType)), "x");
  EXPECT_FALSE(s.MoreResults());
}

TEST_F(OdbcServer, RollbackUndoesWhatAutoCommitOffKept) {
  Exec("CREATE TEMP TABLE odbc_tx (k INTEGER)");
  // With autocommit off, the insert stays in an open transaction; Rollback discards it, so
  // count(*), read as int64, is 0.
  connection_.SetAutoCommit(false);
  Exec("INSERT INTO odbc_tx VALUES (1)");
  connection_.Rollback();
  connection_.SetAutoCommit(true);
  Statement s(connection_);
  s.ExecDirect("SELECT count(*) FROM odbc_tx", {});
  auto cols = s.Columns();
  ASSERT_TRUE(s.Fetch());
  EXPECT_EQ(std::get<std::int64_t>(s.Get(0, cols[0].sqlType)), 0);
}

// A transaction lost with its session (ended from a second session, which
// waits until the server has ended it) is told by the next commit, once,
// whatever closed or opened the connection in between; a rollback or a new
// transaction gives it up.
TEST_F(OdbcServer, ATransactionLostWithItsSessionIsToldByTheNextCommitOnce) {
  // Entre names what happens between the loss of the session and the commit; commitRaises says
  // whether that Commit must throw.
  enum class Entre { Nada, FalhaFechaAbre, FalhaRollback, FalhaNovaTransacao };
  struct Case {
    const char* name;
    Entre entre;
    bool commitRaises;
  } cases[] = {
      {"commit at once", Entre::Nada, true},
      {"failed statement, closed and opened again", Entre::FalhaFechaAbre, true},
      {"failed statement, rolled back", Entre::FalhaRollback, false},
      {"failed statement, a new transaction", Entre::FalhaNovaTransacao, false},
  };
  // SetUp already skipped the test when the variable is unset, so getenv returns non-null here.
  const std::string cs = std::getenv("KX_ODBC_CONNECTION");
  // A second session, on the same environment, ends the first one's session from outside.
  Connection other(env_);
  other.Connect(cs, 10);
  // Returns the first column of the first row as text, or empty text when there is no row.
  auto text = [](Connection& c, std::string_view sql) {
    Statement s(c);
    s.ExecDirect(sql, {});
    // result dropped: only the throw is checked
    (void)s.Columns();
    return s.Fetch() ? std::get<std::string>(s.Get(0, SQL_VARCHAR)) : std::string();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may leave connection_ disconnected, so each case reconnects first.
    if (!connection_.Connected()) connection_.Connect(cs, 10);
    const std::string session = text(connection_, "SELECT pg_backend_pid()");
    connection_.SetAutoCommit(false);
    Exec("SELECT 1");
    // pg_terminate_backend waits up to 60000 for the session to end and returns true, read as "1";
    // only then is the next statement sure to meet a dead link.
    ASSERT_EQ(text(other, "SELECT pg_terminate_backend(" + session + ", 60000)"), "1");
    // In every case but Nada, a statement first meets the loss: it must throw with ConnectionLost,
    // and leave the connection disconnected with TransactionLost set.
    if (c.entre != Entre::Nada) {
      try {
        Exec("SELECT 2");
        ADD_FAILURE() << "a statement ran on the lost link";
      } catch (const OdbcError& e) {
        EXPECT_TRUE(e.ConnectionLost()) << e.SqlState() << " " << e.what();
      }
      EXPECT_FALSE(connection_.Connected());
      EXPECT_TRUE(connection_.TransactionLost());
    }
    // Disconnecting and connecting again do not clear the loss, so the Commit below must still
    // throw.
    if (c.entre == Entre::FalhaFechaAbre) {
      connection_.Disconnect();
      connection_.Connect(cs, 10);
    }
    // Rollback gives up the lost transaction, so TransactionLost must be clear without any Commit.
    if (c.entre == Entre::FalhaRollback) connection_.Rollback();
    // Reconnecting and starting a new transaction with autocommit off also gives up the lost one.
    if (c.entre == Entre::FalhaNovaTransacao) {
      connection_.Connect(cs, 10);
      connection_.SetAutoCommit(false);
    }
    if (c.commitRaises) {
      try {
        connection_.Commit();
        ADD_FAILURE() << "the lost transaction committed";
      } catch (const OdbcError& e) {
        EXPECT_TRUE(e.ConnectionLost()) << e.SqlState() << " " << e.what();
      }
    }
    // In every case the flag is now clear, and a Commit on a live connection succeeds, so the loss
    // is told only once.
    EXPECT_FALSE(connection_.TransactionLost());
    if (connection_.Connected()) {
      EXPECT_NO_THROW(connection_.Commit());
      connection_.SetAutoCommit(true);
    }
  }
}

TEST(Odbc, TheStatesOfALostLinkAreTold) {
  struct Case {
    const char* state;
    bool lost;
  } cases[] = {
      {"08001", true},   // could not connect
      {"08003", true},   // not connected
      {"08S01", true},   // link failure
      {"57P01", true},   // the server ends the session: shutdown, terminate
      {"57P02", true},   // crash of another backend
      {"57P05", true},   // idle session time-out
      {"57014", false},  // a cancelled statement: the session lives on
      {"HY000", false},
      {"23505", false},
      {"40001", false},
      {"", false},
  };
  // Only the state, with a native number of 0, decides the result: class 08 and the listed 57P
  // states count as lost, while 57014, other states and empty text do not.
  for (const Case& c : cases) EXPECT_EQ(OdbcError("x", c.state, 0).ConnectionLost(), c.lost) << c.state;
  // The driver's dead flag tells what its state does not.
  EXPECT_TRUE(OdbcError("internal SAVEPOINT failed", "HY000", 8, true).ConnectionLost());
}

TEST(Odbc, AFailedConnectIsAnErrorWithItsState) {
  Environment env;
  Connection c(env);
  try {
    // Connect is given no timeout here, so the default is used; an unknown driver must fail with a
    // five-character SQLSTATE and leave the connection unconnected.
    c.Connect("Driver={No Such Driver Here};");
    FAIL();
  } catch (const OdbcError& e) {
    EXPECT_EQ(e.SqlState().size(), 5u);
    EXPECT_FALSE(c.Connected());
  }
}

}  // namespace
}  // namespace platform::odbc
