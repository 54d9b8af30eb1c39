// Socket against a fake printer on 127.0.0.1, and against injected
// connectors for the faults that loopback cannot show.
#include "korax/base/EntradaLog.hpp"
#include "korax/printer/MillisecondClock.hpp"
#include "korax/printer/ports/Socket.hpp"
#include "platform/net/TcpStream.hpp"
#include "tools/fake_printer/FakePrinter.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace socket_test {

using fake_printer::Behaviour;
using fake_printer::FakePrinter;
using fake_printer::Replies;
using namespace std::string_literals;

struct FailureRecord {
    std::string message;
    int error;
};

// A socket whose failure records land in `reports`.
struct TestSocket : Socket {
    std::vector<FailureRecord> reports;
    explicit TestSocket(const std::string& address) : Socket(address.c_str())
    {
        SetReporter([this](const std::string& m, int e) { reports.push_back({m, e}); });
    }
};

// A loopback port where nobody listens.
int ClosedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

template <typename Predicate>
bool Eventually(Predicate done, int timeoutMs = 5000)
{
    const std::int64_t end = MillisecondClock() + timeoutMs;
    while (!done()) {
        if (MillisecondClock() > end)
            return false;
        usleep(2000);
    }
    return true;
}

TEST(SocketAddress, SplitsAtTheFirstColon)
{
    struct Case {
        std::vector<const char*> texts;  // set in order
        const char* address;
    };
    const Case cases[] = {
        {{"192.168.0.20:9100"}, "192.168.0.20:9100"},
        {{"10.0.0.1"}, "10.0.0.1:"},                 // a new socket has no port text
        {{"10.0.0.1:9100", "10.0.0.2"}, "10.0.0.2:9100"},  // the port text stays
        {{"a:b:c"}, "a:b:c"},
        {{":9100"}, ":9100"},
    };
    for (const Case& c : cases) {
        Socket socket;
        for (const char* text : c.texts)
            socket.SetAddress(text);
        EXPECT_EQ(socket.GetAddress(), c.address) << c.texts.back();
    }
    Socket socket("1.2.3.4:5");
    EXPECT_EQ(socket.GetAddress(), "1.2.3.4:5");
    EXPECT_EQ(socket.GetType(), UART::kTypeNetwork);
    EXPECT_TRUE(socket.IsClosed());
}

TEST(Socket, TalksToAPrinterAndKeepsItsConnection)
{
    auto printer = FakePrinter::OnLoopback();
    TestSocket socket(printer->Address());
    ASSERT_TRUE(socket.Open());
    EXPECT_TRUE(socket.Open());  // already open: no second connection
    const std::string query = "\x1dI\x43"s;
    ASSERT_TRUE(Eventually([&] { return printer->Connections() == 1; }));
    EXPECT_EQ(socket.Write(query.data(), 3), 3u);
    char reply[16];
    EXPECT_EQ(socket.ReadAll(reply, 6, 5000), 6u);
    EXPECT_EQ(std::string(reply, 6), "_VX693");
    char nothing[4];
    const std::int64_t start = MillisecondClock();
    EXPECT_EQ(socket.Read(nothing, 4), 0u);
    EXPECT_LT(MillisecondClock() - start, 2000);  // a read that waited would wait without end
    EXPECT_TRUE(socket.IsOpen());
    EXPECT_EQ(printer->Connections(), 1);
    UART::ModemStatus status;
    status.dsr = 1;
    EXPECT_EQ(socket.GetModemStatus(status).dsr, 0);
    EXPECT_TRUE(socket.reports.empty());
}

// The line a connection is on (what the ports tell their clock) names the
// port as the number connected to, as the peer names it, however the port
// text wrote it: a clock that counts each line's bytes at both ends would
// otherwise wait for an answer on a line the printer never wrote to.
TEST(Socket, TheLineNamesThePortAsANumber)
{
    auto printer = FakePrinter::OnLoopback();
    const std::string port = std::to_string(printer->Port());
    for (const std::string& text : {port, "0" + port, "00" + port}) {
        SCOPED_TRACE(text);
        TestSocket socket("127.0.0.1:" + text);
        ASSERT_TRUE(socket.Open());
        EXPECT_EQ(socket.Line().rfind("127.0.0.1:" + port + "<", 0), 0u) << socket.Line();
        EXPECT_TRUE(socket.Close());
    }
}

