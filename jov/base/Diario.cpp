#include "jov/base/Diario.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/thread/ThreadSafety.hpp"

namespace jov {

namespace {

struct Estado {
  platform::Mutex mutex;
  DestinoDiario destino GUARDED_BY(mutex);
};
[[nodiscard]] Estado& Diario() {
  static Estado estado;
  return estado;
}

// Logging never raises into the failure path that called it.
void Registrar(NivelDiario nivel, std::string_view mensagem) noexcept {
  try {
    Estado& d = Diario();
    const platform::LockGuard trava(d.mutex);
    if (d.destino) {
      d.destino(nivel, mensagem);
      return;
    }
    // One write per record, so records of several processes never interleave.
    std::string linha = nivel == NivelDiario::Erro ? "jov: Erro: " : "jov: Aviso: ";
    linha.append(EscaparLinhaDiario(mensagem));
    linha.push_back('\n');
    (void)std::fwrite(linha.data(), 1, linha.size(), stderr);  // result dropped: standard error has no one else to tell
    (void)std::fflush(stderr);  // result dropped: as above
  } catch (...) {
  }
}

}  // namespace

std::string EscaparLinhaDiario(std::string_view mensagem) {
  static constexpr char kHexa[] = "0123456789abcdef";
  std::string linha;
  linha.reserve(mensagem.size());
  for (const char c : mensagem) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\t') {
      linha += "\\t";
    } else if (b == '\n') {
      linha += "\\n";
    } else if (b == '\r') {
      linha += "\\r";
    } else if (b < 0x20 || (b >= 0x7F && b <= 0x9F)) {
      linha += "\\x";
      linha.push_back(kHexa[b >> 4]);
      linha.push_back(kHexa[b & 0xF]);
    } else {
      linha.push_back(c);
    }
  }
  return linha;
}

void RegistrarErro(std::string_view mensagem) noexcept { Registrar(NivelDiario::Erro, mensagem); }
void RegistrarAviso(std::string_view mensagem) noexcept { Registrar(NivelDiario::Aviso, mensagem); }

void RegistrarErroNoFilho(std::string_view mensagem) noexcept {
  try {
    std::string linha = "jov: Erro: " + EscaparLinhaDiario(mensagem) + "\n";
    for (std::size_t feito = 0; feito < linha.size();) {
      const ssize_t n = ::write(STDERR_FILENO, linha.data() + feito, linha.size() - feito);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      feito += static_cast<std::size_t>(n);
    }
  } catch (...) {
  }
}

// Held from the fork's first handler to its last, across functions, which
// the analysis cannot follow.
void TravarDiarioParaFork() noexcept NO_THREAD_SAFETY_ANALYSIS { Diario().mutex.lock(); }
void LiberarDiarioAposFork() noexcept NO_THREAD_SAFETY_ANALYSIS { Diario().mutex.unlock(); }

DestinoDiario DefinirDestinoDiario(DestinoDiario destino) {
  Estado& d = Diario();
  const platform::LockGuard trava(d.mutex);
  DestinoDiario anterior = std::move(d.destino);
  d.destino = std::move(destino);
  return anterior;
}

}  // namespace jov
