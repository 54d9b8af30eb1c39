// Test-only export of korax_host_traced: a call whose body fails inside the
// library, so that a host sees what the frame makes of an internal failure.
#include <stdexcept>

#include "korax/api/exports/Exportacao.hpp"

KORAX_EXPORTA int korax_teste_FalhaInterna(void)
{
    return PALVO_KORAX::Exportar([](EntradaLog& registro) -> PALVO_KORAX::CodigoExportacao {
        registro.IniciarChamada("korax_teste_FalhaInterna", 0);
        throw std::runtime_error("falha interna de teste");
    });
}
