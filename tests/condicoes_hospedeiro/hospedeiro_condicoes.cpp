// A host program of the host-condition table: it loads korax or jov as a
// point-of-sale program does and plays one host condition, as the table's
// row names it:
//   hospedeiro_condicoes korax|jov LIBRARY ROW [--sem-privilegios] [ARG...]
// It tells the test what each call answered in lines "name=value" on
// descriptor 4, and waits for the test's word (a byte) on descriptor 3 where
// the row says; it is started by posix_spawn, so that it is a program of its
// own, with the descriptors the row gives it (0 to 2 closed in one) and
// threads however the test's tree runs them.
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <locale.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <string>
#include <thread>
#include <vector>

#include "korax/korax.h"
#include "tests/condicoes_hospedeiro/Condicoes.hpp"

namespace {

using namespace condicoes;

void* biblioteca = nullptr;
pid_t hospedeiro = 0;  // this program's process, not a child of its forks

}  // namespace

// The sanitized trees' leak checker, skipped in a child of the host's
// fork: the child has none of its parent's other threads, whose stacks
// hold the parent's allocations, so what it would find are not leaks. The
// host itself is checked as any program.
extern "C" __attribute__((visibility("default"), used)) int __lsan_is_turned_off()
{
    return hospedeiro != 0 && ::getpid() != hospedeiro;
}

namespace {

// A line to the test; a test that went away ends the row.
void Relatar(const std::string& nome, const std::string& valor)
{
    const std::string linha = nome + "=" + valor + "\n";
    if (::write(kRelato, linha.data(), linha.size()) != static_cast<ssize_t>(linha.size()))
        std::_Exit(5);
}
void Relatar(const std::string& nome, long valor) { Relatar(nome, std::to_string(valor)); }

// The test's word, within two minutes.
bool Aguardar()
{
    pollfd p{kPalavra, POLLIN, 0};
    char c;
    return ::poll(&p, 1, 120000) == 1 && ::read(kPalavra, &c, 1) == 1;
}

void* Simbolo(const char* nome)
{
    void* simbolo = ::dlsym(biblioteca, nome);
    if (simbolo == nullptr) {
        Relatar("erro", std::string("sem ") + nome);
        std::_Exit(3);
    }
    return simbolo;
}

template <class F>
F* Exportada(const char* nome)
{
    return reinterpret_cast<F*>(Simbolo(nome));
}
#define KORAX(nome) Exportada<decltype(nome)>(#nome)

// The child of a fork, waited for within the bound a hung exit would pass:
// its exit code, or "travado" (then killed).
std::string EsperarFilho(pid_t filho)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEsperaFilhoMs);
    int estado = 0;
    while (std::chrono::steady_clock::now() < limite) {
        const pid_t r = ::waitpid(filho, &estado, WNOHANG);
        if (r == filho)
            return WIFEXITED(estado) ? std::to_string(WEXITSTATUS(estado)) : "sinal " + std::to_string(WTERMSIG(estado));
        if (r < 0)
            return "perdido";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(filho, SIGKILL);
    ::waitpid(filho, &estado, 0);
    return "travado";
}

// Descriptors 0 to 2 closed, as a daemon does after it started (and after
// it loaded the library).
void FecharDescritoresPadrao()
{
    for (int fd = 0; fd <= 2; ++fd)
        ::close(fd);
}

// A child made by the clone system call itself, as a runtime that does not
// go through the C library's fork makes one: no fork handler runs, in the
// parent or in the child. 0 in the child.
pid_t CloneSemTratadores() { return static_cast<pid_t>(::syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr)); }

// vfork, the child's exec failing and the child leaving with _exit, as a
// shell's or a runtime's spawning does: its exit code.
std::string VforkSemExec()
{
    const pid_t filho = ::vfork();
    if (filho == 0) {
        ::execl("/nenhum/programa", "nenhum", static_cast<char*>(nullptr));
        ::_exit(1);
    }
    return filho < 0 ? "sem vfork" : EsperarFilho(filho);
}

