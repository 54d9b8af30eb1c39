#pragma once
// What the automation wrapper reads from its surroundings: four values of
// the configuration key (read on first use and kept), the library's own
// file, the host program, the clock and the pause between creation
// attempts. The library has one (AmbientePadrao); tests build their own
// over a registry in memory, a fixed clock and a pause that only records.
//
// Registry values, under "Software\KALVORI\Sistemas Integrados
// Kalvori\WebSrv" (opened with creation; any error means the default):
//   TunningID   low byte as signed 8 bits, default 0; 1 = tuning rows
//   SqlMonitor  the same; > 0 = monitor log, and the number of name parts
//               of its file name
//   SqlMonUser  up to 255 characters; the operators monitored, empty = all
//   TmpFileDir  up to 200 characters; the folder of the logs and reports
// The two switches are kept as -1 until read, so one whose low byte is 255
// is read again at every use.
//
// The log folder is the TmpFileDir text with "/" appended when it lacks
// one; when the text is empty or the key cannot be read, the system's
// temporary folder ($TMPDIR, else /tmp). It is computed once.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/component/DateTime.hpp"
#include "platform/registry/Store.hpp"

namespace jov {

inline constexpr std::size_t kTamanhoNomeBiblioteca = 15;
inline constexpr std::size_t kTamanhoSqlMonUser = 255;
inline constexpr std::size_t kTamanhoTmpFileDir = 200;

struct ArquivosDoModulo {
  std::string caminhoModulo;    // the library file (the module of the COM classes)
  std::string nomeModulo;       // its name without folder, cut to 15 characters
  std::string caminhoPrograma;  // the host program
};

// The library's own file (the shared library this code is in) and the host
// program's, as the process sees them.
[[nodiscard]] ArquivosDoModulo ArquivosDoProcesso();

class AmbienteVCLCom {
 public:
  using Relogio = std::function<platform::component::DateTime()>;
  using Pausa = std::function<void(std::chrono::milliseconds)>;

  // The registry is borrowed and must outlive the environment.
  AmbienteVCLCom(platform::registry::Store& registro, ArquivosDoModulo arquivos, Relogio agora, Pausa pausa);
  AmbienteVCLCom(const AmbienteVCLCom&) = delete;
  AmbienteVCLCom& operator=(const AmbienteVCLCom&) = delete;

  [[nodiscard]] std::int8_t TunningID();
  [[nodiscard]] std::int8_t SqlMonitor();
  [[nodiscard]] std::string SqlMonUser();
  // Ends in "/".
  [[nodiscard]] std::string PastaLogs();

  [[nodiscard]] const ArquivosDoModulo& Arquivos() const { return arquivos_; }
  [[nodiscard]] platform::component::DateTime Agora() const { return agora_(); }
  void Pausar(std::chrono::milliseconds tempo) const { pausa_(tempo); }

 private:
  [[nodiscard]] std::int8_t LerChave(std::atomic<std::int8_t>& guardado, std::string_view nome);
  // The key's text, cut; nullopt when the key cannot be opened.
  [[nodiscard]] std::optional<std::string> LerTexto(std::string_view nome, std::size_t tamanho);

  platform::registry::Store& registro_;
  ArquivosDoModulo arquivos_;
  Relogio agora_;
  Pausa pausa_;
  std::atomic<std::int8_t> tunningId_{-1}, sqlMonitor_{-1};
  std::once_flag sqlMonUserLido_, pastaLida_;
  std::string sqlMonUser_, pasta_;
};

// The library's environment: the registry file of the configuration, the
// real clock, the real pause. Made on first use.
[[nodiscard]] AmbienteVCLCom& AmbientePadrao();

}  // namespace jov
