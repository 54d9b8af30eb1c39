#include "jov/api/ProcessoFilho.hpp"

#include <pthread.h>

#include "jov/base/TravaExportacoes.hpp"
#include "jov/base/Diario.hpp"

namespace jov {

namespace {

void AntesDoFork() {
  Exportacoes().TravarParaFork();
  TravarDiarioParaFork();
}

void DepoisDoFork() {
  LiberarDiarioAposFork();
  Exportacoes().LiberarAposFork();
}

}  // namespace

void RegistrarTratadoresFork() noexcept {
  static const bool registrados = ::pthread_atfork(AntesDoFork, DepoisDoFork, DepoisDoFork) == 0;
  (void)registrados;  // without them a fork copies the locks as they are, as before
}

}  // namespace jov
