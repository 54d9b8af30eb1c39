// Identification, status and drawer queries.
#include <cstring>

#include "korax/api/exports/Exportacao.hpp"

using namespace PALVO_KORAX;
using namespace Palvo::Printer::StatusFlag;

namespace {

// One row of the status table. A kind's answer is 1 when the status flags meet the row's mask,
// with invertido flipping that. The answer then becomes a digit or one of the row's two texts.
struct TextoEstado {
    int flags;  // answer 1 when any is set (kind 7: when it is clear)
    // Flips the answer. Only the drawer row sets it, so there the answer is 1 when drawer pin 3 is
    // clear.
    bool invertido;
    // Used when the format asks for text: textoZero for an answer of 0, textoUm for 1.
    const char* textoZero;
    const char* textoUm;
};

// Kinds 1 to 8 of VX693_rConsultaStatusImpressora.
constexpr TextoEstado TextosEstado[] = {
    {kOffline | kCoverOpen | kMechanismJam | kPaperEnd | kPaperOut, false, "Impressora operacional",
     "Impressora em falha"},
    {kOffline, false, "Impressora On-line", "Impressora Off-line"},
    {kPaperEnd | kPaperOut, false, "Papel Ok", "Fim de papel"},
    {kMechanismJam, false, "Guilhotina detectada", "Guilhotina nao detectada"},
    {kCoverOpen, false, "Tampa termica fechada", "Tampa termica aberta"},
    {kPaperNearEnd | 0x400, false, "Papel Ok", "Papel acabando"},
    {kDrawerPin3High, true, "Gaveta aberta", "Gaveta fechada"},
    {0x4000, false, "Com cheque", "Sem cheque"},
};

// A format or mode is accepted as 0, 1, '0' or '1'.
[[nodiscard]] bool ZeroOuUm(int valor)
{
    // Forcing bits 0x30 on maps both forms onto the ASCII digit: 1 | 0x30 = 0x31 = '1', and '1'
    // (0x31) | 0x30 stays 0x31.
    const int digito = valor | 0x30;
    return digito == '0' || digito == '1';
}

}  // namespace

// Answers whether Identify succeeds on the current printer. With no current printer,
// ImpressoraAtual first runs local detection, and anything thrown there is left to the frame.
KORAX_EXPORTA int VX693_eBuscarPortaVelocidade(void)
{
    return Exportar([](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_eBuscarPortaVelocidade", 0);
        const bool identificou = Contexto.ImpressoraAtual()->Identify();
        return Retornar(registro, identificou ? Retorno::Verdadeiro : Retorno::Falso);
    });
}

KORAX_EXPORTA int VX693_iAcionarGaveta(void)
{
    return Exportar([](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_iAcionarGaveta", 0);
        // Answers TRUE once OpenDrawer returns, since the body reads no result from it.
        Contexto.ImpressoraAtual()->OpenDrawer(0, 300, 500);
        return Retornar(registro, Retorno::Verdadeiro);
    });
}

// Checks run in order: output pointer, then kind, then format. The answer comes from the status
// cache, which EstadoTempoReal refreshes at most once per 100 ms.
KORAX_EXPORTA int VX693_rConsultaStatusImpressora(int tipo, int formato, char* saida)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_rConsultaStatusImpressora", 3)
            .ParametroInteiro(tipo)
            .ParametroInteiro(formato)
            .ParametroPonteiro(saida);
        if (saida == nullptr)
            return RecusarParametro(registro, 3, MensagemPonteiroNulo());
        // Cleared before the range checks, so a refused kind or format still leaves the host an
        // empty string.
        saida[0] = '\0';
        if (tipo < 1 || tipo > 8)
            return RecusarParametro(registro, 1, MensagemForaDaFaixa(tipo, 1, 8));
        if (!ZeroOuUm(formato))
            return RecusarParametro(registro, 2, MensagemForaDaFaixa(formato, 0, 1));
        Palvo::Printer::Status estado;
        // A failed refresh answers FALSE and leaves the output empty.
        if (!Contexto.EstadoTempoReal(estado)) {
            registro.DefinirFalha("Falha na atualização do estado em tempo - real!");
            return Retornar(registro, Retorno::Falso);
        }
        // Kind is already known to be 1..8, so kind 1 reads row 0 and kind 8 reads row 7.
        const TextoEstado& linha = TextosEstado[tipo - 1];
        // Worked example for kind 3 with kPaperOut set: the mask test gives true, true != false
        // gives 1, and the text is "Fim de papel". For kind 7 with pin 3 clear: false != true
        // gives 1.
        const bool um = ((estado.flags & linha.flags) != 0) != linha.invertido;
        // Format 0 or '0' gives the digit. Format 1 or '1' gives the row's text.
        const std::string texto = (formato | 0x30) == '0' ? (um ? "1" : "0") : (um ? linha.textoUm : linha.textoZero);
        // The host buffer gets the text cut to KORAX_TAMANHO_SAIDA bytes.
        CopiarParaSaida(saida, texto);
        registro.DefinirMensagem("Estado: '" + texto + "'.");
        return Retornar(registro, Retorno::Verdadeiro);
    });
}

