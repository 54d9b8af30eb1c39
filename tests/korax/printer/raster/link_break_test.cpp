// A receipt whose link breaks at each point of its way (in its first
// command, in its first rows, at the end of its first burst, in its middle,
// 600 bytes before its end, in its cut, and after the line wrote its cut and
// the status request that follows it but before the printer read them), on a
// pseudo-terminal and on loopback TCP: on the new link the receipt goes again
// whole from its start with its one cut, and what the old link carried holds
// no cut, so that the paper holds it once, whole. Near its end the port has
// long taken (the socket saw acknowledged, the line sent) what the printer
// never read: only the printer's answer after the cut releases the receipt.
//
// The receipt is a raster pattern whose every row carries its own number;
// the printer, the fake and the test share a virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "korax/base/VerificacaoLigacao.hpp"
#include "korax/printer/engine/TickThread.hpp"
#include "korax/printer/virtual/VirtualPrinter.hpp"
#include "tests/korax/printer/raster/RasterStream.hpp"
#include "tests/support/device_checks/DeviceChecks.hpp"
#include "tools/fake_printer/FakePrinter.hpp"
#include "tools/fake_printer/PatientQueries.hpp"
#include "tools/fake_printer/VirtualClock.hpp"

namespace link_break_test {

using fake_printer::Behaviour;
using fake_printer::FakePrinter;
using fake_printer::Replies;
using Palvo::Printer::EnderecoRede;
using Palvo::Printer::Status;
using Palvo::Printer::TickThread;
using Palvo::Printer::VirtualPrinter;
using Palvo::Printer::VX693;
using Row = std::vector<bool>;

constexpr unsigned kRowBytes = 64;  // the VX693's 512 dots
constexpr unsigned kRows = 3000;    // two bursts: 2048 rows and the rest

std::string NumberedRow(unsigned i) {
    std::string row(kRowBytes, '\x55');
    for (unsigned k = 0; k < 4; ++k) row[k] = static_cast<char>(i >> (24 - 8 * k));
    return row;
}

// Rows [first, first + kRows), then a full cut.
void PrintReceipt(VirtualPrinter<VX693>& printer, unsigned first = 0) {
    constexpr unsigned kImageRows = 100;
    for (unsigned done = 0; done < kRows; done += kImageRows) {
        std::string image;
        for (unsigned r = 0; r < kImageRows; ++r) image += NumberedRow(first + done + r);
        printer.PrintRasterImage(0, kRowBytes * 8, kImageRows, image.data());
    }
    printer.Cut(4);
}

// Where the first receipt in `bytes` ends: past its cut (GS V m, or GS V m n).
std::size_t ReceiptEnd(const std::string& bytes) {
    const std::size_t cut = bytes.find("\x1dV");
    if (cut == std::string::npos || cut + 2 >= bytes.size()) return std::string::npos;
    return cut + (static_cast<unsigned char>(bytes[cut + 2]) >= 65 ? 4 : 3);
}

enum class Link { kSerial, kNetwork };

// Where the link breaks: bytes into the receipt, or before its end (past
// its cut). With stallMs the printer first stops reading there for that
// long, so that the line writes the rest, the cut and the status request
// after it, and waits for the answer; then the link breaks.
struct Break {
    const char* name;
    std::size_t bytes;
    bool fromEnd = false;
    int stallMs = 0;
};
const Break kBreaks[] = {
    {"InItsFirstCommand", 5},
    {"InItsFirstRows", 700},
    {"InItsFirstBurstsEnd", 2048 * kRowBytes - 100},
    {"InItsMiddle", kRows * kRowBytes / 2},
};
// Past the last burst, which the port took whole: only the printer's answer
// after the cut tells that it read them.
const Break kTailBreaks[] = {
    {"SixHundredBytesBeforeItsEnd", 600, true},
    {"InItsCut", 2, true},  // GS V 48: its first byte read, the other two not
    {"AfterItsCutBeforeTheConfirmation", 600, true, 200},
};

// The printer breaks the link `at` (bytes into what comes after the
// setting, which is the receipt).
Behaviour Breaking(Behaviour behaviour, std::size_t onLinkBefore, std::size_t at, int stallMs) {
    behaviour.closeAfterBytes = onLinkBefore + at;
    behaviour.awayMs = 500;
    if (stallMs > 0) {
        behaviour.stallAfterBytes = at - 1;
        behaviour.stallMs = stallMs;
    }
    return behaviour;
}

struct Rig {
    fake_printer::VirtualClock clock;  // outlives everything on it
    std::string dir;
    TickThread thread;
    std::unique_ptr<FakePrinter> fake;
    std::unique_ptr<VirtualPrinter<VX693>> printer;

