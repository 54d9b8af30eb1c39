// The frame of every exported function: API mutex, call record, parameter
// checks, result codes, the final wait for the printer, and a catch-all so
// that no exception reaches the host.
#pragma once

#include <exception>
#include <string>
#include <type_traits>

#include "korax/base/EntradaLog.hpp"
#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/services/CodigosRetorno.hpp"

namespace PALVO_KORAX {

// Records the exception being handled (level 2, "Exceção: " + its text) and
// closes the record with 0 "FALSE"; the code for the host. Call only inside
// a catch block.
[[nodiscard]] int RegistrarExcecaoAtual(EntradaLog& registro) noexcept;

// Waits (at most 10 s) until the current printer has sent everything it
// rendered, when there is one; creates none.
void AguardarImpressoraAtual(ContextoBiblioteca& contexto) noexcept REQUIRES(contexto.mutexApi);

inline constexpr int EsperaImpressaoMs = 10000;

// Runs one export under the context's API mutex: `corpo(contexto, registro)`
// builds the call text, checks the parameters, does the work and returns the
// code it closed the record with. The body is a lambda that says what it
// holds, `[&](ContextoBiblioteca& c, EntradaLog& r) REQUIRES(c.mutexApi)`,
// so that the analysis checks everything it reaches of the session.
template <class Corpo>
    requires std::is_same_v<std::invoke_result_t<Corpo&, ContextoBiblioteca&, EntradaLog&>, CodigoExportacao>
[[nodiscard]] int ExecutarExportacao(ContextoBiblioteca& contexto, Corpo&& corpo) noexcept
{
    try {
        platform::LockGuard trava(contexto.mutexApi);
        int codigo = static_cast<int>(Retorno::Falso);
        {
            EntradaLog registro = AbrirRastro(contexto.registrador);
            try {
                // Called by name: written as corpo(...), the analysis of
                // this compiler takes the closure for the lambda's first
                // argument, and would require the closure's mutex.
                codigo = corpo.operator()(contexto, registro).Valor();
            } catch (...) {
                codigo = RegistrarExcecaoAtual(registro);
            }
        }
        AguardarImpressoraAtual(contexto);
        return codigo;
    } catch (...) {
        // The API mutex could not be taken, or the record not opened.
        return static_cast<int>(Retorno::Falso);
    }
}

}  // namespace PALVO_KORAX
