// A print through a printer that stops reading for a while, and through one
// that goes away in the middle of a burst and comes back, on a pseudo-
// terminal and on loopback TCP: every row arrives, in order, and the calls
// made meanwhile return within their time-outs.
//
// The print is a raster pattern whose every row carries its own number, so
// the rows received are compared with the print itself, row for row. The
// printer, the fake and the test share a virtual clock: the stalls and the
// waits cost no real time.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "korax/base/VerificacaoLigacao.hpp"
#include "korax/printer/engine/TickThread.hpp"
#include "korax/printer/ports/Uart.hpp"
#include "platform/serial/SerialDevice.hpp"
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
using Palvo::Printer::QuerySettings;
using Palvo::Printer::Status;
using Palvo::Printer::TickThread;
using Palvo::Printer::VirtualPrinter;
using Palvo::Printer::VX693;
using Row = std::vector<bool>;
using test_support::Dots;

constexpr unsigned kRowBytes = 64;  // the VX693's 512 dots
constexpr unsigned kCutFeed = 50;   // the VX693's cut feed 1, rendered before the cut
// Bounds on a call's time: its documented time plus room for a loaded
// two-core machine under a sanitizer.
constexpr int64_t kMarginMs = 3000;

// Row i of the pattern: its number in the first four bytes, then bytes
// that change with the row and the column.
std::string PatternRow(unsigned i) {
    std::string row(kRowBytes, '\0');
    for (unsigned k = 0; k < 4; ++k) row[k] = static_cast<char>(i >> (24 - 8 * k));
    for (unsigned k = 4; k < kRowBytes; ++k) row[k] = static_cast<char>(i * 37 + k * 11);
    return row;
}

// What the printer must receive for rows [first, first + count) of the
// pattern followed by a cut: the pattern, then the blank rows of the feed.
std::vector<Row> Expected(unsigned first, unsigned count) {
    std::vector<Row> rows;
    for (unsigned i = first; i < first + count; ++i) rows.push_back(Dots(PatternRow(i)));
    rows.insert(rows.end(), kCutFeed, Row(kRowBytes * 8, false));
    return rows;
}

// Prints rows [first, first + count) of the pattern, then a full cut.
template <class P>
void PrintPattern(P& printer, unsigned first, unsigned count) {
    constexpr unsigned kImageRows = 96;
    for (unsigned done = 0; done < count; done += kImageRows) {
        const unsigned n = std::min(kImageRows, count - done);
        std::string image;
        for (unsigned r = 0; r < n; ++r) image += PatternRow(first + done + r);
        printer.PrintRasterImage(0, kRowBytes * 8, n, image.data());
    }
    printer.Cut(4);
}

// The first row where two row lists differ, or the shorter size.
size_t FirstDifference(const std::vector<Row>& a, const std::vector<Row>& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

enum class Link { kSerial, kNetwork };

std::string LinkName(const ::testing::TestParamInfo<Link>& info) {
    return info.param == Link::kSerial ? "PseudoTerminal" : "Loopback";
}

class LinkFault : public ::testing::TestWithParam<Link> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korax-link-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        setenv("KORAX_COM_DIR", dir.c_str(), 1);
    }
    void TearDown() override {
        printer.reset();
        thread.Stop();
        fake.reset();
        unsetenv("KORAX_COM_DIR");
        rmdir(dir.c_str());
    }
    // A VX693 on the link; a serial one asks with the given settings (the
    // network one has its own: 2.5 s).
    void Open(Behaviour behaviour, const QuerySettings& serialQueries) {
        if (GetParam() == Link::kSerial) {
            fake = FakePrinter::OnPseudoTerminal(dir, 3, Replies::VX693(), behaviour, &clock);
            printer = std::make_unique<VirtualPrinter<VX693>>("COM3", &thread, false, serialQueries, &clock);
        } else {
            fake = FakePrinter::OnLoopback(Replies::VX693(), behaviour, 0, &clock);
            printer = std::make_unique<VirtualPrinter<VX693>>(
                &thread, EnderecoRede{"127.0.0.1", std::to_string(fake->Port())}, &clock);
        }
    }
    bool WaitFor(const std::function<bool()>& done, int timeoutMs) { return clock.WaitUntil(done, timeoutMs); }
    int64_t Now() { return clock.Now(); }

    fake_printer::VirtualClock clock;  // outlives everything on it
    std::string dir;
    TickThread thread;
    std::unique_ptr<FakePrinter> fake;
    std::unique_ptr<VirtualPrinter<VX693>> printer;
    // A reset after the first of three receipts; the second has kSecond rows.
    void ResetAfterTheFirstOfThree(unsigned kSecond);
};

