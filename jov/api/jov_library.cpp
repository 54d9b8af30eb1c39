// libjov.so: the unit initialisations run when the library is loaded and the
// finalisations when it is unloaded; before them, the host process is made
// what the library needs, and after them the fork handlers are registered.

#include "jov/api/Inicializacao.hpp"
#include "jov/api/ProcessoFilho.hpp"
#include "platform/host/ForkedChild.hpp"
#include "platform/host/StandardDescriptors.hpp"

namespace {

// First thing at load, before every static initialiser of the library
// (their priority is the default, after this one's): descriptors 0 to 2
// open before the library opens its registry, keys or connections, and the
// process recorded, so that its children are told from it.
__attribute__((constructor(101))) void AoCarregar() {
  platform::host::OpenStandardDescriptors();
  platform::host::RecordLoadingProcess();
}

struct Biblioteca {
  Biblioteca() {
    jov::IniciarUnidades();
    jov::RegistrarTratadoresFork();
  }
  // A child (fork) ends nothing of the parent's library.
  ~Biblioteca() {
    if (!platform::host::InForkedChild()) jov::FinalizarUnidades();
  }
};

const Biblioteca g_biblioteca;

}  // namespace
