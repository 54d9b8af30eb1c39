#include "korax/api/FrameExportacao.hpp"

namespace PALVO_KORAX {

const char* NomeRetorno(int codigo)
{
    switch (codigo) {
    case Retorno::Verdadeiro: return "TRUE";
    case Retorno::Falso: return "FALSE";
    case Retorno::ParametroInvalido: return "VX693_ERRO_PARAMETRO_INVALIDO";
    case Retorno::FalhaAberturaArquivo: return "VX693_ERRO_FALHA_ABERTURA_ARQUIVO";
    case Retorno::ErroGenerico: return "VX693_ERRO_GENERICO";
    default: return nullptr;
    }
}

int Retornar(EntradaLog& registro, int codigo)
{
    return registro.Retorno(codigo, NomeRetorno(codigo));
}

int RecusarParametro(EntradaLog& registro, int posicao, const std::string& detalhe, int codigo)
{
    registro.ParametroInvalido(posicao, detalhe);
    return Retornar(registro, codigo);
}

int CodigoRetornoInterno(int resultado, EntradaLog& registro)
{
    switch (resultado) {
    case ResultadoInterno::Sucesso:
        registro.DefinirMensagem("");
        return Retornar(registro, Retorno::Verdadeiro);
    case ResultadoInterno::ParametroForaDaFaixa:
    case ResultadoInterno::ParametroNulo:
    case ResultadoInterno::ParametroVazio:
    case ResultadoInterno::TipoDocumentoDiferente:
        registro.DefinirNivel(NivelLog::Erro);
        return Retornar(registro, Retorno::ParametroInvalido);
    case ResultadoInterno::FalhaAberturaArquivo:
        registro.DefinirFalha("Falha de abertura do arquivo.");
        return Retornar(registro, Retorno::FalhaAberturaArquivo);
    case ResultadoInterno::ErroIndefinido:
    case ResultadoInterno::ErroIndefinidoServico:
        registro.DefinirNivel(NivelLog::Erro);
        registro.DefinirMensagem("Erro indefinido");
        return Retornar(registro, Retorno::ErroGenerico);
    default:
        return Retornar(registro, Retorno::Falso);
    }
}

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
