// The frame of every exported function: API mutex, call record, parameter
// checks, result codes, the final wait for the printer, and a catch-all so
// that no exception reaches the host.
#pragma once

#include <exception>
#include <mutex>
#include <string>

#include "korax/api/ContextoBiblioteca.hpp"
#include "korax/api/Logger.hpp"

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

// Maps an internal result to the export code and closes the record.
int CodigoRetornoInterno(int resultado, EntradaLog& registro);

// Records the exception being handled (level 2, "Exceção: " + its text) and
// closes the record with 0 "FALSE". Call only inside a catch block.
int RegistrarExcecaoAtual(EntradaLog& registro) noexcept;

// Waits (at most 10 s) until the current printer has sent everything it
// rendered, when there is one; creates none.
void AguardarImpressoraAtual(ContextoBiblioteca& contexto) noexcept;

inline constexpr int EsperaImpressaoMs = 10000;

// Runs one export: `corpo(EntradaLog&)` builds the call text, checks the
// parameters, does the work and returns the code it closed the record with.
template <class Corpo>
int ExecutarExportacao(ContextoBiblioteca& contexto, Corpo&& corpo) noexcept
{
    try {
        std::lock_guard trava(contexto.mutexApi);
        int codigo = Retorno::Falso;
        {
            EntradaLog registro = contexto.registrador.AbrirRastro();
            try {
                codigo = corpo(registro);
            } catch (...) {
                codigo = RegistrarExcecaoAtual(registro);
            }
        }
        AguardarImpressoraAtual(contexto);
        return codigo;
    } catch (...) {
        // The API mutex could not be taken, or the record not opened.
        return Retorno::Falso;
    }
}

}  // namespace PALVO_KORAX
