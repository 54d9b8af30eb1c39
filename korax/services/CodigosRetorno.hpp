// The codes a call ends with: the return codes of the exports, the internal
// results of the print services, and the closing of a call record with them.
#pragma once

#include <string>

#include "korax/base/EntradaLog.hpp"

namespace PALVO_KORAX {

// Return codes of the exports.
namespace Retorno {
constexpr int Verdadeiro = 1;
constexpr int Falso = 0;
constexpr int ParametroInvalido = -99;
constexpr int FalhaAberturaArquivo = -8;
constexpr int ErroGenerico = -27;
}  // namespace Retorno

// The name a call record writes after a return code; null for a code
// without a name.
const char* NomeRetorno(int codigo);

// Closes the record with the code and its name.
int Retornar(EntradaLog& registro, int codigo);

// A failed parameter check: level 2, "Parametro n: detail", closed with the
// code (-99 unless the export names another).
int RecusarParametro(EntradaLog& registro, int posicao, const std::string& detalhe,
                     int codigo = Retorno::ParametroInvalido);

// Internal results of the print services.
namespace ResultadoInterno {
constexpr int Sucesso = 0;
constexpr int ParametroForaDaFaixa = 2;
constexpr int ParametroNulo = 3;
constexpr int ParametroVazio = 4;
constexpr int TipoDocumentoDiferente = 5;
constexpr int FalhaAberturaArquivo = 8;
constexpr int ErroIndefinido = 10;
constexpr int ErroIndefinidoServico = 13;
}  // namespace ResultadoInterno

// A print service's refusal of a parameter: writes "Parametro n: detail"
// into the call record (n the export's position of the parameter) and
// gives the internal result (ParametroForaDaFaixa to
// TipoDocumentoDiferente) to hand back. Services refuse parameters only
// through it, so that every -99 names its parameter.
int RecusarParametroServico(EntradaLog& registro, int resultado, int posicao, const std::string& detalhe);

// Maps an internal result to the export code and closes the record. A
// parameter result whose record names no refused parameter is a fault of the
// library, not of the host's argument: it raises std::logic_error, which the
// export's frame reports as an internal failure.
int CodigoRetornoInterno(int resultado, EntradaLog& registro);

}  // namespace PALVO_KORAX
