// What the exported functions share: the single library context, the
// host's device list, and the frame around every body.
#pragma once

#include <cassert>
#include <vector>

#include "korax/api/FrameExportacao.hpp"
#include "korax/base/TextoLog.hpp"
#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/korax.h"

#define KORAX_EXPORTA extern "C" __attribute__((visibility("default")))

namespace PALVO_KORAX {

// Built when the library is loaded, in the order of Globais.cpp; the
// device list and its index are the session's, under its API mutex.
extern ContextoBiblioteca Contexto;
extern std::vector<DispositivoRede> ListaDispositivos GUARDED_BY(Contexto.mutexApi);  // numbered from 1
extern int IndiceDispositivo GUARDED_BY(Contexto.mutexApi);  // -1 none chosen, 0 the local printer, 1..N an entry

// The frame's context is the library's: from here on the analysis counts
// the library context's API mutex as held, since the frame's is.
inline void ContextoDaBiblioteca([[maybe_unused]] ContextoBiblioteca& contexto) REQUIRES(contexto.mutexApi)
    ASSERT_CAPABILITY(Contexto.mutexApi)
{
    assert(&contexto == &Contexto);
}

// Runs one export of the library through the frame: `corpo(registro)` is a
// lambda `[&](EntradaLog& registro) REQUIRES(Contexto.mutexApi)`, run with
// that mutex held.
template <class Corpo>
[[nodiscard]] int Exportar(Corpo&& corpo) noexcept
{
    return ExecutarExportacao(Contexto, [&](ContextoBiblioteca& contexto, EntradaLog& registro)
                                            REQUIRES(contexto.mutexApi) {
        ContextoDaBiblioteca(contexto);
        // Called by name, as the frame calls its body.
        return corpo.operator()(registro);
    });
}

// Copies a text into a host buffer, cut to KORAX_TAMANHO_SAIDA bytes with
// the terminator.
void CopiarParaSaida(char* saida, const std::string& texto);

}  // namespace PALVO_KORAX
