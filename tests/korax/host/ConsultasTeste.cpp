// Test-only export of korax_host_traced: the serial printers built from now
// on ask with the patient settings of the fake printer's tests, so that a
// loaded machine does not turn the fake printer's answers into silence.
#include "korax/api/exports/Exportacao.hpp"
#include "tools/fake_printer/PatientQueries.hpp"

KORAX_EXPORTA void korax_teste_ConsultasPacientes()
{
    std::lock_guard trava(PALVO_KORAX::Contexto.mutexApi);
    PALVO_KORAX::Contexto.DefinirFabrica(PALVO_KORAX::CriarFabricaPadrao(fake_printer::kPatientQueries));
}
