// libjov.so: the unit initialisations run when the library is loaded and the
// finalisations when it is unloaded.

#include "jov/api/Inicializacao.hpp"

namespace {

struct Biblioteca {
  Biblioteca() { jov::IniciarUnidades(); }
  ~Biblioteca() { jov::FinalizarUnidades(); }
};

const Biblioteca g_biblioteca;

}  // namespace