// Whether the thread is, right now, in a system call that waits: a lock of
// a file or a sleep (what a call blocked on a file's lock is in).
bool EsperandoTrava(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long numero = -1;
    if (!(in >> numero))
        return false;
    return numero == SYS_flock || numero == SYS_clock_nanosleep || numero == SYS_nanosleep;
}

// The fork-in-a-signal-handler row: the handler forks, the child leaves at
// once, and the handler tells the test how it ended, with async-signal-safe
// calls only.
void ForkNoTratador(int)
{
    const int erro = errno;
    const pid_t filho = ::fork();
    // Straight to the system: the child leaves without any exit processing,
    // also a sanitizer's, whose thread accounting a fork made in a handler
    // leaves unsettled.
    if (filho == 0)
        ::syscall(SYS_exit_group, 7);
    int estado = 0;
    char linha[] = "filho=?\n";
    if (filho > 0 && ::waitpid(filho, &estado, 0) == filho && WIFEXITED(estado))
        linha[6] = static_cast<char>('0' + WEXITSTATUS(estado) % 10);
    (void)!::write(kRelato, linha, sizeof linha - 1);  // result dropped: a report line; the test reads what arrived
    errno = erro;
}

// Installs the handler for SIGUSR1 and starts the thread that raises it,
// once the test's word came, at the thread `alvo` ("thread": the one that
// installed it, which is in a call by then) or at the process ("processo":
// the kernel picks a thread that does not block it; this one blocks it).
std::thread SinalDuranteChamada(const std::string& alvo)
{
    struct sigaction acao {};
    acao.sa_handler = ForkNoTratador;
    ::sigemptyset(&acao.sa_mask);
    ::sigaction(SIGUSR1, &acao, nullptr);
    const pthread_t chamador = ::pthread_self();
    return std::thread([alvo, chamador] {
        sigset_t bloqueados;
        ::sigemptyset(&bloqueados);
        ::sigaddset(&bloqueados, SIGUSR1);
        ::pthread_sigmask(SIG_BLOCK, &bloqueados, nullptr);
        if (!Aguardar())
            return;
        if (alvo == "thread")
            ::pthread_kill(chamador, SIGUSR1);
        else
            ::kill(::getpid(), SIGUSR1);
    });
}

// A fork whose child leaves with exit at once, after `antes` (in the child):
// its exit code as EsperarFilho gives it.
template <class Antes>
std::string ForkESai(Antes&& antes)
{
    const pid_t filho = ::fork();
    if (filho == 0) {
        antes();
        std::exit(1);
    }
    return filho < 0 ? "sem fork" : EsperarFilho(filho);
}

bool Carregar(const char* caminho);
// The library's path, for a host that loads it again.
const char* caminhoBiblioteca = nullptr;

// The unload-and-load row's forks around a use of the library (`usar`):
// after the use, with the library unloaded, loaded again and used, and in a
// child that unloads it itself.
template <class Usar>
int RecarregarEntreForks(Usar&& usar)
{
    usar("1");
    Relatar("filho", ForkESai([] {}));
    ::dlclose(biblioteca);
    Relatar("filho_descarregada", ForkESai([] {}));
    if (!Carregar(caminhoBiblioteca))
        return 3;
    usar("2");
    Relatar("filho_recarregada", ForkESai([] {}));
    Relatar("filho_descarrega", ForkESai([] { ::dlclose(biblioteca); }));
    return 0;
}

// The host's locale: a C++ global locale that groups digits with "." and
// writes a decimal comma, and the C library's from LOCPATH (pt_BR).
bool DefinirLocaleDoHospedeiro()
{
    std::locale::global(std::locale(std::locale::classic(), new AgrupamentoBrasileiro));
    return ::setlocale(LC_ALL, test_support::kLocalePtBr) != nullptr;
}

