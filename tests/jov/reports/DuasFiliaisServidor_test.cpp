// The three reports of a chain of two branches that number their sales,
// accounts, orders and requisitions from the same start
// (tests/fixtures/jov/banco/duas_filiais.sql), against the test server: each
// file of each branch compared byte for byte with the one worked out by
// hand (tests/fixtures/jov/relatorios/README.md), so a row of the other
// branch, a customer counted twice, or a price of the period that started
// first shows in a field. And an NFC-e without its emission date, which
// fails the report instead of being dated at the calendar's origin.

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/jov/reports/ModuloServidor.hpp"

namespace jov {
namespace {

namespace fs = std::filesystem;

class DuasFiliaisServidor : public teste::ModuloServidor {
 protected:
  DuasFiliaisServidor() : ModuloServidor("duas_filiais.sql", "06/04/2026 10:00:00", "jov_duas_filiais") {}
};

TEST_F(DuasFiliaisServidor, EachBranchsReportsHoldOnlyItsOwnRowsAsWorkedOutByHand) {
  enum class Relatorio { Registro, Requisicoes, Vendas };
  const struct {
    Relatorio relatorio;
    const char* filial;
    const char* golden;
  } casos[] = {
      {Relatorio::Registro, "0010", "registro_paf_0010.txt"},
      {Relatorio::Registro, "0020", "registro_paf_0020.txt"},
      {Relatorio::Requisicoes, "0010", "requisicao_externa_0010.txt"},
      {Relatorio::Requisicoes, "0020", "requisicao_externa_0020.txt"},
      {Relatorio::Vendas, "0010", "vendas_cpfcnpj_0010_042026.txt"},
      {Relatorio::Vendas, "0020", "vendas_cpfcnpj_0020_042026.txt"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.golden);
    diario_.clear();
    bool escrito = false;
    switch (c.relatorio) {
      case Relatorio::Registro:
        escrito = dtm_->GerarRegistroPaf(c.filial, "001", "01/04/2026", "05/04/2026", pasta_, c.golden);
        break;
      case Relatorio::Requisicoes:
        escrito = dtm_->GerarRequisicaoExterna(c.filial, "01/04/2026", "05/04/2026", "Kalvori Pdv A\xE7\xE3o", "2.1.07",
                                               pasta_, c.golden);
        break;
      case Relatorio::Vendas:
        escrito = dtm_->GerarVendasCPFCNPJ(c.filial, "T", "04/2026", "Kalvori Pdv A\xE7\xE3o", "2.1.07", pasta_, c.golden);
        break;
    }
    ASSERT_TRUE(escrito) << ::testing::PrintToString(diario_);
    EXPECT_EQ(teste::LerArquivo(pasta_ + c.golden),
              teste::LerArquivo(std::string(KX_FIXTURES_DIR "/jov/relatorios/") + c.golden));
    EXPECT_TRUE(diario_.empty()) << ::testing::PrintToString(diario_);
  }
}

TEST_F(DuasFiliaisServidor, AnNfceWithoutItsEmissionDateFailsTheReportNamingTheRecordAndField) {
  // 07/04 brings in branch 0010's NFC-e 000006, which has no emission date.
  EXPECT_FALSE(dtm_->GerarRegistroPaf("0010", "001", "01/04/2026", "07/04/2026", pasta_, "R.txt"));
  EXPECT_EQ(diario_, std::vector<std::string>{"RegistroPaf n\xE3o gerado: Campo DTEMISSAONFCE do registro J1 vazio no "
                                              "banco de dados"});
  EXPECT_FALSE(fs::exists(pasta_ + "R.txt"));
  EXPECT_TRUE(fs::is_empty(temporaria_->Caminho()));  // nor a temporary left behind
  // With its date the same period is written.
  banco_->Executar("UPDATE VENDA SET DTEMISSAONFCE = TIMESTAMP '2026-04-07 08:00:00' WHERE NRSEQVENDA = '000006'");
  diario_.clear();
  EXPECT_TRUE(dtm_->GerarRegistroPaf("0010", "001", "01/04/2026", "07/04/2026", pasta_, "R.txt"))
      << ::testing::PrintToString(diario_);
}

}  // namespace
}  // namespace jov
