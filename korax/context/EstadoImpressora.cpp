// The frame's printer-state check.

#include "korax/context/ContextoBiblioteca.hpp"

namespace PALVO_KORAX {

namespace {

using namespace Palvo::Printer::StatusFlag;
namespace Codigo = EstadoImpressoraCodigo;

struct EstadoRecusado {
    int flags;
    int codigo;
    const char* mensagem;
};

// Tested in this order; each set flag overwrites the code, so the last one
// wins (a jam beats everything, an unrecoverable error beats the cutter).
constexpr EstadoRecusado Estados[] = {
    {kPaperEnd | kPaperOut, Codigo::SemPapel, "Impressora sem papel!"},
    {kCoverOpen, Codigo::TampaAberta, "Tampa da impressora aberta!"},
    {kOffline, Codigo::OffLine, "Impressora off-line!"},
    {kAutoRecoverableError, Codigo::ErroRecuperavel, "Impressora em estado de erro recuperável!"},
    {kCutterError, Codigo::ErroGuilhotina, "Erro na guilhotina de corte!"},
    {kUnrecoverableError, Codigo::ErroIrrecuperavel, "Impressora em estado de erro irrecuperável!"},
    {kMechanismJam, Codigo::Travamento, "Travamento no mecanicanismo de impressão!"},
};

// Output modes whose output does not reach the device.
constexpr int ModoCaptura = 1;
constexpr int ModoFluxoBitmap = 2;

}  // namespace

int CodigoEstadoImpressora(int flags, int modoSaida)
{
    int codigo = 0;
    for (const EstadoRecusado& estado : Estados) {
        if ((flags & estado.flags) != 0)
            codigo = estado.codigo;
    }
    if (modoSaida == ModoCaptura || modoSaida == ModoFluxoBitmap)
        return 0;
    return codigo;
}

const char* MensagemEstadoImpressora(int codigo)
{
    for (const EstadoRecusado& estado : Estados) {
        if (estado.codigo == codigo)
            return estado.mensagem;
    }
    return nullptr;
}

int ContextoBiblioteca::EstadoImpressora()
{
    Palvo::Printer::Driver* impressora = ImpressoraAtual();
    impressora->RecoverFromError();
    // A printer that does not answer is off-line, whatever status its
    // driver kept from before: a stale "ready" never lets a call print.
    const int flags = impressora->UpdateStatus() ? impressora->flags : kOffline;
    return CodigoEstadoImpressora(flags, impressora->GetOutputMode());
}

bool ContextoBiblioteca::VerificarEstadoImpressora(EntradaLog& registro)
{
    const char* mensagem = MensagemEstadoImpressora(EstadoImpressora());
    if (mensagem == nullptr)
        return false;
    registro.DefinirFalha(mensagem);
    return true;
}

}  // namespace PALVO_KORAX