    Rig(Link link, const std::string& folder, Behaviour behaviour) : dir(folder) {
        if (link == Link::kSerial) {
            fake = FakePrinter::OnPseudoTerminal(dir, 3, Replies::VX693(), behaviour, &clock);
            printer = std::make_unique<VirtualPrinter<VX693>>("COM3", &thread, false, fake_printer::kPatientQueries,
                                                              &clock);
        } else {
            fake = FakePrinter::OnLoopback(Replies::VX693(), behaviour, 0, &clock);
            printer = std::make_unique<VirtualPrinter<VX693>>(
                &thread, EnderecoRede{"127.0.0.1", std::to_string(fake->Port())}, &clock);
        }
    }
    ~Rig() {
        printer.reset();
        thread.Stop();
        fake.reset();
    }
    // The bytes the current link carried so far.
    std::size_t OnThisLink() const { return fake->Received().size() - fake->ConnectionStarts().back(); }
    // Prints `receipts` receipts and waits until `cuts` cuts are on the paper.
    bool Print(std::size_t cuts, unsigned receipts = 1) {
        printer->Deactivate();  // rendered at once, so that every burst is whole
        for (unsigned k = 0; k < receipts; ++k) PrintReceipt(*printer, k * kRows);
        printer->Activate();
        return printer->WaitUntilPrinted(60000) &&
               clock.WaitUntil([&] { return raster_test::Cuts(fake->Received()) == cuts; }, 30000);
    }
};

class LinkBreak : public ::testing::TestWithParam<std::tuple<Link, Break>> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korax-break-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        setenv("KORAX_COM_DIR", dir.c_str(), 1);
        // No idle link poll: its requests would move a break that counts
        // bytes on the link from one run to the next.
        IgnorarVerificacaoLigacao.store(1);
    }
    void TearDown() override {
        IgnorarVerificacaoLigacao.store(0);
        unsetenv("KORAX_COM_DIR");
        rmdir(dir.c_str());
    }
    // `receipts` receipts printed on an unbroken link of their own: where
    // the first one's bytes end (its cut) and the rows read back.
    void Unbroken(Link link, const Behaviour& behaviour, unsigned receipts, std::size_t& receiptBytes,
                  raster_test::Stream& whole) {
        Rig rig(link, dir, behaviour);
        Status status;
        ASSERT_TRUE(rig.printer->ReadStatus(status));
        rig.fake->ClearReceived();
        ASSERT_TRUE(rig.Print(receipts, receipts));
        receiptBytes = ReceiptEnd(rig.fake->Received());
        ASSERT_NE(receiptBytes, std::string::npos);
        whole = raster_test::Read(rig.fake->Received());
    }
    // Prints `receipts` receipts rendered back to back, once on an unbroken
    // link and once on one that breaks at `at` in the first: the old link
    // carries no cut and at most the first receipt's rows, the new one all
    // of them again, each receipt whole with its one cut.
    void BreaksInTheFirstOf(unsigned receipts) {
        const auto [link, at] = GetParam();
        Behaviour small;
        small.receiveBuffer = 4096;  // TCP: what it acknowledges is about what it read

        // The receipts' bytes on an unbroken link.
        std::size_t receiptBytes = 0;
        raster_test::Stream whole;
        ASSERT_NO_FATAL_FAILURE(Unbroken(link, small, receipts, receiptBytes, whole));
        ASSERT_FALSE(whole.malformed);
        ASSERT_EQ(whole.cutsAfterRow.size(), receipts);
        ASSERT_EQ(whole.cutsAfterRow.back(), whole.rows.size());
        ASSERT_GT(receiptBytes, at.bytes);
        const std::size_t breakAt = at.fromEnd ? receiptBytes - at.bytes : at.bytes;

        Rig rig(link, dir, small);
        Status status;
        ASSERT_TRUE(rig.printer->ReadStatus(status));
        rig.fake->SetBehaviour(Breaking(small, rig.OnThisLink(), breakAt, at.stallMs));
        rig.fake->ClearReceived();
        ASSERT_TRUE(rig.Print(receipts, receipts));
        ASSERT_EQ(rig.fake->Returns(), 1);

        const std::string received = rig.fake->Received();
        const std::vector<size_t> starts = rig.fake->ConnectionStarts();
        ASSERT_EQ(starts.size(), 2u);
        const raster_test::Stream before = raster_test::Read(received.substr(0, starts[1]));
        const raster_test::Stream after = raster_test::Read(received.substr(starts[1]));
        EXPECT_TRUE(before.cutsAfterRow.empty());
        EXPECT_LE(before.rows.size(), whole.cutsAfterRow.front());
        EXPECT_FALSE(after.malformed);
        EXPECT_EQ(after.cutsAfterRow, whole.cutsAfterRow);
        ASSERT_EQ(after.rows.size(), whole.rows.size());
        EXPECT_TRUE(after.rows == whole.rows);
    }
    std::string dir;
};

