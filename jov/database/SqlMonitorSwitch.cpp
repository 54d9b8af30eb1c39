/*
 * Holds the SqlMonitor switch in one process-wide atomic byte read lazily from the registry; the
 * no-argument form opens the registry file and delegates, and ReiniciarSqlMonitor makes the next
 * call read again.
 */
#include "jov/database/SqlMonitorSwitch.hpp"

#include <atomic>
#include <cstdint>

#include "jov/configuration/Srv_Registro.hpp"
#include "jov/configuration/TResStr.hpp"
#include "platform/registry/Registry.hpp"

namespace jov {

namespace {
std::atomic<std::int8_t> g_sqlMonitor{-1};
}

bool SqlMonitorEnabled(platform::registry::Store& registry) {
  if (g_sqlMonitor.load() == -1) {
    // Zero first: a key that won't open or a read that throws leaves it off, not unread.
    g_sqlMonitor = 0;
    try {
      platform::registry::Registry reg(registry);
      if (!reg.OpenKey(TResStr::ChaveWebSrv, true)) return false;
      g_sqlMonitor = static_cast<std::int8_t>(static_cast<std::uint8_t>(reg.ReadInteger("SqlMonitor") & 0xFF));
    } catch (...) {
      return false;
    }
  }
  return g_sqlMonitor.load() > 0;
}

bool SqlMonitorEnabled() {
  if (g_sqlMonitor.load() != -1) return g_sqlMonitor.load() > 0;
  try {
    platform::registry::FileStore store(CaminhoRegistro());
    return SqlMonitorEnabled(store);
  } catch (...) {
    g_sqlMonitor = 0;
    return false;
  }
}

void ReiniciarSqlMonitor() { g_sqlMonitor = -1; }

}  // namespace jov
