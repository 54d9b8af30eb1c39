// Failures part-way through each query that a report reads forward, on the
// test server: a value that the session's Windows-1252 lacks at the first
// row, at row 1,001 (the first of the second block the server cursor
// gives) and at row 100,001; the session ended from outside at row 1,001;
// a statement time-out while the rows are read. Each fails its report with
// -1 and the server's reason in one line, leaves no file and no temporary,
// and the query holds one row at a time until then.

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jov/reports/ModuloServidor.hpp"

namespace jov {
namespace {

namespace fs = std::filesystem;
namespace dt = platform::component;
using platform::data::DataSetEvent;

// "CAFÉ ☕", made by the server: the cup has no Windows-1252 byte.
constexpr const char* kSemEquivalente = "('CAF' || CHR(201) || ' ' || CHR(9749))";
constexpr const char* kMotivoCodificacao =
    "character with byte sequence 0xe2 0x98 0x95 in encoding \"UTF8\" has no equivalent in encoding \"WIN1252\"";

// Where the row that fails sorts among the others of its query.
enum class Lugar { Primeiro, Ultimo };

std::string N(long n) { return std::to_string(n); }

// The statistics of the tables the rows went into (of this test's schema
// only: an ANALYZE of the whole database reaches the schemas that other
// tests drop meanwhile).
constexpr const char* kAnalisar =
    ";ANALYZE VENDA; ANALYZE ITEMVENDA; ANALYZE PRODUTO; ANALYZE POSESTATU; ANALYZE VENDAREST; ANALYZE COMANDAVEN;"
    "ANALYZE ITCOMANDAVEN";

// One query that a report reads forward: the report that reads it, the
// query, its record, the rows `n` more of it (SQL), the row that fails
// (SQL, first or last of the query), and a table it reads that no earlier
// query of its report reads in the same statement.
struct Leitura {
  const char* nome;
  const char* relatorio;
  std::function<TXQuery&(TdtmJOV&)> consulta;
  const char* registro;
  std::function<std::string(long n)> mais;
  std::function<std::string(Lugar)> falha;
  const char* tabela;
};

void PrintTo(const Leitura& l, std::ostream* os) { *os << l.nome; }

// The access key of a document of this shop: series 001, emission kind
// `emissao` at character 35, `n` in its number.
std::string Chave(const std::string& n, char emissao) {
  return "'3526034567890100012365001' || LPAD(" + n + ", 9, '0') || '" + emissao + "' || LPAD(" + n +
         ", 8, '0') || '7'";
}

// NFC-e documents of the period, each with one item of product 1001;
// `emissao` '1' normal, '9' in contingency.
std::string Documentos(long n, char emissao, const std::string& caixa) {
  return "INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, IDTPEMISVEND, NRACESSONFCE,"
         "                   NRNOTAFISCALCE, DTEMISSAONFCE)"
         " SELECT '0007', '" + caixa + "' || LPAD(CAST(n % 100 AS VARCHAR), 2, '0'), LPAD(CAST(n / 100 AS VARCHAR), 6, '0'),"
         "        D, 'O', 'N', " + Chave("CAST(n AS VARCHAR)", emissao) + ", CAST(n AS VARCHAR), D"
         " FROM (SELECT n, TIMESTAMP '2026-03-05 08:00:00' + n * INTERVAL '1 second' AS D"
         "       FROM generate_series(1, " + N(n) + ") AS n) G;"
         "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, NRSEQUITVEND, CDPRODUTO, QTPRODVEND, VRUNITVEND)"
         " SELECT CDFILIAL, CDCAIXA, NRSEQVENDA, '001', '1001', 1, 1.00 FROM VENDA WHERE CDCAIXA LIKE '" + caixa + "%';";
}

// The day and time of a row that sorts first or last in the period.
std::string Momento(Lugar l) {
  return l == Lugar::Primeiro ? "TIMESTAMP '2026-03-01 00:00:00'" : "TIMESTAMP '2026-03-09 23:59:59'";
}

// A product below the highest level, so in no product or stock record,
// whose name has no Windows-1252 byte.
constexpr const char* kProdutoSemEquivalente =
    "INSERT INTO PRODUTO (CDPRODUTO, NMPRODUTO, CDARVPROD, CDNVPRODUTO, SGUNIDADE) VALUES ('BAIXO', ";

const Leitura kLeituras[] = {
    {"Z4", "VendasCPFCNPJ", [](TdtmJOV& m) -> TXQuery& { return *m.adqVendaCPFCNPJ; }, "Z4",
     [](long n) {
       return "INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, NRINSCRCONS)"
              " SELECT '0007', 'Z' || LPAD(CAST(n % 100 AS VARCHAR), 2, '0'), LPAD(CAST(n / 100 AS VARCHAR), 6, '0'),"
              "        TIMESTAMP '2026-03-05 10:00:00', 'O', CAST(10000000000 + n AS VARCHAR)"
              " FROM generate_series(1, " + N(n) + ") AS n;"
              "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, QTPRODVEND, VRUNITVEND)"
              " SELECT CDFILIAL, CDCAIXA, NRSEQVENDA, 1, 1.00 FROM VENDA WHERE CDCAIXA LIKE 'Z%'";
     },
     [](Lugar l) {
       // The customer's number, as the file writes it (zeros in front up
       // to 14), sorts before every other, or after.
       return std::string("INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, NRINSCRCONS)"
                          " VALUES ('0007', 'FAL', '000001', TIMESTAMP '2026-03-05 10:00:00', 'O', '") +
              (l == Lugar::Primeiro ? "!" : "~~~~~~~~~") + "' || " + kSemEquivalente +
              ");"
              "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, QTPRODVEND, VRUNITVEND)"
              " VALUES ('0007', 'FAL', '000001', 1, 1.00)";
     },
     "ITEMVENDA"},
    {"W4", "RequisicaoExterna", [](TdtmJOV& m) -> TXQuery& { return *m.adqReqExterna; }, "W4",
     [](long n) {
       return "INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, NRREQEXTVND, NRCOMANDAVND,"
              "                   DSCOMANDAVND, IDORIGEMVENDA)"
              " SELECT '0007', 'W' || LPAD(CAST(n % 100 AS VARCHAR), 2, '0'), LPAD(CAST(n / 100 AS VARCHAR), 6, '0'),"
              "        TIMESTAMP '2026-03-05 10:00:00', 'O', LPAD(CAST(n AS VARCHAR), 9, '0'), CAST(n AS VARCHAR),"
              "        'DLV_' || n, 'IFD'"
              " FROM generate_series(1, " + N(n) + ") AS n;"
              "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, QTPRODVEND, VRUNITVEND)"
              " SELECT CDFILIAL, CDCAIXA, NRSEQVENDA, 1, 1.00 FROM VENDA WHERE CDCAIXA LIKE 'W%'";
     },
     [](Lugar l) {
       return std::string("INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, NRREQEXTVND,"
                          "                   NRCOMANDAVND, DSCOMANDAVND, IDORIGEMVENDA)"
                          " VALUES ('0007', 'FAL', '000001', TIMESTAMP '2026-03-05 10:00:00', 'O', '") +
              (l == Lugar::Primeiro ? "!" : "~") + "' || " + kSemEquivalente +
              ", 'X', 'DLV_X', 'IFD');"
              "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, QTPRODVEND, VRUNITVEND)"
              " VALUES ('0007', 'FAL', '000001', 1, 1.00)";
     },
     "VENDA"},
    {"E2", "RegistroPaf", [](TdtmJOV& m) -> TXQuery& { return *m.paf.produtoBanco.consulta; }, "E2",
     [](long n) {
       // Products of the highest level with 10,000 stock positions each.
       return "INSERT INTO PRODUTO (CDPRODUTO, NMPRODUTO, CDARVPROD, CDNVPRODUTO, SGUNIDADE)"
              " SELECT '0E' || p, 'ESTOQUE ' || p, '0E.' || p, 3, 'UN'"
              " FROM generate_series(0, (" + N(n) + " - 1) / 10000) AS p;"
              "INSERT INTO POSESTATU (CDFILIAL, CDALMOXARIFE, CDPRODUTO, QTTOTALESTOQ)"
              " SELECT '0007', LPAD(CAST(n % 10000 AS VARCHAR), 4, '0'), '0E' || (n / 10000), 1"
              " FROM generate_series(0, " + N(n) + " - 1) AS n";
     },
     [](Lugar l) {
       // Its fiscal name, which the product records read, is whole.
       return std::string("INSERT INTO PRODUTO (CDPRODUTO, NMPRODUTO, NMPRODIMPFIS, CDARVPROD, CDNVPRODUTO, SGUNIDADE)"
                          " VALUES ('") +
              (l == Lugar::Primeiro ? "!FAL" : "~FAL") + "', " + kSemEquivalente + ", 'CAFE', '09.009', 3, 'UN')";
     },
     "PRODUTO"},
    {"S2", "RegistroPaf", [](TdtmJOV& m) -> TXQuery& { return *m.paf.s2Open.consulta; }, "S2",
     [](long n) {
       return "INSERT INTO VENDAREST (CDFILIAL, NRVENDAREST, DTHRABERMESA, NRMESA)"
              " SELECT '0007', 'S' || LPAD(CAST(n AS VARCHAR), 5, '0'), TIMESTAMP '2026-03-05 10:00:00', '12'"
              " FROM generate_series(1, " + N(n) + ") AS n;"
              "INSERT INTO COMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, DSCOMANDA, IDORGCMDVENDA)"
              " SELECT CDFILIAL, NRVENDAREST, 'C', 'CONTA', 'MES_FOS' FROM VENDAREST WHERE NRVENDAREST LIKE 'S%';"
              "INSERT INTO ITCOMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, QTPRODCOMVEN, VRPRECCOMVEN, CDPRODUTO,"
              "                          NRPRODCOMVEN)"
              " SELECT CDFILIAL, NRVENDAREST, 'C', 1, 1.00, '1001', '1' FROM VENDAREST WHERE NRVENDAREST LIKE 'S%'";
     },
     [](Lugar l) {
       return "INSERT INTO VENDAREST (CDFILIAL, NRVENDAREST, DTHRABERMESA, NRMESA) VALUES ('0007', 'FAL', " +
              Momento(l) +
              ", '12');"
              "INSERT INTO COMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, DSCOMANDA, IDORGCMDVENDA)"
              " VALUES ('0007', 'FAL', 'C', " + kSemEquivalente + ", 'MES_FOS');"
              "INSERT INTO ITCOMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, QTPRODCOMVEN, VRPRECCOMVEN, CDPRODUTO,"
              "                          NRPRODCOMVEN) VALUES ('0007', 'FAL', 'C', 1, 1.00, '1001', '1')";
     },
     "MESA"},
    {"S3", "RegistroPaf", [](TdtmJOV& m) -> TXQuery& { return *m.paf.s3.consulta; }, "S3",
     [](long n) {
       // Accounts of 1,000 items each.
       return "INSERT INTO VENDAREST (CDFILIAL, NRVENDAREST, DTHRABERMESA, NRMESA)"
              " SELECT '0007', 'S3' || LPAD(CAST(c AS VARCHAR), 3, '0'), TIMESTAMP '2026-03-05 10:00:00', '12'"
              " FROM generate_series(0, (" + N(n) + " - 1) / 1000) AS c;"
              "INSERT INTO COMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, DSCOMANDA, IDORGCMDVENDA)"
              " SELECT CDFILIAL, NRVENDAREST, 'C', 'CONTA', 'MES_FOS' FROM VENDAREST WHERE NRVENDAREST LIKE 'S3%';"
              "INSERT INTO ITCOMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, QTPRODCOMVEN, VRPRECCOMVEN, CDPRODUTO,"
              "                          NRPRODCOMVEN)"
              " SELECT '0007', 'S3' || LPAD(CAST(n / 1000 AS VARCHAR), 3, '0'), 'C', 1, 1.00, '1001',"
              "        LPAD(CAST(n % 1000 AS VARCHAR), 4, '0')"
              " FROM generate_series(0, " + N(n) + " - 1) AS n";
     },
     [](Lugar l) {
       return std::string(kProdutoSemEquivalente) + kSemEquivalente +
              ", '09.009', 1, 'UN');"
              "INSERT INTO VENDAREST (CDFILIAL, NRVENDAREST, DTHRABERMESA, NRMESA) VALUES ('0007', 'FAL', " +
              Momento(l) +
              ", '12');"
              "INSERT INTO COMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, DSCOMANDA, IDORGCMDVENDA)"
              " VALUES ('0007', 'FAL', 'C', 'CONTA', 'MES_FOS');"
              "INSERT INTO ITCOMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, QTPRODCOMVEN, VRPRECCOMVEN, CDPRODUTO,"
              "                          NRPRODCOMVEN) VALUES ('0007', 'FAL', 'C', 1, 1.00, 'BAIXO', '1')";
     },
     "ITCOMANDAVEN"},
    {"J1", "RegistroPaf", [](TdtmJOV& m) -> TXQuery& { return *m.paf.nfceJ1.consulta; }, "J1",
     [](long n) { return Documentos(n, '1', "J"); },
     [](Lugar l) {
       // The document's cancelling key, which only its query reads.
       return "INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, IDTPEMISVEND, NRACESSONFCE,"
              "                   NRACESSOCANC, NRNOTAFISCALCE, DTEMISSAONFCE) VALUES ('0007', 'FAL', '000001', " +
              Momento(l) + ", 'O', 'N', " + Chave("'1'", '1') + ", " + kSemEquivalente + ", '1', " + Momento(l) +
              ");"
              "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, NRSEQUITVEND, CDPRODUTO, QTPRODVEND, VRUNITVEND)"
              " VALUES ('0007', 'FAL', '000001', '001', '1001', 1, 1.00)";
     },
     "ITEMVENDA"},
    {"J2", "RegistroPaf", [](TdtmJOV& m) -> TXQuery& { return *m.paf.nfceJ2.consulta; }, "J2",
     [](long n) { return Documentos(n, '9', "K"); },
     [](Lugar l) {
       return std::string(kProdutoSemEquivalente) + kSemEquivalente +
              ", '09.009', 1, 'UN');"
              "INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, IDTPEMISVEND, NRACESSONFCE,"
              "                   NRNOTAFISCALCE, DTEMISSAONFCE) VALUES ('0007', 'FAL', '000001', " +
              Momento(l) + ", 'O', 'N', " + Chave("'1'", '9') + ", '1', " + Momento(l) +
              ");"
              "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, NRSEQUITVEND, CDPRODUTO, QTPRODVEND, VRUNITVEND)"
              " VALUES ('0007', 'FAL', '000001', '001', 'BAIXO', 1, 1.00)";
     },
     "ITVENDAIMPOS"},
};

class FalhasNaLeituraServidor : public teste::ModuloServidor, public ::testing::WithParamInterface<Leitura> {
 protected:
  FalhasNaLeituraServidor() : ModuloServidor("registro_dados.sql", "10/03/2026 14:00:00", "jov_falhas_leitura") {}

