// The virtual printer end to end: rendering through the engine, the raster
// thread streaming the rows to a fake printer on a pseudo-terminal or on
// loopback TCP, and the routing of the printer's other operations. Each
// test's printers, fakes and waits share a virtual clock: the idle rules'
// seconds and a silent printer's time-outs cost no real time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "korax/printer/engine/TickThread.hpp"
#include "korax/printer/ports/UartBase.hpp"
#include "korax/printer/virtual/VirtualPrinter.hpp"
#include "tests/korax/printer/raster/RasterStream.hpp"
#include "tools/fake_printer/FakePrinter.hpp"
#include "tools/fake_printer/PatientQueries.hpp"
#include "tools/fake_printer/VirtualClock.hpp"

namespace {

using fake_printer::FakePrinter;
using fake_printer::Replies;
using Palvo::Printer::EnderecoRede;
using Palvo::Printer::TickThread;
using Palvo::Printer::VirtualPrinter;
using Palvo::Printer::VX462;
using Palvo::Printer::VX693;

// KORAX_COM_DIR at a fresh folder, and the test's clock.
class ComDir : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korax-raster-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        setenv("KORAX_COM_DIR", dir.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("KORAX_COM_DIR");
        rmdir(dir.c_str());
    }
    // Waits (bounded, on the clock) until done() holds.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) { return clock.WaitUntil(done, timeoutMs); }

    fake_printer::VirtualClock clock;  // outlives everything on it
    std::string dir;
};

enum class Link { kSerial, kNetwork };

struct Bench {
    std::unique_ptr<FakePrinter> fake;
    std::unique_ptr<VirtualPrinter<VX693>> printer;
};

// A serial printer asks with the patient settings: its printer answers.
Bench Open(Link link, const std::string& dir, TickThread& thread, fake_printer::VirtualClock& clock,
           const Palvo::Printer::QuerySettings& queries = fake_printer::kPatientQueries) {
    Bench b;
    if (link == Link::kSerial) {
        b.fake = FakePrinter::OnPseudoTerminal(dir, 3, Replies::VX693(), {}, &clock);
        b.printer = std::make_unique<VirtualPrinter<VX693>>("COM3", &thread, false, queries, &clock);
    } else {
        b.fake = FakePrinter::OnLoopback(Replies::VX693(), {}, 0, &clock);
        b.printer = std::make_unique<VirtualPrinter<VX693>>(
            &thread, EnderecoRede{"127.0.0.1", std::to_string(b.fake->Port())}, &clock);
    }
    return b;
}

// The port as the raster thread left it (read while the thread serves
// another engine, so that it does not touch the port meanwhile).
template <class P>
bool PortClosed(P& printer) {
    printer.Deactivate();
    bool closed = printer.GetDevice().port == nullptr || printer.GetDevice().port->IsClosed();
    printer.Activate();
    return closed;
}

class Streaming : public ComDir, public ::testing::WithParamInterface<Link> {};

