#include "jov/Inicializacao.hpp"

#include <cstdio>
#include <exception>

#include "jov/Srv_Registro.hpp"

namespace jov {

namespace {
// Made on first use: the load runs from a static initialiser of another unit.
struct Falha {
  bool falhou = false;
  std::string mensagem;
};
Falha& Estado() {
  static Falha falha;
  return falha;
}
}  // namespace

void IniciarUnidades() noexcept {
  Falha& f = Estado();
  f.falhou = false;
  f.mensagem.clear();
  try {
    CarregarConfiguracaoRegistro();
  } catch (const std::exception& e) {
    f.falhou = true;
    try {
      f.mensagem = e.what();
    } catch (...) {
    }
  } catch (...) {
    f.falhou = true;
  }
  if (f.falhou) {
    // The host has no other way to learn why every call fails.
    std::fprintf(stderr, "jov: configura\xE7\xE3o n\xE3o carregada: %s\n", f.mensagem.c_str());
  }
}

void FinalizarUnidades() noexcept { LiberarConfiguracaoRegistro(); }

bool CargaFalhou() noexcept { return Estado().falhou; }

std::string FalhaDeCarga() { return Estado().mensagem; }

}  // namespace jov