// The printer stops reading for 25 s early in a print that fits in the
// ring. A second print, larger than the ring, made while it does not read,
// is taken whole (into a longer ring) and its call ends without waiting for
// the printer; the frame's 10 s wait for both ends on time, and the status
// calls made meanwhile end within the status time-out. Both prints arrive
// whole, in order, with their cuts, once the printer reads again.
TEST_P(LinkFault, PrintsThroughALongStallAndCallsEndOnTime) {
    const bool serial = GetParam() == Link::kSerial;
    const int64_t statusTimeoutMs = serial ? 100 : 2500;
    Behaviour stall;
    stall.stallMs = 25000;
    stall.stallAfterBytes = 48 * 1024;  // in the middle of the first burst
    Open({}, Palvo::Printer::kSerialQueries);
    fake->ClearReceived();
    fake->SetBehaviour(stall);
    auto& vp = *printer;

    constexpr unsigned kFirst = 5000;    // fits in the ring of 7200 rows
    constexpr unsigned kSecond = 15000;  // two rings more
    PrintPattern(vp, 0, kFirst);
    ASSERT_TRUE(WaitFor([&] { return fake->Stalls() == 1; }, 30000));

    // The print larger than the ring: held back whole, its call ends once
    // the printer has taken nothing for a second.
    int64_t start = Now();
    PrintPattern(vp, kFirst, kSecond);
    int64_t spent = Now() - start;
    EXPECT_LE(spent, Palvo::Printer::Engine::kGrowAfterMs + kMarginMs);
    ASSERT_TRUE(fake->Stalling()) << "the stall ended before the second print returned";

    // The frame's wait: the rows are held back, and it ends after 10 s.
    start = Now();
    EXPECT_FALSE(vp.WaitUntilPrinted(10000));
    spent = Now() - start;
    EXPECT_LE(spent, 10000 + kMarginMs);

    // The status calls of an export while the printer still does not read.
    ASSERT_TRUE(fake->Stalling()) << "the stall ended before the status calls";
    for (int call = 0; call < 2; ++call) {
        start = Now();
        Status status;
        (void)vp.ReadStatus(status);  // only how long it takes is measured here
        spent = Now() - start;
        EXPECT_LE(spent, statusTimeoutMs + kMarginMs) << "call " << call;
        EXPECT_NE(status.flags & Palvo::Printer::StatusFlag::kOffline, 0) << "call " << call;
    }

    // Once the printer reads again, every held row goes.
    ASSERT_TRUE(fake->WaitForStallEnd(1, 30000));
    EXPECT_TRUE(vp.WaitUntilPrinted(60000));

    raster_test::Stream s;
    ASSERT_TRUE(WaitFor([&] {
        const std::string got = fake->Received();
        s = raster_test::Read(got, false);  // the commands only, until the cuts are there
        if (!(s.cutsAfterRow.size() == 2)) return false;
        s = raster_test::Read(got);
        return true;
    }, 60000)) << s.rows.size() << " rows, " << s.cutsAfterRow.size() << " cuts";
    EXPECT_FALSE(s.malformed);
    std::vector<Row> expected = Expected(0, kFirst);
    const std::vector<Row> second = Expected(kFirst, kSecond);
    expected.insert(expected.end(), second.begin(), second.end());
    ASSERT_EQ(s.rows.size(), expected.size());
    EXPECT_EQ(FirstDifference(s.rows, expected), expected.size());
    EXPECT_EQ(s.cutsAfterRow, (std::vector<size_t>{kFirst + kCutFeed, expected.size()}));
}

