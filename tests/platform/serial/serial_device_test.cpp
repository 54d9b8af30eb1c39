/*
 * Tests a serial layer over terminal devices. RawSettings turns a termios plus LineSettings into a
 * raw line, ComPortPath maps port numbers to device paths, and SystemOpener opens a terminal into
 * a device that is configured, written and read. Pure settings tests start from Cooked, where
 * translation, echo and canonical input are switched on, so each flag the raw mode must clear is
 * visibly set first. Device tests use a pseudo-terminal pair: the device opens the slave by its
 * path, and the test plays the far end through the master.
 */
#include "platform/serial/ComPortPath.hpp"
#include "platform/serial/LineSettings.hpp"
#include "platform/serial/SerialDevice.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::serial {
namespace {

// VMIN and VTIME are nonzero and the speed is 9600, so the checks that raw mode zeroes both and
// keeps an unknown speed are meaningful.
termios Cooked()
{
    termios t{};
    t.c_iflag = ICRNL | IXON | INPCK | ISTRIP;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS8 | CREAD | HUPCL;
    t.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 5;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    return t;
}

// The expected character-size and flag bits for one LineSettings.
struct CharacterCase {
    LineSettings settings;
    tcflag_t size;
    bool stop2, parity, odd, mark;
};

// Character formats of the classic port codes.
const CharacterCase kCharacterCases[] = {
    {{115200, 8, 1, 0, 0}, CS8, false, false, false, false},
    {{115200, 7, 2, 2, 0}, CS7, true, true, false, false},   // even
    {{115200, 6, 1, 1, 0}, CS6, false, true, true, false},   // odd
    {{115200, 5, 1, 3, 0}, CS5, false, true, true, true},    // mark
    {{115200, 8, 1, 4, 0}, CS8, false, true, false, true},   // space
    {{115200, 9, 0, 9, 0}, CS8, false, false, false, false}, // unknown codes: 8N1
};

// Parity codes map as the row comments say: 0 none, 1 odd, 2 even, 3 mark, 4 space. Mark sets
// PARENB, PARODD and CMSPAR; space sets PARENB and CMSPAR without PARODD. Codes outside the known
// ones fall back to 8N1.
TEST(RawSettings, CharacterFormat)
{
    for (const CharacterCase& c : kCharacterCases) {
        const termios t = RawSettings(Cooked(), c.settings);
        SCOPED_TRACE(::testing::Message() << "bits " << c.settings.dataBits << " parity "
                                          << c.settings.parity);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stop2);
        EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parity);
        EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
        EXPECT_EQ((t.c_cflag & CMSPAR) != 0, c.mark);
    }
}

TEST(RawSettings, RawLineAndFlowControl)
{
    // Flow 0 sets neither RTS/CTS nor XON/XOFF. Flow 1 sets both IXON and IXOFF, with start and
    // stop characters 0x11 and 0x13. Flow 2 sets CRTSCTS.
    for (int flow : {0, 1, 2}) {
        const termios t = RawSettings(Cooked(), {19200, 8, 1, 0, flow});
        EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_iflag & (ICRNL | ISTRIP), 0u);
        EXPECT_NE(t.c_iflag & INPCK, 0u);  // the parity check stays as it was
        EXPECT_NE(t.c_cflag & CLOCAL, 0u);
        EXPECT_NE(t.c_cflag & CREAD, 0u);
        // VMIN and VTIME of 0 make a read return at once with whatever is waiting, possibly
        // nothing.
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], 0);
        EXPECT_EQ(cfgetospeed(&t), B19200);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, flow == 2) << flow;
        EXPECT_EQ((t.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), flow == 1) << flow;
        if (flow == 1) {
            EXPECT_EQ(t.c_cc[VSTART], 0x11);
            EXPECT_EQ(t.c_cc[VSTOP], 0x13);
        }
    }
}

TEST(RawSettings, UnknownBaudKeepsTheSpeed)
{
    // 12345 has no speed code, so the 9600 from Cooked stays. The cast binds the returned
    // temporary to a reference so its address can be passed to cfgetospeed.
    EXPECT_EQ(cfgetospeed(&static_cast<const termios&>(RawSettings(Cooked(), {12345}))), B9600);
    EXPECT_EQ(SpeedCode(115200), B115200);
    EXPECT_EQ(SpeedCode(0), B0);
}

