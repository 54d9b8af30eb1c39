// The automation wrapper against the test server, on the PostgreSQL engine
// kind: the tuning row seen by another session while the member runs and
// gone after it, a member that commits and one that leaves its transaction
// open. Each test has a schema of its own with tests/fixtures/jov/banco/vclcom.sql.
#include <gtest/gtest.h>


#include "jov/automation/VCLCom.hpp"
#include "jov/automation/VCLComCliente.hpp"
#include "jov/automation/VCLComRelatorio.hpp"
#include "tests/jov/BancoTeste.hpp"
#include "tests/jov/automation/VCLComTeste.hpp"

namespace jov {
namespace {

using platform::component::Component;
using platform::component::MakeComponent;
using platform::component::Variant;
using teste::Cliente;
using teste::TdtmCaixa;

constexpr std::string_view kEndereco = teste::kEnderecoCliente;

// The test's own connection, another session than the module's.
class Sessao {
 public:
  explicit Sessao(std::string conexao) : raiz_(MakeComponent<Component>()) {
    platform::component::FormBuilder form(*raiz_);
    con_ = &form.Add<TXConnection>("netSessao");
    form.Finish();
    con_->BeforeConnect = [this, conexao](Component&) { con_->SetConnectString(conexao); };
  }
  void Executar(std::string_view sql) {
    auto c = MakeComponent<TXCommand>();
    c->SetConnection(con_);
    c->SQL().SetText(sql);
    c->Execute();
  }
  // The query, open, for its fields to be read; it lives as long as the session.
  TXQuery& Abrir(std::string_view sql) {
    auto& q = platform::component::Create<TXQuery>(*raiz_);
    q.SetConnection(con_);
    q.SQL().SetText(sql);
    q.Open();
    return q;
  }
  std::int32_t Contar(std::string_view tabela) {
    return Abrir("SELECT COUNT(*) AS N FROM " + std::string(tabela)).FieldByName("N")->AsInteger();
  }

 private:
  platform::component::ComponentPtr<Component> raiz_;
  TXConnection* con_;
};

class VCLComServidor : public teste::VCLComCaixaTeste {
 protected:
  void SetUp() override {
    VCLComCaixaTeste::SetUp();
    if (!teste::BancoTeste::Disponivel()) GTEST_SKIP() << "the test server is not running";
    const std::string_view registro =
        "\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"POSTGRESQL\"\n\"UsedDatabase00007\"=\"POSTGRESQL\"\n"
        "\"TunningID\"=dword:00000001\n";
    banco_ = std::make_unique<teste::BancoTeste>(std::initializer_list<std::string_view>{"vclcom.sql"});
    Montar(registro, banco_->StringConexao());
    sessao_ = std::make_unique<Sessao>(banco_->StringConexao());
  }
  void TearDown() override {
    objeto_.reset();
    modulo_.reset();
    sessao_.reset();
    banco_.reset();
    VCLComCaixaTeste::TearDown();
  }

