#include "korax/api/FrameExportacao.hpp"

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
        return Retornar(registro, Retorno::Falso);
    } catch (...) {
        // Not even the record could be written (memory exhausted).
        registro.DefinirNivel(NivelLog::Erro);
        return Retorno::Falso;
    }
}

int ConcluirDescartes(const Misc::RegistroDescartes& descartes, EntradaLog& registro, int codigo)
{
    if (descartes.Vazio())
        return codigo;
    if (codigo != Retorno::Verdadeiro) {
        registro.Texto() << descartes.Mensagem() << '\n';
        return codigo;
    }
    registro.DefinirFalha(descartes.Mensagem());
    return Retornar(registro, Retorno::Falso);
}

void AguardarImpressoraAtual(ContextoBiblioteca& contexto) noexcept
{
    if (contexto.impressoraAtual == nullptr)
        return;
    try {
        contexto.impressoraAtual->WaitUntilPrinted(EsperaImpressaoMs);
    } catch (...) {
        // The wait's answer is not used; neither is its failure.
    }
}

}  // namespace PALVO_KORAX