  bool Gerar(std::string_view relatorio) {
    const std::string r(relatorio);
    if (r == "VendasCPFCNPJ") return dtm_->GerarVendasCPFCNPJ("0007", "T", "03/2026", "P", "1", pasta_, "X.txt");
    if (r == "RequisicaoExterna")
      return dtm_->GerarRequisicaoExterna("0007", "01/03/2026", "09/03/2026", "P", "1", pasta_, "X.txt");
    return dtm_->GerarRegistroPaf("0007", "001", "01/03/2026", "09/03/2026", pasta_, "X.txt");
  }
  // The records of one type in the shop's own file (none when the report
  // finds nothing to write).
  std::size_t Registros(const Leitura& l) {
    std::size_t n = 0;
    if (Gerar(l.relatorio)) {
      const std::string t = teste::LerArquivo(pasta_ + "X.txt");
      for (std::size_t pos = 0; (pos = t.find(std::string("\r\n") + l.registro, pos)) != std::string::npos; pos += 2) ++n;
      fs::remove(pasta_ + "X.txt");
    }
    diario_.clear();
    return n;
  }
  // The rows the query gave, counted as they come.
  void Contar(TXQuery& q, std::size_t& linhas) {
    q.events[static_cast<std::size_t>(DataSetEvent::AfterScroll)] = [&linhas](dt::Component&) { ++linhas; };
    q.ApplyInner();
  }
  // The report failed with one line naming it and holding `motivo`, and
  // left nothing in the folder.
  void Falhou(const Leitura& l, bool gerado, std::string_view motivo) {
    EXPECT_FALSE(gerado);
    ASSERT_EQ(diario_.size(), 1u) << ::testing::PrintToString(diario_);
    EXPECT_EQ(diario_[0].rfind(std::string(l.relatorio) + " n\xE3o gerado: ", 0), 0u) << diario_[0];
    EXPECT_NE(diario_[0].find(motivo), std::string::npos) << diario_[0];
    EXPECT_TRUE(fs::is_empty(pasta_)) << "a file or a temporary is left";
  }
};

TEST_P(FalhasNaLeituraServidor, AValueTheEncodingLacksAtRowOneOneThousandAndOneOrAHundredThousandAndOneFailsTheReport) {
  const Leitura& l = GetParam();
  const std::size_t daLoja = Registros(l);
  for (const long posicao : {1L, 1001L, 100001L}) {
    SCOPED_TRACE("row " + N(posicao));
    Abrir(teste::EnderecoServidor::DoAmbiente());
    const long antes = posicao - 1;
    if (antes > 0) banco_->Executar(l.mais(antes - static_cast<long>(daLoja)));
    banco_->Executar(l.falha(antes == 0 ? Lugar::Primeiro : Lugar::Ultimo) + kAnalisar);
    TXQuery& q = l.consulta(*dtm_);
    std::size_t linhas = 0;
    Contar(q, linhas);
    Falhou(l, Gerar(l.relatorio), kMotivoCodificacao);
    EXPECT_EQ(linhas, static_cast<std::size_t>(antes));  // every row before it was read, then it failed
    ASSERT_NE(q.Inner(), nullptr);
    EXPECT_LE(q.Inner()->PeakHeld().rows, 1u);
  }
}

// An operator's pg_terminate_backend from another session at row 1,001,
// in the run and in the run made again on new sessions.
TEST_P(FalhasNaLeituraServidor, ASessionEndedFromOutsideAtRowOneThousandAndOneFailsTheReport) {
  const Leitura& l = GetParam();
  banco_->Executar(l.mais(2000) + kAnalisar);
  TXQuery& q = l.consulta(*dtm_);
  int terminadas = 0;
  q.events[static_cast<std::size_t>(DataSetEvent::AfterScroll)] = [&](dt::Component& sender) {
    if (static_cast<platform::data::DbDataSet&>(sender).RecNo() != 1000) return;
    const auto pid = dtm_->netJOV->Inner().Engine().Run("SELECT CAST(pg_backend_pid() AS VARCHAR)", {});
    const std::string sessao = dt::VarToStr(pid.at(0).rows.at(0).at(0));
    ASSERT_EQ(banco_->Valor("SELECT CAST(pg_terminate_backend(" + sessao + ") AS VARCHAR)"), "true");
    // The session is gone once the server no longer lists it.
    while (banco_->Valor("SELECT CAST(COUNT(*) AS VARCHAR) FROM pg_stat_activity WHERE pid = " + sessao) != "0")
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ++terminadas;
  };
  q.ApplyInner();
  Falhou(l, Gerar(l.relatorio), "terminating connection");
  EXPECT_EQ(terminadas, 2);
}

// The query's table read through a view that waits a minute while the
// session says so; the session is given a statement time-out of 300 ms and
// told to wait just before the query opens.
TEST_P(FalhasNaLeituraServidor, AStatementTimeOutWhileTheRowsAreReadFailsTheReport) {
  const Leitura& l = GetParam();
  const std::string t = l.tabela;
  banco_->Executar(
      l.mais(2000) + kAnalisar +
      ";CREATE FUNCTION KX_ESPERA() RETURNS BOOLEAN LANGUAGE plpgsql VOLATILE AS $$ BEGIN"
      "   IF current_setting('kx.esperar', true) = 'sim' THEN PERFORM pg_sleep(60); END IF; RETURN TRUE; END $$;"
      "ALTER TABLE " + t + " RENAME TO " + t + "_BASE;"
      "CREATE VIEW " + t + " AS SELECT * FROM " + t + "_BASE WHERE KX_ESPERA()");
  TXQuery& q = l.consulta(*dtm_);
  int abertas = 0;
  q.events[static_cast<std::size_t>(DataSetEvent::BeforeOpen)] = [&](dt::Component&) {
    // result dropped: settings; the rows they give are not read
    (void)dtm_->netJOV->Inner().Engine().Run(
        "SELECT set_config('statement_timeout', '300', false), set_config('kx.esperar', 'sim', false)", {});
    ++abertas;
  };
  q.ApplyInner();
  Falhou(l, Gerar(l.relatorio), "canceling statement due to statement timeout");
  EXPECT_EQ(abertas, 1);
}

INSTANTIATE_TEST_SUITE_P(Consultas, FalhasNaLeituraServidor, ::testing::ValuesIn(kLeituras),
                         [](const ::testing::TestParamInfo<Leitura>& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace jov
