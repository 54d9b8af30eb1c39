// The current printer of the context.
//
// Printer objects are built by detection (local printer) and by the network
// connection; until the printer models are linked in, no model type has a
// printer object, so the first export that needs a printer finds none and
// the frame answers with its exception result.

#include <chrono>
#include <new>

#include "korax/api/ContextoBiblioteca.hpp"
#include "korax/api/Texto.hpp"

namespace PALVO_KORAX {

namespace {

// The status cache answers for this long without asking the printer.
constexpr std::int64_t ValidadeEstadoMs = 100;

std::int64_t AgoraMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Palvo::Printer::Driver* ContextoBiblioteca::ImpressoraAtual()
{
    if (impressoraAtual == nullptr)
        IniciarImpressoraLocal();
    return impressoraAtual;
}

void ContextoBiblioteca::IniciarImpressoraLocal()
{
    if (impressoraLocal != nullptr)
        return;
    impressoraLocal = DetectarImpressora();
    impressoraAtual = impressoraLocal.get();
}

std::unique_ptr<Palvo::Printer::Driver> ContextoBiblioteca::DetectarImpressora()
{
    // No model type has a printer object yet.
    throw ImpressoraIndisponivel();
}

void ContextoBiblioteca::AtivarImpressora(Palvo::Printer::Driver* impressora)
{
    if (impressora == nullptr)
        return;
    if (impressora != impressoraAtual) {
        if (impressoraAtual != nullptr) {
            impressoraAtual->WaitUntilPrinted(10000);
            impressoraAtual->Deactivate();
        }
        impressoraAtual = impressora;
        impressoraAtual->Activate();
    }
    if (impressoraAtual->modelName.empty())
        impressoraAtual->Identify();
    impressoraAtual->ResumePort();
}

bool ContextoBiblioteca::EstadoTempoReal(Palvo::Printer::Status& saida)
{
    saida = estadoGuardado;
    const std::int64_t agora = AgoraMs();
    if (momentoEstadoMs != 0 && agora - momentoEstadoMs < ValidadeEstadoMs)
        return true;
    if (!ImpressoraAtual()->GetStatus(estadoGuardado))
        return false;
    saida = estadoGuardado;
    momentoEstadoMs = agora;
    return true;
}

}  // namespace PALVO_KORAX

namespace PALVO_KORAX {

namespace {

// Port of a network device whose PORTA is empty.
constexpr const char* PortaRedePadrao = "6001";

}  // namespace

bool ContextoBiblioteca::ConectarImpressoraRede(const std::string& endereco, const std::string& porta)
{
    // Network printer objects come with the printer models; until then no
    // connection can be made and the current printer stays.
    (void)endereco;
    (void)porta;
    return false;
}

bool ContextoBiblioteca::SelecionarDispositivoRede(DispositivoRede dispositivo)
{
    const std::string porta = dispositivo.porta.empty() ? PortaRedePadrao : dispositivo.porta;
    const std::string chave = dispositivo.enderecoIp + ":" + porta;
    for (const auto& impressora : impressorasRede) {
        if (impressora->GetPortDescription() == chave) {
            AtivarImpressora(impressora.get());
            return true;
        }
    }
    dispositivoAtual = dispositivo;
    return ConectarImpressoraRede(dispositivo.enderecoIp, porta);
}

const DispositivoRede* ContextoBiblioteca::ProcurarImpressoraRede(const char* texto) const
{
    if (texto == nullptr || *texto == '\0')
        return nullptr;
    for (const DispositivoRede& entrada : configuracao.impressorasRede) {
        if (entrada.enderecoIp == texto || Misc::IguaisSemCaixa(entrada.nome, texto) ||
            Misc::IguaisSemCaixa(entrada.machineAddress, texto))
            return &entrada;
    }
    return nullptr;
}

}  // namespace PALVO_KORAX
