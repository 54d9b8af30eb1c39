// The host's network devices and the switch between printers.
#include "korax/api/exports/Exportacao.hpp"
#include "korax/base/LeituraNumero.hpp"

using namespace PALVO_KORAX;

namespace {

// Port of an address given without one.
constexpr const char* PortaEnderecoPadrao = "6000";
// Port type of a network printer (Driver::GetPortType).
constexpr int PortaRede = 2;
// The TCP ports a printer can listen on.
constexpr long long PortaMinima = 1;
// Bounds are inclusive, so port 0 and 65536 are refused.
constexpr long long PortaMaxima = 65535;

// True for 1..size of the list. -1 (none chosen) and 0 (local printer) are always false; with two
// entries, 2 is true and 3 false.
[[nodiscard]] bool IndiceDeLista(int indice) REQUIRES(Contexto.mutexApi)
{
    return indice >= 1 && static_cast<std::size_t>(indice) <= ListaDispositivos.size();
}

}  // namespace

// Appends an entry with default members and makes it the chosen one. Nothing is connected. The
// first call on an empty list returns 1.
KORAX_EXPORTA int VX693_Criar_NovoDispositivo(void)
{
    return Exportar([](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_Criar_NovoDispositivo", 0);
        ListaDispositivos.emplace_back();
        IndiceDispositivo = static_cast<int>(ListaDispositivos.size());
        return RetornarNumero(registro, IndiceDispositivo);
    });
}

// The text is split at its last colon. Without a colon the port is 6000, not the 6001 that
// SelecionarDispositivoRede uses for an empty port.
KORAX_EXPORTA int VX693_setIP_Porta(const char* enderecoPorta)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_setIP_Porta", 1).ParametroTexto(enderecoPorta);
        if (enderecoPorta == nullptr)
            return RecusarParametro(registro, 1, MensagemPonteiroNulo());
        const std::string texto = enderecoPorta;
        // "prn:9100" gives address "prn" and port "9100".
        const std::size_t separador = texto.rfind(':');
        const std::string porta = separador == std::string::npos ? PortaEnderecoPadrao : texto.substr(separador + 1);
        const std::optional<std::int64_t> numero = Misc::LerNumero(porta, 0);
        if (!numero || *numero < PortaMinima || *numero > PortaMaxima)
            return RecusarParametro(registro, 1,
                                    MensagemForaDaFaixaTexto(porta, TextoInteiro(PortaMinima), TextoInteiro(PortaMaxima)));
        // A new address is taken only when the current printer is a network one or a list entry is
        // chosen.
        const bool redeAtual =
            Contexto.impressoraAtual != nullptr && Contexto.impressoraAtual->GetPortType() == PortaRede;
        if (!redeAtual && !IndiceDeLista(IndiceDispositivo)) {
            registro.DefinirNivel(NivelLog::Erro);
            registro.DefinirMensagem("Nenhum dispositivo de rede foi previamente selecionado!");
            return Retornar(registro, Retorno::Falso);
        }
        DispositivoRede dispositivo;
        // With no colon, substr(0, npos) keeps the whole text as the address.
        dispositivo.enderecoIp = texto.substr(0, separador);
        dispositivo.porta = porta;
        const bool selecionado = Contexto.SelecionarDispositivoRede(dispositivo);
        // The chosen entry is overwritten even when the selection failed.
        if (IndiceDeLista(IndiceDispositivo))
            ListaDispositivos[static_cast<std::size_t>(IndiceDispositivo) - 1] = dispositivo;
        return Retornar(registro, selecionado ? Retorno::Verdadeiro : Retorno::Falso);
    });
}

// 0 picks the local printer and 1..N a list entry; N itself is in range.
KORAX_EXPORTA int VX693_Set_Dispositivo(int indice)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_Set_Dispositivo", 1).ParametroInteiro(indice);
        if (indice < 0 || static_cast<std::size_t>(indice) > ListaDispositivos.size()) {
            registro.DefinirFalha("Indice inválido.");
            return Retornar(registro, Retorno::Falso);
        }
        // Set before the selection, so the index stays even when the selection fails.
        IndiceDispositivo = indice;
        if (indice >= 1) {
            if (!Contexto.SelecionarDispositivoRede(ListaDispositivos[static_cast<std::size_t>(indice) - 1]))
                return Retornar(registro, Retorno::Falso);
        } else {
            // Reactivates the local printer when it was built. Otherwise the current printer is
            // cleared, so ImpressoraAtual runs detection again.
            if (Contexto.impressoraLocal != nullptr)
                Contexto.AtivarImpressora(Contexto.impressoraLocal);
            else
                Contexto.impressoraAtual = nullptr;
            // result dropped: read below through impressoraAtual, as after the other branch
            (void)Contexto.ImpressoraAtual();
        }
        // TRUE only for a current printer whose modelName is filled, i.e. one that was identified.
        const bool identificada = Contexto.impressoraAtual != nullptr && !Contexto.impressoraAtual->modelName.empty();
        return Retornar(registro, identificada ? Retorno::Verdadeiro : Retorno::Falso);
    });
}

// Looks in the configured network printers, not the host's list, matching the exact IP or,
// ignoring case, the name or machine address. An empty name matches nothing. IndiceDispositivo is
// left unchanged.
KORAX_EXPORTA int VX693_Set_DispositivoPorNome(const char* nome)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_Set_DispositivoPorNome", 1).ParametroTexto(nome);
        if (nome == nullptr)
            return RecusarParametro(registro, 1, MensagemPonteiroNulo(), Retorno::Falso);
        const DispositivoRede* entrada = Contexto.ProcurarImpressoraRede(nome);
        // The selection is tried only when an entry was found.
        const bool selecionado = entrada != nullptr && Contexto.SelecionarDispositivoRede(*entrada);
        return Retornar(registro, selecionado ? Retorno::Verdadeiro : Retorno::Falso);
    });
}
