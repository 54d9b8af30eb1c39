// The korax_printer_sim program, started as a user starts it, fed over TCP
// and over its pseudo-terminal; the pages it writes are read back.
#include "korax/printer/QRCodeRaster.hpp"
#include "tests/tools/printer_simulator/PageText.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

// Declared for posix_spawn, which passes the test's own environment on to the program.
extern char** environ;

namespace printer_sim_test {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

const std::string kCut = "\x1dV\x30"s;

// The whole file as bytes. A file that cannot be opened gives an empty string, so the log can be
// shown in failure messages even when it is absent.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A folder of its own for one test, removed afterwards.
struct Folder {
    std::string path;
    // The name joins the running test's name and the process id, so tests and concurrent runs do
    // not share a folder. Any leftover from an earlier run is removed first.
    Folder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = ::testing::TempDir() + "printer-sim-" + info->name() + "-" + std::to_string(::getpid());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
};

// The program running with the given options, its standard output and
// error in a file; stopped with SIGTERM if still running at the end.
class Program {
public:
    // KX_PRINTER_SIM gives the program's path, which becomes argv[0]. The argv pointers point into
    // args, which lives until posix_spawn returns. The open on descriptor 1 must come before the
    // dup2 onto 2, so that output and errors both go to outputFile, which is truncated at each
    // start. A failed spawn leaves pid_ at -1, so Started is false.
    Program(const std::vector<std::string>& options, const std::string& outputFile)
    {
        std::vector<std::string> args{KX_PRINTER_SIM};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            pid_ = -1;
    }
    // A program not yet waited to its end is killed with SIGKILL and then reaped, so it does not
    // outlive the test.
    ~Program()
    {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool Started() const { return pid_ > 0; }
    void Signal(int s) { ::kill(pid_, s); }
    // The exit status, or -1 when it still runs after the time.
    int Wait(int timeoutMs)
    {
        // Polls waitpid every 5 ms without blocking. A normal exit gives its code, and death by a
        // signal gives 128 plus the signal, so SIGTERM gives 143. The status is kept, so later
        // calls return at once and the destructor leaves the process alone.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!status_) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() >= end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return *status_;
    }

private:
    // -1 until a spawn succeeds.
    pid_t pid_ = -1;
    // Set once the process has been reaped.
    std::optional<int> status_;
};

// Waits for the ready file the program writes; empty on time-out.
std::string WaitForFile(const std::string& path, int timeoutMs)
{
    // The file is polled every 5 ms until it exists or the time runs out.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() >= end)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Trailing newlines are stripped, so the text compares equal to a bare port number or path.
    std::string text = ReadFile(path);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// A TCP client to the program's port on 127.0.0.1. A failed connect leaves fd_ at -1, so Connected
// is false.
class Connection {
public:
    explicit Connection(int port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Connection() { Close(); }
    bool Connected() const { return fd_ >= 0; }
    // send may take fewer bytes than asked, so it loops until all are out. MSG_NOSIGNAL turns a
    // closed peer into a failed send instead of a SIGPIPE that would end the test process.
    bool Send(const std::string& bytes)
    {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Up to `count` bytes within the time.
    std::string Receive(std::size_t count, int timeoutMs)
    {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Each poll waits only for the time left, and each recv asks for no more than is still
        // wanted. At most count bytes come back, and fewer on time-out, error or a closed
        // connection.
        while (got.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[256];
            const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - got.size()), 0);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // fd_ goes back to -1, so the destructor's second call does nothing.
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// --tcp 0 leaves the choice of port to the system. The program writes the port it got to the port
// file, and that is how the test finds it.
TEST(PrinterSimulator, AnswersAsAVx693AndWritesEveryPage)
{
    Folder dir;
    const std::string portFile = dir.path + "/port";
    Program program({"--tcp", "0", "--port-file", portFile, "--output", dir.path + "/out/receipt-%d.bmp",
                     "--width", "16", "--seconds", "20"},
                    dir.path + "/log");
    ASSERT_TRUE(program.Started());
    const std::string port = WaitForFile(portFile, 5000);
    ASSERT_FALSE(port.empty()) << ReadFile(dir.path + "/log");

    Connection printer(std::stoi(port));
    ASSERT_TRUE(printer.Connected());
    // Four status queries, answered with one byte each, 0x12 every time.
    ASSERT_TRUE(printer.Send("\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04"s));
    EXPECT_EQ(printer.Receive(4, 2000), "\x12\x12\x12\x12");
    // Answered with the six bytes _VX693.
    ASSERT_TRUE(printer.Send("\x1dI\x43"s));
    EXPECT_EQ(printer.Receive(6, 2000), "_VX693");
    // Two pages, the second left without a cut: it is written on the stop.
    // The image of page 1 comes in two sends, broken inside a row.
    const std::string page1 = "\x1b$\x00\x00"s + Raster(0, 2, {0x80, 0x01, 0xFF, 0xFF}) + "\x1bJ\x01"s + kCut;
    // Page 1 holds a position command, then a 16-dot image of two rows (0x80 0x01, then all
    // black), one fed row and a cut. That makes 16 x 3 dots, as the log line below states. The
    // first send stops 10 bytes in, and the 20 ms pause lets those bytes arrive on their own.
    ASSERT_TRUE(printer.Send(page1.substr(0, 10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Mode 3 doubles the single dot 0x80 both ways, giving page 2 two rows that start with ##.
    ASSERT_TRUE(printer.Send(page1.substr(10) + Raster(3, 1, {0x80})));
    ASSERT_TRUE(printer.Send("\x1dI\x43"s));  // answered once all came in
    ASSERT_EQ(printer.Receive(6, 2000), "_VX693");
    // The connection is closed before SIGTERM. The program must still exit with 0 and write the
    // uncut page 2 as it stops.
    printer.Close();

    program.Signal(SIGTERM);
    ASSERT_EQ(program.Wait(5000), 0) << ReadFile(dir.path + "/log");
    const auto one = ReadBmp(dir.path + "/out/receipt-1.bmp");
    const auto two = ReadBmp(dir.path + "/out/receipt-2.bmp");
    ASSERT_TRUE(one && two) << ReadFile(dir.path + "/log");
    EXPECT_EQ(Text(*one), (Rows{"#..............#", "################", "................"}));
    EXPECT_EQ(Text(*two), (Rows{"##..............", "##.............."}));
    const std::string log = ReadFile(dir.path + "/log");
    EXPECT_NE(log.find("korax_printer_sim: VX693 listening on 127.0.0.1:" + port + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("korax_printer_sim: page 1: " + dir.path + "/out/receipt-1.bmp (16 x 3 dots)\n"),
              std::string::npos) << log;
    EXPECT_NE(log.find("korax_printer_sim: stopped after 2 page(s)\n"), std::string::npos) << log;
}

// A QR code raster made by the driver goes through the simulator in the
// slices the raster thread sends (128 rows at most) and is read back from
// the page file by an independent reader.
TEST(PrinterSimulator, QrCodeSentInSlicesReadsBack)
{
    // The page is checked with an external QR reader, so the test is skipped where the reader is
    // not installed.
    if (::access("/usr/bin/ZXingReader", X_OK) != 0)
        GTEST_SKIP() << "ZXingReader is not installed";
    Folder dir;
    Palvo::Printer::QRCodeSettings settings;
    settings.data = "https://example.invalid/nfce?p=35201234567890123456789012345678901234567890|2|1";
    settings.moduleSize = 4;
    settings.errorLevel = 1;
    const Palvo::Printer::RasterImage qr = Palvo::Printer::QRCodeToRaster(settings);
    ASSERT_FALSE(qr.IsEmpty());
    // 64 bytes a row (512 dots) with the symbol 8 bytes in: a quiet zone.
    const std::uint32_t rowBytes = 64, left = 8;
    ASSERT_LE(qr.BytesPerRow() + left, rowBytes);
    std::string stream = "\x1bJ\x40"s;
    // Slices of at most 128 rows, each sent as its own GS v 0 image, with the last taking what
    // remains: a height of 300 would give 128, 128 and 44.
    for (std::uint32_t top = 0; top < qr.height; top += 128) {
        const std::uint32_t rows = std::min(128u, qr.height - top);
        std::vector<std::uint8_t> slice(std::size_t{rows} * rowBytes, 0);
        for (std::uint32_t y = 0; y < rows; ++y)
            std::copy_n(qr.bits.begin() + std::ptrdiff_t{(top + y) * qr.BytesPerRow()}, qr.BytesPerRow(),
                        slice.begin() + std::ptrdiff_t{y * rowBytes + left});
        stream += Raster(0, static_cast<int>(rowBytes), slice);
    }
    // Checked after building: with one slice only, stacked images would not be exercised.
    ASSERT_GT(qr.height, 128u) << "one slice only: the test would not cross a slice";
    // ESC J 64 before and after leaves white rows above and below the symbol, and the cut ends the
    // page.
    stream += "\x1bJ\x40"s + kCut;

    const std::string portFile = dir.path + "/port";
    // --pages 1 makes the program stop by itself after the first page, so Wait expects exit 0 with
    // no signal sent.
    Program program({"--port-file", portFile, "--output", dir.path + "/qr-%d.bmp", "--pages", "1",
                     "--seconds", "20"},
                    dir.path + "/log");
    const std::string port = WaitForFile(portFile, 5000);
    ASSERT_FALSE(port.empty()) << ReadFile(dir.path + "/log");
    Connection printer(std::stoi(port));
    ASSERT_TRUE(printer.Send(stream));
    ASSERT_EQ(program.Wait(5000), 0) << "stops by itself after one page\n" << ReadFile(dir.path + "/log");

    const std::string command = "/usr/bin/ZXingReader -format QRCode '" + dir.path + "/qr-1.bmp' 2>&1";
    // With pclose as the deleter, the pipe is closed and the reader waited for even when an
    // assertion returns early.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[4096];
    // Collects the reader's output and errors, joined by 2>&1, until end of file.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        output.append(buffer, n);
    EXPECT_NE(output.find("Text:       \"" + settings.data + "\""), std::string::npos) << output;
}

TEST(PrinterSimulator, PrintsFromAPseudoTerminal)
{
    Folder dir;
    const std::string ready = dir.path + "/ready";
    // --pty with DIR/COMn makes a terminal reachable at that path, and the ready file then holds
    // the path instead of a port.
    Program program({"--pty", dir.path + "/COM3", "--port-file", ready, "--output", dir.path + "/p-%d.bmp",
                     "--width", "8", "--seconds", "20"},
                    dir.path + "/log");
    ASSERT_EQ(WaitForFile(ready, 5000), dir.path + "/COM3") << ReadFile(dir.path + "/log");
    const int fd = ::open((dir.path + "/COM3").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Raw mode, so the terminal neither echoes nor translates the bytes in either direction.
    termios raw{};
    ::tcgetattr(fd, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
    // A status query, a one-byte image of two rows (0x3C and 0x42) and a cut.
    const std::string stream = "\x10\x04\x01"s + Raster(0, 1, {0x3C, 0x42}) + kCut;
    ASSERT_EQ(::write(fd, stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
    pollfd p{fd, POLLIN, 0};
    char answer = 0;
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    EXPECT_EQ(::read(fd, &answer, 1), 1);
    EXPECT_EQ(answer, '\x12');
    ::close(fd);

    // The reply can arrive before the page file exists, so the file is awaited for up to 5 s
    // before SIGINT. That signal must also end the program with 0.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(dir.path + "/p-1.bmp") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    program.Signal(SIGINT);
    ASSERT_EQ(program.Wait(5000), 0) << ReadFile(dir.path + "/log");
    const auto page = ReadBmp(dir.path + "/p-1.bmp");
    ASSERT_TRUE(page);
    EXPECT_EQ(Text(*page), (Rows{"..####..", ".#....#."}));
    EXPECT_FALSE(fs::exists(dir.path + "/COM3")) << "the link goes with the program";
}

// --rate: the answer to a status query that follows 600 bytes on a line of
// 2,000 bytes a second comes no sooner than the line has carried them.
TEST(PrinterSimulator, ReadsAtTheGivenRate)
{
    Folder dir;
    const std::string ready = dir.path + "/ready";
    Program program({"--port-file", ready, "--output", dir.path + "/p-%d.bmp", "--rate", "2000",
                     "--seconds", "20"},
                    dir.path + "/log");
    const std::string port = WaitForFile(ready, 5000);
    ASSERT_FALSE(port.empty()) << ReadFile(dir.path + "/log");
    Connection host(std::stoi(port));
    ASSERT_TRUE(host.Connected());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(host.Send(std::string(600, '\n') + "\x10\x04\x01"s));
    EXPECT_EQ(host.Receive(1, 5000), "\x12");
    // 603 bytes (600 newlines and the 3-byte query) at 2000 bytes a second take 603 x 1000 / 2000
    // = 301 ms in integer arithmetic.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(603 * 1000 / 2000));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(5000), 0) << ReadFile(dir.path + "/log");
}

// Each bad option must end the program with status 2, and its message must be the whole output.
// O_TRUNC at each start leaves only this run's text in the log.
TEST(PrinterSimulator, RefusesBadOptions)
{
    Folder dir;
    const struct {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {{"--tcp", "70000"}, "korax_printer_sim: --tcp takes a port from 0 to 65535\n"},
        {{"--pty", "/tmp/LPT1"}, "korax_printer_sim: --pty takes DIR/COMn, n from 1 to 255\n"},
        {{"--tcp", "0", "--pty", "/tmp/COM1"}, "korax_printer_sim: --tcp and --pty exclude each other\n"},
        {{"--output", "page-%d.png"},
         "korax_printer_sim: the output pattern must end in .bmp (pages are BMP files)\n"},
        {{"--pages", "0"}, "korax_printer_sim: --pages takes a count from 1\n"},
        {{"--seconds", "-1"}, "korax_printer_sim: --seconds takes a time above 0\n"},
        {{"--width", "4"}, "korax_printer_sim: --width takes dots from 8 to 4096\n"},
        {{"--rate", "0"}, "korax_printer_sim: --rate takes bytes per second from 1 to 100000000\n"},
        {{"extra"}, "korax_printer_sim: unexpected argument extra\n"},
    };
    for (const auto& c : cases) {
        Program program(c.options, dir.path + "/log");
        EXPECT_EQ(program.Wait(5000), 2) << c.message;
        EXPECT_EQ(ReadFile(dir.path + "/log"), c.message);
    }
}

}  // namespace
}  // namespace printer_sim_test
