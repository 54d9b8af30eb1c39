// The answer a printer gives only once it has printed what came before,
// which releases a receipt held for a new link: the status calls made while
// it is owed get their own answers, whatever its bytes look like, and the
// line still gets it; a printer that never gives it does not stop printing,
// and the wait says that it did not confirm.
//
// The printers print slower than their line (1,000 rows a second into a
// buffer of 200 KiB), so that the answer is owed for most of a receipt's
// print time. Printer, fake and test share a virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "korax/base/VerificacaoLigacao.hpp"
#include "korax/printer/engine/OutputLine.hpp"
#include "korax/printer/engine/TickThread.hpp"
#include "korax/printer/virtual/VirtualPrinter.hpp"
#include "tests/korax/printer/raster/RasterStream.hpp"
#include "tests/support/device_checks/DeviceChecks.hpp"
#include "tools/fake_printer/FakePrinter.hpp"
#include "tools/fake_printer/PatientQueries.hpp"
#include "tools/fake_printer/VirtualClock.hpp"

namespace in_order_test {

using fake_printer::Behaviour;
using fake_printer::FakePrinter;
using fake_printer::Replies;
using Palvo::Printer::Driver;
using Palvo::Printer::EnderecoRede;
using Palvo::Printer::Status;
using Palvo::Printer::TickThread;
using Palvo::Printer::VirtualPrinter;
using Palvo::Printer::VX462;
using Palvo::Printer::VX478;
using Palvo::Printer::VX693;
using Row = std::vector<bool>;
using test_support::Dots;
namespace StatusFlag = Palvo::Printer::StatusFlag;

constexpr unsigned kRows = 300;

// Row i of a receipt: its number in the first four bytes, then a pattern.
std::string NumberedRow(unsigned i, unsigned rowBytes) {
    std::string row(rowBytes, '\0');
    for (unsigned k = 0; k < 4; ++k) row[k] = static_cast<char>(i >> (24 - 8 * k));
    for (unsigned k = 4; k < rowBytes; ++k) row[k] = static_cast<char>(i * 29 + k * 7);
    return row;
}

// Rows [first, first + kRows), then a full cut.
void DrawReceipt(Driver& printer, unsigned first, unsigned rowBytes) {
    std::string image;
    for (unsigned r = 0; r < kRows; ++r) image += NumberedRow(first + r, rowBytes);
    printer.PrintRasterImage(0, rowBytes * 8, kRows, image.data());
    printer.Cut(4);
}

// The same rendered at once (one receipt, whole bursts).
void PrintReceipt(Driver& printer, unsigned first, unsigned rowBytes) {
    printer.Deactivate();
    DrawReceipt(printer, first, rowBytes);
    printer.Activate();
}

// Receipt k's rows are on the paper once each, in order, each with its cut
// after its feed (the same for every receipt).
void ExpectReceiptsOnce(const std::string& received, unsigned receipts, unsigned rowBytes) {
    const raster_test::Stream s = raster_test::Read(received);
    EXPECT_FALSE(s.malformed);
    ASSERT_EQ(s.cutsAfterRow.size(), receipts);
    const size_t each = s.cutsAfterRow.front();
    ASSERT_GE(each, kRows);
    for (unsigned k = 0; k < receipts; ++k) {
        SCOPED_TRACE("receipt " + std::to_string(k));
        EXPECT_EQ(s.cutsAfterRow[k], (k + 1) * each);
        for (unsigned r = 0; r < kRows && k * each + r < s.rows.size(); ++r)
            ASSERT_EQ(s.rows[k * each + r], Dots(NumberedRow(k * kRows + r, rowBytes))) << "row " << r;
    }
    EXPECT_EQ(s.rows.size(), receipts * each);
}

struct Printer {
    const char* name;
    bool serial;
    bool shortForm;  // VX462, VX478: GS I 16, the name with no end byte
    bool vx478 = false;
};
const Printer kPrinters[] = {
    {"VX693OnAPseudoTerminal", true, false},
    {"VX693OnLoopback", false, false},
    {"VX462OnAPseudoTerminal", true, true},
    {"VX478OnAPseudoTerminal", true, true, true},
};

std::string PrinterName(const ::testing::TestParamInfo<Printer>& info) { return info.param.name; }

Behaviour Slow() {
    Behaviour b;
    b.printBytesPerSecond = 64000;
    b.printBuffer = 200 * 1024;
    b.receiveBuffer = 4096;  // TCP: what it acknowledges is about what it took
    return b;
}

class InOrder : public ::testing::TestWithParam<Printer> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korax-inorder-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        setenv("KORAX_COM_DIR", dir.c_str(), 1);
        // No idle link poll: the status calls below are the only ones.
        IgnorarVerificacaoLigacao.store(1);
    }
    void TearDown() override {
        printer.reset();
        thread.Stop();
        fake.reset();
        IgnorarVerificacaoLigacao.store(0);
        unsetenv("KORAX_COM_DIR");
        rmdir(dir.c_str());
    }
    void Open(const Replies& replies, const Behaviour& behaviour) {
        const Printer& p = GetParam();
        if (p.shortForm) {
            fake = FakePrinter::OnPseudoTerminal(dir, 2, replies, behaviour, &clock);
            if (p.vx478)
                printer = std::make_unique<VirtualPrinter<VX478>>("COM2", &thread, false,
                                                                  fake_printer::kPatientQueries, &clock);
            else
                printer = std::make_unique<VirtualPrinter<VX462>>("COM2", &thread, false,
                                                                  fake_printer::kPatientQueries, &clock);
            rowBytes = 72;
        } else if (p.serial) {
            fake = FakePrinter::OnPseudoTerminal(dir, 3, replies, behaviour, &clock);
            printer = std::make_unique<VirtualPrinter<VX693>>("COM3", &thread, false, fake_printer::kPatientQueries,
                                                              &clock);
        } else {
            fake = FakePrinter::OnLoopback(replies, behaviour, 0, &clock);
            printer = std::make_unique<VirtualPrinter<VX693>>(
                &thread, EnderecoRede{"127.0.0.1", std::to_string(fake->Port())}, &clock);
        }
    }
    // Opened and asked once, then printing ten seconds a receipt (twice a
    // status call's wait), and receipt 0 written to it: its in-order answer
    // is owed for most of those seconds.
    void FirstReceiptPrintingSlowly() {
        Open(Answers(), Slow());
        Status status;
        ASSERT_TRUE(printer->ReadStatus(status));
        Behaviour slower = Slow();
        slower.printBytesPerSecond = 2000;
        fake->SetBehaviour(slower);
        fake->ClearReceived();
        PrintReceipt(*printer, 0, rowBytes);
        ASSERT_TRUE(printer->WaitUntilPrinted(30000));
    }
    // Slow, and resetting (once per setting) at the first cut it makes.
    [[nodiscard]] static Behaviour Resetting() {
        Behaviour resets = Slow();
        resets.resetAfterCuts = 1;
        return resets;
    }
    // Opened and asked once, set to reset at its next cut, and three
    // receipts rendered back to back: taken whole into the printer's buffer
    // while it prints the first.
    void ThreeReceiptsToAPrinterThatResetsAtTheFirstCut() {
        Open(Answers(), Slow());
        Status status;
        ASSERT_TRUE(printer->ReadStatus(status));
        fake->SetBehaviour(Resetting());
        fake->ClearReceived();
        printer->Deactivate();
        for (unsigned k = 0; k < 3; ++k) DrawReceipt(*printer, k * kRows, rowBytes);
        printer->Activate();
    }
    [[nodiscard]] Replies Answers() const {
        if (!GetParam().shortForm) return Replies::VX693();
        return GetParam().vx478 ? Replies::VX478() : Replies::VX462();
    }
    [[nodiscard]] std::size_t Cuts() const { return raster_test::Cuts(fake->Received()); }
    bool WaitFor(const std::function<bool()>& done, int timeoutMs) { return clock.WaitUntil(done, timeoutMs); }

    fake_printer::VirtualClock clock;  // outlives everything on it
    std::string dir;
    TickThread thread;
    std::unique_ptr<FakePrinter> fake;
    std::unique_ptr<Driver> printer;
    unsigned rowBytes = 64;  // the VX693's 512 dots
};

