#include "tools/fake_printer/FakePrinter.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fake_printer {
namespace {

using namespace std::string_literals;

std::vector<Query> Scan(const std::string& bytes, std::size_t step = 0)
{
    EscPosScanner scanner;
    std::vector<Query> queries;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (step == 0)
        step = bytes.size();
    for (std::size_t at = 0; at < bytes.size(); at += step)
        scanner.Feed(p + at, std::min(step, bytes.size() - at), queries);
    EXPECT_TRUE(scanner.AtCommandStart()) << "stream ended inside a command";
    return queries;
}

const Query kStatus1{QueryKind::Status, 1};

struct ScanCase {
    const char* what;
    std::string bytes;
    std::vector<Query> queries;
};

// Every data-carrying command below hides a DLE EOT 1 (10 04 01) or a GS I
// in its parameters or payload; only the real request after it counts.
const ScanCase kScanCases[] = {
    {"plain status", "\x10\x04\x01"s, {kStatus1}},
    {"four status queries in one command", "\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04"s,
     {{QueryKind::Status, 1}, {QueryKind::Status, 2}, {QueryKind::Status, 3},
      {QueryKind::Status, 4}}},
    {"identification and real-time request", "\x1dI\x43\x10\x05\x02"s,
     {{QueryKind::Identification, 67}, {QueryKind::RealTimeRequest, 2}}},
    {"text around", "abc\n\x10\x04\x01xyz"s, {kStatus1}},
    {"raster image GS v 0", "\x1dv0\x00\x03\x00\x01\x00\x10\x04\x01\x10\x04\x01"s, {kStatus1}},
    {"bit image ESC * 0", "\x1b*\x00\x03\x00\x10\x04\x01\x10\x04\x01"s, {kStatus1}},
    {"bit image ESC * 33 takes 3n", "\x1b*\x21\x01\x00\x10\x04\x01\x10\x04\x01"s, {kStatus1}},
    {"bar code GS k format B", "\x1dk\x49\x03\x10\x04\x01\x10\x04\x01"s, {kStatus1}},
    {"bar code GS k format A", "\x1dk\x04\x10\x04\x01\x00\x10\x04\x01"s, {kStatus1}},
    {"QR block GS ( k", "\x1d(k\x06\x00\x31\x50\x30\x10\x04\x01\x10\x04\x01"s, {kStatus1}},
    {"stored image FS q", "\x1cq\x01\x01\x00\x01\x00\x10\x04\x01\x00\x00\x00\x00\x00\x10\x04\x01"s,
     {kStatus1}},
    {"two stored images FS q", "\x1cq\x02\x00\x00\x00\x00\x01\x00\x01\x00\x1dI\x43\x00\x00\x00\x00\x00\x10\x04\x01"s,
     {kStatus1}},
    {"position whose bytes look like DLE EOT", "\x1b$\x10\x04\x10\x04\x01"s, {kStatus1}},
    {"cut with feed GS V 66 n", "\x1dV\x42\x10\x10\x04\x01"s, {kStatus1}},
    {"user characters ESC & (12 columns x 3)",
     "\x1b&\x03\x41\x41"s + std::string(35, '\x10') + "\x04"s + "\x10\x04\x01"s, {kStatus1}},
    {"unknown ESC command drops one byte", "\x1bx\x10\x04\x01"s, {kStatus1}},
    {"ESC swallowing a DLE", "\x1b\x10\x04\x01"s, {}},
    {"long block GS 8 L", "\x1d\x38L\x03\x00\x00\x00\x10\x04\x01\x10\x04\x01"s, {kStatus1}},
};

TEST(EscPosScanner, FindsOnlyRealRequests)
{
    for (const ScanCase& c : kScanCases) {
        EXPECT_EQ(Scan(c.bytes), c.queries) << c.what;
        EXPECT_EQ(Scan(c.bytes, 1), c.queries) << c.what << " (byte by byte)";
    }
}

TEST(EscPosScanner, CountsSkippedPayload)
{
    EscPosScanner scanner;
    std::vector<Query> queries;
    const std::string raster = "\x1dv0\x00\x02\x00\x03\x00"s + std::string(6, '\x10');
    scanner.Feed(reinterpret_cast<const std::uint8_t*>(raster.data()), raster.size(), queries);
    EXPECT_EQ(scanner.PayloadBytes(), 6u);
    EXPECT_TRUE(queries.empty());
}

// However a stream is cut into reads, the scanner finds the same requests
// and skips the same payload: a bounded run over pseudo-random streams made
// of real commands and noise.
TEST(EscPosScanner, ResultDoesNotDependOnHowTheStreamIsCut)
{
    const std::string pieces[] = {
        "\x10\x04\x01"s, "\x1dI\x43"s, "\x1dv0\x00\x02\x00\x02\x00\x10\x04\x10\x04"s,
        "\x1b*\x21\x01\x00\x1dI\x43"s, "\x1dk\x49\x02\x10\x04"s, "\x1d(k\x03\x00\x31\x51\x30"s,
        "\x1cq\x01\x01\x00\x01\x00"s + std::string(8, '\x10'), "text\n"s, "\x1b$\x10\x04"s,
        "\x1b\x40"s, "\x1dV\x41\x05"s, "\x1b\x44\x10\x04\x00"s,
    };
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int run = 0; run < 200; ++run) {
        std::string stream;
        for (int k = 0; k < 20; ++k)
            stream += pieces[next() % std::size(pieces)];
        EscPosScanner whole;
        std::vector<Query> expected;
        whole.Feed(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(), expected);
        EscPosScanner cut;
        std::vector<Query> got;
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t n = std::min<std::size_t>(1 + next() % 7, stream.size() - at);
            cut.Feed(reinterpret_cast<const std::uint8_t*>(stream.data()) + at, n, got);
            at += n;
        }
        ASSERT_EQ(got, expected) << "run " << run;
        ASSERT_EQ(cut.PayloadBytes(), whole.PayloadBytes()) << "run " << run;
    }
}

