// The sink of literal text handed to the markup interpreter.
#pragma once

#include "korax/context/ContextoBiblioteca.hpp"

namespace PALVO_KORAX {

// Prints each chunk through ContextoBiblioteca::ImprimirTextoQuebrado.
struct SaidaTextoLiteral {
    ContextoBiblioteca& contexto;
    void operator()(const char* texto, unsigned tamanho) const REQUIRES(contexto.mutexApi)
    {
        contexto.ImprimirTextoQuebrado(texto, tamanho);
    }
};

}  // namespace PALVO_KORAX