TEST(Socket, ReadAllWaitsItsBudgetAndGathersASplitReply)
{
    Behaviour b;
    b.replyDelayMs = 30;
    b.splitAfter = 2;
    b.splitPauseMs = 40;
    auto printer = FakePrinter::OnLoopback(Replies::VX693(), b);
    TestSocket socket(printer->Address());
    ASSERT_TRUE(socket.Open());
    char reply[4];
    std::int64_t start = MillisecondClock();
    EXPECT_EQ(socket.ReadAll(reply, 4, 100), 0u);  // nothing asked yet
    const std::int64_t spent = MillisecondClock() - start;
    EXPECT_GE(spent, 100);
    EXPECT_LT(spent, 5000);  // generous: a loaded machine may be slow to wake it

    const std::string query = "\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04"s;
    ASSERT_EQ(socket.Write(query.data(), 12), 12u);
    start = MillisecondClock();
    EXPECT_EQ(socket.ReadAll(reply, 4, 5000), 4u);
    EXPECT_GE(MillisecondClock() - start, 60);
    EXPECT_EQ(std::string(reply, 4), "\x12\x12\x12\x12");
}

TEST(Socket, ARefusedConnectionFailsAndIsReported)
{
    const int port = ClosedPort();
    TestSocket socket("127.0.0.1:" + std::to_string(port));
    const std::int64_t start = MillisecondClock();
    EXPECT_FALSE(socket.Open());
    EXPECT_LT(MillisecondClock() - start, 4000);  // not the 5 s connection limit
    EXPECT_TRUE(socket.IsClosed());
    ASSERT_EQ(socket.reports.size(), 1u);
    EXPECT_EQ(socket.reports[0].message,
              "Falha na abertura do socket TCP/IP: 127.0.0.1:" + std::to_string(port) + " (erro: 111).");
    EXPECT_EQ(socket.reports[0].error, ECONNREFUSED);
    EXPECT_EQ(socket.Write("x", 1), 0u);
}

TEST(Socket, AddressesThatCannotBeConnectedFailAtOnce)
{
    for (const char* address : {"printer.local:9100", "1.2.3:9100", "256.1.1.1:9100",
                                "127.0.0.1:65536", "127.000.000.0001:9100", "127.0.0.1:12345678"}) {
        TestSocket socket(address);
        EXPECT_FALSE(socket.Open()) << address;
        ASSERT_EQ(socket.reports.size(), 1u) << address;
        EXPECT_EQ(socket.reports[0].message,
                  "Falha na abertura do socket TCP/IP: "s + address + " (erro: 22).");
    }
}

// A listener whose accept queue is full: further connections never finish.
class FullListener {
public:
    FullListener()
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 0);
        socklen_t n = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        for (int i = 0; i < 16 && !full_; ++i) {
            const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            clients_.push_back(c);
            pollfd p{c, POLLOUT, 0};
            full_ = poll(&p, 1, 100) == 0;
        }
    }
    ~FullListener()
    {
        for (int c : clients_)
            close(c);
        close(listener_);
    }
    bool full() const { return full_; }
    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    bool full_ = false;
    std::vector<int> clients_;
};

TEST(Socket, AConnectionThatNeverCompletesEndsAtTheLimit)
{
    EXPECT_EQ(Socket::kConnectLimitMs, 5000);
    FullListener listener;
    if (!listener.full())
        GTEST_SKIP() << "this kernel completed every connection to a full listener";
    TestSocket socket("127.0.0.1:" + std::to_string(listener.port()));
    socket.SetConnectLimit(200);
    const std::int64_t start = MillisecondClock();
    EXPECT_FALSE(socket.Open());
    const std::int64_t spent = MillisecondClock() - start;
    EXPECT_GE(spent, 195);
    EXPECT_LT(spent, 2000);
    ASSERT_EQ(socket.reports.size(), 1u);
    EXPECT_EQ(socket.reports[0].error, ETIMEDOUT);
    EXPECT_EQ(socket.reports[0].message,
              "Falha na abertura do socket TCP/IP: 127.0.0.1:" + std::to_string(listener.port())
                  + " (erro: 110).");
}

