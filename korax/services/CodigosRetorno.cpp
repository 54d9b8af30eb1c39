/*
 * Turns return codes and internal results into the code an export answers, each time closing the
 * call record through EntradaLog::Retorno with the number and, for a Retorno, its name; parameter
 * refusals first write the refused parameter into the record.
 */
#include "korax/services/CodigosRetorno.hpp"

#include <stdexcept>

namespace PALVO_KORAX {

const char* NomeRetorno(Retorno codigo)
{
    switch (codigo) {
    case Retorno::Verdadeiro: return "TRUE";
    case Retorno::Falso: return "FALSE";
    case Retorno::ParametroInvalido: return "VX693_ERRO_PARAMETRO_INVALIDO";
    case Retorno::FalhaAberturaArquivo: return "VX693_ERRO_FALHA_ABERTURA_ARQUIVO";
    case Retorno::ErroGenerico: return "VX693_ERRO_GENERICO";
    }
    // A Retorno holding a number outside its named values gets no name.
    return nullptr;
}

CodigoExportacao Retornar(EntradaLog& registro, Retorno codigo)
{
    return CodigoExportacao(registro.Retorno(static_cast<int>(codigo), NomeRetorno(codigo)));
}

CodigoExportacao RetornarNumero(EntradaLog& registro, int numero)
{
    // The null name makes the record show the bare number.
    return CodigoExportacao(registro.Retorno(numero, nullptr));
}

CodigoExportacao RecusarParametro(EntradaLog& registro, int posicao, const std::string& detalhe, Retorno codigo)
{
    registro.ParametroInvalido(posicao, detalhe);
    return Retornar(registro, codigo);
}

ResultadoInterno RecusarParametroServico(EntradaLog& registro, ResultadoInterno resultado, int posicao,
                                         const std::string& detalhe)
{
    registro.ParametroInvalido(posicao, detalhe);
    return resultado;
}

CodigoExportacao CodigoRetornoInterno(ResultadoInterno resultado, EntradaLog& registro)
{
    switch (resultado) {
    case ResultadoInterno::Sucesso:
        // Success clears any message the record holds before it is closed with 1.
        registro.DefinirMensagem("");
        return Retornar(registro, Retorno::Verdadeiro);
    case ResultadoInterno::ParametroForaDaFaixa:
    case ResultadoInterno::ParametroNulo:
    case ResultadoInterno::ParametroVazio:
    case ResultadoInterno::TipoDocumentoDiferente:
        // These four results become -99 only when the record already names a refused parameter, as
        // RecusarParametroServico writes; otherwise the library itself erred.
        if (!registro.ParametroRecusado())
            throw std::logic_error("resultado de parâmetro " + std::to_string(static_cast<int>(resultado)) +
                                   " sem o parâmetro recusado");
        registro.DefinirNivel(NivelLog::Erro);
        return Retornar(registro, Retorno::ParametroInvalido);
    case ResultadoInterno::FalhaAberturaArquivo:
        // The failure text is set on the record, which then closes with -8.
        registro.DefinirFalha("Falha de abertura do arquivo.");
        return Retornar(registro, Retorno::FalhaAberturaArquivo);
    case ResultadoInterno::ErroIndefinido:
    case ResultadoInterno::ErroIndefinidoServico:
        registro.DefinirNivel(NivelLog::Erro);
        registro.DefinirMensagem("Erro indefinido");
        return Retornar(registro, Retorno::ErroGenerico);
    case ResultadoInterno::RenderizadorAusente:
    case ResultadoInterno::PDFSemPaginas:
    case ResultadoInterno::QRCodeNaoGerado:
    case ResultadoInterno::QRCodeMaisLargoQueOPapel:
        // These results, and any value not listed, fall through to Falso (0).
        break;
    }
    return Retornar(registro, Retorno::Falso);
}

}  // namespace PALVO_KORAX
