#include "jov/Inicializacao.hpp"

#include <cstdio>
#include <exception>

#include "jov/Srv_Registro.hpp"

namespace jov {

namespace {
bool g_falhou = false;
std::string g_falha;
}  // namespace

void IniciarUnidades() noexcept {
  g_falhou = false;
  g_falha.clear();
  try {
    CarregarConfiguracaoRegistro();
  } catch (const std::exception& e) {
    g_falhou = true;
    try {
      g_falha = e.what();
    } catch (...) {
    }
  } catch (...) {
    g_falhou = true;
  }
  if (g_falhou) {
    // The host has no other way to learn why every call fails.
    std::fprintf(stderr, "jov: configura\xE7\xE3o n\xE3o carregada: %s\n", g_falha.c_str());
  }
}

void FinalizarUnidades() noexcept { LiberarConfiguracaoRegistro(); }

bool CargaFalhou() noexcept { return g_falhou; }

std::string FalhaDeCarga() { return g_falha; }

}  // namespace jov
