#include "jov/api/ProcessoFilho.hpp"

#include <pthread.h>

#include "jov/base/TravaExportacoes.hpp"
#include "jov/base/Diario.hpp"
#include "platform/host/CallInThisThread.hpp"

namespace jov {

namespace {

// Whether the fork under way took the log's lock: not on a thread inside
// an export (a signal handler of the host in the middle of the call, the
// signing library), which may hold it and would wait for itself; no other
// thread logs then, the exports running one at a time. Only the forking
// thread writes and reads it.
bool diarioTravado = false;

void AntesDoFork() {
  Exportacoes().TravarParaFork();
  diarioTravado = !platform::host::CallInThisThread::Active();
  if (diarioTravado) TravarDiarioParaFork();
}

void DepoisDoFork() {
  if (diarioTravado) LiberarDiarioAposFork();
  diarioTravado = false;
  Exportacoes().LiberarAposFork();
}

}  // namespace

void RegistrarTratadoresFork() noexcept {
  static const bool registrados = ::pthread_atfork(AntesDoFork, DepoisDoFork, DepoisDoFork) == 0;
  (void)registrados;  // result dropped: without them a fork copies the locks as they are, as before
}

}  // namespace jov
