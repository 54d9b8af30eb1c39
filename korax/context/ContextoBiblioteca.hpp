// The library context: the one object that holds all the state of korax for
// one session (settings, logger, API mutex, printers).
//
// Building it starts the session (settings loaded, "log.txt" opened and cut
// back, banner written); destroying it ends the session (printers deleted,
// closing line written). The exported functions reach the single instance;
// everything below them receives it by reference.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "korax/base/Descarte.hpp"
#include "korax/base/EntradaLog.hpp"
#include "platform/thread/ThreadSafety.hpp"
#include "korax/context/FabricaImpressora.hpp"
#include "korax/context/ResultadoInterno.hpp"
#include "korax/printer/Driver.hpp"
#include "korax/printer/Status.hpp"
#include "korax/printer/engine/Engine.hpp"
#include "korax/printer/engine/TickThread.hpp"
#include "korax/printer/image/RasterImage.hpp"
#include "korax/settings/ConfiguracaoPadrao.hpp"
#include "korax/settings/DispositivoRede.hpp"
#include "korax/settings/ParametrosDoArquivoInicializacao.hpp"
#include "platform/file/Folder.hpp"
#include "platform/process/Process.hpp"

namespace Palvo::DocumentoFiscal {
struct ParametrosImpressao;
struct SaidaTexto;
}

namespace PALVO_KORAX {

struct RegistroEmissaoNFCe;
// The code of an export with its record closed (korax/services/
// CodigosRetorno.hpp, above this layer).
class CodigoExportacao;

// Which tags the markup interpreter recognises: all of them, or only the
// formatting ones (any other tag is then printed as text, like an unknown
// one).
enum class TagsAtivas { Todas, Formatacao };

// How long an export's frame, and a switch of printers, wait for the current
// printer to send what it rendered.
inline constexpr int EsperaImpressaoMs = 10000;
// How long the session's end lets the printer take nothing before the rows
// it still holds are given up.
inline constexpr int EsperaEncerramentoMs = 10000;
// How long the session's end waits for an export that another thread of the
// host is still in; the export's frame bounds its own waits well within it.
inline constexpr int EsperaExportacaoEmCursoMs = 30000;

// Version written in the session banner.
inline constexpr int VersaoMaior = 3;
inline constexpr int VersaoMenor = 0;
inline constexpr int VersaoRevisao = 11;

// Printer state codes of the frame's check (0: the printer may print).
namespace EstadoImpressoraCodigo {
constexpr int SemPapel = 18;
constexpr int TampaAberta = 19;
constexpr int OffLine = 20;
constexpr int ErroRecuperavel = 21;
constexpr int ErroIrrecuperavel = 22;
constexpr int ErroGuilhotina = 23;
constexpr int Travamento = 24;
}  // namespace EstadoImpressoraCodigo

// The state code of a status flags word; a printer whose output does not
// reach the device (output mode 1 capture, 2 bitmap stream) is never refused.
[[nodiscard]] int CodigoEstadoImpressora(int flags, int modoSaida);
// The message of a state code; null for a code that refuses nothing.
[[nodiscard]] const char* MensagemEstadoImpressora(int codigo);

// No printer object can be made for the configured printer: an allocation
// failure by type, as detection reports it.
class ImpressoraIndisponivel : public std::bad_alloc {
public:
    [[nodiscard]] const char* what() const noexcept override { return "Nenhuma impressora foi detectada!"; }
};

class ContextoBiblioteca {
public:
    // Builds the members and starts the session. The host program's path is
    // read from /proc/self/exe unless given (tests).
    ContextoBiblioteca();
    explicit ContextoBiblioteca(std::string caminhoPrograma);
    ~ContextoBiblioteca();
    ContextoBiblioteca(const ContextoBiblioteca&) = delete;
    ContextoBiblioteca& operator=(const ContextoBiblioteca&) = delete;

