// Creating the wrapped data module: the five attempts with their pauses and
// one bug report, where the report goes and how the client learns of it;
// the wrapper's link to a module it did not make; the class factories.
#include <gtest/gtest.h>

#include "jov/automation/ArquivoLog.hpp"
#include "jov/automation/VCLCom.hpp"
#include "jov/automation/VCLComRelatorio.hpp"
#include "platform/data/Backend.hpp"
#include "tests/jov/automation/VCLComTeste.hpp"
#include "tests/jov/XDbFake.hpp"

namespace jov {
namespace {

using platform::component::ComponentPtr;
using platform::component::MakeComponent;
using platform::component::Variant;
using teste::TdtmCaixa;
using namespace std::chrono_literals;

class VCLComCriacao : public teste::VCLComTeste {
 protected:
  void SetUp() override {
    VCLComTeste::SetUp();
    Configurar("\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"MSSQL\"\n");
  }
  // A factory whose first `falhas` creations fail with a database error.
  TComClassFactory Falhando(int falhas) {
    return TComClassFactory{"TdtmCaixa", [this, falhas]() -> ComponentPtr<TAutoDataModule> {
                              if (tentativas_++ < falhas)
                                throw platform::data::DatabaseError("ORA-12541: TNS:no listener", "08001", 12541);
                              return ComponentPtr<TAutoDataModule>(new TdtmCaixa(nullptr));
                            }};
  }
  int tentativas_ = 0;
  teste::ComBackendGravador fake_;
};

const std::string kEntrada =
    "Data/Hora .: 16/12/2026 09:05:07\r\n"
    "EXE .......: /opt/pdv/bin/caixa\r\n"
    "DLL .......: /opt/pdv/lib/libjov.so\r\n"
    "Datamodule : TdtmCaixa\r\n"
    "Erro ......: platform::data::DatabaseError\r\n"
    "Mensagem ..: ORA-12541: TNS:no listener\r\n";

TEST_F(VCLComCriacao, FailuresAreTriedAgainFiveTimesInAllWithOneBugReport) {
  struct Caso {
    int falhas;
    std::vector<std::chrono::milliseconds> pausas;
    bool relatorio;
  } casos[] = {
      {0, {}, false},
      {1, {}, true},
      {2, {1000ms}, true},
      {4, {1000ms, 1000ms, 1000ms}, true},
  };
  for (const Caso& c : casos) {
    std::filesystem::remove(pasta_ / kArquivoBugReport);
    tentativas_ = 0;
    pausas_.clear();
    TVCLAutoObject objeto(Falhando(c.falhas), nullptr, *ambiente_);
    EXPECT_EQ(tentativas_, c.falhas + 1) << c.falhas;
    EXPECT_EQ(pausas_, c.pausas) << c.falhas;
    EXPECT_EQ(Existe(kArquivoBugReport) ? Log(kArquivoBugReport) : "", c.relatorio ? kEntrada : "") << c.falhas;
    // The module it made is its own, linked back to it, and works.
    ASSERT_NE(objeto.Component(), nullptr);
    EXPECT_EQ(objeto.Component()->VCLComObject(), &objeto);
    EXPECT_EQ(objeto.Invoke("Contexto", {}).AsString().substr(0, 13), "args= tag=204");
  }
}

TEST_F(VCLComCriacao, TheFifthFailureReachesTheClientWithWhereItsBugReportIs) {
  for (int vez = 0; vez < 2; ++vez) {
    tentativas_ = 0;
    pausas_.clear();
    try {
      TVCLAutoObject objeto(Falhando(5), nullptr, *ambiente_);
      ADD_FAILURE() << "made after five failures";
    } catch (const EAutomacao& e) {
      EXPECT_EQ(e.what(), "ORA-12541: TNS:no listener\r\nRelat\xF3rio de erro: " + (pasta_ / "bugreport.txt").string());
      // The database's own error is kept inside.
      try {
        std::rethrow_if_nested(e);
        ADD_FAILURE() << "no nested error";
      } catch (const platform::data::DatabaseError& d) {
        EXPECT_EQ(d.NativeError(), 12541);
      }
    }
    EXPECT_EQ(tentativas_, 5);
    EXPECT_EQ(pausas_.size(), 3u);
  }
  // The second entry is set off from the first.
  EXPECT_EQ(Log(kArquivoBugReport), kEntrada + " \r\n" + std::string(77, '=') + "\r\n \r\n" + kEntrada);
}

TEST_F(VCLComCriacao, AFailureOtherThanAnExceptionOrAnUnwrittenBugReportEndsTheAttemptsAtOnce) {
  TComClassFactory estranha{"TdtmCaixa", []() -> ComponentPtr<TAutoDataModule> { throw 42; }};
  EXPECT_THROW(TVCLAutoObject(estranha, nullptr, *ambiente_), int);
  EXPECT_FALSE(Existe(kArquivoBugReport));
  EXPECT_TRUE(pausas_.empty());

  Configurar("\"TmpFileDir\"=\"" + (pasta_ / "nao_existe").string() + "\"\n");
  try {
    TVCLAutoObject objeto(Falhando(5), nullptr, *ambiente_);
    ADD_FAILURE() << "made after five failures";
  } catch (const ErroArquivoLog& e) {
    EXPECT_EQ(e.what(), std::string(kFalhaAbrirArquivo) + (pasta_ / "nao_existe" / "bugreport.txt").string());
  }
  EXPECT_EQ(tentativas_, 1);
}

TEST_F(VCLComCriacao, AModuleGivenToTheWrapperStaysTheCallersAndMayGoFirst) {
  auto modulo = MakeComponent<TdtmCaixa>();
  {
    TVCLAutoObject objeto(teste::FabricaCaixa(), modulo.get(), *ambiente_);
    EXPECT_EQ(modulo->VCLComObject(), &objeto);
    // Interfaces the object lacks come from the module.
    EXPECT_EQ(objeto.ObjQueryInterface<TVCLAutoObject>(), &objeto);
    EXPECT_EQ(objeto.ObjQueryInterface<TMtsDataModule>(), modulo.get());
    EXPECT_EQ(objeto.ObjQueryInterface<TXConnection>(), nullptr);
  }
  EXPECT_EQ(modulo->VCLComObject(), nullptr);
  EXPECT_EQ(modulo->con->Name(), "netCaixa");  // still whole

  TVCLAutoObject objeto(teste::FabricaCaixa(), modulo.get(), *ambiente_);
  modulo.reset();
  EXPECT_EQ(objeto.Component(), nullptr);
  try {
    // result dropped: what the call does is checked, not its answer
    (void)objeto.Invoke("Contexto", {});
    ADD_FAILURE() << "a call on a freed module";
  } catch (const EAutomacao& e) {
    EXPECT_STREQ(e.what(), "Objeto de automa\xE7\xE3o sem data module");
  }
}

class TdtmSemFabrica : public TdtmCaixa {
 public:
  using TdtmCaixa::TdtmCaixa;
};

TEST_F(VCLComCriacao, TheHookWrapsAComponentWithTheFactoryOfItsClass) {
  RegisterComClassFactory(typeid(TdtmCaixa), teste::FabricaCaixa());
  auto modulo = MakeComponent<TdtmCaixa>();
  auto objeto = CreateVCLComObject(*modulo, *ambiente_);
  EXPECT_EQ(objeto->Factory().className, "TdtmCaixa");
  EXPECT_EQ(objeto->Component(), modulo.get());
  // A derived class is a class of its own.
  auto outro = MakeComponent<TdtmSemFabrica>();
  try {
    // result dropped: only the throw is checked
    (void)CreateVCLComObject(*outro, *ambiente_);
    ADD_FAILURE() << "wrapped without a factory";
  } catch (const EAutomacao& e) {
    EXPECT_EQ(e.what(), std::string("Nenhuma f\xE1" "brica de automa\xE7\xE3o registrada para ") +
                            "jov::(anonymous namespace)::TdtmSemFabrica");
  }
}

}  // namespace
}  // namespace jov