// The ring has turned (a first print went out whole) when the printer
// stops reading early in two more prints, together longer than the ring
// and with a cut between them: the rows held past the ring's end and those
// wrapped to its start are kept in their order, and the cut stays at its
// row, when they are taken into a longer ring.
TEST_P(LinkFault, RowsHeldAcrossTheRingsEndKeepTheirOrderWhenTheRingGrows) {
    Open({}, Palvo::Printer::kSerialQueries);
    fake->ClearReceived();
    auto& vp = *printer;
    constexpr unsigned kFirst = 3000, kSecond = 6000, kThird = 6000;
    PrintPattern(vp, 0, kFirst);
    ASSERT_TRUE(vp.WaitUntilPrinted(30000));
    ASSERT_TRUE(WaitFor([&] { return raster_test::Cuts(fake->Received()) == 1; }, 30000));

    Behaviour stall;
    stall.stallMs = 8000;
    stall.stallAfterBytes = 16 * 1024;
    fake->SetBehaviour(stall);
    const int64_t start = Now();
    PrintPattern(vp, kFirst, kSecond);
    PrintPattern(vp, kFirst + kSecond, kThird);
    EXPECT_LE(Now() - start, 2 * Palvo::Printer::Engine::kGrowAfterMs + kMarginMs);
    ASSERT_TRUE(fake->Stalling()) << "the stall ended before the prints returned";

    ASSERT_TRUE(fake->WaitForStallEnd(1, 30000));
    EXPECT_TRUE(vp.WaitUntilPrinted(60000));
    raster_test::Stream s;
    ASSERT_TRUE(WaitFor([&] {
        const std::string got = fake->Received();
        s = raster_test::Read(got, false);  // the commands only, until the cuts are there
        if (!(s.cutsAfterRow.size() == 3)) return false;
        s = raster_test::Read(got);
        return true;
    }, 60000)) << s.rows.size() << " rows, " << s.cutsAfterRow.size() << " cuts";
    EXPECT_FALSE(s.malformed);
    std::vector<Row> expected;
    std::vector<size_t> cuts;
    for (auto [first, count] : {std::pair{0u, kFirst}, {kFirst, kSecond}, {kFirst + kSecond, kThird}}) {
        const std::vector<Row> part = Expected(first, count);
        expected.insert(expected.end(), part.begin(), part.end());
        cuts.push_back(expected.size());
    }
    ASSERT_EQ(s.rows.size(), expected.size());
    EXPECT_EQ(FirstDifference(s.rows, expected), expected.size());
    EXPECT_EQ(s.cutsAfterRow, cuts);
}

// The printer goes away in the middle of the second burst of a print and
// comes back half a second later (a new pseudo-terminal at the same COMn,
// a new connection). What it printed of the receipt before it went cannot
// be known: the receipt goes again whole from its start (the last cut) on
// the new link, never from the middle, with its one cut; what the printer
// got before it went away is the start of the print, row for row.
TEST_P(LinkFault, AReceiptCutShortByAVanishedPrinterGoesAgainWholeFromItsStart) {
    constexpr unsigned kRows = 6000;  // bursts of 2048, 2048 and the rest
    Behaviour away;
    away.receiveBuffer = 4096;  // on the connection from its start
    Open(away, fake_printer::kPatientQueries);
    // The link the print will take (the engine closes the one the model
    // opened at its start), and what it carried so far.
    Status status;
    ASSERT_TRUE(printer->ReadStatus(status));
    const size_t sent = fake->Received().size() - fake->ConnectionStarts().back();
    away.closeAfterBytes = sent + 140000;  // 8 KiB into the second burst
    away.awayMs = 500;
    fake->SetBehaviour(away);
    fake->ClearReceived();
    auto& vp = *printer;

    vp.Deactivate();  // rendered at once, so that every burst is whole
    PrintPattern(vp, 0, kRows);
    vp.Activate();
    ASSERT_TRUE(vp.WaitUntilPrinted(60000));
    ASSERT_EQ(fake->Returns(), 1);
    // The printer reads what was sent in its own time.
    ASSERT_TRUE(WaitFor([&] { return raster_test::Cuts(fake->Received()) == 1; }, 30000));

    const std::string received = fake->Received();
    const std::vector<size_t> starts = fake->ConnectionStarts();
    ASSERT_EQ(starts.size(), 2u);
    const raster_test::Stream before = raster_test::Read(received.substr(0, starts[1]));
    const std::string afterBytes = received.substr(starts[1]);
    const raster_test::Stream after = raster_test::Read(afterBytes);
    const std::vector<Row> expected = Expected(0, kRows);

    // The new link starts with a whole burst and holds no broken command.
    EXPECT_FALSE(after.malformed);
    const size_t firstImage = afterBytes.find("\x1dv0");
    ASSERT_NE(firstImage, std::string::npos);
    EXPECT_NE(afterBytes.substr(0, firstImage).find(std::string("\x1b$\0\0", 4)), std::string::npos);
    ASSERT_EQ(after.cutsAfterRow, std::vector<size_t>{after.rows.size()});

    // The new link has the whole print; the old one had its start (the
    // first burst whole, and part of the second).
    EXPECT_EQ(after.rows.size(), expected.size());
    EXPECT_EQ(FirstDifference(after.rows, expected), expected.size());
    EXPECT_GT(before.rows.size(), 2048u);
    EXPECT_GE(FirstDifference(before.rows, expected), before.rows.size());
    EXPECT_TRUE(before.cutsAfterRow.empty());
}

