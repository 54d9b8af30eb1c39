// What the exported functions share: the single library context, the
// host's device list, and the frame around every body.
#pragma once

#include <vector>

#include "korax/api/FrameExportacao.hpp"
#include "korax/base/TextoLog.hpp"
#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/korax.h"

#define KORAX_EXPORTA extern "C" __attribute__((visibility("default")))

namespace PALVO_KORAX {

// Built when the library is loaded, in this order.
extern std::vector<DispositivoRede> ListaDispositivos;  // numbered from 1
extern int IndiceDispositivo;  // -1 none chosen, 0 the local printer, 1..N an entry
extern ContextoBiblioteca Contexto;

template <class Corpo>
[[nodiscard]] int Exportar(Corpo&& corpo) noexcept
{
    return ExecutarExportacao(Contexto, static_cast<Corpo&&>(corpo));
}

// Copies a text into a host buffer, cut to KORAX_TAMANHO_SAIDA bytes with
// the terminator.
void CopiarParaSaida(char* saida, const std::string& texto);

}  // namespace PALVO_KORAX
