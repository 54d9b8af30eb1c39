// UART::UART and Palvo::Printer::IO against a fake printer on a
// pseudo-terminal, and against injected devices for the faults.
#include "korax/printer/MillisecondClock.hpp"
#include "korax/printer/ports/PrinterIO.hpp"
#include "korax/printer/ports/Uart.hpp"
#include "platform/serial/SerialDevice.hpp"
#include "tests/support/clock/ManualClock.hpp"
#include "tools/fake_printer/FakePrinter.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace serial_port_test {

using fake_printer::Behaviour;
using fake_printer::FakePrinter;
using fake_printer::Replies;
using namespace std::string_literals;

std::string AllByteValues()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder named by KORAX_COM_DIR for the duration of a test, with a fake
// printer linked as COM3.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kx_com_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("KORAX_COM_DIR", dir_.c_str(), 1);
    }
    void TearDown() override
    {
        printer_.reset();
        for (const std::string& f : extra_)
            unlink(f.c_str());
        rmdir(dir_.c_str());
        unsetenv("KORAX_COM_DIR");
    }
    FakePrinter& StartPrinter(Behaviour behaviour = {})
    {
        printer_ = FakePrinter::OnPseudoTerminal(dir_, 3, Replies::VX693(), behaviour);
        return *printer_;
    }
    std::string Extra(const std::string& name)
    {
        extra_.push_back(dir_ + "/" + name);
        return extra_.back();
    }

    std::string dir_;
    std::unique_ptr<FakePrinter> printer_;
    std::vector<std::string> extra_;
};

TEST_F(SerialPortTest, OpensByComNameNumberAndPath)
{
    FakePrinter& printer = StartPrinter();
    struct Case {
        const char* name;
        int number;  // port number afterwards
    };
    const Case cases[] = {{"COM3", 3}, {"COM3 and more", 3}, {"3", 3}, {nullptr, 3}};
    for (const Case& c : cases) {
        UART::UART port;
        port.portNumber = 7;
        if (c.name == nullptr)
            port.portNumber = 3;
        EXPECT_TRUE(port.OpenByName(c.name)) << (c.name ? c.name : "null");
        EXPECT_EQ(port.portNumber, c.number);
        EXPECT_TRUE(port.IsOpen());
        EXPECT_TRUE(port.Close());
        EXPECT_TRUE(port.IsClosed());
    }
    UART::UART byPath;
    byPath.portNumber = 7;
    EXPECT_TRUE(byPath.OpenByName(printer.TerminalPath().c_str()));
    EXPECT_EQ(byPath.portNumber, 7);  // a path leaves the number alone
    EXPECT_EQ(byPath.devicePath, printer.TerminalPath());
    // Every later open is of the path, not of the number.
    EXPECT_TRUE(byPath.Close());
    EXPECT_TRUE(byPath.Open());
    EXPECT_EQ(byPath.Line(), printer.TerminalPath());
    // A port name forgets it.
    EXPECT_TRUE(byPath.OpenByName("COM3"));
    EXPECT_EQ(byPath.devicePath, "");
    EXPECT_TRUE(byPath.Close());
    byPath.portNumber = 7;
    EXPECT_FALSE(byPath.Open());  // nothing at COM7
}

TEST_F(SerialPortTest, RefusesWhatIsNotATerminal)
{
    StartPrinter();
    const std::string file = Extra("data.bin");
    const std::string content(5000, 'k');
    std::ofstream(file, std::ios::binary) << content;
    const std::string link = Extra("COM4");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    const std::string folder = Extra("COM5");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);

    for (const char* name : {file.c_str(), "COM4", "COM5", "COM6", "/dev/null", "/nonexistent/tty"}) {
        UART::UART port;
        EXPECT_FALSE(port.OpenByName(name)) << name;
        EXPECT_TRUE(port.IsClosed()) << name;
        EXPECT_EQ(port.Write("\0\0\0\0", 4), 0u) << name;
    }
    rmdir(folder.c_str());
    EXPECT_EQ(ReadFile(file), content);  // not a byte overwritten
}

TEST_F(SerialPortTest, PortNumbersOutsideTheRangeDoNotOpen)
{
    for (int number : {0, 100, -1, 2049}) {
        UART::UART port;
        port.portNumber = number;
        EXPECT_FALSE(port.Open()) << number;
    }
}