// Status calls, one after another, while the printer prints a receipt: its
// first status byte is 'V' (0x56, the drawer pin high), the first byte of
// the VX462's model name. Each call reads its own status; the receipt's
// in-order answer, read amid them by the calls or by the line, releases it:
// the reset the printer makes at its cut does not bring it again, and the
// next receipt follows it once.
TEST_P(InOrder, StatusCallsWhileTheAnswerIsOwedReadTheirOwnAndTheLineGetsIt) {
    Replies replies = Answers();
    replies.status[0] = "V";
    Open(replies, Slow());
    Status status;
    ASSERT_TRUE(printer->ReadStatus(status));
    Behaviour resets = Slow();
    resets.resetAfterCuts = 1;
    fake->SetBehaviour(resets);
    fake->ClearReceived();

    PrintReceipt(*printer, 0, rowBytes);
    ASSERT_TRUE(printer->WaitUntilPrinted(30000));
    // Until the reset: the call it comes in loses its link, and fails.
    int calls = 0;
    for (; fake->Resets() == 0 && calls < 5000; ++calls) {
        if (!printer->ReadStatus(status)) {
            ASSERT_EQ(fake->Resets(), 1) << "call " << calls;
            break;
        }
        ASSERT_EQ(status.flags, StatusFlag::kDrawerPin3High) << "call " << calls;
    }
    ASSERT_GT(calls, 10);
    ASSERT_EQ(fake->Resets(), 1);
    ASSERT_EQ(Cuts(), 1u);

    PrintReceipt(*printer, kRows, rowBytes);
    ASSERT_TRUE(printer->WaitUntilPrinted(30000));
    ASSERT_TRUE(WaitFor([&] { return Cuts() >= 2; }, 30000));
    ASSERT_TRUE(printer->ReadStatus(status));  // nothing more on its way
    EXPECT_EQ(status.flags, StatusFlag::kDrawerPin3High);
    ExpectReceiptsOnce(fake->Received(), 2, rowBytes);
}