// Gives up root for the unprivileged user, as a point-of-sale program
// started by a service manager runs.
bool ComoUsuarioSemPrivilegios()
{
    if (::geteuid() != 0)
        return true;
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

bool Carregar(const char* caminho)
{
    caminhoBiblioteca = caminho;
    biblioteca = ::dlopen(caminho, RTLD_NOW | RTLD_LOCAL);
    if (biblioteca == nullptr) {
        Relatar("erro", ::dlerror());
        return false;
    }
    return true;
}

// --- korax ------------------------------------------------------------------

// Every export that answers, called once with harmless arguments: its name
// and its answer.
std::vector<std::pair<std::string, int>> ChamarCadaExportacao()
{
    char saida[KORAX_TAMANHO_SAIDA] = {};
    const std::string recibo = Recibo(9);
    std::vector<std::pair<std::string, int>> r;
#define CHAMAR(nome, ...) r.emplace_back(#nome, KORAX(nome)(__VA_ARGS__))
    CHAMAR(VX693_iImprimirTexto, recibo.c_str(), static_cast<int>(recibo.size()));
    CHAMAR(VX693_eBuscarPortaVelocidade);
    CHAMAR(VX693_fecharPorta);
    CHAMAR(VX693_iAcionarGaveta);
    CHAMAR(VX693_rConsultaStatusImpressora, 0, 0, saida);
    CHAMAR(VX693_rStatusGaveta, saida);
    CHAMAR(VX693_rStatusGuilhotina);
    CHAMAR(VX693_Consulta_UltimaImpressao);
    CHAMAR(VX693_ModeloImpressora, saida);
    CHAMAR(VX693_ConsultaNumeroSerie, saida);
    CHAMAR(VX693_iImprimirArquivo, "recibo.txt");
    CHAMAR(VX693_iImprimirBMP, "imagem.bmp");
    CHAMAR(VX693_iImprimirImagem, "imagem.bmp");
    CHAMAR(VX693_iCarregarBMPMemoria, "imagem.bmp", 0);
    CHAMAR(VX693_iImprimirBMPMemoria);
    CHAMAR(VX693_setSize_Qrcode, 4);
    CHAMAR(VX693_iImprimeQRCode_TextoDireita, "qr", "texto");
    CHAMAR(VX693_iImprimirXML, "cfe.xml", "", "", 0, "", "", 0, 0);
    CHAMAR(VX693_iImprimirXMLString, "<CFe/>", "", "", 0, "", "", 0, 0);
    CHAMAR(VX693_iImprimirXML_NFCe, "<NFe/>", "", "", 0, "", "", 0, 0, "1.00");
    CHAMAR(VX693_regCodePageAutomatico, "1");
    CHAMAR(VX693_regEnterFinal, "1");
    CHAMAR(VX693_regTabulacao, "4,8");
    CHAMAR(VX693_iConfigurarGuilhotina, 1, 1);
    CHAMAR(VX693_regLinhasGuilhotina, "1");
    CHAMAR(VX693_regModoGaveta, "1");
    CHAMAR(VX693_regPortaComunicacao, "COM1");
    CHAMAR(VX693_regVelocidade, "9600");
    CHAMAR(VX693_iImprimeCheque, "", "", "", "", "", "");
    CHAMAR(VX693_Ler_CMC7, saida);
    CHAMAR(VX693_Autenticar_Doc, "");
    CHAMAR(VX693_Criar_NovoDispositivo);
    CHAMAR(VX693_setIP_Porta, "127.0.0.1:9");
    CHAMAR(VX693_Set_Dispositivo, 0);
    CHAMAR(VX693_Set_DispositivoPorNome, "caixa");
#undef CHAMAR
    return r;
}

int Imprimir(const std::string& texto)
{
    return KORAX(VX693_iImprimirTexto)(texto.c_str(), static_cast<int>(texto.size()));
}

int Korax(const std::string& linha, const std::vector<std::string>& a)
{
    if (linha == kImpressao) {
        Relatar("imprimir", Imprimir(TextoComPdf417()));
        return 0;
    }
    if (linha == kForkSai || linha == kForkImprime) {
        Relatar("imprimir", Imprimir(Recibo(1)));
        const pid_t filho = ::fork();
        if (filho == 0) {
            if (linha == kForkSai)
                std::exit(1);  // as after an exec that failed
            // Every export, each refused: "filho_NAME=ANSWER".
            std::size_t chamadas = 0;
            for (const auto& [nome, resposta] : ChamarCadaExportacao()) {
                Relatar("filho_" + nome, resposta);
                ++chamadas;
            }
            Relatar("filho_chamadas", static_cast<long>(chamadas));
            std::exit(0);
        }
        Relatar("filho", filho < 0 ? "sem fork" : EsperarFilho(filho));
        Relatar("imprimir2", Imprimir(Recibo(2)));
        return 0;
    }
    if (linha == kForkDuranteImpressao) {
        int r = -1;
        std::thread impressao([&] { r = Imprimir(ReciboLongo()); });
        Relatar("impressao", "em curso");
        if (!Aguardar())
            return 4;
        const pid_t filho = ::fork();
        if (filho == 0)
            std::exit(1);
        Relatar("filho", filho < 0 ? "sem fork" : EsperarFilho(filho));
        impressao.join();
        Relatar("imprimir", r);
        return 0;
    }
    if (linha == kPastaTrocada) {
        // a[0]: the other folder; a[1]: a BMP file.
        Relatar("imprimir", Imprimir(Recibo(1)));
        if (::chdir(a.at(0).c_str()) != 0)
            return 4;
        Relatar("tabulacao", KORAX(VX693_regTabulacao)("4,8"));
        Relatar("carregar", KORAX(VX693_iCarregarBMPMemoria)(a.at(1).c_str(), 0));
        Exportada<void(const char*)>("korax_teste_GravarDespejo")("despejo\n");
        Relatar("imprimir2", Imprimir(Recibo(2)));
        if (::chdir("/proc") != 0)
            return 4;
        Relatar("imprimir3", Imprimir(Recibo(3)));
        Relatar("enter", KORAX(VX693_regEnterFinal)("1"));
        return 0;
    }
    if (linha == kLocale) {
        const std::string texto = TextoLongo();
        Relatar("imprimir", KORAX(VX693_iImprimirTexto)(texto.c_str(), static_cast<int>(texto.size())));
        Relatar("tabulacao", KORAX(VX693_regTabulacao)("4,8"));
        return 0;
    }
    if (linha == kLigacoes) {
        // a[0]: a BMP file.
        Relatar("imprimir", Imprimir(Recibo(1)));
        Relatar("carregar", KORAX(VX693_iCarregarBMPMemoria)(a.at(0).c_str(), 0));
        Exportada<void(const char*)>("korax_teste_GravarDespejo")("despejo\n");
        return 0;
    }
    if (linha == kConcorrencia) {
        // a[0]: this host's number (a digit); a[1]: how many saves.
        const char quem = a.at(0).at(0);
        const int vezes = std::stoi(a.at(1));
        auto* tabulacao = KORAX(VX693_regTabulacao);
        auto* recarregar = Exportada<void(char*, int)>("korax_teste_Recarregar");
        Relatar("pronto", 1);
        if (!Aguardar())
            return 4;
        int falhas = 0, ruins = 0;
        std::string ruim;
        for (int i = 0; i < vezes; ++i) {
            if (tabulacao(Tabulacao(quem, i).c_str()) != 1)
                ++falhas;
            std::string lida(1 << 20, '\0');
            recarregar(lida.data(), static_cast<int>(lida.size()));
            lida.resize(std::strlen(lida.c_str()));
            if (!TabulacaoValida(lida, vezes)) {
                ++ruins;
                ruim = lida.substr(0, 40) + "... (" + std::to_string(lida.size()) + " bytes)";
            }
        }
        Relatar("falhas", falhas);
        Relatar("ruins", ruins);
        Relatar("ruim", ruim);
        return 0;
    }
    if (linha == kFechaDescritores) {
        // a[0]: kManterDescritores for the reference host.
        if (a.empty() || a.at(0) != kManterDescritores)
            FecharDescritoresPadrao();
        Relatar("imprimir", Imprimir(Recibo(1)));
        Relatar("pronto", 1);
        if (!Aguardar())
            return 4;
        Relatar("imprimir2", Imprimir(Recibo(2)));
        Relatar("imprimir3", Imprimir(TextoComPdf417()));
        return 0;
    }
    if (linha == kConfiguracaoTravada) {
        auto* recarregar = Exportada<void(char*, int)>("korax_teste_Recarregar");
        Relatar("pronto", 1);
        if (!Aguardar())
            return 4;
        // Each function that saves a setting.
        Relatar("tabulacao", KORAX(VX693_regTabulacao)("9,9"));
        Relatar("codepage", KORAX(VX693_regCodePageAutomatico)("0"));
        Relatar("enter", KORAX(VX693_regEnterFinal)("0"));
        Relatar("salvo", 1);
        if (!Aguardar())
            return 4;
        char lida[64] = {};
        recarregar(lida, sizeof lida);
        Relatar("lida", lida);
        return 0;
    }
    if (linha == kForkNoSinal) {
        // a[0]: "thread" or "processo", where the signal goes.
        std::thread sinal = SinalDuranteChamada(a.at(0));
        Relatar("impressao", "em curso");
        Relatar("imprimir", Imprimir(ReciboLongo()));
        sinal.join();
        return 0;
    }
    if (linha == kRecarga)
        return RecarregarEntreForks(
            [](const std::string& n) { Relatar("imprimir" + n, Imprimir(Recibo(n == "1" ? 1 : 2))); });
    if (linha == kClone) {
        Relatar("imprimir", Imprimir(Recibo(1)));
        Relatar("pronto", 1);
        if (!Aguardar())  // the test holds the log's lock from here
            return 4;
        // A call on another thread, which waits for the log's lock inside
        // the logger (holding the logger's own lock), and a clone then.
        // ThreadSanitizer cannot know that a child made by the system call
        // lacks the parent's other threads, and would take the child's
        // reads for races with them: under it the call comes after the
        // clone, on this thread.
        std::atomic<pid_t> tid{0};
        int fechar = -1;
        const auto chamar = [&] {
            tid = static_cast<pid_t>(::syscall(SYS_gettid));
            fechar = KORAX(VX693_fecharPorta)();
        };
#if defined(__SANITIZE_THREAD__)
        constexpr bool comThread = false;
#else
        constexpr bool comThread = true;
#endif
        std::thread chamada;
        if (comThread) {
            chamada = std::thread(chamar);
            const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while ((tid == 0 || !EsperandoTrava(tid)) && std::chrono::steady_clock::now() < limite)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const pid_t filho = CloneSemTratadores();
        if (filho == 0) {
            Relatar("filho_fechar", KORAX(VX693_fecharPorta)());
            std::exit(1);
        }
        Relatar("filho", filho < 0 ? "sem clone" : EsperarFilho(filho));
        Relatar("liberar", 1);
        if (!Aguardar())  // the lock let go of
            return 4;
        if (comThread)
            chamada.join();
        else
            chamar();
        Relatar("fechar", fechar);
        Relatar("vfork", VforkSemExec());
        Relatar("imprimir2", Imprimir(Recibo(2)));
        return 0;
    }
    return 2;
}

// --- jov --------------------------------------------------------------------

using Export7 = std::int32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                 const char*);

// RequisicaoExterna of the test shop into the folder, as the file named.
int Exportar(const std::string& pasta, const std::string& arquivo)
{
    const auto requisicao = reinterpret_cast<Export7>(Simbolo("RequisicaoExterna"));
    return requisicao(kFilial, kDataInicial, kDataFinal, kNomePaf, kVersaoPaf, pasta.c_str(), arquivo.c_str());
}

int Jov(const std::string& linha, const std::vector<std::string>& a)
{
    // a[0]: the reports' folder (absolute, with its final "/"); then the
    // files' names.
    const std::string& pasta = a.at(0);
    if (linha == kImpressao || linha == kLocale) {
        Relatar("exportar", Exportar(pasta, a.at(1)));
        Relatar("exportar2", Exportar(pasta, a.at(2)));
        return 0;
    }
    if (linha == kForkSai || linha == kForkImprime) {
        Relatar("exportar", Exportar(pasta, a.at(1)));
        const pid_t filho = ::fork();
        if (filho == 0) {
            if (linha == kForkSai)
                std::exit(1);
            Relatar("filho_exportar", Exportar(pasta, a.at(2)));
            std::exit(0);
        }
        Relatar("filho", filho < 0 ? "sem fork" : EsperarFilho(filho));
        Relatar("exportar2", Exportar(pasta, a.at(3)));
        return 0;
    }
    if (linha == kPastaTrocada) {
        // a[3]: the other folder.
        Relatar("exportar", Exportar(pasta, a.at(1)));
        if (::chdir(a.at(3).c_str()) != 0)
            return 4;
        Relatar("exportar2", Exportar(pasta, a.at(2)));
        return 0;
    }
    if (linha == kFechaDescritores) {
        FecharDescritoresPadrao();
        Relatar("exportar", Exportar(pasta, a.at(1)));
        Relatar("exportar2", Exportar(pasta, a.at(2)));
        return 0;
    }
    if (linha == kForkNoSinal) {
        // a[3]: "thread" or "processo".
        std::thread sinal = SinalDuranteChamada(a.at(3));
        Relatar("exportando", 1);
        Relatar("exportar", Exportar(pasta, a.at(1)));
        sinal.join();
        Relatar("exportar2", Exportar(pasta, a.at(2)));
        return 0;
    }
    if (linha == kRecarga)
        return RecarregarEntreForks(
            [&](const std::string& n) { Relatar("exportar" + n, Exportar(pasta, a.at(n == "1" ? 1 : 2))); });
    if (linha == kClone) {
        Relatar("exportar", Exportar(pasta, a.at(1)));
        const pid_t filho = CloneSemTratadores();
        if (filho == 0) {
            Relatar("filho_exportar", Exportar(pasta, a.at(2)));
            std::exit(0);
        }
        Relatar("filho", filho < 0 ? "sem clone" : EsperarFilho(filho));
        Relatar("vfork", VforkSemExec());
        Relatar("exportar2", Exportar(pasta, a.at(3)));
        return 0;
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    hospedeiro = ::getpid();
    if (argc < 4)
        return 2;
    const std::string qual = argv[1];
    const std::string linha = argv[3];
    std::vector<std::string> argumentos(argv + 4, argv + argc);
    bool semPrivilegios = false;
    if (!argumentos.empty() && argumentos.front() == kSemPrivilegios) {
        semPrivilegios = true;
        argumentos.erase(argumentos.begin());
    }
    if (semPrivilegios && !ComoUsuarioSemPrivilegios())
        return 6;
    // The host set its locale before it loaded the library.
    if (linha == kLocale) {
        if (!argumentos.empty() && argumentos.front() == kClassico)
            Relatar("locale", "classico");
        else
            Relatar("locale", DefinirLocaleDoHospedeiro() ? "pt_BR" : "sem pt_BR");
    }
    if (!Carregar(argv[2]))
        return 3;
    try {
        return qual == "korax" ? Korax(linha, argumentos) : qual == "jov" ? Jov(linha, argumentos) : 2;
    } catch (const std::exception& e) {
        Relatar("erro", e.what());
        return 4;
    }
}
