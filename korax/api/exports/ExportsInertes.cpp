// Functions kept for the host's sake that do nothing but log, and the two
// that neither lock nor log.
#include "korax/api/exports/Exportacao.hpp"
#include "korax/base/VerificacaoLigacao.hpp"

using namespace PALVO_KORAX;

// No parameters are logged (count 0), and the call reports Retorno::Verdadeiro without reaching
// any device.
KORAX_EXPORTA int VX693_fecharPorta(void)
{
    // No port is closed: the printer keeps its connection for the session.
    return Exportar([](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        // In every export here, the second argument of IniciarChamada equals the number of
        // parameters chained after it: 0, 2, 6 and 1.
        registro.IniciarChamada("VX693_fecharPorta", 0);
        return Retornar(registro, Retorno::Verdadeiro);
    });
}

KORAX_EXPORTA int VX693_iConfigurarGuilhotina(int a, int b)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_iConfigurarGuilhotina", 2).ParametroInteiro(a).ParametroInteiro(b);
        // Both integers are logged and used for nothing else, and the answer is Retorno::Falso.
        return Retornar(registro, Retorno::Falso);
    });
}

KORAX_EXPORTA int VX693_rStatusGuilhotina(void)
{
    return Exportar([](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_rStatusGuilhotina", 0);
        // Answers the number 1 through RetornarNumero, not a Retorno code.
        return RetornarNumero(registro, 1);
    });
}

KORAX_EXPORTA int VX693_iImprimeCheque(const char* a, const char* b, const char* c, const char* d, const char* e,
                                       const char* f)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_iImprimeCheque", 6)
            .ParametroTexto(a)
            .ParametroTexto(b)
            .ParametroTexto(c)
            .ParametroTexto(d)
            .ParametroTexto(e)
            .ParametroTexto(f);
        // The six texts are only logged, and this message is attached to the record before the
        // return.
        registro.DefinirMensagem("Função não implementada!");
        return Retornar(registro, Retorno::Verdadeiro);
    });
}

KORAX_EXPORTA int VX693_Ler_CMC7(const char* buffer)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        // Only the pointer's value is logged, through ParametroPonteiro, not the text at it.
        registro.IniciarChamada("VX693_Ler_CMC7", 1).ParametroPonteiro(buffer);
        return Retornar(registro, Retorno::Verdadeiro);
    });
}

KORAX_EXPORTA int VX693_Autenticar_Doc(const char* texto)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_Autenticar_Doc", 1).ParametroTexto(texto);
        return Retornar(registro, Retorno::Verdadeiro);
    });
}

KORAX_EXPORTA void VX693_vx693DLL(void)
{
    // Runs outside Exportar, so no API lock is taken and no record is written. It only stores 1 in
    // IgnorarVerificacaoLigacao.
    IgnorarVerificacaoLigacao.store(1);
}

// Empty: it neither locks nor logs.
KORAX_EXPORTA void SetType(void) {}
