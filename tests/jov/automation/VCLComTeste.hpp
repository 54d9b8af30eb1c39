#pragma once
// What the tests of the automation wrapper share: a small point-of-sale data
// module driven through Invoke, and a fixture that builds the wrapper's
// environment from one registry key (in memory), a clock set by the test, a
// pause that only records, and a log folder of the test's own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jov/database/SqlMonitorSwitch.hpp"
#include "jov/configuration/Srv_Registro.hpp"
#include "jov/automation/VCLCom.hpp"
#include "jov/database/XDb.hpp"
#include "jov/database/XSqlStorage.hpp"
#include "platform/component/FormBuilder.hpp"
#include "platform/registry/RegFile.hpp"
#include "tests/jov/PastaTeste.hpp"

namespace jov::teste {

using platform::component::Variant;

// A till's data module: a connection, a query and an insert command whose
// texts come from a store per server kind, and six members.
class TdtmCaixa : public TMtsDataModule {
 public:
  explicit TdtmCaixa(Component* owner) : TMtsDataModule(owner) {
    SetName("dtmCaixa");
    platform::component::FormBuilder form(*this);
    con = &form.Add<TXConnection>("netCaixa");
    vendas = &form.Add<TXQuery>("adqVendas");
    grava = &form.Add<TXCommand>("acmVenda");
    auto& ass = form.Add<TXSqlStorage>("assVendas");
    ass.SQLMSSQL.SetText("SELECT /* MSSQL */ COUNT(*) AS N FROM VENDAS_VCLCOM WHERE CDFILIAL = :P_CDFILIAL");
    ass.SQLORACLE.SetText("SELECT /* ORACLE */ COUNT(*) AS N FROM VENDAS_VCLCOM WHERE CDFILIAL = :P_CDFILIAL");
    ass.SQLOTHER.SetText("SELECT /* OTHER */ COUNT(*) AS N FROM VENDAS_VCLCOM WHERE CDFILIAL = :P_CDFILIAL");
    ass.InsertCmdMSSQL.SetText("INSERT /* MSSQL */ INTO VENDAS_VCLCOM (CDFILIAL, VRVENDA) VALUES (:P_CDFILIAL, :P_VRVENDA)");
    ass.InsertCmdORA.SetText("INSERT /* ORACLE */ INTO VENDAS_VCLCOM (CDFILIAL, VRVENDA) VALUES (:P_CDFILIAL, :P_VRVENDA)");
    ass.InsertCmdOTHER.SetText("INSERT /* OTHER */ INTO VENDAS_VCLCOM (CDFILIAL, VRVENDA) VALUES (:P_CDFILIAL, :P_VRVENDA)");
    form.Link<TXConnection>("netCaixa", [this](TXConnection* c) { vendas->SetConnection(c); });
    form.Link<TXConnection>("netCaixa", [this](TXConnection* c) { grava->SetConnection(c); });
    form.Link<TXQuery>("adqVendas", [&ass](TXQuery* q) { ass.SetXQuery(q); });
    form.Link<TXCommand>("acmVenda", [&ass](TXCommand* c) { ass.SetXCmdInsert(c); });
    form.Finish();
    con->BeforeConnect = [this](Component&) { con->SetConnectString(conexao); };
    OnActivate = [this](Component&) { eventos.push_back("activate"); };
    OnDeactivate = [this](Component&) { eventos.push_back("deactivate"); };
  }

  std::span<const TAutoMethod> Methods() const override;

  TXConnection* con;
  TXQuery* vendas;
  TXCommand* grava;
  std::string conexao;               // the connection string BeforeConnect gives
  std::vector<std::string> eventos;  // what the members and events saw, in order
  std::function<void()> durante;     // run by "Observar" while the call is on

