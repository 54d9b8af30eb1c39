#include "korax/context/ContextoBiblioteca.hpp"

#include <unistd.h>

#include <cstdio>
#include <thread>

#include "korax/base/ArquivoProprio.hpp"
#include "korax/base/SaidaErro.hpp"
#include "korax/base/TextoLog.hpp"
#include "korax/settings/ParametrosDoArquivoInicializacao.hpp"
#include "korax/documents/layout/ModeloDocumento.hpp"
#include "korax/printer/engine/Engine.hpp"
#include "korax/printer/virtual/VirtualPrinter.hpp"
#include "platform/host/ClassicLocale.hpp"
#include "platform/host/ForkedChild.hpp"

namespace PALVO_KORAX {

namespace {

// Longest host program path the banner reads.
constexpr std::size_t TamanhoCaminhoPrograma = 1024;

// The software printer of a printer object; null for one that has none
// (the printers tests build).
[[nodiscard]] Palvo::Printer::Engine* MotorDe(Palvo::Printer::Driver* impressora)
{
    using namespace Palvo::Printer;
    if (auto* v = dynamic_cast<VirtualPrinter<VX693>*>(impressora))
        return &v->GetEngine();
    if (auto* v = dynamic_cast<VirtualPrinter<VX478>*>(impressora))
        return &v->GetEngine();
    if (auto* v = dynamic_cast<VirtualPrinter<VX462>*>(impressora))
        return &v->GetEngine();
    return nullptr;
}

[[nodiscard]] std::string CaminhoProgramaHospedeiro()
{
    char caminho[TamanhoCaminhoPrograma + 1];
    const ssize_t tamanho = readlink("/proc/self/exe", caminho, TamanhoCaminhoPrograma);
    if (tamanho <= 0)
        return {};
    return std::string(caminho, static_cast<std::size_t>(tamanho));
}

}  // namespace

ContextoBiblioteca::ContextoBiblioteca() : ContextoBiblioteca(CaminhoProgramaHospedeiro()) {}

ContextoBiblioteca::ContextoBiblioteca(std::string caminhoProgramaHospedeiro)
    : registrador(std::string(), NivelLog::Erro),
      configuracaoPadrao(kConfiguracaoPadrao),
      caminhoPrograma(std::move(caminhoProgramaHospedeiro))
{
    const platform::host::ClassicLocaleScope locale;
    // The settings warn from inside their load and save, which run in the
    // session's start or under the API mutex.
    configuracao.DefinirAviso(
        [this](const std::string& mensagem) REQUIRES(mutexApi) { RegistrarAvisoConfiguracao(mensagem); });
    try {
        IniciarSessao();
    } catch (...) {
        // The library stays loadable; the logger reports nothing.
    }
}

namespace {

// Takes the lock within `espera`, looking every few milliseconds: the lock
// is a plain mutex, as every export's frame takes it, and a timed lock's
// wait is one the ThreadSanitizer runtime of this compiler does not see
// (it then reports the unlock as one of a mutex never locked).
[[nodiscard]] bool TravarAte(platform::Mutex& trava, std::chrono::milliseconds espera) TRY_ACQUIRE(true, trava)
{
    const auto limite = std::chrono::steady_clock::now() + espera;
    while (!trava.try_lock()) {
        if (std::chrono::steady_clock::now() >= limite)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

ContextoBiblioteca::~ContextoBiblioteca() { EncerrarSessao(); }

void ContextoBiblioteca::EncerrarSessao()
{
    // A child of the host (fork) has the session's memory but not its
    // threads, and its printers' connections are the parent's.
    if (platform::host::InForkedChild()) {
        AbandonarNoFilho();
        return;
    }
    const platform::host::ClassicLocaleScope locale;
    // A host that exits while another of its threads is in an export: that
    // export ends first, within its frame's bounds. Should it not, its
    // printers and the raster thread are left to it (the process is ending)
    // rather than freed under it.
    // The closing line is written in every case.
    auto fecharRegistro = [this] {
        try {
            registrador.EscreverDireto("\n");
            EscreverFinal(registrador, "Encerrou a seção iniciada em: " + inicioSessao);
            registrador.DescarregarTudo();
            registrador.FecharArquivo();
        } catch (...) {
            // Unloading goes on whatever the log does.
        }
        RegistroGlobal = nullptr;
    };
    if (TravarAte(mutexApi, std::chrono::milliseconds(EsperaExportacaoEmCursoMs))) {
        try {
            EnviarRetidas();
            EncerrarImpressoras();
        } catch (...) {
            // The closing line is written whatever the printers do.
        }
        fecharRegistro();
        mutexApi.unlock();
    } else {
        AbandonarImpressoras();
        fecharRegistro();
    }
}

// Without the API mutex, which the export still running holds: its owners
// let go of the printers and of the raster thread, so that the members'
// destructors free nothing under that export. Only the owning pointers are
// touched, while that export may be using them; the process is ending.
void ContextoBiblioteca::AbandonarImpressoras()
{
    for (auto& impressora : impressorasRede)
        (void)impressora.release();  // result dropped: let go of on purpose, the process is ending
    (void)impressoraDetectada.release();  // result dropped: as above
    (void)threadRaster.release();  // result dropped: as above
}

std::vector<Palvo::Printer::Engine*> ContextoBiblioteca::Motores()
{
    std::vector<Palvo::Printer::Engine*> motores;
    for (auto& impressora : impressorasRede)
        if (Palvo::Printer::Engine* motor = MotorDe(impressora.get()))
            motores.push_back(motor);
    if (Palvo::Printer::Engine* motor = MotorDe(impressoraDetectada.get()))
        motores.push_back(motor);
    return motores;
}

void ContextoBiblioteca::EnviarRetidas()
{
    if (ThreadRaster() == nullptr)
        return;
    std::vector<Palvo::Printer::Driver*> impressoras;
    for (auto& impressora : impressorasRede)
        impressoras.push_back(impressora.get());
    impressoras.push_back(impressoraDetectada.get());
    std::uint64_t descartadas = 0;
    for (Palvo::Printer::Driver* impressora : impressoras) {
        Palvo::Printer::Engine* motor = MotorDe(impressora);
        if (motor == nullptr || motor->IsIdle())
            continue;
        // Only the current engine is served by the raster thread.
        impressora->Activate();
        descartadas += motor->DrainWhileTaking(esperaEncerramentoMs);
    }
    if (descartadas == 0)
        return;
    registrador.Forcar();
    EntradaLog aviso = AbrirFalha(registrador);
    aviso.DefinirMensagem("Encerramento: " + std::to_string(descartadas) +
                          " linhas de impressão descartadas; a impressora não recebeu nada por " +
                          std::to_string(esperaEncerramentoMs / 1000) + " s.");
}

void ContextoBiblioteca::IniciarSessao()
{
    // The process's current folder, opened once: every relative path of the
    // session (the settings file, PASTA_LOG, the kept image) is taken in it,
    // so a host that changes its folder later keeps its session's files
    // where they were.
    pastaSessao = platform::file::Folder::Open(".");
    CarregarConfiguracao();
    registrador.DefinirCaminho(pastaSessao, CaminhoArquivoLog(configuracao.pastaLog));
    if (!registrador.AbrirArquivo() && Misc::RecusadoPorLigacao(registrador.MotivoAbertura()))
        Misc::EscreverErroPadrao(Misc::MensagemLogLigacao(registrador.Caminho(), registrador.MotivoAbertura()));
    (void)registrador.Rotacionar();  // result dropped: whether the file was cut, not a failure
    AplicarConfiguracaoDocumentos();
    RegistrarInicioSessao();
    // After the banner, and like it whatever the level: what the start found
    // wrong with the settings file (a file too large to be read leaves the
    // level at its default, 0).
    sessaoRegistrada = true;
    for (const std::string& aviso : avisosConfiguracao) {
        registrador.Forcar();
        RegistrarAvisoConfiguracao(aviso);
    }
    avisosConfiguracao.clear();
}

void ContextoBiblioteca::CarregarConfiguracao()
{
    // A missing file leaves the settings as they are (the defaults at first)
    // and creates nothing.
    configuracao.DefinirCaminho(CaminhoConfiguracao(configuracaoPadrao.pastaTrabalho));
    configuracao.DefinirPasta(pastaSessao);
    (void)configuracao.Carregar();  // result dropped: a missing file keeps the settings
    registrador.DefinirNivel(NivelRegistrador(configuracao.log));
}

bool ContextoBiblioteca::SalvarConfiguracao()
{
    // Only when the file exists: the library never creates it.
    return configuracao.Salvar();
}

std::optional<ContextoBiblioteca::RecusaAjuste> ContextoBiblioteca::SalvarAjuste(
    const ParametrosDoArquivoInicializacao& anterior)
{
    // A missing file is not created, and one that could not be written has
    // said why through the settings' warning: the setting holds for the
    // session. A file that could not hold it refuses it, and so does one
    // another process keeps locked: its next load would put back what it
    // holds, so the setting would not hold past this session, and the host
    // could not tell.
    (void)configuracao.Salvar();  // result dropped: its refusals are read below
    std::optional<RecusaAjuste> recusa;
    if (configuracao.RecusadoPorTamanho())
        recusa = RecusaAjuste{MensagemConfiguracaoGrandeDemais(), true};
    else if (configuracao.TravadoPorOutro())
        recusa = RecusaAjuste{configuracao.MensagemTravado(), false};
    if (recusa)
        static_cast<ParametrosDoArquivoInicializacao&>(configuracao) = anterior;
    return recusa;
}

void ContextoBiblioteca::RegistrarAvisoConfiguracao(const std::string& mensagem)
{
    if (!sessaoRegistrada) {
        avisosConfiguracao.push_back(mensagem);
        return;
    }
    EntradaLog aviso = AbrirFalha(registrador);
    aviso.DefinirMensagem(mensagem);
}

void ContextoBiblioteca::AplicarConfiguracaoDocumentos()
{
    tamanhoModuloQR = configuracao.tamanhoQRCode;
    // Empty settings leave the texts as they are.
    if (!configuracao.sat.aplicativoConsulta.empty())
        Palvo::DocumentoFiscal::NomeAplicativoConsulta() = configuracao.sat.aplicativoConsulta;
    if (!configuracao.nfce.urlConsulta.empty())
        Palvo::DocumentoFiscal::UrlConsultaNFCe() = configuracao.nfce.urlConsulta;
    if (!configuracao.nfce.wsConsultaQRCode.empty())
        Palvo::DocumentoFiscal::UrlQRCodeNFCe() = configuracao.nfce.wsConsultaQRCode;
}

void ContextoBiblioteca::RegistrarInicioSessao()
{
    RegistroGlobal = &registrador;
    EntradaLog entrada = AbrirExcecao(registrador);
    entrada.DefinirSeparador(true);
    char versao[16];
    // result dropped: 16 bytes hold the version
    (void)std::snprintf(versao, sizeof versao, "%02d.%02d.%02d", VersaoMaior, VersaoMenor, VersaoRevisao);
    entrada.DefinirMensagem(std::string("Iniciou de sessão: KORAX, versão: ") + versao);
    std::ostream& texto = entrada.Texto();
    if (!caminhoPrograma.empty()) {
        const std::size_t barra = caminhoPrograma.find_last_of("\\/");
        texto << "Aplicação: '" << (barra == std::string::npos ? caminhoPrograma : caminhoPrograma.substr(barra + 1))
              << "'\n";
        if (barra != std::string::npos)
            texto << "Pasta de trabalho: " << caminhoPrograma.substr(0, barra + 1) << "\n";
    }
    texto << "Método de comunicação configurado: " << PalavraDe(configuracao.metodoComunicacao) << "\n";
    texto << "Nível de log: " << configuracao.log << " (" << registrador.NomeNivel() << ")\n\n";
    inicioSessao = entrada.Horario();
    registrador.Descarregar();
}

void ContextoBiblioteca::ExcluirImpressora(std::unique_ptr<Palvo::Printer::Driver>& impressora)
{
    // Deactivating takes the raster thread's mutex, so no tick still runs
    // on the printer's engine while its parts are destroyed.
    if (impressora == nullptr)
        return;
    impressora->Deactivate();
    impressora.reset();
}

void ContextoBiblioteca::EncerrarImpressoras()
{
    // The raster thread stops first: while the library is unloaded, objects
    // of the port layer may already be gone, and a tick must not reach them
    // through a printer that is still being deleted. Every export has waited
    // for its printer's output before returning, so nothing is left to send.
    // Then the network printers, front to back, then the detected one.
    if (Palvo::Printer::TickThread* thread = ThreadRaster())
        thread->Stop();
    impressoraAtual = nullptr;
    impressoraLocal = nullptr;
    for (auto& impressora : impressorasRede)
        ExcluirImpressora(impressora);
    impressorasRede.clear();
    ExcluirImpressora(impressoraDetectada);
    platform::LockGuard trava(mutexCriacaoThread);
    threadRaster.reset();
}

Palvo::Printer::TickThread* ContextoBiblioteca::ThreadRaster()
{
    platform::LockGuard trava(mutexCriacaoThread);
    return threadRaster.get();
}

}  // namespace PALVO_KORAX