// The printer runs short of paper while a receipt's in-order answer is owed:
// its paper sensor's byte, the last of the four status bytes, is 'V' (0x56:
// one near-end and one end bit), the first byte of the VX462's model name,
// and nothing follows it until the answer. Each status call reads its own
// four bytes and says paper end, not off line, and none takes a byte of
// another call's answer.
TEST_P(InOrder, APaperSensorByteThatBeginsTheNameEndsItsOwnStatusAnswer) {
    ASSERT_NO_FATAL_FAILURE(FirstReceiptPrintingSlowly());
    Status status;
    Replies nearEnd = Answers();
    nearEnd.status[3] = "V";
    fake->SetReplies(nearEnd);
    for (int call = 0; call < 3; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        ASSERT_TRUE(printer->ReadStatus(status));
        EXPECT_EQ(status.flags & StatusFlag::kOffline, 0);
        EXPECT_NE(status.flags & StatusFlag::kPaperEnd, 0);
        EXPECT_EQ(status.flags & StatusFlag::kDrawerPin3High, 0);
    }
    ASSERT_EQ(Cuts(), 0u) << "the answer was no longer owed";
    fake->SetReplies(Answers());
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE("after, call " + std::to_string(call));
        ASSERT_TRUE(printer->ReadStatus(status));
        EXPECT_EQ(status.flags, 0);
    }
    ASSERT_TRUE(WaitFor([&] { return Cuts() >= 1; }, 30000));
    ASSERT_TRUE(printer->WaitUntilPrinted(30000));
    ExpectReceiptsOnce(fake->Received(), 1, rowBytes);
}

// The cover is opened while a receipt prints, its in-order answer owed, and
// the next receipt is rendered: a serial line holds that one back while the
// status says the printer cannot print, and must not lose the first's answer
// meanwhile. Once the cover is closed both are printed once, and well past
// the silence the wait says both were confirmed.
TEST_P(InOrder, ACoverOpenedWhileAnAnswerIsOwedLosesNoAnswer) {
    ASSERT_NO_FATAL_FAILURE(FirstReceiptPrintingSlowly());
    Status status;
    Replies coverOpen = Answers();
    coverOpen.status[1] = "\x16";
    fake->SetReplies(coverOpen);
    ASSERT_EQ(Cuts(), 0u) << "the answer was no longer owed";
    PrintReceipt(*printer, kRows, rowBytes);
    ASSERT_TRUE(WaitFor([&] { return Cuts() == 1; }, 30000));
    // The first's answer came (with its cut) while the cover was open.
    (void)WaitFor([] { return false; }, 2000);
    fake->SetReplies(Answers());
    ASSERT_TRUE(WaitFor([&] { return Cuts() == 2; }, 60000));
    (void)WaitFor([] { return false; }, Palvo::Printer::OutputLine::kInOrderSilenceMs + 2000);
    EXPECT_TRUE(printer->WaitUntilPrinted(1000));
    ASSERT_TRUE(printer->ReadStatus(status));
    EXPECT_EQ(status.flags, 0);
    ExpectReceiptsOnce(fake->Received(), 2, rowBytes);
}