// Text, a QR code and a one-dot marker, rendered while the printer is not
// served and then sent in one burst: GS v 0 slices of at most 128 rows of
// the 512-dot band, each burst after ESC $ 0 0, the dots bit-reversed into
// the printer's order, and the cut after the last row.
TEST_P(Streaming, TextAndQRCodeGoOutAsRasterSlicesAndCut) {
    TickThread thread;
    Bench b = Open(GetParam(), dir, thread, clock);
    auto& vp = *b.printer;
    b.fake->ClearReceived();

    vp.Deactivate();
    vp.PrintText("KORAX 123\n");
    Palvo::Printer::QRCodeSettings qr;
    qr.data = "https://example.invalid/r?id=42";
    qr.moduleSize = 6;
    qr.errorLevel = 1;
    vp.PrintQRCode(qr);
    const uint8_t marker[1] = {0x80};  // the leftmost dot only
    vp.PrintRasterImage(0, 8, 1, marker);
    vp.Cut(5);
    vp.Activate();
    ASSERT_TRUE(vp.WaitUntilPrinted(5000));

    raster_test::Stream s;
    ASSERT_TRUE(WaitFor([&] {
        s = raster_test::Read(b.fake->Received());
        return !s.cutsAfterRow.empty();
    }));
    ASSERT_FALSE(s.malformed);
    EXPECT_EQ(s.widthBytes, 64u);
    ASSERT_GE(s.slices.size(), 2u);
    for (unsigned k : s.slices) EXPECT_LE(k, 128u);
    EXPECT_EQ(s.slices.front(), 128u);
    EXPECT_NE(b.fake->Received().find(std::string("\x1b$\0\0", 4)), std::string::npos);
    ASSERT_EQ(s.cutsAfterRow.size(), 1u);
    EXPECT_EQ(s.cutsAfterRow[0], s.rows.size());

    // Text ink in the first rows, the marker row with dot 0 alone.
    bool ink = false;
    for (size_t r = 0; r < 24 && r < s.rows.size(); ++r)
        for (bool d : s.rows[r]) ink = ink || d;
    EXPECT_TRUE(ink);
    size_t markerRow = 0;
    for (size_t r = 0; r < s.rows.size(); ++r) {
        size_t count = 0;
        for (bool d : s.rows[r]) count += d;
        if (count == 1 && s.rows[r][0]) markerRow = r;
    }
    EXPECT_GT(markerRow, 24u) << "the leftmost dot must arrive in bit 7";

    const std::string bmp = ::testing::TempDir() + "raster-qr-" + std::to_string(getpid()) + ".bmp";
    raster_test::WriteBmp(bmp, s, 0, s.rows.size());
    EXPECT_EQ(raster_test::DecodeQR(bmp), qr.data);
    std::remove(bmp.c_str());

    // A serial port is closed once everything has gone; a network
    // connection stays open.
    EXPECT_EQ(PortClosed(vp), GetParam() == Link::kSerial);
    b.printer.reset();
    thread.Stop();
}

INSTANTIATE_TEST_SUITE_P(Links, Streaming, ::testing::Values(Link::kSerial, Link::kNetwork),
                         [](const auto& info) {
                             return info.param == Link::kSerial ? "PseudoTerminal" : "Loopback";
                         });

// The VX462 takes bursts of 32 rows, each in one GS v 0 command.
TEST_F(ComDir, VX462SendsBurstsOf32RowsInOneCommandEach) {
    TickThread thread;
    auto fake = FakePrinter::OnPseudoTerminal(dir, 2, Replies::VX462(), {}, &clock);
    VirtualPrinter<VX462> vp("COM2", &thread, false, fake_printer::kPatientQueries, &clock);
    fake->ClearReceived();
    vp.Deactivate();
    const std::string block(72 * 100, '\xFF');
    vp.PrintRasterImage(0, 576, 100, block.data());
    vp.Activate();
    ASSERT_TRUE(vp.WaitUntilPrinted(5000));
    raster_test::Stream s;
    ASSERT_TRUE(WaitFor([&] {
        s = raster_test::Read(fake->Received());
        return s.rows.size() >= 100;
    }));
    EXPECT_EQ(s.widthBytes, 72u);
    EXPECT_EQ(s.slices, (std::vector<unsigned>{32, 32, 32, 4}));
    EXPECT_EQ(std::string(vp.GetModelName()), "VX462");
}

// A network connection is closed after 5 s without output, and not before.
TEST_F(ComDir, IdleNetworkConnectionClosesAfterFiveSeconds) {
    TickThread thread;
    Bench b = Open(Link::kNetwork, dir, thread, clock);
    auto& vp = *b.printer;
    vp.PrintText("idle\n");
    ASSERT_TRUE(vp.WaitUntilPrinted(5000));
    EXPECT_FALSE(PortClosed(vp));
    clock.Sleep(4000);
    EXPECT_FALSE(PortClosed(vp));
    EXPECT_TRUE(WaitFor([&] { return PortClosed(vp); }, 1500));
    // The next output opens it again.
    b.fake->ClearReceived();
    vp.PrintText("again\n");
    EXPECT_TRUE(vp.WaitUntilPrinted(5000));
    EXPECT_TRUE(WaitFor([&] { return !raster_test::Read(b.fake->Received()).rows.empty(); }));
    b.printer.reset();
    thread.Stop();
}