TEST_F(SerialPortTest, AllByteValuesPassBothWays)
{
    Behaviour quiet;
    quiet.silent = true;  // the values include query bytes
    FakePrinter& printer = StartPrinter(quiet);
    UART::UART port;
    ASSERT_TRUE(port.OpenByName("COM3"));
    const std::string bytes = AllByteValues();
    EXPECT_EQ(port.WriteAll(bytes.data(), 256, 5000), 256u);
    ASSERT_TRUE(printer.WaitForReceived(256, 5000));
    EXPECT_EQ(printer.Received(), bytes);

    ASSERT_TRUE(printer.Send(bytes));
    char back[256];
    EXPECT_EQ(port.ReadAll(back, 256, 5000), 256u);
    EXPECT_EQ(std::string(back, 256), bytes);
}

TEST_F(SerialPortTest, AppliesTheLineSettingsAndPutsTheOldOnesBack)
{
    FakePrinter& printer = StartPrinter();
    termios before = printer.TerminalSettings();
    before.c_lflag |= ECHO | ICANON;  // mark the line as cooked, so raw mode shows
    before.c_iflag |= ICRNL;
    before.c_oflag |= OPOST;
    // (set through a second descriptor of the same terminal)
    {
        const int fd = open(printer.TerminalPath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(tcsetattr(fd, TCSANOW, &before), 0);
        close(fd);
    }
    before = printer.TerminalSettings();

    UART::UART port;
    port.baudRate = 9600;
    port.dataBits = 7;
    port.parity = 2;
    port.stopBits = 2;
    port.flowControl = UART::kFlowXonXoff;
    ASSERT_TRUE(port.OpenByName("COM3"));
    const termios open = printer.TerminalSettings();
    EXPECT_EQ(cfgetospeed(&open), B9600);
    // (a pseudo-terminal keeps 8 bits without parity whatever it is told;
    // the character format is checked on the settings themselves)
    EXPECT_TRUE(open.c_cflag & CSTOPB);
    EXPECT_TRUE(open.c_cflag & CLOCAL);
    EXPECT_TRUE(open.c_iflag & IXON);
    EXPECT_TRUE(open.c_iflag & IXOFF);
    EXPECT_FALSE(open.c_iflag & ICRNL);
    EXPECT_FALSE(open.c_oflag & OPOST);
    EXPECT_FALSE(open.c_lflag & (ECHO | ICANON | ISIG));
    EXPECT_EQ(open.c_cc[VMIN], 0);
    EXPECT_EQ(open.c_cc[VTIME], 0);

    EXPECT_TRUE(port.Close());
    const termios after = printer.TerminalSettings();
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST_F(SerialPortTest, ASecondPortOnTheSameDeviceIsRefused)
{
    StartPrinter();
    UART::UART first;
    UART::UART second;
    ASSERT_TRUE(first.OpenByName("COM3"));
    EXPECT_FALSE(second.OpenByName("COM3"));
    EXPECT_TRUE(first.Close());
    EXPECT_TRUE(second.OpenByName("COM3"));
}

TEST_F(SerialPortTest, ReopeningByNameClosesFirst)
{
    StartPrinter();
    UART::UART port;
    ASSERT_TRUE(port.OpenByName("COM3"));
    // Still holding COM3 would make the second open fail on its own lock.
    EXPECT_TRUE(port.OpenByName("COM3"));
    EXPECT_TRUE(port.Open());
    EXPECT_TRUE(port.Close());
    UART::UART other;
    EXPECT_TRUE(other.OpenByName("COM3"));
}

TEST_F(SerialPortTest, ReadsNeverWaitAndReadAllKeepsItsBudget)
{
    Behaviour quiet;
    quiet.silent = true;
    StartPrinter(quiet);
    UART::UART port;
    ASSERT_TRUE(port.OpenByName("COM3"));
    char buffer[4];
    std::int64_t start = MillisecondClock();
    EXPECT_EQ(port.Read(buffer, 4), 0u);
    EXPECT_LT(MillisecondClock() - start, 2000);  // a read that waited would wait without end

    start = MillisecondClock();
    EXPECT_EQ(port.ReadAll(buffer, 4, 100), 0u);
    const std::int64_t spent = MillisecondClock() - start;
    EXPECT_GE(spent, 100);
    EXPECT_LT(spent, 5000);  // generous: a loaded machine may be slow to wake it
}

TEST_F(SerialPortTest, AStatusTransactionRoundTrip)
{
    FakePrinter& printer = StartPrinter();
    UART::UART port;
    ASSERT_TRUE(port.OpenByName("COM3"));
    const std::string query = "\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04"s;
    ASSERT_EQ(port.Write(query.data(), 12), 12u);
    char reply[4];
    EXPECT_EQ(port.ReadAll(reply, 4, 5000), 4u);
    EXPECT_EQ(std::string(reply, 4), "\x12\x12\x12\x12");
    EXPECT_EQ(printer.Queries().size(), 4u);
}

TEST_F(SerialPortTest, WriteStopsAtItsDeadlineWhenTheLineBacksUp)
{
    Behaviour busy;
    busy.stopReading = true;
    FakePrinter& printer = StartPrinter(busy);
    UART::UART port;
    port.flowControl = UART::kFlowNone;
    ASSERT_TRUE(port.OpenByName("COM3"));
    ASSERT_TRUE(port.SetTimeouts({-1, 0, 0, 0, 100}));
    const std::string block(1 << 20, 'x');
    const std::int64_t start = MillisecondClock();
    const unsigned sent = port.Write(block.data(), static_cast<unsigned>(block.size()));
    const std::int64_t spent = MillisecondClock() - start;
    EXPECT_LT(sent, block.size());
    EXPECT_GE(spent, 100);
    EXPECT_LT(spent, 5000);  // without the deadline it would wait without end

    printer.SetBehaviour({});  // the printer reads again: what went arrives
    EXPECT_TRUE(printer.WaitForReceived(sent, 5000));
}

TEST_F(SerialPortTest, APseudoTerminalHasNoModemLines)
{
    StartPrinter();
    UART::UART port;
    UART::ModemStatus status;
    status.dsr = status.cts = 7;
    status = port.GetModemStatus(status);
    EXPECT_EQ(status.dsr + status.cts, 0);
    ASSERT_TRUE(port.OpenByName("COM3"));
    status.dsr = status.cts = 7;
    status = port.GetModemStatus(status);
    EXPECT_EQ(status.dsr + status.cts, 0);
}

// A device that goes away closes the port at the write that finds it gone;
// opening the port once it is back is a new link. Closing and opening the
// same device again keeps the link, and another device path is a new one.
TEST_F(SerialPortTest, AVanishedDeviceClosesThePortAndItsReturnIsANewLink)
{
    Behaviour away;
    away.closeAfterBytes = 4;
    away.awayMs = 300;
    FakePrinter& printer = StartPrinter(away);
    Palvo::Printer::IO port;
    ASSERT_TRUE(port.OpenByName("COM3"));
    const std::uint64_t first = port.Link();
    ASSERT_TRUE(port.Close());
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(port.Link(), first);

    const std::string block(256, 'x');
    for (int i = 0; i < 500 && port.IsOpen(); ++i) {
        (void)port.WriteSome(block.data(), static_cast<unsigned>(block.size()), 10);  // until the device is gone
        usleep(2000);
    }
    EXPECT_TRUE(port.IsClosed());
    EXPECT_TRUE(printer.HungUp());
    for (int i = 0; i < 500 && printer.Returns() == 0; ++i)
        usleep(5000);
    ASSERT_EQ(printer.Returns(), 1);
    ASSERT_TRUE(port.Open());
    EXPECT_NE(port.Link(), first);
    EXPECT_EQ(port.Write("ab", 2), 2u);
    EXPECT_TRUE(printer.WaitForBytes("ab", 5000));

    const std::uint64_t second = port.Link();
    ASSERT_TRUE(port.OpenByName(printer.TerminalPath().c_str()));
    EXPECT_NE(port.Link(), second);
}

// A write with a limit ends within it while the line takes nothing.
TEST_F(SerialPortTest, WriteSomeEndsAtItsLimit)
{
    Behaviour busy;
    busy.stopReading = true;
    StartPrinter(busy);
    UART::UART port;
    ASSERT_TRUE(port.OpenByName("COM3"));
    const std::string block(1 << 20, 'x');
    const std::int64_t start = MillisecondClock();
    const unsigned sent = port.WriteSome(block.data(), static_cast<unsigned>(block.size()), 100);
    const std::int64_t spent = MillisecondClock() - start;
    EXPECT_LT(sent, block.size());
    EXPECT_GE(spent, 100);
    EXPECT_LT(spent, 3000);
    EXPECT_TRUE(port.IsOpen());  // a line that backs up is no lost device
}

// Devices for the faults: each write takes at most `accept` bytes.
struct StubDevice : platform::serial::Device {
    unsigned accept = 0;
    std::size_t queued = 0;
    bool hungUp = false;
    int* writes;
    explicit StubDevice(int* counter) : writes(counter) {}
    bool Configure(const platform::serial::LineSettings&) override { return true; }
    std::size_t Write(const void*, std::size_t length, std::int64_t) override
    {
        ++*writes;
        return std::min<std::size_t>(length, accept);
    }
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Pending() override { return 0; }
    std::size_t Queued() override { return queued; }
    bool WaitReadable(std::int64_t) override { return false; }
    bool WaitWritable(std::int64_t) override { return false; }  // what it takes, it takes at once
    platform::serial::ModemLines Modem() override { return {true, false}; }
    bool HungUp() override { return hungUp; }
};

struct StubOpener : platform::serial::Opener {
    unsigned accept = 0;
    int writes = 0;
    std::string lastPath;
    StubDevice* last = nullptr;  // the device of the last Open, owned by its port
    std::unique_ptr<platform::serial::Device> Open(const std::string& path) override
    {
        lastPath = path;
        auto device = std::make_unique<StubDevice>(&writes);
        device->accept = accept;
        last = device.get();
        return device;
    }
};

TEST_F(SerialPortTest, RetryingWriteTriesEightTimesWithPauses)
{
    struct Case {
        unsigned accept;
        unsigned length;
        unsigned written;
        int attempts;
        int pauses;
    };
    const Case cases[] = {
        {0, 10, 0, 8, 8},    // accepts nothing: 8 attempts, each followed by a pause
        {3, 10, 10, 4, 3},   // 3 + 3 + 3 + 1
        {1, 10, 8, 8, 8},    // gives up with bytes left
        {20, 10, 10, 1, 0},  // all at once: no pause
    };
    for (const Case& c : cases) {
        StubOpener opener;
        opener.accept = c.accept;
        Palvo::Printer::IO port(opener);
        // The port's waits for room and its pauses move this clock.
        test_support::ManualClock clock;
        Palvo::Printer::EngineClock time;
        time.Set(&clock);
        port.SetClock(time);
        ASSERT_TRUE(port.OpenByName("COM3"));
        EXPECT_EQ(opener.lastPath, dir_ + "/COM3");
        const std::int64_t start = clock.Now();
        EXPECT_EQ(port.Write("0123456789", c.length), c.written) << c.accept;
        const std::int64_t spent = clock.Now() - start;
        EXPECT_EQ(opener.writes, c.attempts) << c.accept;
        EXPECT_GE(spent, c.pauses * Palvo::Printer::IO::kRetryPauseMs) << c.accept;
        EXPECT_LE(spent, c.pauses * Palvo::Printer::IO::kRetryPauseMs + c.attempts * 70);  // and the writes' 70 ms each
    }
    StubOpener opener;
    Palvo::Printer::IO closed(opener);
    EXPECT_EQ(closed.Write("ab", 2), 0u);
    EXPECT_EQ(opener.writes, 0);
}

TEST_F(SerialPortTest, PlainWriteTriesOnceAndModemLinesComeFromTheDevice)
{
    StubOpener opener;
    opener.accept = 3;
    UART::UART port(opener);
    // The write's wait for room (the rest of its 70 ms) moves this clock.
    test_support::ManualClock clock;
    Palvo::Printer::EngineClock time;
    time.Set(&clock);
    port.SetClock(time);
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(port.Write("0123456789", 10), 3u);
    EXPECT_EQ(opener.writes, 1);
    EXPECT_EQ(clock.Now(), 70);
    UART::ModemStatus status;
    status = port.GetModemStatus(status);
    EXPECT_EQ(status.dsr, 1);
    EXPECT_EQ(status.cts, 0);
}

// Bytes the line's output queue still holds are not yet the device's: the
// output waits for them before it counts a burst as taken, and a device
// found gone closes the port and holds nothing any more.
TEST_F(SerialPortTest, UnsentIsWhatTheOutputQueueStillHolds)
{
    StubOpener opener;
    opener.accept = 100;
    UART::UART port(opener);
    ASSERT_TRUE(port.Open());
    ASSERT_NE(opener.last, nullptr);
    EXPECT_EQ(port.Unsent(), 0u);
    opener.last->queued = 40;
    EXPECT_EQ(port.Unsent(), 40u);
    opener.last->hungUp = true;
    EXPECT_EQ(port.Unsent(), 0u);
    EXPECT_TRUE(port.IsClosed());
}

}  // namespace serial_port_test
