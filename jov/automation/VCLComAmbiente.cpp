/*
 * Supplies the environment the automation wrapper reads: the files the process and this code were
 * loaded from, and configuration values read from a borrowed registry store. ArquivosDoProcesso
 * finds this code's own object file by walking the loader's list of loaded objects for the segment
 * that holds one of its own functions. AmbienteVCLCom reads the two switches through LerChave,
 * caching them in atomics that start at -1, and reads the two texts through LerTexto under
 * call_once. AmbientePadrao builds one instance on first use, over a file-backed store with the
 * real clock and sleep.
 */
#include "jov/automation/VCLComAmbiente.hpp"

#include <link.h>

#include <cstdint>

#include <filesystem>
#include <system_error>
#include <thread>

#include "jov/configuration/Srv_Registro.hpp"
#include "jov/configuration/TResStr.hpp"
#include "platform/registry/Registry.hpp"

namespace jov {

using platform::registry::Registry;

namespace {

// The file of the loaded object that holds `endereco`; "" for the program
// itself, which the loader lists without a name.
[[nodiscard]] std::string ArquivoQueContem(const void* endereco) {
  // Carries the searched address into the callback and the found file name back out, since
  // dl_iterate_phdr hands the callback only a void pointer.
  struct Busca {
    std::uintptr_t endereco;
    std::string arquivo;
  } busca{reinterpret_cast<std::uintptr_t>(endereco), {}};
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* dados) {
        auto& b = *static_cast<Busca*>(dados);
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& seg = info->dlpi_phdr[i];
          // Segment addresses are relative to the object's load base, e.g. base 0x7f0000000000
          // plus p_vaddr 0x1000 gives the run-time start 0x7f0000001000.
          const std::uintptr_t inicio = info->dlpi_addr + seg.p_vaddr;
          if (seg.p_type == PT_LOAD && b.endereco >= inicio && b.endereco < inicio + seg.p_memsz) {
            b.arquivo = info->dlpi_name ? info->dlpi_name : "";
            // A non-zero return stops dl_iterate_phdr at this object; returning 0 moves on to the
            // next one.
            return 1;
          }
        }
        return 0;
      },
      &busca);
  // Stays empty when no loaded segment holds the address.
  return busca.arquivo;
}

}  // namespace

ArquivosDoModulo ArquivosDoProcesso() {
  ArquivosDoModulo a;
  std::error_code erro;
  a.caminhoPrograma = std::filesystem::read_symlink("/proc/self/exe", erro).string();
  a.caminhoModulo = ArquivoQueContem(reinterpret_cast<const void*>(&ArquivosDoProcesso));
  if (a.caminhoModulo.empty()) a.caminhoModulo = a.caminhoPrograma;  // linked into the program itself
  // Keeps at most 15 characters, e.g. "libautomacaojov.so" becomes "libautomacaojov".
  a.nomeModulo = std::filesystem::path(a.caminhoModulo).filename().string().substr(0, kTamanhoNomeBiblioteca);
  return a;
}

AmbienteVCLCom::AmbienteVCLCom(platform::registry::Store& registro, ArquivosDoModulo arquivos, Relogio agora, Pausa pausa)
    : registro_(registro), arquivos_(std::move(arquivos)), agora_(std::move(agora)), pausa_(std::move(pausa)) {}

std::int8_t AmbienteVCLCom::LerChave(std::atomic<std::int8_t>& guardado, std::string_view nome) {
  // Any value other than -1 is returned from the cache without touching the registry.
  if (guardado.load() != -1) return guardado.load();
  std::int8_t valor = 0;
  try {
    Registry reg(registro_);
    // Reads as 0 when the key cannot be opened.
    if (reg.OpenKey(TResStr::ChaveWebSrv, true))
      valor = static_cast<std::int8_t>(static_cast<std::uint8_t>(reg.ReadInteger(nome) & 0xFF));
  } catch (...) {
    valor = 0;  // missing, of another type, or the key unreadable: the default
  }
  // Two threads reading for the first time may both reach the registry; both store the value they
  // read.
  guardado = valor;
  return valor;
}

std::optional<std::string> AmbienteVCLCom::LerTexto(std::string_view nome, std::size_t tamanho) {
  try {
    Registry reg(registro_);
    if (!reg.OpenKey(TResStr::ChaveWebSrv, true)) return std::nullopt;
    // substr cuts to the limit and leaves a shorter text whole.
    return reg.ReadString(nome).substr(0, tamanho);
  } catch (...) {
    return std::nullopt;
  }
}

std::int8_t AmbienteVCLCom::TunningID() { return LerChave(tunningId_, "TunningID"); }
std::int8_t AmbienteVCLCom::SqlMonitor() { return LerChave(sqlMonitor_, "SqlMonitor"); }

std::string AmbienteVCLCom::SqlMonUser() {
  // Because of call_once, a read that failed is not retried: the empty text is kept for the
  // object's whole life.
  std::call_once(sqlMonUserLido_, [this] { sqlMonUser_ = LerTexto("SqlMonUser", kTamanhoSqlMonUser).value_or(""); });
  return sqlMonUser_;
}

std::string AmbienteVCLCom::PastaLogs() {
  std::call_once(pastaLida_, [this] {
    std::string pasta = LerTexto(TResStr::TmpFileDir, kTamanhoTmpFileDir).value_or("");
    if (pasta.empty()) {
      // An empty setting would put the logs at the root of the file system.
      std::error_code erro;
      pasta = std::filesystem::temp_directory_path(erro).string();
      // Falls back when temp_directory_path reports an error or returns nothing.
      if (erro || pasta.empty()) pasta = "/tmp";
    }
    // pasta cannot be empty here, so back() is defined.
    if (pasta.back() != '/') pasta += '/';
    pasta_ = std::move(pasta);
  });
  return pasta_;
}

AmbienteVCLCom& AmbientePadrao() {
  // Function-local statics are built on the first call and are thread-safe. registro is declared
  // first, so it is destroyed after ambiente, which borrows it.
  static platform::registry::FileStore registro(CaminhoRegistro());
  static AmbienteVCLCom ambiente(registro, ArquivosDoProcesso(), [] { return platform::component::Now(); },
                                 [](std::chrono::milliseconds t) { std::this_thread::sleep_for(t); });
  return ambiente;
}

}  // namespace jov
