#pragma once
// IBGE codes of the Brazilian federal units.

namespace Misc {

// The abbreviation of the unit with that IBGE code ("SP" for 35); "" when
// no unit has it.
[[nodiscard]] const char* UFPorCodigo(int codigo);

}  // namespace Misc