class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/kx_fake_XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { rmdir(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A raw, non-blocking host end of the printer's pseudo-terminal.
int OpenHost(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// Reads at most `want` bytes, so that what came after them stays on the line
// for the next read, however late this reader is scheduled.
std::string ReadFor(int fd, std::size_t want, int timeoutMs)
{
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < want && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            char buffer[256];
            const ssize_t n = read(fd, buffer, std::min(sizeof buffer, want - got.size()));
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }
    return got;
}

void WriteAll(int fd, const std::string& bytes)
{
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST(FakePrinterPty, AnswersStatusAndIdentificationThroughItsLink)
{
    TempDir dir;
    Replies replies = Replies::VX693();
    replies.status = {"\x16", "\x16", "\x12", "\x1e"};
    auto printer = FakePrinter::OnPseudoTerminal(dir.path(), 3, replies);
    EXPECT_EQ(printer->LinkPath(), dir.path() + "/COM3");
    const int host = OpenHost(printer->LinkPath());
    ASSERT_GE(host, 0);
    WriteAll(host, "\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04"s);
    EXPECT_EQ(ReadFor(host, 4, 5000), "\x16\x16\x12\x1e");
    WriteAll(host, "\x1dI\x43"s);
    EXPECT_EQ(ReadFor(host, 6, 5000), "_VX693");
    EXPECT_TRUE(printer->WaitForReceived(15, 5000));
    EXPECT_EQ(printer->Received().size(), 15u);
    close(host);
}

TEST(FakePrinterPty, SilentLateSplitAndStale)
{
    TempDir dir;
    Behaviour b;
    b.staleBytes = "old";
    auto printer = FakePrinter::OnPseudoTerminal(dir.path(), 1, Replies::VX693(), b);
    const int host = OpenHost(printer->LinkPath());
    EXPECT_EQ(ReadFor(host, 3, 5000), "old");

    b = {};
    b.silent = true;
    printer->SetBehaviour(b);
    WriteAll(host, "\x10\x04\x01"s);
    EXPECT_TRUE(printer->WaitForQueries(1, 5000));
    EXPECT_EQ(ReadFor(host, 1, 100), "");

    b = {};
    b.replyDelayMs = 150;
    b.splitAfter = 1;
    b.splitPauseMs = 100;
    printer->SetBehaviour(b);
    // Only lower bounds can be seen from here: a reader scheduled late finds
    // both pieces waiting, so the pause shows in the whole answer's time.
    const auto start = std::chrono::steady_clock::now();
    WriteAll(host, "\x1dI\x43"s);
    EXPECT_EQ(ReadFor(host, 1, 5000), "_");
    const auto first = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(ReadFor(host, 5, 5000), "VX693");
    const auto all = std::chrono::steady_clock::now() - start;
    EXPECT_GE(first, std::chrono::milliseconds(140));
    EXPECT_GE(all, std::chrono::milliseconds(240));

    // Each status byte by itself, spaced as Nagle's delay spaces them.
    b = {};
    b.answersApartMs = 60;
    printer->SetBehaviour(b);
    const auto asked = std::chrono::steady_clock::now();
    WriteAll(host, "\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04"s);
    EXPECT_EQ(ReadFor(host, 1, 5000), "\x12");
    EXPECT_EQ(ReadFor(host, 3, 5000), "\x12\x12\x12");
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(170));
    close(host);
}

TEST(FakePrinterPty, HangsUpAfterTheGivenCount)
{
    TempDir dir;
    Behaviour b;
    b.closeAfterBytes = 5;
    auto printer = FakePrinter::OnPseudoTerminal(dir.path(), 2, Replies::VX693(), b);
    const int host = OpenHost(printer->LinkPath());
    WriteAll(host, "abcdefgh");
    EXPECT_TRUE(printer->WaitForReceived(5, 5000));
    for (int i = 0; i < 500 && !printer->HungUp(); ++i)
        usleep(10000);
    EXPECT_TRUE(printer->HungUp());
    EXPECT_EQ(printer->Received(), "abcde");
    char c;
    EXPECT_LE(read(host, &c, 1), 0);  // the line is gone
    close(host);
}

int Connect(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST(FakePrinterTcp, AnswersAndAcceptsTheNextConnection)
{
    Behaviour b;
    b.staleBytes = "zz";
    b.closeAfterBytes = 6;
    auto printer = FakePrinter::OnLoopback(Replies::VX693(), b);
    EXPECT_EQ(printer->Address(), "127.0.0.1:" + std::to_string(printer->Port()));
    int host = Connect(printer->Port());
    ASSERT_GE(host, 0);
    EXPECT_EQ(ReadFor(host, 2, 5000), "zz");
    WriteAll(host, "\x10\x04\x04"s);
    EXPECT_EQ(ReadFor(host, 1, 5000), "\x12");
    WriteAll(host, "xyz");
    EXPECT_EQ(ReadFor(host, 1, 300), "");  // hung up: end of stream
    close(host);

    host = Connect(printer->Port());
    ASSERT_GE(host, 0);
    EXPECT_EQ(ReadFor(host, 2, 5000), "zz");
    WriteAll(host, "\x10\x04\x01"s);
    EXPECT_EQ(ReadFor(host, 1, 5000), "\x12");
    EXPECT_EQ(printer->Connections(), 2);
    EXPECT_EQ(printer->Received(), "\x10\x04\x04xyz\x10\x04\x01"s);
    close(host);
}


// The hook sees every piece with its connection; a given port is taken or
// refused when another printer holds it.
TEST(FakePrinterTcp, ReceiveHookAndGivenPort)
{
    auto first = FakePrinter::OnLoopback();
    EXPECT_THROW((void)FakePrinter::OnLoopback(Replies::VX693(), {}, first->Port()), std::runtime_error);
    const int port = first->Port();
    first.reset();
    auto printer = FakePrinter::OnLoopback(Replies::VX693(), {}, port);
    EXPECT_EQ(printer->Port(), port);

    std::mutex m;
    std::string seen;
    printer->SetReceiveHook([&](int connection, std::string_view bytes) {
        std::lock_guard lock(m);
        seen += std::to_string(connection) + ":" + std::string(bytes) + ";";
    });
    for (const char* text : {"ab", "cd"}) {
        const std::size_t before = printer->Received().size();
        const int host = Connect(port);
        ASSERT_GE(host, 0);
        WriteAll(host, text);
        ASSERT_TRUE(printer->WaitForReceived(before + 2, 5000));
        close(host);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        {
            std::lock_guard lock(m);
            if (seen == "1:ab;2:cd;" || std::chrono::steady_clock::now() > end)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard lock(m);
    EXPECT_EQ(seen, "1:ab;2:cd;");
}

// The line's clock, on times given: pieces of 100 bytes at 20,000 bytes a
// second take 5 ms each. The reader wakes a little after a piece has
// arrived; a piece that was already waiting then still follows back to back.
TEST(PacedLine, APieceFollowsBackToBackWhenItWasWaitingAndStartsWhenReadWhenTheLineRanDry)
{
    struct Piece {
        int readAtUs;
        bool queued;
        int arrivesAtUs;
    };
    const Piece pieces[] = {
        {1000, false, 6000},    // the first piece starts when it is read
        {6080, true, 11000},    // waiting as the first arrived: from 11 ms, not 11.08
        {11080, true, 16000},
        {20000, false, 25000},  // the line ran dry at 16 ms: from the read
        {24000, false, 30000},  // read while the line was busy: after the piece before
        {30500, true, 35000},
    };
    PacedLine line;
    for (std::size_t i = 0; i < std::size(pieces); ++i) {
        const Piece& p = pieces[i];
        EXPECT_EQ(line.Carry(100, 20000, p.readAtUs, p.queued), p.arrivesAtUs)
            << "piece " << i;
    }
    // A new connection starts from its first read again.
    line.Restart();
    EXPECT_EQ(line.Carry(100, 20000, 32000, true), 37000);
}

// A paced line: the printer sees the bytes no sooner than the line's rate
// delivers them, in pieces of about 5 ms of the line, and answers a query
// only once the bytes before it have come through. Only lower bounds are
// checked: a loaded machine makes the line slower, never faster.
TEST(FakePrinterTcp, PacedLineDeliversNoFasterThanItsRate)
{
    Behaviour b;
    b.bytesPerSecond = 20000;  // pieces of 100 bytes
    auto printer = FakePrinter::OnLoopback(Replies::VX693(), b);
    std::mutex m;
    std::size_t largest = 0;
    printer->SetReceiveHook([&](int, std::string_view bytes) {
        std::lock_guard lock(m);
        largest = std::max(largest, bytes.size());
    });
    const int host = Connect(printer->Port());
    ASSERT_GE(host, 0);
    const std::string data(3000, 'x');
    const auto start = std::chrono::steady_clock::now();
    WriteAll(host, data + "\x10\x04\x01"s);
    EXPECT_EQ(ReadFor(host, 1, 3000), "\x12");
    const auto answered = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(printer->WaitForReceived(data.size() + 3, 1000));
    // 3003 bytes at 20,000 bytes a second take 150 ms.
    EXPECT_GE(answered, std::chrono::microseconds(3003 * 1000000LL / 20000));
    std::lock_guard lock(m);
    EXPECT_LE(largest, 100u);
    close(host);
}

// A host end on either transport: the pseudo-terminal through its link, or
// a connection to the port; -1 when the printer is not there.
struct Line {
    bool tcp;
    const char* name;
};
constexpr Line kLines[] = {{false, "pseudo-terminal"}, {true, "tcp"}};

std::unique_ptr<FakePrinter> MakePrinter(const Line& line, const TempDir& dir, const Behaviour& b)
{
    return line.tcp ? FakePrinter::OnLoopback(Replies::VX693(), b)
                    : FakePrinter::OnPseudoTerminal(dir.path(), 4, Replies::VX693(), b);
}

int HostEnd(const Line& line, const FakePrinter& printer)
{
    if (line.tcp)
        return Connect(printer.Port());
    return open(printer.LinkPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
}

// It stops reading once the given count came, and reads (and answers) again
// when the stall is over.
TEST(FakePrinterFaults, StopsReadingForAWhile)
{
    for (const Line& line : kLines) {
        SCOPED_TRACE(line.name);
        TempDir dir;
        Behaviour b;
        b.stallMs = 300;
        b.stallAfterBytes = 3;
        auto printer = MakePrinter(line, dir, {});
        const int host = HostEnd(line, *printer);
        ASSERT_GE(host, 0);
        printer->SetBehaviour(b);
        const auto start = std::chrono::steady_clock::now();
        WriteAll(host, "abc\x10\x04\x01"s);
        EXPECT_TRUE(printer->WaitForReceived(3, 5000));
        EXPECT_EQ(printer->Stalls(), 1);
        EXPECT_EQ(ReadFor(host, 1, 5000), "\x12");  // answered once it reads again
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
        EXPECT_TRUE(printer->WaitForStallEnd(1, 5000));
        EXPECT_FALSE(printer->Stalling());
        EXPECT_EQ(printer->Received(), "abc\x10\x04\x01"s);
        close(host);
    }
}

// It hangs up after the given count and is not there (no COMn link, the
// port refuses) until it comes back: a new pseudo-terminal at the same link,
// the port listening again. It goes away once per setting.
TEST(FakePrinterFaults, GoesAwayAndComesBack)
{
    for (const Line& line : kLines) {
        SCOPED_TRACE(line.name);
        TempDir dir;
        Behaviour b;
        b.closeAfterBytes = 3;
        b.awayMs = 300;
        auto printer = MakePrinter(line, dir, b);
        int host = HostEnd(line, *printer);
        ASSERT_GE(host, 0);
        WriteAll(host, "abcd");
        ASSERT_TRUE(printer->WaitForReceived(3, 5000));
        for (int i = 0; i < 500 && !printer->HungUp(); ++i)
            usleep(2000);
        EXPECT_TRUE(printer->HungUp());
        const int there = HostEnd(line, *printer);
        EXPECT_TRUE(there < 0 || printer->Returns() > 0) << "there while away";
        if (there >= 0)
            close(there);
        close(host);
        for (int i = 0; i < 500 && printer->Returns() == 0; ++i)
            usleep(5000);
        ASSERT_EQ(printer->Returns(), 1);
        host = HostEnd(line, *printer);
        ASSERT_GE(host, 0);
        WriteAll(host, "\x10\x04\x01"s);
        EXPECT_EQ(ReadFor(host, 1, 5000), "\x12");
        WriteAll(host, "wxyz");
        EXPECT_TRUE(printer->WaitForReceived(10, 5000));
        EXPECT_EQ(printer->Received(), "abc\x10\x04\x01wxyz"s);
        EXPECT_EQ(printer->ConnectionStarts(), (std::vector<std::size_t>{0, 3}));
        EXPECT_EQ(printer->Connections(), 2);
        close(host);
    }
}

// Writes the bytes whole, waiting while the line is full; false when they
// did not all go within the time.
bool WriteWithin(int fd, const std::string& bytes, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t sent = 0;
    while (sent < bytes.size() && std::chrono::steady_clock::now() < end) {
        const ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 10);
        }
    }
    return sent == bytes.size();
}

// A printer slower than its line takes a print larger than a
// pseudo-terminal or a connection holds (the host's write never backs up
// behind the print), answers a status request as it arrives, before it has
// printed the bytes ahead of it, and an identification only once it has
// printed them; it prints every byte once, in order, and answers no request
// twice. The print's pace is 5 s for the bytes; it is made fast once the
// status answer is in.
TEST(FakePrinterFaults, APrinterSlowerThanItsLineAnswersStatusOnReceipt)
{
    for (const Line& line : kLines) {
        SCOPED_TRACE(line.name);
        TempDir dir;
        Replies replies = Replies::VX693();
        replies.status[1] = "\x7e";
        auto printer = line.tcp ? FakePrinter::OnLoopback(replies)
                                : FakePrinter::OnPseudoTerminal(dir.path(), 4, replies);
        const int host = HostEnd(line, *printer);
        ASSERT_GE(host, 0);
        Behaviour slow;
        slow.printBytesPerSecond = 20000;
        printer->SetBehaviour(slow);
        std::string data;
        for (int i = 0; i < 100000; ++i)
            data += static_cast<char>('a' + i % 26);
        const std::string requests = "\x10\x04\x01\x1dI\x43"s;
        ASSERT_TRUE(WriteWithin(host, data + requests, 3000));
        EXPECT_LT(printer->Received().size(), data.size()) << "the write waited for the print";
        EXPECT_EQ(ReadFor(host, 1, 3000), "\x12");
        EXPECT_LT(printer->Received().size(), data.size()) << "the status answer waited for the print";

        printer->SetBehaviour({});
        EXPECT_EQ(ReadFor(host, 6, 5000), "_VX693");
        EXPECT_EQ(printer->Received(), data + requests) << "the identification came before its bytes were printed";
        WriteAll(host, "\x10\x04\x02"s);
        EXPECT_EQ(ReadFor(host, 1, 5000), "\x7e") << "an answer came twice";
        EXPECT_EQ(printer->Queries(), (std::vector<Query>{kStatus1, {QueryKind::Identification, 67},
                                                         {QueryKind::Status, 2}}));
        close(host);
    }
}

// A printer that reads a connection slowly, on a paced line or printing
// slower than its line, reads and prints what a connection the host has
// closed still held before it takes the next connection: nothing is lost
// and the next print follows.
TEST(FakePrinterTcp, WhatAClosedConnectionHeldIsReadBeforeTheNextConnection)
{
    Behaviour line;
    line.bytesPerSecond = 200000;
    Behaviour printer;
    printer.printBytesPerSecond = 200000;
    for (const Behaviour& slow : {line, printer}) {
        SCOPED_TRACE(slow.bytesPerSecond > 0 ? "paced line" : "slow print");
        auto fake = FakePrinter::OnLoopback(Replies::VX693(), slow);
        const std::string first(60000, 'f');
        int host = Connect(fake->Port());
        ASSERT_GE(host, 0);
        ASSERT_TRUE(WriteWithin(host, first, 3000));
        close(host);
        host = Connect(fake->Port());
        ASSERT_GE(host, 0);
        WriteAll(host, "next");
        ASSERT_TRUE(fake->WaitForReceived(first.size() + 4, 10000)) << fake->Received().size() << " bytes";
        EXPECT_EQ(fake->Received(), first + "next");
        EXPECT_EQ(fake->ConnectionStarts(), (std::vector<std::size_t>{0, first.size()}));
        close(host);
    }
}

}  // namespace
}  // namespace fake_printer
