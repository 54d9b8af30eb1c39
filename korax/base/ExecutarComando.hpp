#pragma once
// Runs an outside program and captures its standard output.

#include <string>
#include <vector>

#include "platform/process/Process.hpp"

namespace Misc {

// `argumentos[0]` is the program's path, every further element one argument
// as it is (no shell, no quoting). The output is appended to `saida`, which is
// not cleared first; the program's exit status is not looked at. False when
// the program could not be started, or when it was stopped at the time limit
// or the output cap (what it wrote until then stays in `saida`).
[[nodiscard]] bool ExecutarComando(const std::vector<std::string>& argumentos, std::string& saida,
                     const platform::ProcessLimits& limites = {});

}  // namespace Misc