    // Session.
    void IniciarSessao() REQUIRES(mutexApi);
    void CarregarConfiguracao() REQUIRES(mutexApi);
    // Writes every setting to "CONVERSOR.ini" when that file exists.
    [[nodiscard]] bool SalvarConfiguracao() REQUIRES(mutexApi);
    // Saves a setting the host changed from `anterior`. When the file could
    // not hold it (its text would grow past what a load reads back), or
    // another process kept it locked past the wait, the file stays as it
    // was, the settings go back to `anterior`, and the answer says why;
    // nullopt when the setting holds.
    struct RecusaAjuste {
        std::string mensagem;  // for the call record
        bool doValor;          // the value's fault (too large), not the file's
    };
    [[nodiscard]] std::optional<RecusaAjuste> SalvarAjuste(const ParametrosDoArquivoInicializacao& anterior)
        REQUIRES(mutexApi);
    // A level-3 record of why the settings file was left as it was; before
    // the session banner the text waits for it, since the log opens only
    // once the settings are read.
    void RegistrarAvisoConfiguracao(const std::string& mensagem) REQUIRES(mutexApi);
    void AplicarConfiguracaoDocumentos() REQUIRES(mutexApi);
    void RegistrarInicioSessao() REQUIRES(mutexApi);
    // The session's end: the rows the printers still hold go on while they
    // take them (EnviarRetidas), then the printers go, then the closing
    // line, in every case.
    void EncerrarSessao() EXCLUDES(mutexApi);
    // Sends each printer's held rows until it has gone out or the printer
    // has taken nothing for esperaEncerramentoMs; the rows given up then
    // are counted in a line written whatever the log level.
    void EnviarRetidas() REQUIRES(mutexApi);
    void EncerrarImpressoras() REQUIRES(mutexApi);

    // Across a fork of the process (the handlers the library registers):
    // every lock the session holds across threads, in the lock order (the
    // API mutex, the thread-creation mutex, each engine's band mutex, the
    // raster thread's, each engine's device, activity and event-queue
    // mutexes, the logger's), taken before the fork, so that no other
    // thread is inside one as the process is copied, and let go of after,
    // in the parent and in the child. The fork waits for an export another
    // thread is in to end; one made on a thread inside an export takes none,
    // so which locks are held from one handler to the other is known only
    // at run time (the engines' and the logger's too), and these two are
    // not annotated as taking them.
    void TravarParaFork();
    void LiberarAposFork();
    // The session's end in a child of the process whose session this is:
    // its printers, the raster thread (which the child does not have) and
    // the log are the parent's, so nothing of them is sent, closed, waited
    // for or written; they are kept as they are until the child ends. It
    // takes no lock: the child's one thread is this one, and without the
    // fork handlers (not registered) a lock may have been copied held by a
    // thread the child does not have.
    void AbandonarNoFilho() NO_THREAD_SAFETY_ANALYSIS;

    // The current printer, created on first use; never null once it
    // returns: a printer that cannot be made raises std::bad_alloc.
    [[nodiscard]] Palvo::Printer::Driver* ImpressoraAtual() REQUIRES(mutexApi);
    // Creates the local printer once: detection, the connection record and
    // the start settings.
    void IniciarImpressoraLocal() REQUIRES(mutexApi);
    // Builds the local printer and writes MODELO and PORTA back; raises
    // ImpressoraIndisponivel when no printer object can be made.
    [[nodiscard]] std::unique_ptr<Palvo::Printer::Driver> DetectarImpressora() REQUIRES(mutexApi);
    // The detection attempts, the first with that type: the first printer
    // that names a known model, or that answers with its cover open or its
    // paper out; null when none does.
    [[nodiscard]] std::unique_ptr<Palvo::Printer::Driver> ProcurarModelo(int primeiroTipo) REQUIRES(mutexApi);
    // A printer of the model type on the configured port; null for a type
    // without a printer object.
    [[nodiscard]] std::unique_ptr<Palvo::Printer::Driver> CriarImpressora(int tipo, bool sondar) REQUIRES(mutexApi);
    // Creates the raster thread when there is none.
    void CriarTickThread() REQUIRES(mutexApi) EXCLUDES(mutexCriacaoThread);
    // Deletes a printer once the raster thread no longer serves it.
    static void ExcluirImpressora(std::unique_ptr<Palvo::Printer::Driver>& impressora);
    // The connection record of the current printer.
    void RegistrarConexao() REQUIRES(mutexApi);
    // Replaces the printer factory (tests).
    void DefinirFabrica(std::unique_ptr<FabricaImpressora> nova) REQUIRES(mutexApi) { fabrica = std::move(nova); }

