#include "jov/api/Inicializacao.hpp"

#include <cstdio>
#include <exception>

#include "jov/base/Diario.hpp"
#include "jov/reports/Jov00001.hpp"
#include "jov/configuration/Srv_Registro.hpp"
#include "platform/host/ClassicLocale.hpp"

namespace jov {

namespace {
// Made on first use: the load runs from a static initialiser of another unit.
struct Falha {
  bool falhou = false;
  std::string mensagem;
};
[[nodiscard]] Falha& Estado() {
  static Falha falha;
  return falha;
}
}  // namespace

void IniciarUnidades() noexcept {
  const platform::host::ClassicLocaleScope locale;
  Falha& f = Estado();
  f.falhou = false;
  f.mensagem.clear();
  // The host has no other way to learn why every call fails.
  const auto falhar = [&](const char* etapa, const char* mensagem) {
    f.falhou = true;
    try {
      f.mensagem = std::string(etapa) + ": " + mensagem;
    } catch (...) {
    }
    try {
      const std::string linha = "jov: " + std::string(etapa) + ": " + EscaparLinhaDiario(mensagem) + "\n";
      // result dropped: standard error has no one else to tell
      (void)std::fwrite(linha.data(), 1, linha.size(), stderr);
      (void)std::fflush(stderr);  // result dropped: as above
    } catch (...) {
    }
  };
  try {
    CarregarConfiguracaoRegistro();
  } catch (const std::exception& e) {
    falhar("configura\xE7\xE3o n\xE3o carregada", e.what());
    return;
  } catch (...) {
    falhar("configura\xE7\xE3o n\xE3o carregada", "");
    return;
  }
  // The report data module, whose engine kind the configuration chose.
  try {
    CriarModuloRelatorios();
  } catch (const std::exception& e) {
    falhar("m\xF3" "dulo de relat\xF3rios n\xE3o criado", e.what());
  } catch (...) {
    falhar("m\xF3" "dulo de relat\xF3rios n\xE3o criado", "");
  }
}

void FinalizarUnidades() noexcept { LiberarConfiguracaoRegistro(); }

bool CargaFalhou() noexcept { return Estado().falhou; }

std::string FalhaDeCarga() { return Estado().mensagem; }

}  // namespace jov