// A printer that takes its bytes faster than it prints them, into a buffer
// of 200 KiB, and answers the real-time status on receipt, ahead of what it
// has not printed, resets once it has printed a receipt's cut, throwing away
// what it took of the next receipt (a pseudo-terminal comes back at once at
// the same COMn; the TCP connection is reset and the next one accepted). The
// first receipt is printed once, with its one cut and no slip of its tail;
// the second goes again whole from its start on the new link, no row of its
// head lost; a third receipt after it, on the same link, is printed once.
void LinkFault::ResetAfterTheFirstOfThree(unsigned kSecond) {
    constexpr unsigned kFirst = 200;   // one burst, with its cut
    constexpr unsigned kThird = 100;
    Behaviour buffered;
    buffered.printBytesPerSecond = 64000;  // 64 bytes a row: 1,000 rows a second
    buffered.printBuffer = 200 * 1024;
    buffered.receiveBuffer = 4096;  // TCP: what it acknowledges is about what it took
    Open(buffered, fake_printer::kPatientQueries);
    Status status;
    ASSERT_TRUE(printer->ReadStatus(status));
    Behaviour resets = buffered;
    resets.resetAfterCuts = 1;
    fake->SetBehaviour(resets);
    fake->ClearReceived();
    auto& vp = *printer;

    vp.Deactivate();  // rendered at once: the second receipt is taken while the first prints
    PrintPattern(vp, 0, kFirst);
    PrintPattern(vp, kFirst, kSecond);
    vp.Activate();
    ASSERT_TRUE(vp.WaitUntilPrinted(60000));
    ASSERT_TRUE(WaitFor([&] { return raster_test::Cuts(fake->Received()) == 2; }, 60000));
    EXPECT_EQ(fake->Resets(), 1);
    PrintPattern(vp, kFirst + kSecond, kThird);
    ASSERT_TRUE(vp.WaitUntilPrinted(60000));
    ASSERT_TRUE(WaitFor([&] { return raster_test::Cuts(fake->Received()) == 3; }, 60000));

    const raster_test::Stream s = raster_test::Read(fake->Received());
    EXPECT_FALSE(s.malformed);
    std::vector<Row> expected = Expected(0, kFirst);
    for (const std::vector<Row>& next : {Expected(kFirst, kSecond), Expected(kFirst + kSecond, kThird)})
        expected.insert(expected.end(), next.begin(), next.end());
    ASSERT_EQ(s.rows.size(), expected.size());
    EXPECT_EQ(FirstDifference(s.rows, expected), expected.size());
    EXPECT_EQ(s.cutsAfterRow, (std::vector<size_t>{kFirst + kCutFeed, kFirst + kSecond + 2 * kCutFeed,
                                                   expected.size()}));
    EXPECT_EQ(fake->Resets(), 1);
}

// The reset throws away the next receipt's first burst (2,048 rows) and part
// of its second: it had not reached the printer's buffer whole.
TEST_P(LinkFault, APrinterThatResetsAfterAReceiptPrintsEachOnceWhole) { ResetAfterTheFirstOfThree(6000); }

// The next receipt is in the printer's buffer whole, its cut and the status
// request after it too, when the reset throws it away: the printer's answer
// on receipt told only that it had taken it, and the answer it gives only
// once it has printed the receipt never came. It goes again whole.
TEST_P(LinkFault, APrinterThatResetsAfterAReceiptPrintsTheNextHeldWholeInItsBuffer) {
    ResetAfterTheFirstOfThree(1000);
}

