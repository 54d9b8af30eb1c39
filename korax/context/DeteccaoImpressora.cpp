// The local printer: detection of its model on the configured port, the
// write-back of what was found, and the printer objects themselves.

#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/context/TipoModelo.hpp"

namespace PALVO_KORAX {

namespace {

using namespace Palvo::Printer::StatusFlag;

// A printer that answers with these flags is kept although it names no
// known model: it is there, it only cannot print.
constexpr int FlagsImpressoraPresente = kCoverOpen | kPaperEnd | kPaperOut;

[[nodiscard]] bool Excluido(const ConfiguracaoPadrao& padrao, int tipo)
{
    return tipo >= 1 && tipo <= TiposDeteccao && (padrao.tiposExcluidos & (1 << (tipo - 1))) != 0;
}

[[nodiscard]] bool DeteccaoAutomatica(const ConfiguracaoPadrao& padrao)
{
    return (padrao.opcoes & kOpcaoDeteccaoAutomatica) != 0;
}

}  // namespace

Palvo::Printer::Driver* ContextoBiblioteca::ImpressoraAtual()
{
    if (impressoraAtual != nullptr) {
        // However it became current, what it drops is the call's.
        impressoraAtual->SetDropLog(&descartes);
        return impressoraAtual;
    }
    if (configuracao.metodoComunicacao == MetodoComunicacao::ETHERNET && !configuracao.ipEPorta.empty()) {
        const std::string& texto = configuracao.ipEPorta;
        const std::size_t separador = texto.find(':');
        const std::string endereco = texto.substr(0, separador);
        const std::string porta = separador == std::string::npos ? std::string() : texto.substr(separador + 1);
        // A printer that did not identify itself is current all the same:
        // the calls that need its answers say so, and it connects again.
        (void)ConectarImpressoraRede(endereco, porta);  // result dropped: current all the same
        impressoraLocal = impressoraAtual;
    } else {
        IniciarImpressoraLocal();
    }
    return impressoraAtual;
}

void ContextoBiblioteca::IniciarImpressoraLocal()
{
    if (impressoraLocal != nullptr)
        return;
    impressoraDetectada = DetectarImpressora();
    impressoraLocal = impressoraDetectada.get();
    TornarAtual(impressoraLocal);
    RegistrarConexao();
    AplicarAjustesIniciais();
}

std::unique_ptr<Palvo::Printer::Driver> ContextoBiblioteca::DetectarImpressora()
{
    const bool automatica = DeteccaoAutomatica(configuracaoPadrao);
    int tipo = TipoModelo(configuracao.modelo);
    if (tipo == TipoDesconhecido || Excluido(configuracaoPadrao, tipo) || !automatica)
        tipo = configuracaoPadrao.tipoModeloPadrao;

    std::unique_ptr<Palvo::Printer::Driver> impressora;
    if (automatica && !configuracao.salvarIni && tipo != TipoDesconhecido)
        impressora = CriarImpressora(tipo, true);
    else if (automatica)
        impressora = ProcurarModelo(tipo);
    // A printer of the last resort is written back only when it is what the
    // built-in settings fix (no automatic detection).
    bool gravar = impressora != nullptr || !automatica;
    if (impressora == nullptr)
        impressora = CriarImpressora(tipo, false);
    if (impressora == nullptr)
        throw ImpressoraIndisponivel();

    // Only a model's name is written: a device that answers with anything
    // else (an echo, garbage) is no printer of these lines.
    if (gravar && TipoModelo(impressora->modelName) != TipoDesconhecido) {
        GuardarImpressoraDetectada(configuracao, impressora->modelName, impressora->GetPortDescription());
        // A missing file is not created, and one that could not be written
        // has said why through the settings' warning (a level-3 record).
        (void)SalvarConfiguracao();  // result dropped: its failure is logged
    }
    return impressora;
}

std::unique_ptr<Palvo::Printer::Driver> ContextoBiblioteca::ProcurarModelo(int primeiroTipo)
{
    for (int tentativa = 0; tentativa < TiposDeteccao; ++tentativa) {
        if (tentativa != 0 && tentativa == primeiroTipo)
            continue;
        const int tipo = tentativa == 0 ? primeiroTipo : tentativa;
        if (tipo == TipoDesconhecido || Excluido(configuracaoPadrao, tipo))
            continue;
        std::unique_ptr<Palvo::Printer::Driver> impressora = CriarImpressora(tipo, true);
        if (impressora == nullptr)
            continue;
        if (TipoModelo(impressora->modelName) != TipoDesconhecido || (impressora->flags & FlagsImpressoraPresente) != 0)
            return impressora;
        ExcluirImpressora(impressora);
    }
    return nullptr;
}

std::unique_ptr<Palvo::Printer::Driver> ContextoBiblioteca::CriarImpressora(int tipo, bool sondar)
{
    const bool fixa = !DeteccaoAutomatica(configuracaoPadrao) && configuracaoPadrao.portaFixa[0] != '\0';
    const std::string porta = fixa ? std::string(configuracaoPadrao.portaFixa) : configuracao.porta;
    // The TALMA line has no printer object, and needs no raster thread.
    if (tipo != TipoTalma)
        CriarTickThread();
    const bool procurar = sondar && (configuracao.salvarIni || configuracao.porta.empty());
    std::unique_ptr<Palvo::Printer::Driver> impressora = fabrica->CriarLocal(tipo, porta, ThreadRaster(), procurar);
    if (impressora != nullptr)
        impressora->SetDumpFolder(pastaSessao);
    return impressora;
}

void ContextoBiblioteca::CriarTickThread()
{
    platform::LockGuard trava(mutexCriacaoThread);
    if (threadRaster == nullptr)
        threadRaster = std::make_unique<Palvo::Printer::TickThread>();
}

}  // namespace PALVO_KORAX
