// Test-only export of korax_host_traced: the printers built from now on run
// on the test's clock (a virtual clock that moves on once everyone waits),
// so that a host test of a stalled printer spends no real time on its waits.
// The clock must outlive the library's use of it: the test unloads the
// library before it lets go of the clock.
#include "korax/api/exports/Exportacao.hpp"
#include "korax/printer/Clock.hpp"

KORAX_EXPORTA void korax_teste_Relogio(Palvo::Printer::Clock* relogio)
{
    std::lock_guard trava(PALVO_KORAX::Contexto.mutexApi);
    PALVO_KORAX::Contexto.DefinirFabrica(
        PALVO_KORAX::CriarFabricaPadrao(Palvo::Printer::kSerialQueries, relogio));
}