// The printer reads a receipt to its cut and then stops reading for 30 s
// (its cover opened), before the status request that follows the cut. The
// receipt is not known to be read: the next receipt waits and its call
// says so, a status call reads off line, both within their waits, and
// nothing hangs. Once the printer reads again it answers, and the next
// receipt is printed once, after the first, which is not sent again.
TEST_P(LinkFault, APrinterSilentAfterACutHoldsTheNextReceiptAndTheCallsSaySo) {
    constexpr unsigned kRows = 300;
    // No idle link poll: its requests would move the byte the printer stops at.
    struct NoPoll {
        NoPoll() { IgnorarVerificacaoLigacao.store(1); }
        ~NoPoll() { IgnorarVerificacaoLigacao.store(0); }
    } noPoll;
    Open({}, fake_printer::kPatientQueries);
    auto& vp = *printer;
    Status status;
    ASSERT_TRUE(vp.ReadStatus(status));
    fake->ClearReceived();
    // Each receipt rendered at once, so that it goes in bursts of the same bytes.
    const auto print = [&](unsigned first) {
        vp.Deactivate();
        PrintPattern(vp, first, kRows);
        vp.Activate();
    };
    print(0);
    ASSERT_TRUE(vp.WaitUntilPrinted(30000));
    ASSERT_TRUE(WaitFor([&] { return raster_test::Cuts(fake->Received()) == 1; }, 30000));
    // The status request after the cut has come, and a call after it is
    // answered: nothing is on its way now.
    const std::string request("\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04");
    const size_t receipt = fake->Received().find("\x1dV");
    ASSERT_NE(receipt, std::string::npos);
    ASSERT_TRUE(WaitFor([&] { return fake->Received().find(request, receipt) != std::string::npos; }, 30000));
    ASSERT_TRUE(vp.ReadStatus(status));

    // The second receipt's bytes are the first's: the printer stops at its cut's end.
    Behaviour silent;
    silent.stallAfterBytes = receipt + 3;  // GS V 48
    silent.stallMs = 30000;
    fake->ClearReceived();
    fake->SetBehaviour(silent);
    print(kRows);
    ASSERT_TRUE(vp.WaitUntilPrinted(30000));
    ASSERT_TRUE(WaitFor([&] { return raster_test::Cuts(fake->Received()) == 1; }, 30000));
    ASSERT_TRUE(fake->Stalling());
    print(2 * kRows);
    int64_t start = Now();
    EXPECT_FALSE(vp.WaitUntilPrinted(10000));
    EXPECT_LE(Now() - start, 10000 + kMarginMs);
    start = Now();
    (void)vp.ReadStatus(status);  // only its time and its answer are measured
    EXPECT_LE(Now() - start, 5000 + kMarginMs);
    EXPECT_NE(status.flags & Palvo::Printer::StatusFlag::kOffline, 0);
    ASSERT_TRUE(fake->Stalling()) << "the stall ended before the calls";
    EXPECT_EQ(raster_test::Cuts(fake->Received()), 1u);

    ASSERT_TRUE(fake->WaitForStallEnd(1, 60000));
    EXPECT_TRUE(vp.WaitUntilPrinted(30000));
    raster_test::Stream s;
    ASSERT_TRUE(WaitFor([&] { return raster_test::Cuts(fake->Received()) == 2; }, 30000));
    s = raster_test::Read(fake->Received());
    EXPECT_FALSE(s.malformed);
    std::vector<Row> expected = Expected(kRows, kRows);
    const std::vector<Row> third = Expected(2 * kRows, kRows);
    expected.insert(expected.end(), third.begin(), third.end());
    ASSERT_EQ(s.rows.size(), expected.size());
    EXPECT_EQ(FirstDifference(s.rows, expected), expected.size());
    EXPECT_EQ(s.cutsAfterRow, (std::vector<size_t>{kRows + kCutFeed, expected.size()}));
}