TEST(ComPortPath, FolderOrSystemDevice)
{
    // A nonempty KORAX_COM_DIR gives that folder plus COMn. An empty or unset one gives the system
    // device numbered one lower: port 1 is ttyS0, port 12 is ttyS11.
    setenv("KORAX_COM_DIR", "/tmp/ports", 1);
    EXPECT_EQ(ComPortPath(3), "/tmp/ports/COM3");
    setenv("KORAX_COM_DIR", "", 1);
    EXPECT_EQ(ComPortPath(1), "/dev/ttyS0");
    unsetenv("KORAX_COM_DIR");
    EXPECT_EQ(ComPortPath(12), "/dev/ttyS11");
}

class PseudoTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        // The slave's path is what SystemOpener opens, as it would a real port.
        path_ = ttyname(slave_);
        termios t = Cooked();
        tcsetattr(slave_, TCSANOW, &t);
    }
    void TearDown() override
    {
        close(master_);
        close(slave_);
    }
    int master_ = -1, slave_ = -1;
    std::string path_;
};

TEST_F(PseudoTerminal, OpensExclusivelyAndRestoresOnClose)
{
    termios before{};
    tcgetattr(slave_, &before);
    {
        auto device = SystemOpener().Open(path_);
        ASSERT_NE(device, nullptr);
        // A second open while the first device is held returns null, so the open is exclusive.
        EXPECT_EQ(SystemOpener().Open(path_), nullptr);  // held
        EXPECT_TRUE(device->Configure({115200, 8, 1, 0, 0}));
        termios raw{};
        tcgetattr(slave_, &raw);
        EXPECT_EQ(raw.c_lflag & ICANON, 0u);

        // Bytes both ways, none translated.
        EXPECT_EQ(device->Write("a\nb\r", 4, 100), 4u);
        char got[8] = {};
        // The pause gives the written bytes time to reach the master before it is read.
        usleep(20000);
        EXPECT_EQ(read(master_, got, sizeof got), 4);
        EXPECT_EQ(std::string(got, 4), "a\nb\r");
        // CR LF and the XON and XOFF characters go the other way. With flow 0 none of them may be
        // translated or taken as flow control.
        EXPECT_EQ(write(master_, "\r\n\x11\x13", 4), 4);
        EXPECT_TRUE(device->WaitReadable(500));
        EXPECT_EQ(device->Pending(), 4u);
        EXPECT_EQ(device->Read(got, sizeof got), 4u);
        EXPECT_EQ(std::string(got, 4), "\r\n\x11\x13");
        EXPECT_EQ(device->Read(got, sizeof got), 0u);
        EXPECT_FALSE(device->WaitReadable(20));
    }
    // Leaving the block destroys the device, which must put back the slave's settings as they were
    // before Open.
    termios after{};
    tcgetattr(slave_, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_NE(SystemOpener().Open(path_), nullptr);  // released
}

TEST_F(PseudoTerminal, WriteDeadlineWhenNobodyReads)
{
    auto device = SystemOpener().Open(path_);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->Configure({}));
    // One MiB is more than the pseudo-terminal buffers while the master is never read, so the
    // write blocks. The 80 ms deadline must make it return with only part sent.
    const std::string block(1 << 20, 'z');
    timespec a{}, b{};
    clock_gettime(CLOCK_MONOTONIC, &a);
    const std::size_t sent = device->Write(block.data(), block.size(), 80);
    clock_gettime(CLOCK_MONOTONIC, &b);
    const long ms = (b.tv_sec - a.tv_sec) * 1000 + (b.tv_nsec - a.tv_nsec) / 1000000;
    EXPECT_LT(sent, block.size());
    EXPECT_GE(ms, 79);
    EXPECT_LT(ms, 5000);  // without the deadline it would wait without end
}

// Regular files, FIFOs, folders, /dev/null, missing and empty paths all give null. The file keeps
// its content afterwards, so a refused open does not truncate it.
TEST(SystemOpener, RefusesEverythingButTerminals)
{
    char pattern[] = "/tmp/kx_serial_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string file = dir + "/COM1";
    std::ofstream(file) << "keep me";
    const std::string fifo = dir + "/COM2";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {file, fifo, dir, std::string("/dev/null"), dir + "/none",
                                    std::string()})
        EXPECT_EQ(SystemOpener().Open(path), nullptr) << path;
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "keep me");
    unlink(file.c_str());
    unlink(fifo.c_str());
    rmdir(dir.c_str());
}

}  // namespace
}  // namespace platform::serial