  static Variant Gravar(TAutoDataModule& m, std::span<const Variant> args, bool confirmar) {
    auto& d = static_cast<TdtmCaixa&>(m);
    d.con->Inner().StartTransaction();
    d.grava->ParamByName("P_CDFILIAL").SetAsString(args[0].AsString());
    d.grava->ParamByName("P_VRVENDA").SetAsFloat(args[1].AsDouble());
    d.grava->Execute();
    if (confirmar) d.con->Inner().Commit();
    return Variant(std::int32_t{1});
  }
};

// Members, as the data module's automation interface lists them.
inline constexpr TAutoMethod kMetodosCaixa[] = {
    {201, "RegistrarVenda", [](TAutoDataModule& m, std::span<const Variant> a) { return TdtmCaixa::Gravar(m, a, true); }},
    {202, "RegistrarSemConfirmar",
     [](TAutoDataModule& m, std::span<const Variant> a) { return TdtmCaixa::Gravar(m, a, false); }},
    {203, "ContarVendas",
     [](TAutoDataModule& m, std::span<const Variant> a) {
       auto& d = static_cast<TdtmCaixa&>(m);
       d.vendas->ParamByName("P_CDFILIAL").SetAsString(a[0].AsString());
       d.vendas->Open();  // left open: the wrapper closes it
       return Variant(d.vendas->FieldByName("N")->AsInteger());
     }},
    // What the member sees of the call: its arguments, Tag, the thread's
    // connection id, the engine, the query's text.
    {204, "Contexto",
     [](TAutoDataModule& m, std::span<const Variant> a) {
       auto& d = static_cast<TdtmCaixa&>(m);
       std::string r = "args=";
       for (const Variant& v : a) r += platform::component::VarToStr(v) + ";";
       r += " tag=" + std::to_string(d.Tag) + " id=" + IdConexaoThread() +
            " tipo=" + std::to_string(static_cast<int>(d.con->ServerType())) + " sql=" + d.vendas->SQL().Text();
       d.eventos.push_back("member");
       return Variant(r);
     }},
    {205, "Falhar",
     [](TAutoDataModule& m, std::span<const Variant>) -> Variant {
       auto& d = static_cast<TdtmCaixa&>(m);
       d.con->Inner().StartTransaction();
       throw std::runtime_error("falha do membro");
     }},
    {206, "Observar",
     [](TAutoDataModule& m, std::span<const Variant>) {
       auto& d = static_cast<TdtmCaixa&>(m);
       if (d.durante) d.durante();
       return Variant();
     }},
};

inline std::span<const TAutoMethod> TdtmCaixa::Methods() const { return kMetodosCaixa; }

inline TComClassFactory FabricaCaixa() {
  return TComClassFactory{"TdtmCaixa", [] {
                            return platform::component::ComponentPtr<TAutoDataModule>(new TdtmCaixa(nullptr));
                          }};
}

// 192.168.0.10, as the client sends it: four raw bytes.
inline constexpr std::string_view kEnderecoCliente("\xC0\xA8\x00\x0A", 4);

// The marked client texts: "«$»" with the address, machine, application,
// operator and (when given) connection id at their places.
inline std::string Cliente(std::string_view marca, std::string_view endereco, std::string_view maquina,
                           std::string_view aplicacao, std::string_view operador = {}, std::string_view id = {}) {
  auto campo = [](std::string_view s, std::size_t n) {
    std::string r(s.substr(0, n));
    r.resize(n, ' ');
    return r;
  };
  std::string r = std::string(marca) + std::string(endereco) + campo(maquina, 15) + campo(aplicacao, 10);
  if (!operador.empty() || !id.empty()) r += campo(operador, 12);
  if (!id.empty()) r += campo(id, 5);
  return r;
}

class VCLComTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    pasta_ = std::filesystem::temp_directory_path() /
             ("jov_vclcom_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(pasta_);
    std::filesystem::create_directories(pasta_);
    agora_ = platform::component::StrToDateTime("16/12/2026 09:05:07");
  }
  void TearDown() override {
    ambiente_.reset();
    LiberarConfiguracaoRegistro();
    ReiniciarSqlMonitor();
    LimparIdConexaoThread();
    std::filesystem::remove_all(pasta_);
  }

  // The configuration key holds these lines, and TmpFileDir is the test's
  // folder unless the lines give one.
  void Configurar(std::string_view linhas) {
    std::string chave(linhas);
    if (chave.find("\"TmpFileDir\"") == std::string::npos)
      chave += "\"TmpFileDir\"=\"" + pasta_.string() + "\"\n";
    ambiente_.reset();
    store_ = platform::registry::MemoryStore(platform::registry::ParseRegFile(
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n" + chave));
    CarregarConfiguracaoRegistro(store_, [](std::string_view s) { return std::string(s); });
    ReiniciarSqlMonitor();
    (void)SqlMonitorEnabled(store_);  // result dropped: read once, from this store
    ambiente_ = std::make_unique<AmbienteVCLCom>(
        store_, ArquivosDoModulo{"/opt/pdv/lib/libjov.so", "libjov.so", "/opt/pdv/bin/caixa"},
        [this] { return agora_; }, [this](std::chrono::milliseconds t) { pausas_.push_back(t); });
  }

  std::string Log(std::string_view nome) const { return LerArquivo(pasta_ / nome); }
  bool Existe(std::string_view nome) const { return std::filesystem::exists(pasta_ / nome); }

  std::filesystem::path pasta_;
  platform::registry::MemoryStore store_;
  std::unique_ptr<AmbienteVCLCom> ambiente_;
  platform::component::DateTime agora_;
  std::vector<std::chrono::milliseconds> pausas_;
};

// The same with a till module and its wrapper, made by Montar.
class VCLComCaixaTeste : public VCLComTeste {
 protected:
  void TearDown() override {
    objeto_.reset();
    modulo_.reset();
    VCLComTeste::TearDown();
  }
  void Montar(std::string_view registro,
              std::string conexao = "Provider=SQLOLEDB.1;Password=segredo;User ID=caixa;Data Source=LOJA01") {
    Configurar(registro);
    modulo_ = platform::component::MakeComponent<TdtmCaixa>();
    modulo_->conexao = std::move(conexao);
    objeto_ = std::make_unique<TVCLAutoObject>(FabricaCaixa(), modulo_.get(), *ambiente_);
  }

  platform::component::ComponentPtr<TdtmCaixa> modulo_;
  std::unique_ptr<TVCLAutoObject> objeto_;
};

}  // namespace jov::teste
