// Every table of the shop, in turn, refused to the library: its SELECT right
// revoked, or the table locked by another session while the library's
// sessions have a statement time-out. Each of the three reports then writes
// the same file as with the table at hand (it does not read the table) or
// fails with -1 and the server's reason in one line, leaving no file: never
// a file of other figures, nor "nothing to write" for a query that did not
// run.

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jov/reports/ModuloServidor.hpp"

namespace jov {
namespace {

namespace fs = std::filesystem;

class TabelaRecusadaServidor : public teste::ModuloServidor {
 protected:
  // Both shops: the sales and requisitions of branch 0001, the restaurant
  // of branch 0007.
  TabelaRecusadaServidor()
      : ModuloServidor(std::vector<std::string>{"loja.sql", "registro_dados.sql"}, "10/03/2026 14:00:00",
                       "jov_tabela_recusada") {}

  struct Relatorio {
    const char* nome;
    bool (TabelaRecusadaServidor::*gerar)();
  };
  bool Vendas() { return dtm_->GerarVendasCPFCNPJ("0001", "T", "01/2026", "P", "1", pasta_, "X.txt"); }
  bool Requisicoes() { return dtm_->GerarRequisicaoExterna("0001", "15/01/2026", "16/01/2026", "P", "1", pasta_, "X.txt"); }
  bool Registro() { return dtm_->GerarRegistroPaf("0007", "001", "01/03/2026", "09/03/2026", pasta_, "X.txt"); }
  static constexpr Relatorio kRelatorios[] = {{"VendasCPFCNPJ", &TabelaRecusadaServidor::Vendas},
                                              {"RequisicaoExterna", &TabelaRecusadaServidor::Requisicoes},
                                              {"RegistroPaf", &TabelaRecusadaServidor::Registro}};

  // Each report's file with every table at hand.
  void SetUp() override {
    ModuloServidor::SetUp();
    if (IsSkipped()) return;
    Guardar();
  }
  void Guardar() {
    for (const Relatorio& r : kRelatorios) {
      ASSERT_TRUE((this->*r.gerar)()) << r.nome << ::testing::PrintToString(diario_);
      arquivos_[r.nome] = teste::LerArquivo(pasta_ + "X.txt");
      fs::remove(pasta_ + "X.txt");
    }
  }
  std::vector<std::string> Tabelas() {
    std::istringstream nomes(banco_->Valor(
        "SELECT STRING_AGG(table_name, ' ' ORDER BY table_name) FROM information_schema.tables"
        " WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'"));
    std::vector<std::string> t;
    for (std::string n; nomes >> n;) t.push_back(n);
    return t;
  }
  // Every report run with `tabela` refused: its own file, or -1 with one
  // line holding `motivo` and nothing in the folder. Counts the refusals.
  void Conferir(const std::string& tabela, std::string_view motivo) {
    for (const Relatorio& r : kRelatorios) {
      SCOPED_TRACE(std::string(r.nome) + " without " + tabela);
      diario_.clear();
      if ((this->*r.gerar)()) {
        EXPECT_EQ(teste::LerArquivo(pasta_ + "X.txt"), arquivos_[r.nome]);
        EXPECT_TRUE(diario_.empty()) << ::testing::PrintToString(diario_);
        fs::remove(pasta_ + "X.txt");
        continue;
      }
      ++recusados_[r.nome];
      ASSERT_EQ(diario_.size(), 1u) << ::testing::PrintToString(diario_);
      EXPECT_EQ(diario_[0].rfind(std::string(r.nome) + " n\xE3o gerado: ", 0), 0u) << diario_[0];
      EXPECT_NE(diario_[0].find(motivo), std::string::npos) << diario_[0];
      EXPECT_TRUE(fs::is_empty(pasta_)) << "a file or a temporary is left";
    }
  }
  // Every report failed for some table: the refusal reached them.
  void TodosRecusados() {
    for (const Relatorio& r : kRelatorios) EXPECT_GT(recusados_[r.nome], 0) << r.nome;
  }

  std::map<std::string, std::string> arquivos_;
  std::map<std::string, int> recusados_;
};

TEST_F(TabelaRecusadaServidor, ATableWhoseSelectRightIsRevokedGivesTheSameFileOrFailsWithTheReason) {
  for (const std::string& t : Tabelas()) {
    banco_->Executar("REVOKE SELECT ON " + t + " FROM CURRENT_USER");
    Conferir(t, "permission denied for table " + t);
    banco_->Executar("GRANT SELECT ON " + t + " TO CURRENT_USER");
  }
  TodosRecusados();
}

TEST_F(TabelaRecusadaServidor, ATableLockedUnderAStatementTimeOutGivesTheSameFileOrFailsWithTheReason) {
  // The library's sessions wait 300 ms for a statement at most (the files
  // to compare with were written without that limit); the lock is taken by
  // the test's own session, in a transaction it keeps open.
  Abrir(teste::EnderecoServidor::DoAmbiente(), "SET statement_timeout = 300");
  for (const std::string& t : Tabelas()) {
    banco_->Executar("BEGIN; LOCK TABLE " + t + " IN ACCESS EXCLUSIVE MODE");
    Conferir(t, "canceling statement due to statement timeout");
    banco_->Executar("ROLLBACK");
  }
  TodosRecusados();
}

}  // namespace
}  // namespace jov
