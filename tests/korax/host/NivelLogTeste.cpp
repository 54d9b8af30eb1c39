// Test-only export of korax_host_traced: sets the LOG setting and the logger
// level of the running session, as a settings file would at session start.
#include "korax/api/exports/Exportacao.hpp"

KORAX_EXPORTA void korax_teste_DefinirLog(int log)
{
    std::lock_guard trava(PALVO_KORAX::Contexto.mutexApi);
    PALVO_KORAX::Contexto.configuracao.log = log;
    PALVO_KORAX::Contexto.CarregarConfiguracao();
}
