// The session's end loses nothing, in host processes that end as hosts do:
// rows a stalled printer still holds when the host exits go on to it; a
// host that exits while another of its threads is still printing writes its
// closing line; two hosts logging into one folder through a cut-back keep
// every record.
#include <poll.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "tests/korax/host/HostImpressora.hpp"

namespace {

using namespace host_teste;

#define EXPORT(nome) Simbolo<decltype(nome)>(#nome)

// A child process, and the pipes by which the test steps it.
class Filho {
public:
    // Runs corpo in a child process; corpo's result is its exit code. The
    // child ends through exit(), so the library's session ends as at a
    // host's exit.
    explicit Filho(const std::function<int(Filho&)>& corpo)
    {
        if (::pipe(paraFilho_) != 0 || ::pipe(doFilho_) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(paraFilho_[1]);
            ::close(doFilho_[0]);
            std::exit(corpo(*this));
        }
        ::close(paraFilho_[0]);
        ::close(doFilho_[1]);
    }
    ~Filho()
    {
        if (pid_ > 0 && !terminou_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(paraFilho_[1]);
        ::close(doFilho_[0]);
    }
    bool Iniciado() const { return pid_ > 0; }
    // In the child: tells the test / waits for its word.
    void Avisar() { (void)!::write(doFilho_[1], "x", 1); }
    bool Aguardar() { return Ler(paraFilho_[0], 60000); }
    // In the test.
    void Liberar() { (void)!::write(paraFilho_[1], "x", 1); }
    bool AguardarAviso(int ms = 60000) { return Ler(doFilho_[0], ms); }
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
    static bool Ler(int fd, int ms)
    {
        pollfd p{fd, POLLIN, 0};
        char c;
        return ::poll(&p, 1, ms) == 1 && ::read(fd, &c, 1) == 1;
    }
    int paraFilho_[2] = {-1, -1};
    int doFilho_[2] = {-1, -1};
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
    // 300 lines and a cut, as a receipt that a slow printer takes a while.
    static std::string Recibo()
    {
        std::string texto;
        for (int i = 0; i < 300; ++i)
            texto += "Linha " + std::to_string(i) + " de um recibo longo\n";
        return texto + "<gui></gui>";
    }
    // The page printed without a stall, in this process, whose session then
    // ends.
    raster_test::Stream Referencia()
    {
        Conectar();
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
    Filho filho([&](Filho&) {
        Carregar();
        return EXPORT(VX693_iImprimirTexto)(Recibo().c_str(), 0) == 1 ? 0 : 1;
    });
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
    Filho filho([&](Filho& f) {
        Carregar();
        auto* imprimir = EXPORT(VX693_iImprimirTexto);
        std::thread([imprimir] { (void)imprimir(Recibo().c_str(), 0); }).detach();
        return f.Aguardar() ? 0 : 1;
    });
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
    Conectar();
    Descarregar();
    Escrever(pasta / "CONVERSOR.ini", "[VX693]\r\n   METODO_DE_COMUNICACAO = ETHERNET\r\n   IP_E_PORTA = " +
                                          impressora->Address() + "\r\n");
    Parar(120000);
    Filho filho([&](Filho&) {
        Carregar();
        (void)EXPORT(VX693_iImprimirTexto)(Recibo().c_str(), 0);
        return 0;
    });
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
    const std::string parametro(200, 'p');
    auto registros = [&](const char* quem, int de, int ate) {
        for (int i = de; i < ate; ++i) {
            const std::string texto = std::string(quem) + "-" + std::to_string(i) + "-" + parametro;
            (void)EXPORT(VX693_regVelocidade)(texto.c_str());
        }
    };
    Filho primeiro([&](Filho& f) {
        Carregar();
        registros("A", 0, 40);
        f.Avisar();
        if (!f.Aguardar())
            return 1;
        registros("A", 40, 100);
        Descarregar();
        return 0;
    });
    ASSERT_TRUE(primeiro.Iniciado());
    ASSERT_TRUE(primeiro.AguardarAviso());
    ASSERT_GT(fs::file_size(pasta / "log.txt"), 266240u);
    Filho segundo([&](Filho& f) {
        Carregar();
        f.Avisar();
        registros("B", 0, 100);
        Descarregar();
        return 0;
    });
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