// Three receipts rendered back to back, taken by the printer whole into its
// buffer while it prints the first; it resets at the first's cut, throwing
// away the other two, cuts, status requests and all. Both went unprinted,
// with only their reading confirmed: both go again whole on the new link,
// in order, each with its one cut, and the first is not printed again.
TEST_P(InOrder, EveryReceiptHeldGoesAgainWholeInOrderAfterAReset) {
    ASSERT_NO_FATAL_FAILURE(ThreeReceiptsToAPrinterThatResetsAtTheFirstCut());
    ASSERT_TRUE(printer->WaitUntilPrinted(30000));
    ASSERT_TRUE(WaitFor([&] { return Cuts() == 3; }, 30000));
    EXPECT_EQ(fake->Resets(), 1);
    Status status;
    ASSERT_TRUE(printer->ReadStatus(status));  // nothing more on its way
    ExpectReceiptsOnce(fake->Received(), 3, rowBytes);
}

// The same, and the printer resets again at the first cut of the receipts
// sent again (the second's): the third, thrown away a second time, goes
// again once more, and the second is not printed twice.
TEST_P(InOrder, AResetInTheMiddleOfTheResendSendsOnlyWhatItThrewAway) {
    ASSERT_NO_FATAL_FAILURE(ThreeReceiptsToAPrinterThatResetsAtTheFirstCut());
    ASSERT_TRUE(WaitFor([&] { return fake->Resets() == 1; }, 30000));
    ASSERT_EQ(Cuts(), 1u);
    fake->SetBehaviour(Resetting());  // once more, at the next cut
    ASSERT_TRUE(printer->WaitUntilPrinted(30000));
    ASSERT_TRUE(WaitFor([&] { return Cuts() == 3; }, 30000));
    EXPECT_EQ(fake->Resets(), 2);
    Status status;
    ASSERT_TRUE(printer->ReadStatus(status));  // nothing more on its way
    ExpectReceiptsOnce(fake->Received(), 3, rowBytes);
}

// The printer stops answering the model-name request once it is open (a
// device that ignores it). The next receipt is not held back for it; once
// the printer has printed for the silence's length without answering, the
// receipts held go, and the wait says that they were not confirmed until
// the printer has given as many answers since.
TEST_P(InOrder, APrinterThatNeverAnswersInOrderKeepsPrintingAndTheWaitSaysItDidNotConfirm) {
    Open(Answers(), Slow());
    Status status;
    ASSERT_TRUE(printer->ReadStatus(status));
    Replies mute = Answers();
    mute.identification.clear();
    fake->SetReplies(mute);
    fake->ClearReceived();

    PrintReceipt(*printer, 0, rowBytes);
    EXPECT_TRUE(printer->WaitUntilPrinted(30000));
    PrintReceipt(*printer, kRows, rowBytes);
    EXPECT_TRUE(printer->WaitUntilPrinted(30000));
    ASSERT_TRUE(WaitFor([&] { return Cuts() == 2; }, 10000));
    // Well past the silence: nothing has confirmed the two receipts.
    (void)WaitFor([] { return false; }, Palvo::Printer::OutputLine::kInOrderSilenceMs + 2000);
    EXPECT_FALSE(printer->WaitUntilPrinted(1000));
    EXPECT_FALSE(printer->WaitUntilPrinted(1000));  // not a one-time answer the frame's own wait would take
    EXPECT_TRUE(printer->ReadStatus(status));

    // It answers again: once it has given as many answers as receipts went
    // without theirs (on a connection made since, which theirs can no longer
    // come on, its first), they are known printed.
    fake->SetReplies(Answers());
    PrintReceipt(*printer, 2 * kRows, rowBytes);
    ASSERT_TRUE(WaitFor([&] { return Cuts() == 3; }, 10000));
    PrintReceipt(*printer, 3 * kRows, rowBytes);
    ASSERT_TRUE(WaitFor([&] { return Cuts() == 4; }, 10000));
    bool confirmed = false;
    for (int tries = 0; tries < 100 && !confirmed; ++tries) {
        confirmed = printer->WaitUntilPrinted(1000);
        if (!confirmed) (void)WaitFor([] { return false; }, 100);
    }
    EXPECT_TRUE(confirmed);
    ExpectReceiptsOnce(fake->Received(), 4, rowBytes);
}

INSTANTIATE_TEST_SUITE_P(Printers, InOrder, ::testing::ValuesIn(kPrinters), PrinterName);

}  // namespace in_order_test