// '1' when drawer pin 3 is clear and '0' when it is set, the same digits as kind 7 of the status
// query. Unlike that query, the buffer is not cleared before a failed refresh.
KORAX_EXPORTA int VX693_rStatusGaveta(char* saida)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_rStatusGaveta", 1).ParametroPonteiro(saida);
        if (saida == nullptr)
            return RecusarParametro(registro, 1, MensagemPonteiroNulo());
        Palvo::Printer::Status estado;
        if (!Contexto.EstadoTempoReal(estado)) {
            registro.DefinirFalha("Falhou a atualização do estado em tempo-real!");
            return Retornar(registro, Retorno::Falso);
        }
        const char gaveta = (estado.flags & kDrawerPin3High) == 0 ? '1' : '0';
        CopiarParaSaida(saida, std::string(1, gaveta));
        registro.DefinirMensagem("Estado da gaveta: " + CaractereEntreApostrofos(gaveta));
        return Retornar(registro, Retorno::Verdadeiro);
    });
}

// Asks the printer for its identification each call instead of reading the cached modelName.
KORAX_EXPORTA int VX693_ModeloImpressora(char* saida)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_ModeloImpressora", 1).ParametroPonteiro(saida);
        if (saida == nullptr)
            return RecusarParametro(registro, 1, MensagemPonteiroNulo());
        // Cleared first, so a failed query leaves an empty string.
        saida[0] = '\0';
        Palvo::Printer::PrinterID identificacao;
        if (!Contexto.ImpressoraAtual()->QueryPrinterID(identificacao)) {
            registro.DefinirFalha("Falha ao obter modelo da impressora.");
            return Retornar(registro, Retorno::Falso);
        }
        CopiarParaSaida(saida, identificacao.modelName);
        // Logs the copy in the host buffer, which may be cut shorter than the model name.
        registro.DefinirMensagem("Modelo: " + TextoEscapado(saida));
        return Retornar(registro, Retorno::Verdadeiro);
    });
}

// Copies the cached serialNumber without asking the printer. The serial is copied even when the
// answer is FALSE, which happens when modelName is empty.
KORAX_EXPORTA int VX693_ConsultaNumeroSerie(char* saida)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_ConsultaNumeroSerie", 1).ParametroPonteiro(saida);
        if (saida == nullptr)
            return RecusarParametro(registro, 1, MensagemPonteiroNulo());
        const Palvo::Printer::Driver* impressora = Contexto.ImpressoraAtual();
        CopiarParaSaida(saida, impressora->serialNumber);
        return Retornar(registro, impressora->modelName.empty() ? Retorno::Falso : Retorno::Verdadeiro);
    });
}

// Waits up to esperaImpressaoMs for the printer to finish. TRUE only when the wait succeeds and
// VerificarEstadoImpressora reports nothing; a true from it counts as a fault, as in the print
// exports.
KORAX_EXPORTA int VX693_Consulta_UltimaImpressao(void)
{
    return Exportar([](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_Consulta_UltimaImpressao", 0);
        const bool enviado = Contexto.ImpressoraAtual()->WaitUntilPrinted(Contexto.esperaImpressaoMs);
        // The status is not checked when the wait already failed.
        const bool aceita = enviado && !Contexto.VerificarEstadoImpressora(registro);
        return Retornar(registro, aceita ? Retorno::Verdadeiro : Retorno::Falso);
    });
}
