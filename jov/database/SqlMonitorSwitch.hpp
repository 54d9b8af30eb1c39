#pragma once
// The registry switch that routes statements to the SQL monitor: the low
// byte of the integer value SqlMonitor of the configuration key, as a
// signed 8-bit number, read once (-1 stands for "not yet read", so a value
// whose low byte is 255 is read again every time). On for 1 to 127.

#include "platform/registry/Store.hpp"

namespace jov {

[[nodiscard]] bool SqlMonitorEnabled();
// The same over a given registry (tests).
[[nodiscard]] bool SqlMonitorEnabled(platform::registry::Store& registry);
// Back to "not yet read" (tests).
void ReiniciarSqlMonitor();

}  // namespace jov
