#pragma once
// The report data module over a shop with the registration tables on the
// test server (schema.sql, precos_esquema.sql, registro_esquema.sql, then
// the shop's own rows),
// with the price lookup's module of its own, the tests' clock and the log
// collected (but for the line of the signing library, which this process
// does not find), writing into a folder of the test's own.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "jov/base/Diario.hpp"
#include "jov/configuration/Srv_Registro.hpp"
#include "jov/prices/Jov00002.hpp"
#include "jov/reports/Jov00001.hpp"
#include "platform/registry/RegFile.hpp"
#include "tests/jov/BancoTeste.hpp"
#include "tests/jov/PastaTeste.hpp"

namespace jov::teste {

class ModuloServidor : public ::testing::Test {
 protected:
  // The shop's fixture files, the clock's date and time, the folder's prefix.
  ModuloServidor(std::vector<std::string> lojas, std::string relogio, std::string pasta)
      : lojas_(std::move(lojas)), relogio_(std::move(relogio)), prefixo_(std::move(pasta)) {}
  ModuloServidor(std::string loja, std::string relogio, std::string pasta)
      : ModuloServidor(std::vector<std::string>{std::move(loja)}, std::move(relogio), std::move(pasta)) {}

  void SetUp() override {
    if (!BancoTeste::Disponivel()) GTEST_SKIP() << "no test server";
    Abrir(EnderecoServidor::DoAmbiente());
  }
  // The shop loaded anew on `servidor`, and the modules made anew over it,
  // their sessions running `ajustes` (BancoTeste::StringConexao) first.
  void Abrir(const EnderecoServidor& servidor, std::string_view ajustes = {}) {
    TearDown();
    std::vector<std::string> arquivos = {"schema.sql", "precos_esquema.sql", "registro_esquema.sql"};
    arquivos.insert(arquivos.end(), lojas_.begin(), lojas_.end());
    banco_ = std::make_unique<BancoTeste>(servidor, arquivos);
    platform::registry::MemoryStore store(platform::registry::ParseRegFile(
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n"
        "\"UsedDatabase\"=\"POSTGRESQL\"\n\"StringConex\"=\"" + banco_->StringConexao(ajustes) + "\"\n"));
    CarregarConfiguracaoRegistro(store, [](std::string_view s) { return std::string(s); });
    dtm_ = platform::component::MakeComponent<TdtmJOV>();
    precos_ = platform::component::MakeComponent<TdtmRetornaPreco>();
    dtm_->paf.precos = precos_.get();
    dtm_->relogio = [r = relogio_] { return platform::component::StrToDateTime(r); };
    anterior_ = DefinirDestinoDiario([this](NivelDiario, std::string_view m) {
      if (m.find("n\xE3o carregada; arquivo n\xE3o assinado") != std::string_view::npos) return;
      diario_.emplace_back(m);
    });
    temporaria_ = std::make_unique<PastaTeste>(prefixo_);
    pasta_ = temporaria_->Caminho().string() + "/";
  }
  void TearDown() override {
    if (!banco_) return;
    // result dropped: the one it replaces is this test's own
    (void)DefinirDestinoDiario(std::move(anterior_));
    dtm_.reset();
    precos_.reset();
    LiberarConfiguracaoRegistro();
    temporaria_.reset();
    diario_.clear();
    banco_.reset();
  }

  std::unique_ptr<BancoTeste> banco_;
  platform::component::ComponentPtr<TdtmJOV> dtm_;
  platform::component::ComponentPtr<TdtmRetornaPreco> precos_;
  DestinoDiario anterior_;
  std::vector<std::string> diario_;
  std::unique_ptr<PastaTeste> temporaria_;
  std::string pasta_;

 private:
  std::vector<std::string> lojas_;
  std::string relogio_, prefixo_;
};

}  // namespace jov::teste
