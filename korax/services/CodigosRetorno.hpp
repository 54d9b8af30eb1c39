// The codes a call ends with: the return codes of the exports, the internal
// results of the print services, and the closing of a call record with them.
//
// They are three types so that the compiler keeps them apart: a service
// answers a ResultadoInterno, which only CodigoRetornoInterno turns into an
// export's code; an export's body answers a CodigoExportacao, which only the
// functions here make, each by closing the call record with it, so that no
// body answers a code its record does not show.
#pragma once

#include <string>

#include "korax/base/EntradaLog.hpp"
#include "korax/context/ResultadoInterno.hpp"

namespace PALVO_KORAX {

// Return codes of the exports, by name.
enum class Retorno : int {
    Verdadeiro = 1,
    Falso = 0,
    ParametroInvalido = -99,
    FalhaAberturaArquivo = -8,
    ErroGenerico = -27,
};

// The name a call record writes after a return code.
[[nodiscard]] const char* NomeRetorno(Retorno codigo);

// The code an export answers the host with, its call record closed with it.
class [[nodiscard]] CodigoExportacao {
public:
    // What the host receives.
    [[nodiscard]] int Valor() const { return valor; }
    [[nodiscard]] bool operator==(Retorno codigo) const { return valor == static_cast<int>(codigo); }

private:
    explicit CodigoExportacao(int v) : valor(v) {}
    friend CodigoExportacao Retornar(EntradaLog& registro, Retorno codigo);
    friend CodigoExportacao RetornarNumero(EntradaLog& registro, int numero);

    int valor;
};

// Closes the record with the code and its name.
[[nodiscard]] CodigoExportacao Retornar(EntradaLog& registro, Retorno codigo);

// Closes the record with a code that is a number of its own (a device
// index, a constant), written without a name.
[[nodiscard]] CodigoExportacao RetornarNumero(EntradaLog& registro, int numero);

// A failed parameter check: level 2, "Parametro n: detail", closed with the
// code (-99 unless the export names another).
[[nodiscard]] CodigoExportacao RecusarParametro(EntradaLog& registro, int posicao, const std::string& detalhe,
                                  Retorno codigo = Retorno::ParametroInvalido);

// A print service's refusal of a parameter: writes "Parametro n: detail"
// into the call record (n the export's position of the parameter) and
// gives the internal result (ParametroForaDaFaixa to
// TipoDocumentoDiferente) to hand back. Services refuse parameters only
// through it, so that every -99 names its parameter.
[[nodiscard]] ResultadoInterno RecusarParametroServico(EntradaLog& registro, ResultadoInterno resultado, int posicao,
                                         const std::string& detalhe);

// Maps an internal result to the export code and closes the record: the one
// way from a service's result to what the host receives. A parameter result
// whose record names no refused parameter is a fault of the library, not of
// the host's argument: it raises std::logic_error, which the export's frame
// reports as an internal failure.
[[nodiscard]] CodigoExportacao CodigoRetornoInterno(ResultadoInterno resultado, EntradaLog& registro);

}  // namespace PALVO_KORAX