// A printer without paper holds the rows back; once it has paper again
// they all go out, and the wait reports it.
TEST_F(ComDir, RowsWaitForPaperAndThenGoOut) {
    TickThread thread;
    Bench b = Open(Link::kSerial, dir, thread, clock);
    auto& vp = *b.printer;
    Replies noPaper = Replies::VX693();
    noPaper.status[3] = "\x72";  // DLE EOT 4: paper end
    b.fake->SetReplies(noPaper);
    b.fake->ClearReceived();
    vp.FeedDots(40);
    vp.PrintText("held\n");
    EXPECT_FALSE(vp.WaitUntilPrinted(300));
    EXPECT_TRUE(raster_test::Read(b.fake->Received()).rows.empty());
    b.fake->SetReplies(Replies::VX693());
    EXPECT_TRUE(vp.WaitUntilPrinted(5000));
    EXPECT_TRUE(WaitFor([&] { return raster_test::Read(b.fake->Received()).rows.size() >= 40; }));
    EXPECT_TRUE(vp.WaitUntilPrinted(1));  // nothing pending: at once
    b.printer.reset();
    thread.Stop();
}

// A silent printer reads as off line, never as the last good status.
TEST_F(ComDir, SilentPrinterReadsOffline) {
    TickThread thread;
    // Patient enough for the first answer; every read of the silent printer
    // then waits its time-out.
    Bench b = Open(Link::kSerial, dir, thread, clock, Palvo::Printer::QuerySettings{1000, 1000, 4});
    auto& vp = *b.printer;
    Palvo::Printer::Status s;
    ASSERT_TRUE(vp.ReadStatus(s));
    EXPECT_EQ(s.flags & Palvo::Printer::StatusFlag::kOffline, 0);
    fake_printer::Behaviour silent;
    silent.silent = true;
    b.fake->SetBehaviour(silent);
    (void)vp.GetStatus(s);  // what counts is the status it leaves
    EXPECT_NE(s.flags & Palvo::Printer::StatusFlag::kOffline, 0);
    Palvo::Printer::Status engineView;
    EXPECT_FALSE(vp.GetEngine().GetStatus(engineView));  // the link is down
    EXPECT_NE(engineView.flags & Palvo::Printer::StatusFlag::kOffline, 0);
    b.printer.reset();
    thread.Stop();
}

// A network printer whose first connection failed is suspended and its rows
// wait. The library resumes it each time it makes the printer current, while
// the raster thread keeps trying to connect for those rows: the two never
// touch the connection at once.
TEST_F(ComDir, ResumingWhileTheRasterThreadTriesToConnect) {
    int freePort;
    {
        auto probe = FakePrinter::OnLoopback();
        freePort = probe->Port();  // just free: a connection is refused at once
    }
    TickThread thread;
    VirtualPrinter<VX693> vp(&thread, EnderecoRede{"127.0.0.1", std::to_string(freePort)}, &clock);
    ASSERT_EQ(vp.modelName, "");
    vp.PrintText("held\n");
    for (int i = 0; i < 50; ++i) {
        vp.ResumePort();
        clock.Sleep(2);
    }
    EXPECT_FALSE(vp.WaitUntilPrinted(1));  // nobody listens: the rows still wait
    vp.Deactivate();
    thread.Stop();
}

// Rendering into a full ring for a printer that never answers, once the
// ring can grow no longer, waits; it ends when the session stops the
// thread: unloading never hangs.
TEST_F(ComDir, RendererWaitingForRoomEndsWhenTheThreadStops) {
    TickThread thread;
    fake_printer::Behaviour silent;
    silent.silent = true;
    auto fake = FakePrinter::OnPseudoTerminal(dir, 3, Replies::VX693(), silent, &clock);
    VirtualPrinter<VX693> vp("COM3", &thread, false, Palvo::Printer::kSerialQueries, &clock);
    std::atomic<bool> rendered{false};
    std::thread render([&] {
        // 127500 rows: the ring holds 7200, and 115200 when it has grown all it may
        for (int i = 0; i < 500; ++i) vp.FeedDots(255);
        rendered = true;
    });
    clock.Enlist(render.get_id());
    EXPECT_FALSE(WaitFor([&] { return rendered.load(); }, 1500));
    thread.Stop();
    EXPECT_TRUE(WaitFor([&] { return rendered.load(); }, 5000));
    render.join();
    EXPECT_FALSE(vp.WaitUntilPrinted(0));  // returns: nothing drains it any more
}