TEST(Socket, SuspendedSocketsDoNotConnectUntilResumed)
{
    auto printer = FakePrinter::OnLoopback();
    TestSocket socket(printer->Address());
    ASSERT_TRUE(socket.Open());
    ASSERT_TRUE(Eventually([&] { return printer->Connections() == 1; }));
    socket.Suspend();
    EXPECT_TRUE(socket.IsClosed());
    EXPECT_TRUE(socket.IsSuspended());
    EXPECT_FALSE(socket.Open());
    EXPECT_FALSE(socket.OpenByName(printer->Address().c_str()));
    socket.Resume();
    EXPECT_TRUE(socket.IsClosed());  // resuming does not connect
    EXPECT_EQ(printer->Connections(), 1);
    EXPECT_TRUE(socket.Open());
    EXPECT_TRUE(Eventually([&] { return printer->Connections() == 2; }));
    EXPECT_TRUE(socket.reports.empty());
}

TEST(Socket, OpenByNameMovesToTheNewAddress)
{
    auto first = FakePrinter::OnLoopback();
    auto second = FakePrinter::OnLoopback();
    TestSocket socket(first->Address());
    ASSERT_TRUE(socket.Open());
    ASSERT_TRUE(socket.OpenByName(second->Address().c_str()));
    EXPECT_EQ(socket.GetAddress(), second->Address());
    EXPECT_EQ(socket.Write("ab", 2), 2u);
    EXPECT_TRUE(second->WaitForReceived(2, 5000));
}

// A peer that goes away, by an orderly close or by a reset: no SIGPIPE, the
// socket notices and closes, and the next open connects again.
TEST(Socket, ALostPeerClosesTheSocketWithoutSigpipe)
{
    std::signal(SIGPIPE, SIG_DFL);  // a SIGPIPE would end the test program
    for (bool reset : {false, true}) {
        Behaviour b;
        b.closeAfterBytes = 4;
        b.resetOnClose = reset;
        auto printer = FakePrinter::OnLoopback(Replies::VX693(), b);
        TestSocket socket(printer->Address());
        ASSERT_TRUE(socket.Open());
        EXPECT_EQ(socket.Write("abcd", 4), 4u);
        ASSERT_TRUE(Eventually([&] { return printer->HungUp(); }));
        const std::string block(4096, 'x');
        char buffer[16];
        EXPECT_TRUE(Eventually([&] {
            // Until the port finds the peer gone: what they move is not the point.
            (void)socket.Read(buffer, sizeof buffer);
            (void)socket.Write(block.data(), static_cast<unsigned>(block.size()));
            return socket.IsClosed();
        })) << (reset ? "reset" : "close");
        EXPECT_EQ(socket.Write("x", 1), 0u);
        ASSERT_TRUE(socket.Open());
        EXPECT_TRUE(Eventually([&] { return printer->Connections() == 2; }));
        EXPECT_EQ(socket.Write("ok", 2), 2u);
        EXPECT_TRUE(printer->WaitForReceived(6, 5000));
        EXPECT_EQ(printer->Received(), "abcdok");
    }
}

TEST(Socket, WriteToAPeerThatReadsNothingEndsAtTheStallLimit)
{
    Behaviour busy;
    busy.stopReading = true;
    auto printer = FakePrinter::OnLoopback(Replies::VX693(), busy);
    TestSocket socket(printer->Address());
    ASSERT_TRUE(socket.Open());
    socket.SetSendStallLimit(150);
    const std::string block(64 << 20, 'r');
    const std::int64_t start = MillisecondClock();
    const unsigned sent = socket.Write(block.data(), static_cast<unsigned>(block.size()));
    const std::int64_t spent = MillisecondClock() - start;
    EXPECT_GT(sent, 0u);
    EXPECT_LT(sent, block.size());
    EXPECT_GE(spent, 150);
    EXPECT_LT(spent, 3000);
    EXPECT_TRUE(socket.IsOpen());  // a slow peer is not a lost one
}

