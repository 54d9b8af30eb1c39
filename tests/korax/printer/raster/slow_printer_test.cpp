// Printers that take their bytes late or slowly, on a pseudo-terminal and on
// loopback TCP: the wait for a print ends once its bytes are written to the
// device, before the printer has acknowledged them, and a printer that
// reads steadily below the line's speed answers its status calls as ready
// and prints the whole page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "korax/printer/engine/TickThread.hpp"
#include "korax/printer/virtual/VirtualPrinter.hpp"
#include "tests/korax/printer/raster/RasterStream.hpp"
#include "tests/support/device_checks/DeviceChecks.hpp"
#include "tools/fake_printer/FakePrinter.hpp"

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
using test_support::WaitFor;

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

// A network printer that reads nothing yet, with a receive buffer smaller
// than a one-line print: the print's end is written to the connection but
// not acknowledged when the wait for the print returns. Once the printer
// reads, the line and its cut arrive whole, once.
TEST(SlowPrinterNetwork, AOneLinePrintReturnsBeforeThePrinterAcknowledgesIt) {
    Behaviour late;
    late.receiveBuffer = 1024;  // on every connection, from its start
    auto fake = FakePrinter::OnLoopback(Replies::VX693(), late);
    TickThread thread;
    {
        VirtualPrinter<VX693> vp(&thread, EnderecoRede{"127.0.0.1", std::to_string(fake->Port())});
        late.stopReading = true;
        fake->SetBehaviour(late);
        fake->ClearReceived();

        vp.PrintText("Item 1  CAFE 1 UN 3,50\n");
        vp.Cut(4);
        ASSERT_TRUE(vp.WaitUntilPrinted(10000));
        EXPECT_TRUE(fake->Received().empty());

        fake->SetBehaviour({});
        raster_test::Stream s;
        ASSERT_TRUE(WaitFor([&] {
            s = raster_test::Read(fake->Received());
            return !s.cutsAfterRow.empty();
        }, 10000));
        EXPECT_FALSE(s.malformed);
        // More than the printer's window could have acknowledged unread.
        EXPECT_GT(s.rows.size() * kRowBytes, 4u * late.receiveBuffer);
        EXPECT_EQ(s.cutsAfterRow, std::vector<size_t>{s.rows.size()});
        EXPECT_GE(s.rows.size(), kCutFeed + 20);
    }
    thread.Stop();
}

// A network printer reading steadily below the line's speed (8 KB/s, its
// small receive window acknowledging about what it has read), sent a print
// larger than the connection's send buffer: the write stays part-way for
// seconds at a time while the printer acknowledges bytes. The status calls
// made meanwhile wait at the burst's boundary while the printer takes bytes
// and answer its status, ready; the print arrives whole, row for row, once.
TEST(SlowPrinterNetwork, ReadingBelowTheLinesSpeedIsReadyAndPrintsWhole) {
    Behaviour slow;
    slow.receiveBuffer = 4096;  // on every connection, from its start
    auto fake = FakePrinter::OnLoopback(Replies::VX693(), slow);
    TickThread thread;
    {
        VirtualPrinter<VX693> vp(&thread, EnderecoRede{"127.0.0.1", std::to_string(fake->Port())});
        fake->ClearReceived();
        slow.bytesPerSecond = 8000;
        fake->SetBehaviour(slow);

        constexpr unsigned kRows = 2400;  // 150 KiB: more than the send buffer
        std::string image;
        for (unsigned r = 0; r < kRows; ++r) image += PatternRow(r);
        vp.Deactivate();  // rendered at once: one burst of 2048 rows, then the rest
        vp.PrintRasterImage(0, kRowBytes * 8, kRows, image.data());
        vp.Cut(4);
        vp.Activate();
        ASSERT_TRUE(WaitFor([&] { return fake->Received().size() > 16 * 1024; }, 30000));
        for (int call = 0; call < 3; ++call) {
            Status status;
            EXPECT_TRUE(vp.ReadStatus(status));
            EXPECT_EQ(status.flags & StatusFlag::kOffline, 0) << "call " << call << ", " << fake->Received().size() << " bytes read";
        }
        EXPECT_TRUE(vp.WaitUntilPrinted(60000));

        raster_test::Stream s;
        ASSERT_TRUE(WaitFor([&] {
            s = raster_test::Read(fake->Received());
            return !s.cutsAfterRow.empty();
        }, 60000)) << s.rows.size() << " rows";
        EXPECT_FALSE(s.malformed);
        std::vector<Row> expected;
        for (unsigned r = 0; r < kRows; ++r) expected.push_back(Dots(PatternRow(r)));
        expected.insert(expected.end(), kCutFeed, Row(kRowBytes * 8, false));
        EXPECT_TRUE(s.rows == expected) << s.rows.size() << " rows of " << expected.size();
        EXPECT_EQ(s.cutsAfterRow, std::vector<size_t>{expected.size()});
    }
    thread.Stop();
}

// A network printer reading one byte every 10 ms, sent a print that it is
// still reading when the engine closes the idle link (its bytes all taken
// by the printer's side of the connection): the close loses none of them,
// and the page arrives whole, once, on the one connection.
TEST(SlowPrinterNetwork, APrintStillBeingReadAcrossTheIdleCloseArrivesWhole) {
    Behaviour slow;
    auto fake = FakePrinter::OnLoopback(Replies::VX693(), slow);
    TickThread thread;
    {
        VirtualPrinter<VX693> vp(&thread, EnderecoRede{"127.0.0.1", std::to_string(fake->Port())});
        fake->ClearReceived();
        slow.bytesPerSecond = 100;
        fake->SetBehaviour(slow);
        constexpr unsigned kRows = 12;  // about 8 s at that rate, past the 5 s idle close
        std::string image;
        for (unsigned r = 0; r < kRows; ++r) image += PatternRow(r);
        vp.PrintRasterImage(0, kRowBytes * 8, kRows, image.data());
        ASSERT_TRUE(vp.WaitUntilPrinted(10000));
        const int connections = fake->Connections();
        raster_test::Stream s;
        ASSERT_TRUE(WaitFor([&] {
            s = raster_test::Read(fake->Received());
            return s.rows.size() >= kRows;
        }, 20000)) << fake->Received().size() << " bytes";
        EXPECT_FALSE(s.malformed);
        std::vector<Row> expected;
        for (unsigned r = 0; r < kRows; ++r) expected.push_back(Dots(PatternRow(r)));
        EXPECT_TRUE(s.rows == expected) << s.rows.size() << " rows";
        EXPECT_EQ(fake->Connections(), connections);
    }
    thread.Stop();
}

}  // namespace
