/*
 * Runs a program through platform::RunProcess and reports success only when the process finished,
 * whatever its exit status.
 */
#include "korax/base/ExecutarComando.hpp"

namespace Misc {

bool ExecutarComando(const std::vector<std::string>& argumentos, std::string& saida,
                     const platform::ProcessLimits& limites) {
  const auto resultado = platform::RunProcess(argumentos, saida, limites);
  return resultado.outcome == platform::ProcessOutcome::Finished;
}

}  // namespace Misc
