// The registration file against the test server: the whole file compared
// byte for byte with its golden file (tests/fixtures/jov/relatorios, worked
// out by hand from tests/fixtures/jov/banco/registro_dados.sql), the stock
// date seen in the database, the product list's catalogues, and failures
// that write nothing.

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "jov/base/Diario.hpp"
#include "jov/reports/CamposRelatorio.hpp"
#include "jov/reports/Jov00001.hpp"
#include "jov/prices/Jov00002.hpp"
#include "jov/reports/ListaProdutos.hpp"
#include "jov/configuration/Srv_Registro.hpp"
#include "platform/registry/RegFile.hpp"
#include "tests/jov/BancoTeste.hpp"
#include "tests/jov/PastaTeste.hpp"
#include "tests/jov/reports/ModuloServidor.hpp"

namespace jov {
namespace {

namespace fs = std::filesystem;
namespace dt = platform::component;

class RegistroPafServidor : public teste::ModuloServidor {
 protected:
  RegistroPafServidor() : ModuloServidor("registro_dados.sql", "10/03/2026 14:00:00", "jov_registro_paf") {}

  bool Registro(std::string_view ini = "01/03/2026", std::string_view fim = "09/03/2026") {
    return dtm_->GerarRegistroPaf("0007", "001", ini, fim, pasta_, "R.txt");
  }
  fs::path Arquivo() const { return fs::path(pasta_) / "R.txt"; }
  std::vector<std::string> Linhas(std::string_view tipo) const {
    std::vector<std::string> linhas;
    const std::string t = teste::LerArquivo(Arquivo());
    for (std::size_t pos = 0, fim; (fim = t.find("\r\n", pos)) != std::string::npos; pos = fim + 2)
      if (t.compare(pos, 2, tipo) == 0) linhas.push_back(t.substr(pos, fim - pos));
    return linhas;
  }
  // The stock dates of every position, in key order.
  std::string DatasEstoque() {
    return banco_->Valor(
        "SELECT STRING_AGG(CDFILIAL || '/' || CDALMOXARIFE || '/' || CDPRODUTO || '=' || "
        "COALESCE(TO_CHAR(DTHOMOLOGAFOS, 'DD/MM/YYYY HH24:MI'), '-'), ' ' ORDER BY CDFILIAL, CDALMOXARIFE, CDPRODUTO) "
        "FROM POSESTATU");
  }
  // `n` NFC-e documents more in the period, at registers 100 to 109 of
  // their own, with two items each: every hundredth in contingency, whose
  // items are J2 records.
  void MaisNFCe(long n) {
    const std::string ultimo = std::to_string(n - 1);
    banco_->Executar(
        "INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, NRINSCRCONS, IDTPEMISVEND,"
        "                   NRACESSONFCE, NRNOTAFISCALCE, DTEMISSAONFCE)"
        " SELECT '0007', '1' || LPAD(CAST(n % 10 AS VARCHAR), 2, '0'), LPAD(CAST(n / 10 AS VARCHAR), 6, '0'), D, 'O',"
        "        NULL, 'N', '3526034567890100012365001' || LPAD(CAST(n AS VARCHAR), 9, '0') ||"
        "        CASE WHEN n % 100 = 99 THEN '9' ELSE '1' END || LPAD(CAST(n AS VARCHAR), 8, '0') || '7',"
        "        CAST(n AS VARCHAR), D"
        " FROM (SELECT n, TIMESTAMP '2026-03-02 06:00:00' + (n % 7) * INTERVAL '1 day' AS D"
        "       FROM generate_series(0, " + ultimo + ") AS n) G;"
        "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, NRSEQUITVEND, CDPRODUTO, QTPRODVEND, VRUNITVEND,"
        "                       VRUNITVENDCL, VRDESITVEND, VRACRITVEND)"
        " SELECT V.CDFILIAL, V.CDCAIXA, V.NRSEQVENDA, LPAD(CAST(i AS VARCHAR), 3, '0'),"
        "        CASE WHEN i = 1 THEN '1001' ELSE '1002' END, 1 + i, 4.50 + i, NULL, NULL, NULL"
        " FROM VENDA V CROSS JOIN generate_series(1, 2) AS i WHERE V.CDCAIXA LIKE '1__';"
        "INSERT INTO ITVENDAIMPOS"
        " SELECT I.CDFILIAL, I.CDCAIXA, I.NRSEQVENDA, I.NRSEQUITVEND, 'ICM', 18.00 FROM ITEMVENDA I"
        " JOIN VENDA V ON V.CDFILIAL = I.CDFILIAL AND V.CDCAIXA = I.CDCAIXA AND V.NRSEQVENDA = I.NRSEQVENDA"
        " WHERE V.CDCAIXA LIKE '1__' AND SUBSTR(V.NRACESSONFCE, 35, 1) = '9';"
        "ANALYZE VENDA; ANALYZE ITEMVENDA; ANALYZE ITVENDAIMPOS");
  }
  // The queries of the records the writer reads forward only.
  std::vector<TXQuery*> ConsultasAdiante() const {
    const FormularioRegistroPaf& f = dtm_->paf;
    return {f.produtoBanco.consulta, f.s2Open.consulta, f.s3.consulta, f.nfceJ1.consulta, f.nfceJ2.consulta};
  }

};

TEST_F(RegistroPafServidor, TheFileOfAPeriodAsWorkedOutByHandAndTheStockDateInEveryPosition) {
  ASSERT_TRUE(Registro()) << ::testing::PrintToString(diario_);
  EXPECT_EQ(teste::LerArquivo(Arquivo()), teste::LerArquivo(KX_FIXTURES_DIR "/jov/relatorios/registro_paf_0007.txt"));
  EXPECT_TRUE(diario_.empty()) << ::testing::PrintToString(diario_);
  // The latest shift of the database, in every position of every branch.
  EXPECT_EQ(DatasEstoque(),
            "0007/A1/1001=09/03/2026 00:00 0007/A1/1002=09/03/2026 00:00 0007/A1/1004=09/03/2026 00:00 "
            "0007/A2/1001=09/03/2026 00:00 0008/A1/1001=09/03/2026 00:00");
}

// A site whose connection string sets, in its session settings, what the
// library's reading relies on (how the server writes dates, the encoding,
// the zone) gets the file as worked out by hand all the same: the library
// sets them after the string has had its say. In another date style the
// driver read every date as another day, prices went missing and the stock
// date written was wrong, and the file was called written.
TEST_F(RegistroPafServidor, WhatTheConnectionStringSetsInTheSessionChangesNoValueRead) {
  for (const char* ajustes : {"SET DateStyle TO 'SQL, DMY'", "SET DateStyle TO 'German'",
                              "SET DateStyle TO 'Postgres, MDY'", "SET client_encoding TO 'UTF8'",
                              "SET TimeZone TO 'Pacific/Kiritimati'"}) {
    SCOPED_TRACE(ajustes);
    Abrir(teste::EnderecoServidor::DoAmbiente(), ajustes);
    ASSERT_TRUE(Registro()) << ::testing::PrintToString(diario_);
    EXPECT_EQ(teste::LerArquivo(Arquivo()), teste::LerArquivo(KX_FIXTURES_DIR "/jov/relatorios/registro_paf_0007.txt"));
    EXPECT_TRUE(diario_.empty()) << ::testing::PrintToString(diario_);
    EXPECT_EQ(banco_->Valor("SELECT STRING_AGG(DISTINCT TO_CHAR(DTHOMOLOGAFOS, 'DD/MM/YYYY HH24:MI'), ' ') FROM POSESTATU"),
              "09/03/2026 00:00");
  }
}

// An item is one J2 with its own net value whatever tax rows it has: ICMS
// and its poverty fund at one rate, or at two (the highest is the item's),
// or none at all (untaxed, N). The rest of the file is as worked out by hand.
TEST_F(RegistroPafServidor, EveryContingencyItemIsOneJ2WithItsOwnNetValueWhateverItsTaxRows) {
  banco_->Executar(
      "INSERT INTO IMPOSTO VALUES ('FCP', '05', 'T', 'T');"
      "INSERT INTO ITVENDAIMPOS VALUES ('0007', '001', '000102', '001', 'FCP', 18.00),"
      "                                ('0007', '001', '000104', '002', 'FCP', 2.00);"
      "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, NRSEQUITVEND, CDPRODUTO, QTPRODVEND, VRUNITVEND)"
      " VALUES ('0007', '001', '000104', '003', '1004', 2.000, 2.00)");
  ASSERT_TRUE(Registro()) << ::testing::PrintToString(diario_);
  const std::string golden = teste::LerArquivo(KX_FIXTURES_DIR "/jov/relatorios/registro_paf_0007.txt");
  std::vector<std::string> esperadas;
  for (std::size_t pos = 0, fim; (fim = golden.find("\r\n", pos)) != std::string::npos; pos = fim + 2)
    if (golden.compare(pos, 2, "J2") == 0) esperadas.push_back(golden.substr(pos, fim - pos));
  ASSERT_EQ(esperadas.size(), 3u);
  // The new item of 000104: the bar code, 2 x 2.00, no tax row.
  const std::string& doPao = esperadas[2];
  esperadas.push_back(doPao.substr(0, 24) + "003" + "7896000000012 " + AlinharEsquerda("AGUA MINERAL 500ML", 100) +
                      "0002000" + "GAR" + "00000200" + "00000000" + "00000000" + "00000000000400" + "N      " +
                      doPao.substr(196));
  EXPECT_EQ(Linhas("J2"), esperadas);
  // The J1 total of 000104 counts the new item once: 22.50 + 4.00.
  ASSERT_EQ(Linhas("J1").size(), 3u);
  EXPECT_EQ(Linhas("J1")[2].substr(16, 22), "20260309" "00000000002650");
}

// The records of a period many times larger come out in full, while each
// query of the records holds one row at a time: the memory of the file
// does not grow with its records.
TEST_F(RegistroPafServidor, ALargerPeriodIsWrittenWholeWithOneRowOfEachQueryHeld) {
  ASSERT_TRUE(Registro()) << ::testing::PrintToString(diario_);
  const std::size_t j1 = Linhas("J1").size(), j2 = Linhas("J2").size();
  MaisNFCe(20000);
  ASSERT_TRUE(Registro()) << ::testing::PrintToString(diario_);
  EXPECT_EQ(Linhas("J1").size(), j1 + 20000);
  EXPECT_EQ(Linhas("J2").size(), j2 + 2 * 200);
  for (TXQuery* q : ConsultasAdiante()) {
    SCOPED_TRACE(q->Name());
    ASSERT_NE(q->Inner(), nullptr);
    EXPECT_LE(q->Inner()->PeakHeld().rows, 1u);
    EXPECT_LT(q->Inner()->PeakHeld().bytes, 4096u);
  }
}

// A session ended from outside while the NFC-e documents are read (an
// operator's pg_terminate_backend from another session), in the run and in
// the run made again, fails the file with the server's message: no file,
// and no temporary left in the folder.
TEST_F(RegistroPafServidor, ASessionEndedFromOutsideWhileTheRowsAreReadLeavesNoFile) {
  MaisNFCe(5000);
  TXQuery& j1 = *dtm_->paf.nfceJ1.consulta;
  int terminadas = 0;
  j1.events[static_cast<std::size_t>(DataSetEvent::AfterScroll)] = [&](platform::component::Component& sender) {
    auto& linhas = static_cast<platform::data::DbDataSet&>(sender);
    if (linhas.RecNo() != 2000) return;
    const auto pid = dtm_->netJOV->Inner().Engine().Run("SELECT CAST(pg_backend_pid() AS VARCHAR)", {});
    const std::string sessao = dt::VarToStr(pid.at(0).rows.at(0).at(0));
    ASSERT_EQ(banco_->Valor("SELECT CAST(pg_terminate_backend(" + sessao + ") AS VARCHAR)"), "true");
    for (int i = 0; i < 200 && banco_->Valor("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + sessao) != "0"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ++terminadas;
  };
  j1.ApplyInner();
  EXPECT_FALSE(Registro());
  EXPECT_EQ(terminadas, 2);
  ASSERT_EQ(diario_.size(), 1u) << ::testing::PrintToString(diario_);
  EXPECT_EQ(diario_[0].rfind("RegistroPaf n\xE3o gerado: ", 0), 0u) << diario_[0];
  EXPECT_NE(diario_[0].find("terminating connection"), std::string::npos) << diario_[0];
  EXPECT_TRUE(fs::is_empty(pasta_)) << "a file or a temporary is left";
}

// A document that cannot be written, found after thousands of others were,
// fails the file (no file, no temporary), and the query is closed with it:
// its session is not left in the middle of the server cursor's
// transaction, holding its tables.
TEST_F(RegistroPafServidor, ARowThatCannotBeWrittenPartWayLeavesNoFileAndNoOpenCursor) {
  MaisNFCe(5000);
  banco_->Executar("UPDATE VENDA SET DTEMISSAONFCE = NULL WHERE CDCAIXA = '104' AND NRSEQVENDA = '000300'");
  EXPECT_FALSE(Registro());
  EXPECT_EQ(diario_, std::vector<std::string>{"RegistroPaf n\xE3o gerado: Campo DTEMISSAONFCE do registro J1 vazio "
                                              "no banco de dados"});
  EXPECT_TRUE(fs::is_empty(pasta_)) << "a file or a temporary is left";
  const auto pid = dtm_->netJOV->Inner().Engine().Run("SELECT CAST(pg_backend_pid() AS VARCHAR)", {});
  EXPECT_EQ(banco_->Valor("SELECT state FROM pg_stat_activity WHERE pid = " + dt::VarToStr(pid.at(0).rows.at(0).at(0))),
            "idle");
}

TEST_F(RegistroPafServidor, TheStockDateStaysWhenALaterRecordFailsAndNoFileIsWritten) {
  banco_->Executar("DROP TABLE ITVENDAIMPOS");
  EXPECT_FALSE(Registro());
  EXPECT_FALSE(fs::exists(Arquivo()));
  // U1 to J1 had gone to a temporary, which the failure removed.
  EXPECT_TRUE(fs::is_empty(temporaria_->Caminho()));
  ASSERT_EQ(diario_.size(), 1u);
  EXPECT_EQ(diario_[0].rfind("RegistroPaf n\xE3o gerado: ", 0), 0u) << diario_[0];
  EXPECT_NE(diario_[0].find("itvendaimpos"), std::string::npos) << diario_[0];
  EXPECT_EQ(DatasEstoque().find("-"), std::string::npos) << DatasEstoque();
}

TEST_F(RegistroPafServidor, WithoutAShiftNothingIsUpdatedAndNoFileIsWritten) {
  banco_->Executar("DELETE FROM TURCAIXA");
  const std::string antes = DatasEstoque();
  EXPECT_FALSE(Registro());
  EXPECT_FALSE(fs::exists(Arquivo()));
  EXPECT_EQ(DatasEstoque(), antes);
  EXPECT_EQ(diario_, std::vector<std::string>{"RegistroPaf n\xE3o gerado: data do estoque n\xE3o registrada: '' n\xE3o \xE9 "
                                              "uma data e hora v\xE1lida"});
}

// Both dates are exactly "dd/mm/yyyy", a day of the calendar; a refused
// one is found before the stock date is recorded.
TEST_F(RegistroPafServidor, TheDatesOfThePeriodAreTakenOnlyInTheirForm) {
  const struct {
    const char* ini;
    const char* fim;
    std::size_t a2;
  } aceitos[] = {
      {"01/03/2026", "09/03/2026", 4},
      {"09/03/2026", "09/03/2026", 1},
      {"29/02/2028", "01/03/2028", 0},
  };
  const struct {
    const char* ini;
    const char* fim;
    const char* recusada;  // the argument named in the line
  } recusados[] = {
      {"1/3/2026", "09/03/2026", "DataIni"},         {"01/03/2026", "9/03/2026", "DataFim"},
      {"01/03/26", "09/03/2026", "DataIni"},         {"01/03/2026", "2026-03-09", "DataFim"},
      {"01.03.2026", "09/03/2026", "DataIni"},       {"01/03/2026 00:00", "09/03/2026", "DataIni"},
      {"31/02/2026", "09/03/2026", "DataIni"},       {"01/03/2026", "29/02/2026", "DataFim"},
      {"01/00/2026", "09/03/2026", "DataIni"},       {"01/03/2026", "09/03/2026\n", "DataFim"},
      {"", "09/03/2026", "DataIni"},
  };
  for (const auto& c : aceitos) {
    SCOPED_TRACE(std::string(c.ini) + " " + c.fim);
    diario_.clear();
    ASSERT_TRUE(Registro(c.ini, c.fim)) << ::testing::PrintToString(diario_);
    EXPECT_EQ(Linhas("A2").size(), c.a2);
    EXPECT_TRUE(diario_.empty()) << ::testing::PrintToString(diario_);
  }
  for (const auto& c : recusados) {
    SCOPED_TRACE(std::string(c.ini) + " " + c.fim);
    diario_.clear();
    fs::remove(Arquivo());
    banco_->Executar("UPDATE POSESTATU SET DTHOMOLOGAFOS = NULL");
    EXPECT_FALSE(Registro(c.ini, c.fim));
    const bool inicial = std::string_view(c.recusada) == "DataIni";
    EXPECT_EQ(diario_, std::vector<std::string>{"RegistroPaf n\xE3o gerado: " + std::string(c.recusada) +
                                                " n\xE3o \xE9 uma data dd/mm/aaaa: '" + (inicial ? c.ini : c.fim) + "'"});
    EXPECT_FALSE(fs::exists(Arquivo()));
    EXPECT_EQ(DatasEstoque().find("/2026"), std::string::npos) << DatasEstoque();
  }
}

// A session that the server ends in the middle of the file (here the
// query of a table ends its own session, as pg_terminate_backend from an
// operator would) is found lost: the file is made once more from its start
// on a new session and written whole; lost again, nothing is written.
TEST_F(RegistroPafServidor, ASessionEndedInTheMiddleIsMadeAgainOnceAndNothingHalfIsWritten) {
  banco_->Executar(
      "CREATE SEQUENCE DERRUBADAS;"
      "CREATE FUNCTION DERRUBAR(VEZES BIGINT) RETURNS BOOLEAN LANGUAGE plpgsql VOLATILE AS $$ BEGIN"
      " IF nextval('DERRUBADAS') <= VEZES THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF;"
      " RETURN TRUE; END $$");
  const struct {
    const char* tabela;  // the table whose reading ends its session
    const char* vezes;   // how many times
    const char* quem;    // whose session: the report's or the price lookup's
  } casos[] = {
      {"MESA", "1", "the open accounts (S2), on the report's session"},
      {"ALIQIMPFIS", "1", "a product's tax"},
      {"ITEMPRECO", "1", "a price, on the price lookup's session"},
      {"MESA", "1000000", "every time"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.tabela) + " " + c.vezes + ": " + c.quem);
    diario_.clear();
    fs::remove(Arquivo());
    const std::string t(c.tabela);
    banco_->Executar("ALTER SEQUENCE DERRUBADAS RESTART; ALTER TABLE " + t + " RENAME TO " + t + "_BASE; CREATE VIEW " + t +
                     " AS SELECT * FROM " + t + "_BASE WHERE DERRUBAR(" + c.vezes + ")");
    const bool escrito = Registro();
    banco_->Executar("DROP VIEW " + t + "; ALTER TABLE " + t + "_BASE RENAME TO " + t);
    EXPECT_NE(banco_->Valor("SELECT last_value FROM DERRUBADAS"), "1") << "the session was never ended";
    if (std::string_view(c.vezes) == "1") {
      ASSERT_TRUE(escrito) << ::testing::PrintToString(diario_);
      EXPECT_EQ(teste::LerArquivo(Arquivo()), teste::LerArquivo(KX_FIXTURES_DIR "/jov/relatorios/registro_paf_0007.txt"));
      EXPECT_TRUE(diario_.empty()) << ::testing::PrintToString(diario_);
    } else {
      EXPECT_FALSE(escrito);
      EXPECT_FALSE(fs::exists(Arquivo()));
      ASSERT_EQ(diario_.size(), 1u) << ::testing::PrintToString(diario_);
      EXPECT_EQ(diario_[0].rfind("RegistroPaf n\xE3o gerado: ", 0), 0u) << diario_[0];
      EXPECT_NE(diario_[0].find("terminating connection"), std::string::npos) << diario_[0];
    }
  }
}

// A product without a price for the sale is listed at 0; a price lookup
// that fails on the server fails the file, which would list 0 where the
// shop has prices.
TEST_F(RegistroPafServidor, AProductWithoutAPriceHasZeroAndAFailedLookupWritesNothing) {
  ASSERT_TRUE(Registro()) << ::testing::PrintToString(diario_);
  const auto p2 = Linhas("P2");
  ASSERT_EQ(p2.size(), 6u);
  EXPECT_EQ(p2[2].substr(16, 14) + p2[2].substr(108), "03.001        000000000000");  // no price in the table
  EXPECT_EQ(p2[5].substr(16, 14) + p2[5].substr(108), "07.001        000000000000");  // outside its sale hours
  EXPECT_EQ(p2[1].substr(16, 14) + p2[1].substr(108), "02.001        000000000450");

  fs::remove(Arquivo());
  banco_->Executar("ALTER TABLE ITEMPRECO RENAME TO ITEMPRECO_ANTIGA");
  EXPECT_FALSE(Registro());
  EXPECT_FALSE(fs::exists(Arquivo()));
  ASSERT_EQ(diario_.size(), 1u) << ::testing::PrintToString(diario_);
  EXPECT_EQ(diario_[0].rfind("RegistroPaf n\xE3o gerado: Pre\xE7o do produto 1001 n\xE3o consultado: ", 0), 0u) << diario_[0];
  EXPECT_NE(diario_[0].find("\"itempreco\" does not exist"), std::string::npos) << diario_[0];
}

// A store or a tax that the server fails to give fails the file: without
// the store every price would come from the branch's table, without the tax
// the product would be written untaxed. A store or a tax that is not there
// leaves the store empty (the branch's prices) and the product untaxed.
TEST_F(RegistroPafServidor, AStoreOrATaxThatCannotBeReadFailsTheFileOneThatIsNotThereDoesNot) {
  const struct {
    const char* tabela;
    const char* colunas;  // the view's columns, one of which fails for one row
    const char* linha;    // the log line's start after the report's name
  } casos[] = {
      {"ALIQIMPFIS",
       "CDFILIAL, CDPRODUTO, CDIMPOSTO, IDTPIMPOSFIS,"
       " CASE WHEN CDPRODUTO = '1003' THEN VRPEALIMPFIS / 0 ELSE VRPEALIMPFIS END AS VRPEALIMPFIS",
       "Al\xEDquota do produto 1003 n\xE3o consultada: "},
      {"CAIXA", "CDFILIAL, CDCAIXA, CAST(LENGTH(CDLOJA) / 0 AS VARCHAR) AS CDLOJA",
       "Loja do caixa 001 n\xE3o consultada: "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tabela);
    diario_.clear();
    const std::string t(c.tabela);
    banco_->Executar("ALTER TABLE " + t + " RENAME TO " + t + "_T; CREATE VIEW " + t + " AS SELECT " + c.colunas +
                     " FROM " + t + "_T");
    EXPECT_FALSE(Registro());
    banco_->Executar("DROP VIEW " + t + "; ALTER TABLE " + t + "_T RENAME TO " + t);
    EXPECT_TRUE(fs::is_empty(pasta_)) << "a file or a temporary is left";
    ASSERT_EQ(diario_.size(), 1u) << ::testing::PrintToString(diario_);
    EXPECT_EQ(diario_[0].rfind("RegistroPaf n\xE3o gerado: " + std::string(c.linha), 0), 0u) << diario_[0];
    EXPECT_NE(diario_[0].find("division by zero"), std::string::npos) << diario_[0];
  }
  // Not there: the register has no row, product 1003 no tax.
  banco_->Executar("DELETE FROM CAIXA; DELETE FROM ALIQIMPFIS WHERE CDPRODUTO = '1003'");
  diario_.clear();
  ASSERT_TRUE(Registro()) << ::testing::PrintToString(diario_);
  const auto p2 = Linhas("P2");
  ASSERT_EQ(p2.size(), 6u);
  EXPECT_EQ(p2[2].substr(16, 14) + p2[2].substr(103, 5), "03.001        N0000");
}

// The catalogue the branch's sale parameters choose, as the products of
// the list.
TEST_F(RegistroPafServidor, TheBranchsSettingsChooseItsCatalogue) {
  banco_->Executar(
      "INSERT INTO PRODMODFILI VALUES ('0007', '1002'), ('0007', '1004'), ('0007', '1005');"
      "INSERT INTO PRODUTOSEG VALUES ('S1', '1001'), ('S1', '1003'), ('S1', '1005');"
      "UPDATE PRODUTO SET IDPRODATIVPR = 'N' WHERE CDPRODUTO = '1003';"
      "UPDATE PRODUTO SET IDPRODATIVPR = 'S' WHERE CDPRODUTO = '1005';"
      "INSERT INTO GRUPPROD VALUES ('G1', 'PDV');"
      "INSERT INTO PRSUBGRPROD VALUES ('G1', '1001', 'P'), ('G1', '1002', 'P'), ('G1', '1004', '0007'),"
      " ('G1', '1006', '0008')");
  struct Caso {
    const char* ajuste;
    const char* produtos;
  };
  const Caso casos[] = {
      // 1: no group, no segment: every product of the highest level
      {"", "1001 1002 1003 1004 1006 1007"},
      // 2: product models of the highest level, whatever the segment and the group
      {"UPDATE PARAVEND SET IDUTILMODPROD = 'S', CDGRPRODPDV = 'G1'; UPDATE FILIAL SET CDSEGMER = 'S1'", "1002 1004"},
      // 3: the segment's active products, of any level
      {"UPDATE FILIAL SET CDSEGMER = 'S1'", "1001 1005"},
      // 4: the group's products for every branch or for this one
      {"UPDATE PARAVEND SET CDGRPRODPDV = 'G1'", "1001 1002 1004"},
      // 5: both
      {"UPDATE PARAVEND SET CDGRPRODPDV = 'G1'; UPDATE FILIAL SET CDSEGMER = 'S1'", "1001"},
  };
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    banco_->Executar("UPDATE PARAVEND SET IDUTILMODPROD = 'N', CDGRPRODPDV = NULL; UPDATE FILIAL SET CDSEGMER = NULL");
    if (*casos[i].ajuste) banco_->Executar(casos[i].ajuste);
    MontarProdutosComPreco(*dtm_, "0007", "001");
    std::string produtos;
    platform::data::ClientDataSet& lista = *dtm_->paf.cdsProdutosRev;
    for (lista.First(); !lista.Eof(); lista.Next())
      produtos += (produtos.empty() ? "" : " ") + lista.FieldByName("CDPRODUTO").AsString();
    EXPECT_EQ(produtos, casos[i].produtos) << "case " << i + 1;
  }
}

TEST_F(RegistroPafServidor, TheListTakesTheFiscalNameCutsTextsToTheTablesWidthsAndDropsTheDots) {
  banco_->Executar("UPDATE PRODUTO SET NMPRODIMPFIS = RPAD('Suco natural de laranja', 60, '.') WHERE CDPRODUTO = '1006'");
  MontarProdutosComPreco(*dtm_, "0007", "001");
  platform::data::ClientDataSet& lista = *dtm_->paf.cdsProdutosRev;
  std::vector<std::string> nomes, cest;
  for (lista.First(); !lista.Eof(); lista.Next()) {
    nomes.push_back(lista.FieldByName("NMPRODUTO").AsString());
    cest.push_back(lista.FieldByName("CDCEST").AsString());
  }
  ASSERT_EQ(nomes.size(), 6u);
  EXPECT_EQ(nomes[0], "P\xE3o de queijo");
  EXPECT_EQ(nomes[1], "REFRIGERANTE LATA 350ML");
  EXPECT_EQ(nomes[4], "Suco natural de laranja" + std::string(27, '.'));
  EXPECT_EQ(cest[0], "1706200");
  EXPECT_EQ(cest[2], "");
}


// A value the session's encoding lacks in a row read whole (the company,
// the branch, a kind of payment of A2, a product of the list) fails the
// file with the server's reason, leaves the folder empty and the session
// out of any transaction: the next run, the value mended, writes the file
// as worked out by hand.
TEST_F(RegistroPafServidor, AValueTheEncodingLacksInARowReadWholeFailsTheFileAndTheNextRunIsWhole) {
  const struct {
    const char* tabela;
    const char* coluna;
    const char* onde;
  } casos[] = {
      {"EMPRESA", "NMRAZSOCEMPR", "CDEMPRESA = '7'"},
      {"FILIAL", "CDINSCMUNI", "CDFILIAL = '0007'"},
      {"TIPORECE", "NMTIPORECE", "CDTIPORECE = 'CRT'"},
      {"PRODUTO", "NMPRODIMPFIS", "CDPRODUTO = '1001'"},
      {"PRODUTO", "SGUNIDADE", "CDPRODUTO = '1003'"},
  };
  const std::string golden = teste::LerArquivo(KX_FIXTURES_DIR "/jov/relatorios/registro_paf_0007.txt");
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.tabela) + "." + c.coluna);
    const std::string antes =
        banco_->Valor("SELECT " + std::string(c.coluna) + " FROM " + c.tabela + " WHERE " + c.onde);
    banco_->Executar("UPDATE " + std::string(c.tabela) + " SET " + c.coluna + " = LEFT(" + c.coluna +
                     ", 1) || CHR(9749) WHERE " + c.onde);
    diario_.clear();
    EXPECT_FALSE(Registro());
    EXPECT_TRUE(fs::is_empty(pasta_)) << "a file or a temporary is left";
    ASSERT_EQ(diario_.size(), 1u) << ::testing::PrintToString(diario_);
    EXPECT_NE(diario_[0].find("has no equivalent in encoding \"WIN1252\""), std::string::npos) << diario_[0];
    // The library's session, asked its number, is as idle as before.
    const auto pid = dtm_->netJOV->Inner().Engine().Run("SELECT CAST(pg_backend_pid() AS VARCHAR)", {});
    EXPECT_EQ(banco_->Valor("SELECT state FROM pg_stat_activity WHERE pid = " +
                            dt::VarToStr(pid.at(0).rows.at(0).at(0))),
              "idle");
    banco_->Executar("UPDATE " + std::string(c.tabela) + " SET " + c.coluna + " = '" + antes + "' WHERE " + c.onde);
    diario_.clear();
    ASSERT_TRUE(Registro()) << ::testing::PrintToString(diario_);
    EXPECT_EQ(teste::LerArquivo(Arquivo()), golden);
    fs::remove(Arquivo());
  }
}

}  // namespace
}  // namespace jov