// The printer's answer after a receipt's cut comes late, in pieces, each of
// its four bytes apart, or says paper end. The receipt is printed once and
// not sent again, the next follows it once, and the status calls after each
// read the printer's own answer, none of the confirmation's bytes left over
// for them. (The line may be opened anew between receipts, by the idle
// close: the virtual clock runs on while the test builds a receipt.)
struct Confirmation {
    const char* name;
    Behaviour behaviour;
    std::array<std::string, 4> status{"\x12", "\x12", "\x12", "\x12"};
};
Behaviour Late() {
    Behaviour b;
    b.replyDelayMs = 500;  // for each piece of the request it reads: within the 2.5 s of a status request
    return b;
}
Behaviour InPieces() {
    Behaviour b;
    b.splitAfter = 1;
    b.splitPauseMs = 300;
    return b;
}
Behaviour Apart() {
    Behaviour b;
    b.answersApartMs = 300;
    return b;
}
const Confirmation kConfirmations[] = {
    {"Late", Late()},
    {"InPieces", InPieces()},
    {"EachByteApart", Apart()},
    {"AtPaperEnd", {}, {"\x12", "\x12", "\x12", "\x72"}},
};

TEST_P(LinkFault, TheConfirmationReleasesTheReceiptOnceAndLeavesTheStatusItsOwnAnswer) {
    constexpr unsigned kRows = 300;
    // No idle link poll: the status calls below are the only ones.
    struct NoPoll {
        NoPoll() { IgnorarVerificacaoLigacao.store(1); }
        ~NoPoll() { IgnorarVerificacaoLigacao.store(0); }
    } noPoll;
    const auto print = [&](unsigned first) {
        printer->Deactivate();  // rendered at once: one burst with its cut
        PrintPattern(*printer, first, kRows);
        printer->Activate();
    };
    for (const Confirmation& c : kConfirmations) {
        SCOPED_TRACE(c.name);
        printer.reset();
        fake.reset();
        Open({}, fake_printer::kPatientQueries);
        Status status;
        ASSERT_TRUE(printer->ReadStatus(status));
        // The printer's state changes once it has read the cut: only the
        // confirmation and what follows it see it (a serial printer at paper
        // end is not sent the receipt at all).
        Replies replies = Replies::VX693();
        replies.status = c.status;
        fake->SetReceiveHook([&, replies](int, std::string_view bytes) {
            if (bytes.find("\x1dV") != std::string_view::npos) fake->SetReplies(replies);
        });
        fake->SetBehaviour(c.behaviour);
        fake->ClearReceived();

        print(0);
        ASSERT_TRUE(printer->WaitUntilPrinted(30000));
        ASSERT_TRUE(WaitFor([&] { return raster_test::Cuts(fake->Received()) == 1; }, 30000));
        ASSERT_TRUE(printer->ReadStatus(status));
        EXPECT_EQ(status.flags & Palvo::Printer::StatusFlag::kOffline, 0);
        EXPECT_EQ((status.flags & Palvo::Printer::StatusFlag::kPaperEnd) != 0, c.status[3] != "\x12");

        fake->SetReceiveHook({});
        fake->SetReplies(Replies::VX693());
        print(kRows);
        ASSERT_TRUE(printer->WaitUntilPrinted(30000));
        ASSERT_TRUE(WaitFor([&] { return raster_test::Cuts(fake->Received()) == 2; }, 30000));
        ASSERT_TRUE(printer->ReadStatus(status));
        EXPECT_EQ(status.flags & (Palvo::Printer::StatusFlag::kOffline | Palvo::Printer::StatusFlag::kPaperEnd), 0);

        const raster_test::Stream s = raster_test::Read(fake->Received());
        EXPECT_FALSE(s.malformed);
        std::vector<Row> expected = Expected(0, kRows);
        const std::vector<Row> second = Expected(kRows, kRows);
        expected.insert(expected.end(), second.begin(), second.end());
        ASSERT_EQ(s.rows.size(), expected.size());
        EXPECT_EQ(FirstDifference(s.rows, expected), expected.size());
        EXPECT_EQ(s.cutsAfterRow, (std::vector<size_t>{kRows + kCutFeed, expected.size()}));
        EXPECT_EQ(fake->Returns(), 0);
    }
}

// A receipt's printer stops answering right after its cut, and the caller
// then moves the printer to another port, where another printer is, by its
// number or by another port object: the receipt awaiting its confirmation
// belongs to the first printer and is not printed on the second, which gets
// only what is printed after the move.
struct PortMove {
    const char* name;
    bool byNumber;  // OpenPort(4); otherwise SelectPort of a port on COM4
};
const PortMove kPortMoves[] = {{"OpenPort", true}, {"SelectPort", false}};

