// The error translation against the real errors of the test server: a
// unique key, a missing parent, a parent still referenced, a required
// column, each through the shop's tables and their display names.
#include <gtest/gtest.h>

#include "jov/datamodule/Srv_Kalvori.hpp"
#include "jov/configuration/Srv_Registro.hpp"
#include "platform/component/FormBuilder.hpp"
#include "platform/registry/RegFile.hpp"
#include "tests/jov/BancoTeste.hpp"

namespace jov {
namespace {

using platform::component::Component;
using platform::component::Create;
using platform::component::MakeComponent;

// Runs against a live test server and is skipped when none is available. Only UsedDatabase is set,
// so the connection uses PostgreSQL.
class KalvoriServidor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!teste::BancoTeste::Disponivel()) GTEST_SKIP() << "no test server";
    banco_ = std::make_unique<teste::BancoTeste>();
    platform::registry::MemoryStore store(platform::registry::ParseRegFile(
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n"
        "\"UsedDatabase\"=\"POSTGRESQL\"\n"));
    CarregarConfiguracaoRegistro(store, [](std::string_view s) { return std::string(s); });
    modulo_ = MakeComponent<Component>();
    platform::component::FormBuilder form(*modulo_);
    con_ = &form.Add<TXConnection>("netTeste");
    form.Finish();
    // Each connect takes its string from the test database.
    con_->BeforeConnect = [this](Component&) { con_->SetConnectString(banco_->StringConexao()); };
  }
  void TearDown() override { LiberarConfiguracaoRegistro(); }

  // The text for what the statement raises, and the server's own message.
  std::pair<std::string, std::string> Falhar(std::string_view sql) {
    auto& c = Create<TXCommand>(*modulo_);
    c.SetConnection(con_);
    c.SQL().SetText(sql);
    try {
      c.Execute();
    } catch (const std::exception& e) {
      return {TraduzirErroBanco(e, *con_), con_->LastErrorText()};
    }
    ADD_FAILURE() << "accepted: " << sql;
    return {};
  }

  std::unique_ptr<teste::BancoTeste> banco_;
  platform::component::ComponentPtr<Component> modulo_;
  TXConnection* con_ = nullptr;
};

// Expected layout of a translation: the friendly line, an empty line, a fixed header, another
// empty line, and then the server's own message.
std::string Nativo(std::string_view linha, std::string_view mensagem) {
  return std::string(linha) + "\r\n\r\nErro nativo:\r\n\r\n" + std::string(mensagem);
}

// An insert whose parent sale is missing names the parent table by its display name.
TEST_F(KalvoriServidor, AMissingParentNamesTheParentTable) {
  const auto [texto, nativo] = Falhar(
      "INSERT INTO ITEMVENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, QTPRODVEND, VRUNITVEND) VALUES ('0001', '001', '999999', 1, 1)");
  // Confirms the server failed on the expected foreign key.
  EXPECT_NE(nativo.find("fk_itemvenda_venda"), std::string::npos) << nativo;
  EXPECT_EQ(texto, Nativo("Opera\xE7\xE3o n\xE3o permitida. Existe alguma informa\xE7\xE3o n\xE3o cadastrada na tabela Vendas .",
                          nativo));
}

// Deleting a sale that still has items names both tables by their display names.
TEST_F(KalvoriServidor, AReferencedParentNamesBothTables) {
  const auto [texto, nativo] = Falhar("DELETE FROM VENDA WHERE NRSEQVENDA = '000001' AND CDFILIAL = '0001'");
  EXPECT_EQ(texto, Nativo("Exclus\xE3o n\xE3o permitida. As informa\xE7\xF5" "es da tabela Vendas s\xE3o utilizadas na tabela "
                          "Itens de venda.",
                          nativo));
  // Without display names the tables' own names serve.
  banco_->Executar("DELETE FROM TABELA");
  // With the display-name rows deleted, the server's lowercase table names are used instead.
  const auto [semNomes, nativo2] = Falhar("DELETE FROM FILIAL WHERE CDFILIAL = '0002'");
  EXPECT_EQ(semNomes, Nativo("Exclus\xE3o n\xE3o permitida. As informa\xE7\xF5" "es da tabela filial s\xE3o utilizadas na "
                             "tabela venda.",
                             nativo2));
}

// A duplicate key and a required column each get their fixed text.
TEST_F(KalvoriServidor, ADuplicateKeyAndAMissingColumn) {
  const auto [duplicada, nativo] = Falhar(
      "INSERT INTO VENDA (CDFILIAL, CDCAIXA, NRSEQVENDA, DTENTRVENDA, IDSITUVENDA) VALUES ('0001', '001', '000001', "
      "CURRENT_TIMESTAMP, 'O')");
  EXPECT_EQ(duplicada,
            Nativo("Inclus\xE3o n\xE3o permitida. Esta informa\xE7\xE3o j\xE1 esta cadastrada no sistema.", nativo));
  const auto [requerida, nativo2] = Falhar("INSERT INTO TABELA (NMTABELABD) VALUES (NULL)");
  EXPECT_EQ(requerida, Nativo("Coluna requerida n\xE3o foi informada.", nativo2));
  // An error with no entry: the error's own message.
  const auto [outro, nativo3] = Falhar("SELECT * FROM NAO_EXISTE");
  // An error with no translation passes the server's message through, which names the missing
  // table in lowercase.
  EXPECT_NE(outro.find("nao_existe"), std::string::npos);
}

}  // namespace
}  // namespace jov