// The operations the virtual printer routes itself.
TEST_F(ComDir, RoutingOfTheOwnOperations) {
    TickThread thread;
    Bench b = Open(Link::kSerial, dir, thread, clock);
    auto& vp = *b.printer;

    struct ByteCase {
        const char* name;
        void (*call)(VirtualPrinter<VX693>&);
        std::string bytes;
    };
    const ByteCase cases[] = {
        {"SelectFont writes the number itself", [](auto& p) { p.SelectFont(1); },
         std::string("\x1bM\x01", 3)},
        {"SelectHRIFont writes the number itself", [](auto& p) { p.SelectHRIFont(2); },
         std::string("\x1d" "f\x02", 3)},
    };
    for (const auto& c : cases) {
        vp.BeginCapture();
        c.call(vp);
        EXPECT_EQ(vp.GetCapture(), c.bytes) << c.name;
        vp.ClearCapture();
        vp.EndCapture();
    }
    vp.SelectFont(1);
    EXPECT_EQ(vp.GetCurrentFont(), 1);

    EXPECT_EQ(vp.GetPortDescription(), "COM3");
    EXPECT_EQ(vp.GetPortType(), UART::kTypeSerial);
    EXPECT_EQ(std::string(vp.GetModelName()), "VX693");
    EXPECT_EQ(std::string(vp.GetFontMetrics(4).name), std::string(vp.GetEngine().GetFontMetrics(4).name));

    EXPECT_TRUE(vp.Identify());
    EXPECT_EQ(vp.modelName, "VX693");
    Palvo::Printer::PrinterID id;
    EXPECT_TRUE(vp.QueryPrinterID(id));
    EXPECT_EQ(id.modelName, "VX693");
    vp.ClearPrinterID();
    EXPECT_EQ(vp.modelName, "");
    EXPECT_EQ(vp.GetEngine().modelName, "");
    EXPECT_EQ(vp.GetDevice().modelName, "");

    // Activation: the thread serves the last printer activated.
    VirtualPrinter<VX693> other("COM9", &thread, false, Palvo::Printer::kSerialQueries, &clock);
    EXPECT_EQ(thread.Current(), &other.GetEngine());
    other.Deactivate();
    EXPECT_EQ(thread.Current(), nullptr);
    vp.Activate();
    EXPECT_EQ(thread.Current(), &vp.GetEngine());
    other.Deactivate();  // not the current one: nothing changes
    EXPECT_EQ(thread.Current(), &vp.GetEngine());

    EXPECT_TRUE(vp.SetPaperWidth(448));
    EXPECT_EQ(vp.GetPrintableWidth(), 448);
    EXPECT_EQ(vp.GetEngine().BandWidth(), 448u);
    b.printer.reset();
    thread.Stop();
}

}  // namespace

#include "korax/base/VerificacaoLigacao.hpp"

namespace {

// While idle, a serial printer is asked for its status once the poll
// interval has passed, unless the link check is switched off.
TEST_F(ComDir, IdleLinkPollFollowsTheSwitch) {
    struct Case {
        const char* name;
        uint8_t ignore;
        bool polls;
    };
    for (const Case& c : {Case{"check on", 0, true}, Case{"check off", 1, false}}) {
        TickThread thread;
        Bench b = Open(Link::kSerial, dir, thread, clock);
        auto& vp = *b.printer;
        vp.Deactivate();
        IgnorarVerificacaoLigacao.store(c.ignore);
        vp.Activate();
        const size_t before = b.fake->Queries().size();
        bool polled = WaitFor([&] { return b.fake->Queries().size() > before; }, 3000);
        EXPECT_EQ(polled, c.polls) << c.name;
        if (c.polls) {
            EXPECT_TRUE(WaitFor([&] { return PortClosed(vp); })) << c.name;
        }
        b.printer.reset();
        thread.Stop();
        IgnorarVerificacaoLigacao.store(0);
    }
}

}  // namespace