    // Makes a printer current (null: nothing).
    void AtivarImpressora(Palvo::Printer::Driver* impressora) REQUIRES(mutexApi);
    // Connects a network printer at the address; true when it identified
    // itself.
    [[nodiscard]] bool ConectarImpressoraRede(const std::string& endereco, const std::string& porta) REQUIRES(mutexApi);
    // Switches to a network device: an open connection to the same address
    // and port is made current, otherwise the device is connected.
    [[nodiscard]] bool SelecionarDispositivoRede(DispositivoRede dispositivo) REQUIRES(mutexApi);
    // One of the eight network printer entries of the settings whose address
    // equals the text, or whose name or machine address equals it ignoring
    // case; null when none does.
    [[nodiscard]] const DispositivoRede* ProcurarImpressoraRede(const char* texto) const REQUIRES(mutexApi);
    // The real-time status through a cache of 100 ms; false when the
    // printer does not answer.
    [[nodiscard]] bool EstadoTempoReal(Palvo::Printer::Status& saida) REQUIRES(mutexApi);

    // The frame's state check on the current printer: the state code
    // (0 when it may print).
    [[nodiscard]] int EstadoImpressora() REQUIRES(mutexApi);
    // True when printing must be refused; the state message is then set on
    // the record at level 3.
    [[nodiscard]] bool VerificarEstadoImpressora(EntradaLog& registro) REQUIRES(mutexApi);

    // Print services behind the exports. Each returns the internal result
    // of its service (ResultadoInterno) or, where noted, the export's code
    // with the record closed (CodigoExportacao).
    // Reads the whole text file; on failure closes the record itself and
    // returns its export code, on success 1 with the content.
    [[nodiscard]] CodigoExportacao ImprimirArquivoTexto(const char* caminho, EntradaLog& registro,
                                                        std::string& conteudo) REQUIRES(mutexApi);
    // The markup interpreter over `tamanho` bytes of the text (which need not
    // be terminated), printing literal runs through the literal-text sink.
    void InterpretarMarcacao(const char* texto, std::size_t tamanho) REQUIRES(mutexApi);
    // The same, handing every literal run (possibly empty) to `saida`; with
    // TagsAtivas::Formatacao only the formatting tags act.
    void InterpretarMarcacao(const char* texto, std::size_t tamanho,
                             const std::function<void(const char*, unsigned)>& saida,
                             TagsAtivas ativas = TagsAtivas::Todas) REQUIRES(mutexApi);
    [[nodiscard]] ResultadoInterno ImprimirPDF(const char* caminho, EntradaLog& registro) REQUIRES(mutexApi);
    [[nodiscard]] ResultadoInterno ImprimirArquivoImagem(const char* caminho, EntradaLog& registro)
        REQUIRES(mutexApi);
    // Prints nothing, neither symbol nor text: QRCodeNaoGerado when the data
    // (not empty) fits no QR code, QRCodeMaisLargoQueOPapel when the symbol
    // is wider than the paper.
    [[nodiscard]] ResultadoInterno ImprimirQRCodeTextoDireita(const char* dadosQR, const char* texto)
        REQUIRES(mutexApi);
    // The logo at the left and the text beside it; null: the CABECALHO setting.
    void ImprimirCabecalho(const char* texto) REQUIRES(mutexApi);

