// Printers that take their bytes late or slowly, on a pseudo-terminal and on
// loopback TCP: the wait for a print ends once its bytes are written to the
// device, before the printer has acknowledged them; a printer that reads
// steadily below the line's speed, or prints slower than its line carries
// bytes, answers its status calls as ready and prints the whole page; and a
// printer that stops reading, goes away or never answers reads off line.
// Each printer, its fake and the test share a virtual clock: the waits for
// slow and silent printers cost no real time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "korax/printer/engine/TickThread.hpp"
#include "korax/printer/virtual/VirtualPrinter.hpp"
#include "tests/korax/printer/raster/RasterStream.hpp"
#include "tests/support/device_checks/DeviceChecks.hpp"
#include "tools/fake_printer/FakePrinter.hpp"
#include "tools/fake_printer/PatientQueries.hpp"
#include "tools/fake_printer/VirtualClock.hpp"

namespace {

using fake_printer::Behaviour;
using fake_printer::FakePrinter;
using fake_printer::Replies;
using Palvo::Printer::EnderecoRede;
using Palvo::Printer::Status;
namespace StatusFlag = Palvo::Printer::StatusFlag;
using Palvo::Printer::TickThread;
using Palvo::Printer::VirtualPrinter;
using Palvo::Printer::VX693;
using Row = std::vector<bool>;
using test_support::Dots;

constexpr unsigned kRowBytes = 64;  // the VX693's 512 dots
constexpr unsigned kCutFeed = 50;   // the VX693's cut feed 1

// Row i of a pattern: its number in the first two bytes, then bytes that
// change with the row and the column.
std::string PatternRow(unsigned i) {
    std::string row(kRowBytes, '\0');
    row[0] = static_cast<char>(i >> 8);
    row[1] = static_cast<char>(i);
    for (unsigned k = 2; k < kRowBytes; ++k) row[k] = static_cast<char>(i * 29 + k * 7 + 1);
    return row;
}

// A VX693 on a pseudo-terminal (COM3 in a folder of its own) or on
// loopback TCP.
enum class Line { kSerial, kNetwork };

std::string LineName(const ::testing::TestParamInfo<Line>& info) {
    return info.param == Line::kSerial ? "PseudoTerminal" : "Loopback";
}

// The serial model's queries with time-outs of a second, for printers that
// never answer: long enough that a loaded machine does not decide it, short
// enough for a test (the printers that answer get the patient settings).
constexpr Palvo::Printer::QuerySettings kSerialSecondQueries{1000, 1000, 4};

struct Printer {
    explicit Printer(Line line, const Behaviour& behaviour = {},
                     const Palvo::Printer::QuerySettings& queries = fake_printer::kPatientQueries) {
        char pattern[] = "/tmp/korax-slow-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        dir = pattern;
        setenv("KORAX_COM_DIR", dir.c_str(), 1);
        if (line == Line::kSerial) {
            fake = FakePrinter::OnPseudoTerminal(dir, 3, Replies::VX693(), behaviour, &clock);
            vp = std::make_unique<VirtualPrinter<VX693>>("COM3", &thread, false, queries, &clock);
        } else {
            fake = FakePrinter::OnLoopback(Replies::VX693(), behaviour, 0, &clock);
            vp = std::make_unique<VirtualPrinter<VX693>>(&thread, EnderecoRede{"127.0.0.1", std::to_string(fake->Port())},
                                                         &clock);
        }
    }
    ~Printer() {
        vp.reset();
        thread.Stop();
        fake.reset();
        unsetenv("KORAX_COM_DIR");
        rmdir(dir.c_str());
    }
    // Rows [first, first + count) of the pattern, then a full cut.
    void Print(unsigned first, unsigned count) {
        constexpr unsigned kImageRows = 96;
        for (unsigned done = 0; done < count; done += kImageRows) {
            const unsigned n = std::min(kImageRows, count - done);
            std::string image;
            for (unsigned r = 0; r < n; ++r) image += PatternRow(first + done + r);
            vp->PrintRasterImage(0, kRowBytes * 8, n, image.data());
        }
        vp->Cut(4);
    }
    // From here on the printer behaves so; what it received so far is
    // forgotten (the identification).
    void Become(const Behaviour& behaviour) {
        fake->ClearReceived();
        fake->SetBehaviour(behaviour);
    }
    // A status call as the frame makes it: the flags it reads, and whether
    // the printer answered it as expected.
    int StatusFlags(bool answered = true) {
        Status status;
        EXPECT_EQ(vp->ReadStatus(status), answered);
        return status.flags;
    }
    bool WaitFor(const std::function<bool()>& done, int timeoutMs) { return clock.WaitUntil(done, timeoutMs); }
    // Waits until the printer has received `cuts` cuts at least; `s` is then
    // all it received, rows and all (only the commands are read until then).
    [[nodiscard]] bool WaitForCuts(raster_test::Stream& s, std::size_t cuts, int timeoutMs)
    {
        return WaitFor([&] {
            const std::string got = fake->Received();
            s = raster_test::Read(got, false);
            if (s.cutsAfterRow.size() < cuts) return false;
            s = raster_test::Read(got);
            return true;
        }, timeoutMs);
    }

