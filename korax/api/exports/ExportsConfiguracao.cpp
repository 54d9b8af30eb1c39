// Settings: the three that store a setting and save "CONVERSOR.ini", the QR
// module size, and the ones that only log their parameters.
#include "korax/api/exports/Exportacao.hpp"

using namespace PALVO_KORAX;

namespace {

// A setting the file did not take: -99 for a value the file could not
// hold, 0 "FALSE" for a file another process kept locked.
[[nodiscard]] CodigoExportacao RecusarAjuste(EntradaLog& registro, const ContextoBiblioteca::RecusaAjuste& recusa)
{
    if (recusa.doValor)
        return RecusarParametro(registro, 1, recusa.mensagem);
    registro.DefinirFalha(recusa.mensagem);
    return Retornar(registro, Retorno::Falso);
}

// Record limit of VX693_regLinhasGuilhotina below logger level 5.
constexpr int LimiteLinhasGuilhotina = 32;

// "1" sets the setting, "0" clears it; only the first character counts.
[[nodiscard]] int RegistrarAjusteBooleano(const char* nome, const char* valor, bool ParametrosDoArquivoInicializacao::*ajuste)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada(nome, 1).ParametroTexto(valor);
        if (valor == nullptr)
            return RecusarParametro(registro, 1, MensagemPonteiroNulo());
        if (valor[0] != '0' && valor[0] != '1')
            return RecusarParametro(registro, 1, MensagemForaDaFaixaCaractere(valor[0], '0', '1'));
        const ParametrosDoArquivoInicializacao anterior = Contexto.configuracao;
        Contexto.configuracao.*ajuste = valor[0] == '1';
        if (const auto recusa = Contexto.SalvarAjuste(anterior))
            return RecusarAjuste(registro, *recusa);
        return Retornar(registro, Retorno::Verdadeiro);
    });
}

// Logs its text parameter and answers with a fixed code.
[[nodiscard]] int SomenteRegistrar(const char* nome, const std::string& parametro, Retorno codigo)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada(nome, 1).ParametroValor(parametro);
        return Retornar(registro, codigo);
    });
}

}  // namespace

KORAX_EXPORTA int VX693_regCodePageAutomatico(const char* valor)
{
    return RegistrarAjusteBooleano("VX693_regCodePageAutomatico", valor, &ParametrosDoArquivoInicializacao::codePageAutomatico);
}

KORAX_EXPORTA int VX693_regEnterFinal(const char* valor)
{
    return RegistrarAjusteBooleano("VX693_regEnterFinal", valor, &ParametrosDoArquivoInicializacao::enterAutomatico);
}

KORAX_EXPORTA int VX693_regTabulacao(const char* valor)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_regTabulacao", 1).ParametroTexto(valor);
        if (valor == nullptr)
            return RecusarParametro(registro, 1, MensagemPonteiroNulo());
        const ParametrosDoArquivoInicializacao anterior = Contexto.configuracao;
        // A text that could plant keys or sections in the file is refused.
        if (!DefinirTabulacao(Contexto.configuracao, valor))
            return RecusarParametro(registro, 1, MensagemTextoRecusado());
        // So is one the file could not hold and still be read back.
        if (const auto recusa = Contexto.SalvarAjuste(anterior))
            return RecusarAjuste(registro, *recusa);
        return Retornar(registro, Retorno::Verdadeiro);
    });
}

KORAX_EXPORTA int VX693_setSize_Qrcode(int tamanho)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_setSize_Qrcode", 1).ParametroInteiro(tamanho);
        Contexto.tamanhoModuloQR = tamanho;
        Contexto.ImpressoraAtual()->SetQRModuleSize(static_cast<unsigned>(tamanho));
        return Retornar(registro, Retorno::Verdadeiro);
    });
}

KORAX_EXPORTA int VX693_regLinhasGuilhotina(const char* valor)
{
    // Read before the frame: the level is the logger's, set at session start.
    const int limite = Contexto.registrador.Nivel() >= NivelLog::Depurar ? 0 : LimiteLinhasGuilhotina;
    return SomenteRegistrar("VX693_regLinhasGuilhotina", TextoEntreAspasLimitado(valor, limite), Retorno::Falso);
}

KORAX_EXPORTA int VX693_regModoGaveta(const char* valor)
{
    return SomenteRegistrar("VX693_regModoGaveta", TextoPonteiro(valor), Retorno::Verdadeiro);
}

KORAX_EXPORTA int VX693_regPortaComunicacao(const char* valor)
{
    return SomenteRegistrar("VX693_regPortaComunicacao", TextoPonteiro(valor), Retorno::Falso);
}

KORAX_EXPORTA int VX693_regVelocidade(const char* valor)
{
    return SomenteRegistrar("VX693_regVelocidade", TextoEntreAspas(valor), Retorno::Falso);
}