    // The sink of literal text: the configured character set, automatic
    // line breaks within the column beside a picture, the pending line.
    void ImprimirTextoQuebrado(const char* texto, unsigned tamanho) REQUIRES(mutexApi);
    // One line feed when a line is pending.
    void FinalizarLinhaPendente() REQUIRES(mutexApi);
    // The dots a line of text has: the printable width less the column a
    // picture takes at its left (deslocamentoTexto). Whatever fills a line
    // (the sink's breaks, the repeated-character row, the rule) fills this
    // one, so that beside a picture nothing runs past the paper's edge.
    [[nodiscard]] int LarguraLinhaTexto() REQUIRES(mutexApi);
    // Text a tag prints (a tab, blanks, a row): into the line layout of the
    // fiscal document whose text is interpreted, else the literal-text sink.
    void ImprimirTextoMarcacao(const std::string& texto) REQUIRES(mutexApi);
    // Ends the line in progress, the fiscal document's inside one of its
    // texts; false when no line was in progress.
    [[nodiscard]] bool FinalizarLinhaMarcacao() REQUIRES(mutexApi);
    // Named actions of the markup tags.
    void AcaoTabulacao(const std::string& conteudo) REQUIRES(mutexApi);
    void AcaoLinhaHorizontal() REQUIRES(mutexApi);
    void AcaoPDF417(const std::string& conteudo) REQUIRES(mutexApi);
    void AcaoRepetirCaractere(const std::string& conteudo) REQUIRES(mutexApi);
    // Loads, converts and keeps the image, checks the printer and keeps the
    // file copy; returns the export code with the record closed.
    [[nodiscard]] CodigoExportacao CarregarBMPMemoria(const char* caminho, int modo, EntradaLog& registro)
        REQUIRES(mutexApi);
    // Prints the kept raster; returns the export code with the record closed.
    [[nodiscard]] CodigoExportacao ImprimirBMPMemoria(EntradaLog& registro) REQUIRES(mutexApi);
    // The fiscal XML service behind the three XML exports, past the checks
    // of the document text; returns the export code with the record closed.
    [[nodiscard]] CodigoExportacao ImprimirDocumentoXMLExportado(const char* xml, const char* protocolo, const char* dataHoraProtocolo,
                                      int opcaoDANFE, const char* idCsc, const char* csc, int opcaoExibicao,
                                      const char* valorPago, EntradaLog& registro)
        REQUIRES(mutexApi);
    // The fiscal print service past the exports' checks: reloads the
    // settings, builds the print parameters and prints the document of the
    // text (the emission record only for an NFC-e, with its size). An
    // exception while the document is read or printed writes its text to
    // the standard output and gives ErroIndefinido. The fifth argument is
    // not read. A refused parameter is named in the record.
    [[nodiscard]] ResultadoInterno ImprimirDocumentoXML(const char* xml, const RegistroEmissaoNFCe* emissao,
                                                        unsigned tamanho, int opcoesNFCe, int, EntradaLog& registro)
        REQUIRES(mutexApi);
    // The checks of the emission record, then the DANFE. A refused
    // parameter of the export (protocol date, CSC, amount paid) is named in
    // the record by its position.
    [[nodiscard]] ResultadoInterno ImprimirNFCe(const char* xml, const RegistroEmissaoNFCe* emissao,
                                                unsigned tamanho, int opcoesNFCe,
                                                Palvo::DocumentoFiscal::ParametrosImpressao parametros,
                                                EntradaLog& registro) REQUIRES(mutexApi);
    // The sale or the cancellation extract, by the kind TipoDocumentoXML
    // gave the text.
    [[nodiscard]] ResultadoInterno ImprimirCFe(const char* xml, int tipo,
                                               Palvo::DocumentoFiscal::ParametrosImpressao parametros)
        REQUIRES(mutexApi);