// A write with a limit ends within it while the peer reads nothing, and
// what the peer has not acknowledged (and, of that, what its full window
// keeps here) is counted until it reads again. A connection ended in order
// once the printer acknowledged every byte is continued by the next one (the
// same link); one ended with bytes unacknowledged, or by the peer, is not.
TEST(Socket, WriteSomeEndsAtItsLimitAndUnsentCountsWhatThePeerHasNotTaken)
{
    Behaviour busy;
    busy.stopReading = true;
    busy.receiveBuffer = 4096;
    auto printer = FakePrinter::OnLoopback(Replies::VX693(), busy);
    TestSocket socket(printer->Address());
    EXPECT_EQ(socket.Unsent(), 0u);  // closed
    EXPECT_EQ(socket.Held(), 0u);
    ASSERT_TRUE(socket.Open());
    const std::uint64_t first = socket.Link();
    const std::string block(64 << 20, 'r');
    const std::int64_t start = MillisecondClock();
    const unsigned sent = socket.WriteSome(block.data(), static_cast<unsigned>(block.size()), 150);
    const std::int64_t spent = MillisecondClock() - start;
    EXPECT_GT(sent, 0u);
    EXPECT_LT(sent, block.size());
    EXPECT_GE(spent, 150);
    EXPECT_LT(spent, 3000);
    EXPECT_GT(socket.Unsent(), 0u);
    // The printer's window is full: most of it is still here, not sent.
    EXPECT_GT(socket.Held(), 0u);
    EXPECT_LE(socket.Held(), socket.Unsent());
    printer->SetBehaviour({});
    EXPECT_TRUE(Eventually([&] { return socket.Unsent() == 0; }));
    EXPECT_EQ(socket.Held(), 0u);
    EXPECT_TRUE(printer->WaitForReceived(sent, 5000));

    (void)socket.Close();  // result dropped: the reconnection below is what is checked
    ASSERT_TRUE(socket.Open());
    EXPECT_EQ(socket.Link(), first);

    printer->SetBehaviour(busy);
    EXPECT_GT(socket.WriteSome(block.data(), static_cast<unsigned>(block.size()), 150), 0u);
    (void)socket.Close();  // result dropped: the printer has not taken it all
    printer->SetBehaviour({});
    ASSERT_TRUE(socket.Open());
    const std::uint64_t second = socket.Link();
    EXPECT_NE(second, first);

    Behaviour hangsUp;
    hangsUp.closeAfterBytes = 1;
    printer->SetBehaviour(hangsUp);
    EXPECT_EQ(socket.Write("x", 1), 1u);
    EXPECT_TRUE(Eventually([&] {
        char c;
        return socket.Read(&c, 1) == 0 && socket.IsClosed();
    }));
    printer->SetBehaviour({});
    ASSERT_TRUE(socket.Open());
    EXPECT_NE(socket.Link(), second);
}

