// The frame of every exported function: API mutex, call record, parameter
// checks, result codes, the final wait for the printer, and a catch-all so
// that no exception reaches the host.
#pragma once

#include <exception>
#include <mutex>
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

// Waits (at most the context's esperaImpressaoMs, 10 s) until the current
// printer has sent everything it rendered, when there is one; creates none.
void AguardarImpressoraAtual(ContextoBiblioteca& contexto) noexcept;

// Runs one export: `corpo(EntradaLog&)` builds the call text, checks the
// parameters, does the work and returns the code it closed the record with.
template <class Corpo>
    requires std::is_same_v<std::invoke_result_t<Corpo&, EntradaLog&>, CodigoExportacao>
[[nodiscard]] int ExecutarExportacao(ContextoBiblioteca& contexto, Corpo&& corpo) noexcept
{
    try {
        std::lock_guard trava(contexto.mutexApi);
        int codigo = static_cast<int>(Retorno::Falso);
        {
            EntradaLog registro = AbrirRastro(contexto.registrador);
            try {
                codigo = corpo(registro).Valor();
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