    fake_printer::VirtualClock clock;  // outlives everything on it
    std::string dir;
    TickThread thread;
    std::unique_ptr<FakePrinter> fake;
    std::unique_ptr<VirtualPrinter<VX693>> vp;
};

// What the printer must receive for prints of the pattern, each a number
// of rows and its cut; `cuts` gets the row after which each cut comes.
std::vector<Row> ExpectedPrints(std::initializer_list<unsigned> counts, std::vector<size_t>& cuts) {
    std::vector<Row> rows;
    unsigned first = 0;
    for (unsigned count : counts) {
        for (unsigned r = first; r < first + count; ++r) rows.push_back(Dots(PatternRow(r)));
        rows.insert(rows.end(), kCutFeed, Row(kRowBytes * 8, false));
        cuts.push_back(rows.size());
        first += count;
    }
    return rows;
}

// A network printer that reads nothing yet, with a receive buffer smaller
// than a one-line print: the print's end is written to the connection but
// not acknowledged when the wait for the print returns. Once the printer
// reads, the line and its cut arrive whole, once.
TEST(SlowPrinterNetwork, AOneLinePrintReturnsBeforeThePrinterAcknowledgesIt) {
    Behaviour late;
    late.receiveBuffer = 1024;  // on every connection, from its start
    Printer p(Line::kNetwork, late);
    {
        std::unique_ptr<FakePrinter>& fake = p.fake;
        VirtualPrinter<VX693>& vp = *p.vp;
        late.stopReading = true;
        fake->SetBehaviour(late);
        fake->ClearReceived();

        // Rendered whole before the raster thread looks: a burst of the line
        // alone, taken before the cut's feed is rendered, would never be
        // acknowledged by this printer, and the rest waits for that.
        vp.Deactivate();
        vp.PrintText("Item 1  CAFE 1 UN 3,50\n");
        vp.Cut(4);
        vp.Activate();
        ASSERT_TRUE(vp.WaitUntilPrinted(10000));
        EXPECT_TRUE(fake->Received().empty());

        fake->SetBehaviour({});
        raster_test::Stream s;
        ASSERT_TRUE(p.WaitForCuts(s, 1, 10000));
        EXPECT_FALSE(s.malformed);
        // More than the printer's window could have acknowledged unread.
        EXPECT_GT(s.rows.size() * kRowBytes, 4u * late.receiveBuffer);
        EXPECT_EQ(s.cutsAfterRow, std::vector<size_t>{s.rows.size()});
        EXPECT_GE(s.rows.size(), kCutFeed + 20);
    }
}

// A network printer reading steadily below the line's speed (2, 8 and
// 20 KB/s, its small receive window acknowledging about what it has read),
// sent a print larger than the connection's send buffer: the write stays
// part-way for seconds at a time while the printer acknowledges bytes. The
// status calls made meanwhile wait at the burst's boundary while the
// printer takes bytes and answer its status, ready; the print arrives
// whole, row for row, once.
TEST(SlowPrinterNetwork, ReadingBelowTheLinesSpeedIsReadyAndPrintsWhole) {
    for (const std::uint32_t rate : {2000u, 8000u, 20000u}) {
        SCOPED_TRACE(std::to_string(rate) + " bytes/s");
        Behaviour slow;
        // On every connection, from its start. Loopback's segments are
        // 64 KiB, so the window opens again only once half the buffer is
        // free: a small one acknowledges about as often as a printer on
        // Ethernet does (a 1,460-byte segment), at 2 KB/s well within the
        // status time-out.
        slow.receiveBuffer = 2048;
        Printer p(Line::kNetwork, slow);
        {
            std::unique_ptr<FakePrinter>& fake = p.fake;
            VirtualPrinter<VX693>& vp = *p.vp;
            slow.bytesPerSecond = rate;
            p.Become(slow);

            constexpr unsigned kRows = 2400;  // 150 KiB: more than the send buffer
            // The time the printer takes to read it all, twice, and a margin.
            const int readMs = static_cast<int>(2 * 1000ull * kRows * kRowBytes / rate) + 30000;
            std::string image;
            for (unsigned r = 0; r < kRows; ++r) image += PatternRow(r);
            vp.Deactivate();  // rendered at once: one burst of 2048 rows, then the rest
            vp.PrintRasterImage(0, kRowBytes * 8, kRows, image.data());
            vp.Cut(4);
            vp.Activate();
            ASSERT_TRUE(p.WaitFor([&] { return fake->Received().size() > 16 * 1024; }, readMs));
            for (int call = 0; call < 3; ++call) {
                Status status;
                EXPECT_TRUE(vp.ReadStatus(status));
                EXPECT_EQ(status.flags & StatusFlag::kOffline, 0) << "call " << call << ", " << fake->Received().size() << " bytes read";
            }
            EXPECT_TRUE(vp.WaitUntilPrinted(readMs));

            raster_test::Stream s;
            ASSERT_TRUE(p.WaitForCuts(s, 1, readMs)) << s.rows.size() << " rows";
            EXPECT_FALSE(s.malformed);
            std::vector<Row> expected;
            for (unsigned r = 0; r < kRows; ++r) expected.push_back(Dots(PatternRow(r)));
            expected.insert(expected.end(), kCutFeed, Row(kRowBytes * 8, false));
            EXPECT_TRUE(s.rows == expected) << s.rows.size() << " rows of " << expected.size();
            EXPECT_EQ(s.cutsAfterRow, std::vector<size_t>{expected.size()});
        }
    }
}

// A network printer reading one byte every 10 ms, sent a print that it is
// still reading when the engine closes the idle link (its bytes all taken
// by the printer's side of the connection): the close loses none of them,
// and the page arrives whole, once, on the one connection.
TEST(SlowPrinterNetwork, APrintStillBeingReadAcrossTheIdleCloseArrivesWhole) {
    Behaviour slow;
    Printer p(Line::kNetwork, slow);
    {
        std::unique_ptr<FakePrinter>& fake = p.fake;
        VirtualPrinter<VX693>& vp = *p.vp;
        slow.bytesPerSecond = 100;
        p.Become(slow);
        constexpr unsigned kRows = 12;  // about 8 s at that rate, past the 5 s idle close
        std::string image;
        for (unsigned r = 0; r < kRows; ++r) image += PatternRow(r);
        vp.PrintRasterImage(0, kRowBytes * 8, kRows, image.data());
        ASSERT_TRUE(vp.WaitUntilPrinted(10000));
        raster_test::Stream s;
        ASSERT_TRUE(p.WaitFor([&] {
            s = raster_test::Read(fake->Received());
            return s.rows.size() >= kRows;
        }, 20000)) << fake->Received().size() << " bytes";
        EXPECT_FALSE(s.malformed);
        std::vector<Row> expected;
        for (unsigned r = 0; r < kRows; ++r) expected.push_back(Dots(PatternRow(r)));
        EXPECT_TRUE(s.rows == expected) << s.rows.size() << " rows";
        // A status call goes after anything the engine still had for the
        // printer (a print sent again on a new link would come before it):
        // the rows are there once, and no connection began inside the print
        // (the print's own may be taken after its call returned, its bytes
        // waiting in the connection meanwhile).
        const size_t printEnd = fake->Received().size();
        Status status;
        EXPECT_TRUE(vp.ReadStatus(status));
        EXPECT_EQ(status.flags, 0);
        EXPECT_TRUE(raster_test::Read(fake->Received()).rows == expected);
        const std::vector<size_t> starts = fake->ConnectionStarts();
        EXPECT_TRUE(std::all_of(starts.begin(), starts.end(), [&](size_t at) { return at == 0 || at >= printEnd; }))
            << "connections began at byte " << ::testing::PrintToString(starts) << " of " << printEnd;
    }
}


// A printer that prints slower than its line carries bytes (8 KB/s on the
// pseudo-terminal; one byte every 10 ms on TCP): it takes each print as it
// comes and answers its status queries as they arrive, as a printer answers
// its real-time requests. Every status call, while the first print is being
// printed, once its call has returned and with the next receipt queued,
// reads ready; both prints come out whole, row for row, each with its cut.
// On TCP the calls are made within the 5 s after which the engine closes
// the idle link; once they are, the printer is made fast to end the test.
TEST(SlowPrinter, PrintingSlowerThanTheLineReadsReadyAndPrintsWhole) {
    struct Case {
        Line line;
        std::uint32_t printRate;
        unsigned rows;          // the long print
        std::size_t printedBefore;  // bytes printed before the call during it
        bool waitForWhole;      // at the printer's own pace, or made fast
    };
    const Case cases[] = {
        {Line::kSerial, 8000, 800, 16 * 1024, true},
        {Line::kNetwork, 100, 16, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line == Line::kSerial ? "pseudo-terminal" : "tcp");
        Printer p(c.line);
        ASSERT_EQ(p.StatusFlags(), 0);
        Behaviour slow;
        slow.printBytesPerSecond = c.printRate;
        p.Become(slow);
        const size_t printBytes = (c.rows + kCutFeed) * kRowBytes;

        p.Print(0, c.rows);
        ASSERT_TRUE(p.WaitFor([&] { return p.fake->Received().size() > c.printedBefore; }, 30000));
        EXPECT_EQ(p.StatusFlags(), 0) << "during the print";
        ASSERT_TRUE(p.vp->WaitUntilPrinted(30000));
        EXPECT_LT(p.fake->Received().size(), printBytes) << "the printer was not slower than the line";
        EXPECT_EQ(p.StatusFlags(), 0) << "once the print's call returned";
        constexpr unsigned kNext = 4;
        p.Print(c.rows, kNext);
        EXPECT_EQ(p.StatusFlags(), 0) << "with the next receipt queued";
        if (!c.waitForWhole) p.fake->SetBehaviour({});

        std::vector<size_t> cuts;
        const std::vector<Row> expected = ExpectedPrints({c.rows, kNext}, cuts);
        raster_test::Stream s;
        ASSERT_TRUE(p.WaitForCuts(s, 2, 60000)) << s.rows.size() << " rows, " << s.cutsAfterRow.size() << " cuts";
        EXPECT_FALSE(s.malformed);
        EXPECT_TRUE(s.rows == expected) << s.rows.size() << " rows of " << expected.size();
        EXPECT_EQ(s.cutsAfterRow, cuts);
        EXPECT_EQ(p.StatusFlags(), 0) << "once everything is printed";
    }
}

class StoppedPrinter : public ::testing::TestWithParam<Line> {};

// Printers found ready that then stop: one that stops reading (the line
// backs up), one that goes away in the middle of a print (its
// pseudo-terminal removed, its TCP port refusing), one that answers no
// more though it reads every byte. The status calls made once the frame's
// wait for a print has ended read off line, and say no printer answered.
TEST_P(StoppedPrinter, ReadsOffline) {
    struct Case {
        const char* name;
        Behaviour then;   // once the printer was found
        unsigned rows;
    };
    Behaviour stops;
    stops.stopReading = true;
    Behaviour away;
    away.closeAfterBytes = 16 * 1024;
    away.resetOnClose = true;
    away.awayMs = 120000;  // longer than the test
    Behaviour silent;
    silent.silent = true;
    const Case cases[] = {
        {"stops reading", stops, 2400},
        {"goes away", away, 2400},
        {"answers no more", silent, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Printer p(GetParam(), {}, kSerialSecondQueries);
        ASSERT_EQ(p.StatusFlags(), 0);
        p.fake->SetBehaviour(c.then);
        p.Print(0, c.rows);
        (void)p.vp->WaitUntilPrinted(3000);  // paces the case; what arrived is checked below
        if (c.then.closeAfterBytes > 0) {
            ASSERT_TRUE(p.WaitFor([&] { return p.fake->HungUp(); }, 10000));
        }
        for (int call = 0; call < 2; ++call)
            EXPECT_NE(p.StatusFlags(false) & StatusFlag::kOffline, 0) << "call " << call;
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, StoppedPrinter, ::testing::Values(Line::kSerial, Line::kNetwork), LineName);

}  // namespace
