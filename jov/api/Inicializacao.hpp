#pragma once
// What the library does when it is loaded and unloaded: the unit
// initialisations in their order (the configuration names and the cipher
// need none; the registry configuration is read, then the report data
// module is made, which stays until the process ends). A failure while loading
// is recorded, never thrown out of the loader: the host keeps running and
// every export answers -1.

#include <string>

namespace jov {

void IniciarUnidades() noexcept;
void FinalizarUnidades() noexcept;

// Whether the last IniciarUnidades failed, and its message: the step that
// failed, ": " and why (no secret is ever part of it: value names and file
// paths only).
[[nodiscard]] bool CargaFalhou() noexcept;
[[nodiscard]] std::string FalhaDeCarga();

}  // namespace jov