// A connection the printer resets tells, once lost, what it had not
// acknowledged of the link's bytes (the system's count, kept through the
// reset): nothing of a print it read whole, most of one it never read; a
// connection ended here before the printer acknowledged everything tells
// the same. No other link has a count.
TEST(Socket, ALostLinkTellsWhatThePrinterHadNotAcknowledged)
{
    const std::string block(256 * 1024, 'r');
    auto lose = [](TestSocket& socket) {
        char c;
        return Eventually([&] {
            // The read and the count are what notice the reset; what they
            // answer is looked at by the cases themselves, once it is lost.
            (void)socket.Read(&c, 1);
            (void)socket.Unsent();
            return socket.IsClosed();
        });
    };
    {
        Behaviour resets;
        resets.closeAfterBytes = 1000;  // all of it read, then a reset
        resets.resetOnClose = true;
        auto printer = FakePrinter::OnLoopback(Replies::VX693(), resets);
        TestSocket socket(printer->Address());
        ASSERT_TRUE(socket.Open());
        const std::uint64_t link = socket.Link();
        EXPECT_EQ(socket.Write(block.data(), 1000), 1000u);
        ASSERT_TRUE(printer->WaitForReceived(1000, 5000));
        ASSERT_TRUE(lose(socket));
        EXPECT_EQ(socket.UnsentWhenLost(link), std::size_t{0});
        EXPECT_EQ(socket.UnsentWhenLost(link + 1), std::nullopt);
    }
    {
        Behaviour busy;
        busy.stopReading = true;
        busy.receiveBuffer = 4096;
        auto printer = FakePrinter::OnLoopback(Replies::VX693(), busy);
        TestSocket socket(printer->Address());
        ASSERT_TRUE(socket.Open());
        const std::uint64_t link = socket.Link();
        const unsigned sent = socket.WriteSome(block.data(), static_cast<unsigned>(block.size()), 100);
        ASSERT_GT(sent, 16384u);
        printer.reset();  // closed with what it never read: a reset
        ASSERT_TRUE(lose(socket));
        ASSERT_TRUE(socket.UnsentWhenLost(link).has_value());
        EXPECT_GT(*socket.UnsentWhenLost(link), sent - 16384u);
        EXPECT_LE(*socket.UnsentWhenLost(link), sent);
    }
    {
        Behaviour busy;
        busy.stopReading = true;
        busy.receiveBuffer = 4096;
        auto printer = FakePrinter::OnLoopback(Replies::VX693(), busy);
        TestSocket socket(printer->Address());
        ASSERT_TRUE(socket.Open());
        const std::uint64_t link = socket.Link();
        ASSERT_GT(socket.WriteSome(block.data(), static_cast<unsigned>(block.size()), 100), 0u);
        const std::size_t unacknowledged = socket.Unsent();
        ASSERT_GT(unacknowledged, 0u);
        (void)socket.Close();  // result dropped: what was lost is asked of UnsentWhenLost below
        ASSERT_TRUE(socket.UnsentWhenLost(link).has_value());
        EXPECT_GT(*socket.UnsentWhenLost(link), 0u);
        EXPECT_LE(*socket.UnsentWhenLost(link), unacknowledged);  // acknowledgements still coming count
    }
}

// Faults of socket creation, which loopback cannot produce.
struct RefusingConnector : platform::net::Connector {
    platform::net::ConnectResult Connect(std::uint32_t, std::uint16_t, std::int64_t) override
    {
        return {nullptr, EMFILE, true};
    }
};

TEST(Socket, ASocketThatCannotBeCreatedIsReported)
{
    RefusingConnector connector;
    Socket socket("10.1.2.3:9100", connector);
    std::vector<FailureRecord> reports;
    socket.SetReporter([&](const std::string& m, int e) { reports.push_back({m, e}); });
    EXPECT_FALSE(socket.Open());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message,
              "Falha na cria\xC3\xA7\xC3\xA3o do socket TCP/IP: 10.1.2.3:9100 (erro: 24).");
}

TEST(Socket, FailuresReachTheLibraryLog)
{
    char pattern[] = "/tmp/kx_socket_log_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/log.txt";
    {
        RegistradorLog logger(path, NivelLog::Depurar);
        ASSERT_TRUE(logger.AbrirArquivo());
        RegistroGlobal = &logger;
        const int port = ClosedPort();
        Socket socket(("127.0.0.1:" + std::to_string(port)).c_str());
        EXPECT_FALSE(socket.Open());
        RegistroGlobal = nullptr;
        logger.Descarregar();
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("Falha na abertura do socket TCP/IP: 127.0.0.1:" + std::to_string(port)
                                  + " (erro: 111). Erro 111, "),
                  std::string::npos)
            << text.str();
    }
    unlink(path.c_str());
    rmdir(pattern);
}

}  // namespace socket_test
