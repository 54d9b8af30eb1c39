// The session's end loses nothing, in host processes that end as hosts do:
// rows a stalled printer still holds when the host exits go on to it; a
// host that exits while another of its threads is still printing writes its
// closing line; two hosts logging into one folder through a cut-back keep
// every record.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/korax/host/Encerramento.hpp"
#include "tests/korax/host/HostImpressora.hpp"

#ifndef KORAX_HOST_FILHO
#error "KORAX_HOST_FILHO names the child host program"
#endif

extern char** environ;

namespace {

using namespace host_teste;
using host_encerramento::Recibo;

#define EXPORT(nome) Simbolo<decltype(nome)>(#nome)

// A child host (korax_host_encerramento_filho) in its role, started as a
// program of its own in the test's folder, and the pipes by which the test
// steps it.
class Filho {
public:
    explicit Filho(const char* papel)
    {
        int paraFilho[2], doFilho[2];
        if (::pipe2(paraFilho, O_CLOEXEC) != 0)
            return;
        if (::pipe2(doFilho, O_CLOEXEC) != 0) {
            ::close(paraFilho[0]);
            ::close(paraFilho[1]);
            return;
        }
        lerDoFilho_ = doFilho[0];
        escreverParaFilho_ = paraFilho[1];
        posix_spawn_file_actions_t acoes;
        ::posix_spawn_file_actions_init(&acoes);
        // Through numbers above the child's: a pipe end may itself be 3 or 4.
        const int leitura = ::fcntl(paraFilho[0], F_DUPFD_CLOEXEC, 10);
        const int escrita = ::fcntl(doFilho[1], F_DUPFD_CLOEXEC, 10);
        ::close(paraFilho[0]);
        ::close(doFilho[1]);
        ::posix_spawn_file_actions_adddup2(&acoes, leitura, host_encerramento::kDoTeste);
        ::posix_spawn_file_actions_adddup2(&acoes, escrita, host_encerramento::kParaTeste);
        char* const argumentos[] = {const_cast<char*>(KORAX_HOST_FILHO), const_cast<char*>(papel), nullptr};
        if (leitura < 0 || escrita < 0 ||
            ::posix_spawn(&pid_, KORAX_HOST_FILHO, &acoes, nullptr, argumentos, environ) != 0)
            pid_ = -1;
        ::posix_spawn_file_actions_destroy(&acoes);
        ::close(leitura);
        ::close(escrita);
    }
    ~Filho()
    {
        if (pid_ > 0 && !terminou_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(escreverParaFilho_);
        ::close(lerDoFilho_);
    }
    Filho(const Filho&) = delete;
    Filho& operator=(const Filho&) = delete;
    bool Iniciado() const { return pid_ > 0; }
    // result dropped: a wake-up byte; the child times out without it
    void Liberar() { (void)!::write(escreverParaFilho_, "x", 1); }
    bool AguardarAviso(int ms = 60000)
    {
        pollfd p{lerDoFilho_, POLLIN, 0};
        char c;
        return ::poll(&p, 1, ms) == 1 && ::read(lerDoFilho_, &c, 1) == 1;
    }
    // The child's exit code, or -1 when it did not end normally within ms.
    int Terminar(int ms)
    {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int estado = 0;
        while (std::chrono::steady_clock::now() < limite) {
            if (::waitpid(pid_, &estado, WNOHANG) == pid_) {
                terminou_ = true;
                return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    int escreverParaFilho_ = -1;
    int lerDoFilho_ = -1;
    pid_t pid_ = -1;
    bool terminou_ = false;
};

::testing::AssertionResult MesmasLinhas(const raster_test::Stream& a, const raster_test::Stream& b)
{
    if (a.rows.size() != b.rows.size())
        return ::testing::AssertionFailure() << a.rows.size() << " rows against " << b.rows.size();
    for (std::size_t y = 0; y < a.rows.size(); ++y)
        if (a.rows[y] != b.rows[y])
            return ::testing::AssertionFailure() << "row " << y << " differs";
    if (a.cutsAfterRow != b.cutsAfterRow)
        return ::testing::AssertionFailure() << "the cuts differ";
    return ::testing::AssertionSuccess();
}

std::size_t Ocorrencias(const std::string& texto, const std::string& parte)
{
    std::size_t n = 0;
    for (std::size_t i = texto.find(parte); i != std::string::npos; i = texto.find(parte, i + 1))
        ++n;
    return n;
}

const char* const Encerrou = "Encerrou a se\xC3\xA7\xC3\xA3o iniciada em: ";

class HostEncerramento : public HostImpressora {
protected:
    // The page printed without a stall, in this process, whose session then
    // ends.
    raster_test::Stream Referencia()
    {
        Conectar("", {}, Tempo::kReal);  // the printer serves a child's library too
        EXPECT_EQ(EXPORT(VX693_iImprimirTexto)(Recibo().c_str(), 0), 1);
        raster_test::Stream pagina = PaginaAteOCorte();
        Descarregar();
        return pagina;
    }
    // The printer stops reading for ms once the connection's set-up and the
    // start of the next print have come.
    void Parar(int ms)
    {
        fake_printer::Behaviour parada;
        parada.stallMs = ms;
        parada.stallAfterBytes = 48 * 1024;
        impressora->SetBehaviour(parada);
    }
};

// A print through a printer that stalls past the frame's 10 s wait returns
// 1 with rows still held; the host exits right after. The rows go on to the
// printer once it reads again, and the page is the page printed without the
// stall, then the closing line.
TEST_F(HostEncerramento, RowsStillHeldWhenTheHostExitsGoOnToThePrinter)
{
    const raster_test::Stream referencia = Referencia();
    ASSERT_GT(referencia.rows.size(), 5000u);
    Parar(13000);
    Filho filho(host_encerramento::kImprimeRecibo);
    ASSERT_TRUE(filho.Iniciado());
    EXPECT_EQ(filho.Terminar(60000), 0);
    EXPECT_EQ(impressora->Stalls(), 1);
    const raster_test::Stream pagina = PaginaAteOCorte();
    EXPECT_TRUE(MesmasLinhas(pagina, referencia));
    const std::string log = Ler(pasta / "log.txt");
    EXPECT_EQ(Ocorrencias(log, Encerrou), 2u);
    EXPECT_EQ(Ocorrencias(log, "linhas de impress\xC3\xA3o descartadas"), 0u);
}

// A host that exits while another of its threads is still in a print (the
// printer has stopped reading): the print ends, its rows reach the printer
// once it reads again, and the session's closing line is written.
TEST_F(HostEncerramento, AHostThatExitsWhileAPrintIsBlockedWritesItsClosingLine)
{
    const raster_test::Stream referencia = Referencia();
    Parar(15000);
    Filho filho(host_encerramento::kSaiDuranteRecibo);
    ASSERT_TRUE(filho.Iniciado());
    // Once the printer has stopped reading, the print is in the library.
    for (int i = 0; i < 3000 && !impressora->Stalling(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(impressora->Stalling());
    filho.Liberar();
    EXPECT_EQ(filho.Terminar(90000), 0);
    const raster_test::Stream pagina = PaginaAteOCorte();
    EXPECT_TRUE(MesmasLinhas(pagina, referencia));
    EXPECT_EQ(Ocorrencias(Ler(pasta / "log.txt"), Encerrou), 2u);
}

// A printer that takes nothing any more: the session's end gives the rows
// up after its 10 s and says how many, whatever the log level.
TEST_F(HostEncerramento, RowsAPrinterNeverTakesAreCountedInTheLog)
{
    Conectar("", {}, Tempo::kReal);  // the printer serves a child's library too
    Descarregar();
    Escrever(pasta / "CONVERSOR.ini", "[VX693]\r\n   METODO_DE_COMUNICACAO = ETHERNET\r\n   IP_E_PORTA = " +
                                          impressora->Address() + "\r\n");
    Parar(120000);
    Filho filho(host_encerramento::kReciboPerdido);
    ASSERT_TRUE(filho.Iniciado());
    EXPECT_EQ(filho.Terminar(60000), 0);
    const std::string log = Ler(pasta / "log.txt");
    EXPECT_EQ(Ocorrencias(log, "linhas de impress\xC3\xA3o descartadas; a impressora n\xC3\xA3o recebeu nada por 10 s."),
              1u)
        << log;
    EXPECT_EQ(Ocorrencias(log, Encerrou), 2u);
}

// Two hosts log into one folder; the second one's load cuts the log back
// while the first is between two calls. Every record of both, and both
// closing lines, are in the log afterwards.
TEST_F(HostEncerramento, TwoHostsLoggingIntoOneFolderThroughACutBackLoseNoRecord)
{
    // Just below the cut-back's bound, so that the first host's load keeps
    // it and its first records pass the bound.
    std::string enchimento;
    while (enchimento.size() < 262000)
        enchimento += "registro anterior de outra sess\xC3\xA3o\n";
    Escrever(pasta / "log.txt", enchimento);
    Escrever(pasta / "CONVERSOR.ini", "[SISTEMA]\r\n   LOG = 3\r\n");
    Filho primeiro(host_encerramento::kRegistrosA);
    ASSERT_TRUE(primeiro.Iniciado());
    ASSERT_TRUE(primeiro.AguardarAviso());
    ASSERT_GT(fs::file_size(pasta / "log.txt"), 266240u);
    Filho segundo(host_encerramento::kRegistrosB);
    ASSERT_TRUE(segundo.Iniciado());
    ASSERT_TRUE(segundo.AguardarAviso());  // loaded: the log was cut back
    primeiro.Liberar();
    EXPECT_EQ(primeiro.Terminar(60000), 0);
    EXPECT_EQ(segundo.Terminar(60000), 0);

    const std::string log = Ler(pasta / "log.txt");
    EXPECT_LT(log.size(), 266240u);
    for (const char* quem : {"A", "B"})
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(Ocorrencias(log, "\"" + std::string(quem) + "-" + std::to_string(i) + "-p"), 1u) << quem << i;
    EXPECT_EQ(Ocorrencias(log, Encerrou), 2u);
    EXPECT_FALSE(fs::exists(pasta / "log.txt.tmp"));
}

}  // namespace