  std::unique_ptr<teste::BancoTeste> banco_;
  std::unique_ptr<Sessao> sessao_;
};

TEST_F(VCLComServidor, TheTuningRowNamesTheModulesSessionWhileTheMemberRunsAndGoesAfterIt) {
  struct Caso {
    int indice;
    std::string cliente;
    std::string operador, metodo;  // "" for NULL
    std::int32_t dispId;           // 0 for NULL
    bool audsid;
  } casos[] = {
      {1, Cliente(kMarcaCliente, kEndereco, "CAIXA01", "PDV"), "", "", 206, false},
      {2, Cliente(kMarcaOperador, kEndereco, "CAIXA01", "PDV", "JOAO", "00007"), "JOAO        ", "Observar", 0, true},
  };
  for (const Caso& c : casos) {
    std::int32_t pid = 0;
    bool visto = false;
    modulo_->durante = [&] {
      auto& p = *modulo_->vendas;  // the module's own session
      p.SQL().SetText("SELECT pg_backend_pid() AS PID");
      p.Open();
      pid = p.FieldByName("PID")->AsInteger();
      p.Close();
      // What another session (the database's tools) sees meanwhile.
      TXQuery& q = sessao_->Abrir(
          "SELECT NRSID, NRAUDSID, DSREMOTEADDR, DSREMOTEHOST, DSREMOTEAPPL, DSREMOTEOPER, DSSERVERRDM, "
          "DSSERVERDLL, NRSERVERDID, DSSERVMETHOD, DTSTARTDATE FROM SQLWEBTUNNING");
      ASSERT_EQ(q.Inner()->RecordCount(), 1u) << c.indice;
      visto = true;
      auto texto = [&](const char* n) { return q.FieldByName(n)->IsNull() ? std::string() : q.FieldByName(n)->AsString(); };
      EXPECT_EQ(q.FieldByName("NRSID")->AsInteger(), pid) << c.indice;
      EXPECT_EQ(q.FieldByName("NRAUDSID")->IsNull(), !c.audsid) << c.indice;
      if (c.audsid) {
        EXPECT_EQ(q.FieldByName("NRAUDSID")->AsInteger(), pid) << c.indice;
      }
      EXPECT_EQ(texto("DSREMOTEADDR"), "192.168.0.10") << c.indice;
      EXPECT_EQ(texto("DSREMOTEHOST"), "CAIXA01        ") << c.indice;
      EXPECT_EQ(texto("DSREMOTEAPPL"), "PDV       ") << c.indice;
      EXPECT_EQ(texto("DSREMOTEOPER"), c.operador) << c.indice;
      EXPECT_EQ(texto("DSSERVERRDM"), "dtmCaixa") << c.indice;
      EXPECT_EQ(texto("DSSERVERDLL"), "libjov.so") << c.indice;
      EXPECT_EQ(q.FieldByName("NRSERVERDID")->IsNull() ? 0 : q.FieldByName("NRSERVERDID")->AsInteger(), c.dispId)
          << c.indice;
      EXPECT_EQ(texto("DSSERVMETHOD"), c.metodo) << c.indice;
      EXPECT_FALSE(q.FieldByName("DTSTARTDATE")->IsNull()) << c.indice;
    };
    // result dropped: what the call does is checked, not its answer
    (void)objeto_->Invoke("Observar", {Variant(c.cliente)});
    EXPECT_TRUE(visto) << c.indice;
    EXPECT_NE(pid, 0) << c.indice;
    EXPECT_EQ(sessao_->Contar("SQLWEBTUNNING"), 0) << c.indice;
  }
}

TEST_F(VCLComServidor, ACommittedSaleStaysAnOpenOneIsReportedAndRolledBack) {
  const std::string cliente = Cliente(kMarcaOperador, kEndereco, "CAIXA01", "PDV", "JOAO");
  // result dropped: what the call does is checked, not its answer
  (void)objeto_->Invoke("RegistrarVenda", {Variant(cliente), Variant("0001"), Variant(10.5)});
  EXPECT_EQ(sessao_->Contar("VENDAS_VCLCOM"), 1);
  EXPECT_FALSE(Existe(kArquivoRelatorioTransacao));

  // result dropped: what the call does is checked, not its answer
  (void)objeto_->Invoke("RegistrarSemConfirmar", {Variant(cliente), Variant("0002"), Variant(7.25)});
  EXPECT_FALSE(modulo_->con->InTransaction());
  EXPECT_EQ(sessao_->Contar("VENDAS_VCLCOM WHERE CDFILIAL = '0002'"), 0);
  EXPECT_NE(Log(kArquivoRelatorioTransacao).find("M\xE9todo ....: RegistrarSemConfirmar\r\n"), std::string::npos);

  // The connection serves the next call as before.
  // result dropped: what the call does is checked, not its answer
  (void)objeto_->Invoke("RegistrarVenda", {Variant(cliente), Variant("0003"), Variant(1.0)});
  TXQuery& q = sessao_->Abrir("SELECT CDFILIAL, VRVENDA FROM VENDAS_VCLCOM ORDER BY CDFILIAL");
  ASSERT_EQ(q.Inner()->RecordCount(), 2u);
  EXPECT_EQ(q.FieldByName("CDFILIAL")->AsString(), "0001");
  EXPECT_DOUBLE_EQ(q.FieldByName("VRVENDA")->AsFloat(), 10.5);
  q.Inner()->Next();
  EXPECT_EQ(q.FieldByName("CDFILIAL")->AsString(), "0003");
  EXPECT_EQ(sessao_->Contar("SQLWEBTUNNING"), 0);
}

}  // namespace
}  // namespace jov
