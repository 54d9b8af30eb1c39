// The frame of every exported function: API mutex, call record, parameter
// checks, result codes, the final wait for the printer, and a catch-all so
// that no exception reaches the host. The whole call runs with the C
// library's classic locale on its thread, whatever locale the host set; in
// a child (fork) of the process that loaded the library it is refused. The
// standard descriptors are open (on /dev/null where the host closed them)
// before the call opens anything.
#pragma once

#include <exception>
#include <string>
#include <type_traits>

#include "korax/base/EntradaLog.hpp"
#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/services/CodigosRetorno.hpp"
#include "platform/host/ClassicLocale.hpp"
#include "platform/host/CallInThisThread.hpp"
#include "platform/host/ForkedChild.hpp"
#include "platform/host/StandardDescriptors.hpp"

namespace PALVO_KORAX {

// Records the exception being handled (level 2, "Exceção: " + its text) and
// closes the record with 0 "FALSE"; the code for the host. Call only inside
// a catch block.
[[nodiscard]] int RegistrarExcecaoAtual(EntradaLog& registro) noexcept;

// Waits (at most the context's esperaImpressaoMs, 10 s) until the current
// printer has sent everything it rendered, when there is one; creates none.
void AguardarImpressoraAtual(ContextoBiblioteca& contexto) noexcept REQUIRES(contexto.mutexApi);

// What the call left off the paper fails it: a call that would answer 1
// answers 0 "FALSE" with the drops' message at level 3; a call that failed
// already keeps its code and gets the message in its text. Returns the code.
[[nodiscard]] int ConcluirDescartes(const Misc::RegistroDescartes& descartes, EntradaLog& registro, int codigo);

// The line an export writes on the standard error (after "korax: ") when
// it is refused in a child of the process that loaded the library.
inline constexpr const char* MensagemProcessoFilho =
    "Chamada recusada: este processo foi criado por fork do processo que carregou a biblioteca; "
    "a sessão, o log e as impressoras são daquele processo.";
void RecusarNoProcessoFilho() noexcept;

// Runs one export under the context's API mutex: `corpo(contexto, registro)`
// builds the call text, checks the parameters, does the work and returns the
// code it closed the record with. The body is a lambda that says what it
// holds, `[&](ContextoBiblioteca& c, EntradaLog& r) REQUIRES(c.mutexApi)`,
// so that the analysis checks everything it reaches of the session.
template <class Corpo>
    requires std::is_same_v<std::invoke_result_t<Corpo&, ContextoBiblioteca&, EntradaLog&>, CodigoExportacao>
[[nodiscard]] int ExecutarExportacao(ContextoBiblioteca& contexto, Corpo&& corpo) noexcept
{
    const platform::host::ClassicLocaleScope locale;
    // The child has the session's memory but none of its threads, and the
    // printers' connections are its parent's: nothing of them is used.
    if (platform::host::InForkedChild()) {
        RecusarNoProcessoFilho();
        return static_cast<int>(Retorno::Falso);
    }
    // A host that closed its standard descriptors after the load: open
    // again before the call opens anything (a log opened again, a printer
    // connection), so that nothing written to a standard stream lands there.
    platform::host::OpenStandardDescriptors();
    // A fork on this thread during the call (a signal handler of the host,
    // a callback) must not wait for the locks the call holds.
    const platform::host::CallInThisThread naChamada;
    try {
        platform::LockGuard trava(contexto.mutexApi);
        int codigo = static_cast<int>(Retorno::Falso);
        {
            EntradaLog registro = AbrirRastro(contexto.registrador);
            // What the call leaves off the paper is the call's, on whichever
            // printer is current now or becomes current during it.
            contexto.descartes.Limpar();
            if (contexto.impressoraAtual != nullptr)
                contexto.impressoraAtual->SetDropLog(&contexto.descartes);
            try {
                // Called by name: written as corpo(...), the analysis of
                // this compiler takes the closure for the lambda's first
                // argument, and would require the closure's mutex.
                codigo = corpo.operator()(contexto, registro).Valor();
            } catch (...) {
                codigo = RegistrarExcecaoAtual(registro);
            }
            codigo = ConcluirDescartes(contexto.descartes, registro, codigo);
        }
        AguardarImpressoraAtual(contexto);
        return codigo;
    } catch (...) {
        // The API mutex could not be taken, or the record not opened.
        return static_cast<int>(Retorno::Falso);
    }
}

}  // namespace PALVO_KORAX
