// Date and time columns with a time zone read in the host's zone, the
// shop's, whatever zone the server gives its sessions: the registration
// file of the restaurant is its golden file when every date-time column of
// the shop is a TIMESTAMPTZ, and a sale at 21:00 on 29/02 in the shop is a
// sale of February, while in UTC it is already March.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/jov/reports/ModuloServidor.hpp"

namespace jov {
namespace {

// The process's local zone set to `zona` while it lives, then as it was.
class FusoDoComputador {
 public:
  explicit FusoDoComputador(const char* zona) {
    if (const char* tz = std::getenv("TZ")) anterior_ = tz;
    ::setenv("TZ", zona, 1);
    ::tzset();
  }
  ~FusoDoComputador() {
    if (anterior_) {
      ::setenv("TZ", anterior_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  FusoDoComputador(const FusoDoComputador&) = delete;
  FusoDoComputador& operator=(const FusoDoComputador&) = delete;

 private:
  std::optional<std::string> anterior_;
};

class FusoHorarioServidor : public teste::ModuloServidor {
 protected:
  FusoHorarioServidor() : ModuloServidor("registro_dados.sql", "10/03/2026 14:00:00", "jov_fuso_horario") {}

  // Every date-time column of the shop made one with a zone, each value the
  // same moment as it stood in the shop's zone.
  void ColunasComFuso() {
    banco_->Executar(
        "DO $$ DECLARE c record; BEGIN"
        " FOR c IN SELECT table_name, column_name FROM information_schema.columns"
        "          WHERE table_schema = current_schema() AND data_type = 'timestamp without time zone' LOOP"
        "   EXECUTE format('ALTER TABLE %I ALTER COLUMN %I TYPE TIMESTAMPTZ USING %I AT TIME ZONE %L',"
        "                  c.table_name, c.column_name, c.column_name, 'America/Sao_Paulo');"
        " END LOOP; END $$;"
        "INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA, NRINSCRCONS) VALUES"
        " ('0007', '009', '000001', TIMESTAMPTZ '2028-02-29 21:00:00-03', 'O', '52998224725');"
        "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, NRSEQUITVEND, CDPRODUTO, QTPRODVEND, VRUNITVEND)"
        " VALUES ('0007', '009', '000001', '001', '1001', 1, 4.50)");
    ASSERT_EQ(banco_->Valor("SELECT CAST(COUNT(*) AS VARCHAR) FROM information_schema.columns"
                            " WHERE table_schema = current_schema() AND data_type = 'timestamp without time zone'"),
              "0");
  }
  // The Z4 records of branch 0007 in a month.
  std::vector<std::string> Clientes(std::string_view mes) {
    std::vector<std::string> z4;
    if (!dtm_->GerarVendasCPFCNPJ("0007", "T", mes, "P", "1", pasta_, "Z.txt")) return {"falhou"};
    const std::string t = teste::LerArquivo(pasta_ + "Z.txt");
    for (std::size_t pos = 0, fim; (fim = t.find("\r\n", pos)) != std::string::npos; pos = fim + 2)
      if (t.compare(pos, 2, "Z4") == 0) z4.push_back(t.substr(pos, 30));
    return z4;
  }
};

TEST_F(FusoHorarioServidor, ColumnsWithAZoneAreReadInTheHostsZoneWhateverTheServersSessionZone) {
  const FusoDoComputador fuso("America/Sao_Paulo");
  teste::ServidorProprio proprio;
  ASSERT_TRUE(proprio.Iniciado()) << proprio.Texto();
  {
    // The server's sessions in a zone of their own, as a server set up
    // elsewhere gives them.
    teste::BancoTeste papel(proprio.Endereco(), std::initializer_list<std::string_view>{});
    papel.Executar("ALTER ROLE kx SET TimeZone = 'Asia/Tokyo'");
  }
  const struct {
    const char* caso;
    teste::EnderecoServidor servidor;
    const char* ajustes;
  } casos[] = {
      {"the server in UTC", teste::EnderecoServidor::DoAmbiente(), ""},
      {"the server's sessions in Tokyo", proprio.Endereco(), ""},
      {"the connection's settings in Kiritimati", teste::EnderecoServidor::DoAmbiente(),
       "SET TIME ZONE 'Pacific/Kiritimati'"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Abrir(c.servidor, c.ajustes);
    ColunasComFuso();
    ASSERT_TRUE(dtm_->GerarRegistroPaf("0007", "001", "01/03/2026", "09/03/2026", pasta_, "R.txt"))
        << ::testing::PrintToString(diario_);
    EXPECT_EQ(teste::LerArquivo(pasta_ + "R.txt"),
              teste::LerArquivo(KX_FIXTURES_DIR "/jov/relatorios/registro_paf_0007.txt"));
    // The stock date written is the host's 09/03/2026 00:00 too.
    EXPECT_EQ(banco_->Valor("SELECT STRING_AGG(DISTINCT TO_CHAR(DTHOMOLOGAFOS AT TIME ZONE 'America/Sao_Paulo',"
                            " 'DD/MM/YYYY HH24:MI'), ' ') FROM POSESTATU"),
              "09/03/2026 00:00");
    EXPECT_EQ(Clientes("02/2028"), std::vector<std::string>{"Z40005299822472500000000000450"});
    EXPECT_EQ(Clientes("03/2028"), std::vector<std::string>{});
    EXPECT_TRUE(diario_.empty()) << ::testing::PrintToString(diario_);
  }
}

// A host whose $TZ the C library reads as no zone keeps its clock in UTC,
// where the server would read a number of hours, or a name in other
// letters, as a zone: the report is not written in a zone other than the
// host's, and says why.
TEST_F(FusoHorarioServidor, AHostZoneTheCLibraryReadsAsNoneFailsTheReportWithItsReason) {
  for (const char* zona : {"-03", "america/sao_paulo"}) {
    SCOPED_TRACE(zona);
    const FusoDoComputador fuso(zona);
    Abrir(teste::EnderecoServidor::DoAmbiente());
    EXPECT_EQ(Clientes("02/2028"), std::vector<std::string>{"falhou"});
    EXPECT_EQ(diario_, std::vector<std::string>{"VendasCPFCNPJ n\xE3o gerado: O fuso hor\xE1rio do computador n\xE3o "
                                                "foi identificado"});
  }
}

}  // namespace
}  // namespace jov
