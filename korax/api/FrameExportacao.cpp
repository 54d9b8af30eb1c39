#include "korax/api/FrameExportacao.hpp"

#include "korax/base/SaidaErro.hpp"

namespace PALVO_KORAX {

int RegistrarExcecaoAtual(EntradaLog& registro) noexcept
{
    try {
        try {
            throw;
        } catch (const std::exception& erro) {
            registro.DefinirNivel(NivelLog::Erro);
            registro.DefinirMensagem(std::string("Exceção: ") + erro.what());
        } catch (...) {
            registro.DefinirNivel(NivelLog::Erro);
            registro.DefinirMensagem("Exceção desconhecida.");
        }
        return Retornar(registro, Retorno::Falso).Valor();
    } catch (...) {
        // Not even the record could be written (memory exhausted).
        registro.DefinirNivel(NivelLog::Erro);
        return static_cast<int>(Retorno::Falso);
    }
}

int ConcluirDescartes(const Misc::RegistroDescartes& descartes, EntradaLog& registro, int codigo)
{
    if (descartes.Vazio())
        return codigo;
    if (codigo != static_cast<int>(Retorno::Verdadeiro)) {
        registro.Texto() << descartes.Mensagem() << '\n';
        return codigo;
    }
    registro.DefinirFalha(descartes.Mensagem());
    return Retornar(registro, Retorno::Falso).Valor();
}

void RecusarNoProcessoFilho() noexcept { Misc::EscreverErroPadrao(MensagemProcessoFilho); }

void AguardarImpressoraAtual(ContextoBiblioteca& contexto) noexcept
{
    if (contexto.impressoraAtual == nullptr)
        return;
    try {
        // The export's answer is already made: a printer that has not sent
        // everything in time is the next call's to find (Consulta_UltimaImpressao).
        // result dropped: the answer is made
        (void)contexto.impressoraAtual->WaitUntilPrinted(contexto.esperaImpressaoMs);
    } catch (...) {
        // The wait's answer is not used; neither is its failure.
    }
}

}  // namespace PALVO_KORAX