TEST(PortChange, AReceiptAwaitingItsConfirmationIsNotPrintedOnTheNextPort) {
    constexpr unsigned kRows = 300;
    char pattern[] = "/tmp/korax-move-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    setenv("KORAX_COM_DIR", dir.c_str(), 1);
    IgnorarVerificacaoLigacao.store(1);
    for (const PortMove& move : kPortMoves) {
        SCOPED_TRACE(move.name);
        fake_printer::VirtualClock clock;
        TickThread thread;
        auto first = FakePrinter::OnPseudoTerminal(dir, 3, Replies::VX693(), {}, &clock);
        auto second = FakePrinter::OnPseudoTerminal(dir, 4, Replies::VX693(), {}, &clock);
        // A port object of its own, whose links are counted apart from the
        // printer's: it has been on two devices before.
        UART::UART other(platform::serial::SystemOpener());
        ASSERT_TRUE(other.OpenByName("COM4"));
        ASSERT_TRUE(other.OpenByName("COM3"));
        ASSERT_TRUE(other.OpenByName("COM4"));
        ASSERT_TRUE(other.Close());
        auto printer = std::make_unique<VirtualPrinter<VX693>>("COM3", &thread, false, fake_printer::kPatientQueries,
                                                               &clock);
        Status status;
        ASSERT_TRUE(printer->ReadStatus(status));
        first->ClearReceived();
        Behaviour silent;
        silent.silent = true;
        first->SetReceiveHook([&](int, std::string_view bytes) {
            if (bytes.find("\x1dV") != std::string_view::npos) first->SetBehaviour(silent);
        });
        printer->Deactivate();
        PrintPattern(*printer, 0, kRows);
        printer->Activate();
        ASSERT_TRUE(printer->WaitUntilPrinted(30000));
        ASSERT_TRUE(clock.WaitUntil([&] { return raster_test::Cuts(first->Received()) == 1; }, 30000));

        // The second printer does not answer in order yet: nothing says the
        // first printer's receipt, dropped from the line, was printed.
        Replies mute = Replies::VX693();
        mute.identification.clear();
        second->SetReplies(mute);
        ASSERT_TRUE(move.byNumber ? printer->OpenPort(4) : printer->SelectPort(&other));
        printer->Deactivate();
        PrintPattern(*printer, kRows, kRows);
        printer->Activate();
        ASSERT_TRUE(clock.WaitUntil([&] { return raster_test::Cuts(second->Received()) >= 1; }, 30000));
        EXPECT_FALSE(printer->WaitUntilPrinted(30000));
        EXPECT_FALSE(printer->WaitUntilPrinted(1000));

        // Once the printer now named has answered, in order, after printing
        // what it was sent, the wait says so.
        second->SetReplies(Replies::VX693());
        printer->Deactivate();
        PrintPattern(*printer, 2 * kRows, kRows);
        printer->Activate();
        ASSERT_TRUE(clock.WaitUntil([&] { return raster_test::Cuts(second->Received()) >= 2; }, 30000));
        bool confirmed = false;
        for (int tries = 0; tries < 100 && !confirmed; ++tries) {
            confirmed = printer->WaitUntilPrinted(1000);
            if (!confirmed) (void)clock.WaitUntil([] { return false; }, 100);
        }
        EXPECT_TRUE(confirmed);
        ASSERT_TRUE(printer->ReadStatus(status));  // nothing more on its way to the second printer

        const raster_test::Stream s = raster_test::Read(second->Received());
        EXPECT_FALSE(s.malformed);
        std::vector<Row> expected = Expected(kRows, kRows);
        const size_t firstCut = expected.size();
        const std::vector<Row> next = Expected(2 * kRows, kRows);
        expected.insert(expected.end(), next.begin(), next.end());
        ASSERT_EQ(s.rows.size(), expected.size());
        EXPECT_EQ(FirstDifference(s.rows, expected), expected.size());
        EXPECT_EQ(s.cutsAfterRow, (std::vector<size_t>{firstCut, expected.size()}));
        EXPECT_EQ(raster_test::Cuts(first->Received()), 1u);
        printer.reset();
        thread.Stop();
    }
    IgnorarVerificacaoLigacao.store(0);
    unsetenv("KORAX_COM_DIR");
    rmdir(dir.c_str());
}

INSTANTIATE_TEST_SUITE_P(Links, LinkFault, ::testing::Values(Link::kSerial, Link::kNetwork), LinkName);

}  // namespace
