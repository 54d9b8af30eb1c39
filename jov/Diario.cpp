#include "jov/Diario.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace jov {

namespace {

struct Estado {
  std::mutex mutex;
  DestinoDiario destino;
};
Estado& Diario() {
  static Estado estado;
  return estado;
}

// Logging never raises into the failure path that called it.
void Registrar(NivelDiario nivel, std::string_view mensagem) noexcept {
  try {
    Estado& d = Diario();
    const std::lock_guard<std::mutex> trava(d.mutex);
    if (d.destino) {
      d.destino(nivel, mensagem);
      return;
    }
    // One write per record, so records of several processes never interleave.
    std::string linha = nivel == NivelDiario::Erro ? "jov: Erro: " : "jov: Aviso: ";
    linha.append(mensagem);
    linha.push_back('\n');
    std::fwrite(linha.data(), 1, linha.size(), stderr);
    std::fflush(stderr);
  } catch (...) {
  }
}

}  // namespace

void RegistrarErro(std::string_view mensagem) noexcept { Registrar(NivelDiario::Erro, mensagem); }
void RegistrarAviso(std::string_view mensagem) noexcept { Registrar(NivelDiario::Aviso, mensagem); }

DestinoDiario DefinirDestinoDiario(DestinoDiario destino) {
  Estado& d = Diario();
  const std::lock_guard<std::mutex> trava(d.mutex);
  DestinoDiario anterior = std::move(d.destino);
  d.destino = std::move(destino);
  return anterior;
}

}  // namespace jov