TEST_P(LinkBreak, TheReceiptGoesAgainWholeFromItsStartWithItsOneCut) { BreaksInTheFirstOf(1); }

// Two receipts rendered back to back; the link breaks in the first one's
// tail, past what the port took of it. The first goes again whole with its
// cut on the new link, and the second follows it whole: none of its head
// went on the old link, where the printer would have lost it, and none is
// printed twice.
using NextReceipt = LinkBreak;
TEST_P(NextReceipt, FollowsWholeOnTheNewLink) { BreaksInTheFirstOf(2); }

// The link breaks in the receipt's tail, and the new link breaks again
// halfway through the receipt sent again: the third link carries it whole
// with its one cut, and neither broken link carried a cut.
using SecondBreak = LinkBreak;
TEST_P(SecondBreak, InTheResendTheThirdLinkCarriesTheReceiptWhole) {
    const auto [link, at] = GetParam();
    Behaviour small;
    small.receiveBuffer = 4096;
    std::size_t receiptBytes = 0;
    raster_test::Stream whole;
    ASSERT_NO_FATAL_FAILURE(Unbroken(link, small, 1, receiptBytes, whole));
    Rig rig(link, dir, small);
    Status status;
    ASSERT_TRUE(rig.printer->ReadStatus(status));
    rig.fake->SetBehaviour(Breaking(small, rig.OnThisLink(), receiptBytes - at.bytes, at.stallMs));
    rig.fake->ClearReceived();
    // On the second link's first bytes: a break halfway through the receipt.
    int firstConnection = -1;
    bool armed = false;
    FakePrinter& fake = *rig.fake;
    rig.fake->SetReceiveHook([&, small, receiptBytes](int connection, std::string_view) {
        if (firstConnection < 0) firstConnection = connection;
        if (connection == firstConnection + 1 && !armed) {
            armed = true;
            fake.SetBehaviour(Breaking(small, 0, receiptBytes / 2, 0));
        }
    });
    ASSERT_TRUE(rig.Print(1));
    rig.fake->SetReceiveHook({});
    ASSERT_EQ(rig.fake->Returns(), 2);

    const std::string received = rig.fake->Received();
    const std::vector<size_t> starts = rig.fake->ConnectionStarts();
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_TRUE(raster_test::Read(received.substr(0, starts[1])).cutsAfterRow.empty());
    EXPECT_TRUE(raster_test::Read(received.substr(starts[1], starts[2] - starts[1])).cutsAfterRow.empty());
    const raster_test::Stream last = raster_test::Read(received.substr(starts[2]));
    EXPECT_FALSE(last.malformed);
    EXPECT_EQ(last.cutsAfterRow, whole.cutsAfterRow);
    ASSERT_EQ(last.rows.size(), whole.rows.size());
    EXPECT_TRUE(last.rows == whole.rows);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Link, Break>>& info) {
    return std::string(std::get<0>(info.param) == Link::kSerial ? "PseudoTerminal" : "Loopback") +
           std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Points, LinkBreak,
                         ::testing::Combine(::testing::Values(Link::kSerial, Link::kNetwork),
                                            ::testing::ValuesIn(kBreaks)),
                         CaseName);
// Every tail point on both lines, for each suite of the receipt's tail.
auto TailCases()
{
    return ::testing::Combine(::testing::Values(Link::kSerial, Link::kNetwork), ::testing::ValuesIn(kTailBreaks));
}

INSTANTIATE_TEST_SUITE_P(TailPoints, LinkBreak,
                         TailCases(),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(TailPoints, NextReceipt,
                         TailCases(),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(TailPoints, SecondBreak,
                         TailCases(),
                         CaseName);

}  // namespace link_break_test