    // Members, in the order in which they are built. Those that an export
    // reads or changes are guarded by the API mutex; those the session's
    // start writes once, before any export can run, and only reads after
    // (inicioSessao, pastaSessao, caminhoPrograma) are not, nor the logger, which has a
    // lock of its own for the raster thread's records.
    Palvo::Printer::RasterImage rasterGuardado GUARDED_BY(mutexApi);
    // "CONVERSOR.ini" and the parameter set read from it.
    ArquivoConfiguracao configuracao GUARDED_BY(mutexApi);
    // Every export's frame holds it for the whole call, and so it guards the
    // session: the members marked so, the host's device list (korax/api),
    // and every member function that reaches them requires it. The
    // session's start (the constructor) runs before any export can; its end
    // waits for an export still running only so long (it polls the lock).
    platform::Mutex mutexApi;
    // Whether the fork under way took the locks; only the forking thread
    // writes and reads it, in the fork handlers.
    bool travadoNoFork = false;
    int tamanhoModuloQR GUARDED_BY(mutexApi) = 0;
    int larguraPendente GUARDED_BY(mutexApi) = 0;
    // What the current call left off the paper: the frame empties it before
    // the call's work and turns what it holds into the call's failure. Every
    // printer the context hands out records into it, so it is built before
    // the printers and outlives them.
    Misc::RegistroDescartes descartes GUARDED_BY(mutexApi);
    // The raster thread comes with the printers: it is created before the
    // first printer object (under mutexCriacaoThread) and stopped by
    // EncerrarImpressoras.
    std::unique_ptr<Palvo::Printer::TickThread> threadRaster GUARDED_BY(mutexCriacaoThread);
    Palvo::Printer::Driver* impressoraAtual GUARDED_BY(mutexApi) = nullptr;
    // The local printer: the detected one (owned by impressoraDetectada) or
    // the network printer of IP_E_PORTA (owned by impressorasRede).
    Palvo::Printer::Driver* impressoraLocal GUARDED_BY(mutexApi) = nullptr;
    std::unique_ptr<Palvo::Printer::Driver> impressoraDetectada GUARDED_BY(mutexApi);
    std::vector<std::unique_ptr<Palvo::Printer::Driver>> impressorasRede GUARDED_BY(mutexApi);
    int fonteTagCondensada GUARDED_BY(mutexApi) = 1;
    int fonteTagNormal GUARDED_BY(mutexApi) = 4;
    DispositivoRede dispositivoAtual GUARDED_BY(mutexApi);
    RegistradorLog registrador;
    // Held while the raster thread is created or ended, and while its
    // pointer is read. Taken inside the API mutex; no lock is taken inside
    // it but an engine's, and an engine's band mutex comes after it.
    platform::Mutex mutexCriacaoThread ACQUIRED_AFTER(mutexApi)
        ACQUIRED_BEFORE(Palvo::Printer::Engine::bandMutex_);
    int deslocamentoTexto GUARDED_BY(mutexApi) = 0;
    // True while a header is printed: a header text holding the header tag
    // (the CABECALHO setting among them) prints no header inside itself.
    bool imprimindoCabecalho GUARDED_BY(mutexApi) = false;
    // The fiscal document whose text the markup interprets
    // (FiltrarTextoComMarcacao); null outside one.
    const Palvo::DocumentoFiscal::SaidaTexto* saidaFiscal GUARDED_BY(mutexApi) = nullptr;
    std::string inicioSessao;
    ConfiguracaoPadrao configuracaoPadrao GUARDED_BY(mutexApi);
    // The session's folder (the process's current folder as the session
    // began), held open: "CONVERSOR.ini", the log's folder, the kept image
    // and the dump file are reached from it, whatever folder the host
    // changes to later.
    platform::file::Folder pastaSessao;
    // The settings file's warnings met before the session banner.
    std::vector<std::string> avisosConfiguracao GUARDED_BY(mutexApi);
    bool sessaoRegistrada GUARDED_BY(mutexApi) = false;

    // The bounds of the PDF renderer's run: its time limit and its output
    // cap (tests give smaller ones).
    platform::ProcessLimits limitesRenderizadorPDF GUARDED_BY(mutexApi);
    // EsperaEncerramentoMs (tests give a shorter one).
    int esperaEncerramentoMs GUARDED_BY(mutexApi) = EsperaEncerramentoMs;
    // EsperaImpressaoMs, measured on the printer's own clock (tests give
    // another).
    int esperaImpressaoMs GUARDED_BY(mutexApi) = EsperaImpressaoMs;

    // The status cache of EstadoTempoReal; emptied whenever another printer
    // becomes current, so that no printer answers with another's status.
    Palvo::Printer::Status estadoGuardado GUARDED_BY(mutexApi);
    std::int64_t momentoEstadoMs GUARDED_BY(mutexApi) = 0;  // the printer clock's ms of the last answer, 0: never

private:
    // The software printers of the session's printers.
    [[nodiscard]] std::vector<Palvo::Printer::Engine*> Motores() REQUIRES(mutexApi);
    // Makes the printer current and empties the status cache.
    void TornarAtual(Palvo::Printer::Driver* impressora) REQUIRES(mutexApi);
    // The font and code page that every newly connected printer receives.
    void AplicarAjustesIniciais() REQUIRES(mutexApi);
    // The raster thread; null before the first printer object and after
    // the session's end.
    [[nodiscard]] Palvo::Printer::TickThread* ThreadRaster() EXCLUDES(mutexCriacaoThread);
    // The session's end when an export of another thread still holds the
    // API mutex: the printers and the raster thread are left to it, their
    // owners let go of without that mutex.
    void AbandonarImpressoras() NO_THREAD_SAFETY_ANALYSIS;

    std::string caminhoPrograma;
    std::unique_ptr<FabricaImpressora> fabrica GUARDED_BY(mutexApi) = CriarFabricaPadrao();
};

}  // namespace PALVO_KORAX
