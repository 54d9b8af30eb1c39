// Test-only exports of korax_host_traced for the host-condition table: the
// current printer's dump file, and the settings read again as a session's
// start reads them, with the TABULACAO they then hold.
#include <algorithm>
#include <string>

#include "korax/api/exports/Exportacao.hpp"

KORAX_EXPORTA void korax_teste_GravarDespejo(const char* bytes)
{
    std::lock_guard trava(PALVO_KORAX::Contexto.mutexApi);
    if (PALVO_KORAX::Contexto.impressoraAtual != nullptr && bytes != nullptr)
        PALVO_KORAX::Contexto.impressoraAtual->AppendToDumpFile(bytes);
}

// The TABULACAO read, whole, into `tabulacao` (`tamanho` bytes, the last
// one the terminating zero); a longer one is cut there.
KORAX_EXPORTA void korax_teste_Recarregar(char* tabulacao, int tamanho)
{
    std::lock_guard trava(PALVO_KORAX::Contexto.mutexApi);
    PALVO_KORAX::Contexto.CarregarConfiguracao();
    if (tabulacao == nullptr || tamanho <= 0)
        return;
    const std::string& lida = PALVO_KORAX::Contexto.configuracao.tabulacao;
    const std::size_t n = std::min(lida.size(), static_cast<std::size_t>(tamanho) - 1);
    lida.copy(tabulacao, n);
    tabulacao[n] = '\0';
}
