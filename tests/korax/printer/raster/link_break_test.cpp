// A receipt whose link breaks at each point of its way (in its first
// command, in its first rows, at the end of its first burst, in its middle),
// on a pseudo-terminal and on loopback TCP: on the new link the receipt
// goes again whole from its start with its one cut, and what the old link
// carried holds no cut, so that the paper holds it once, whole.
//
// The receipt is a raster pattern whose every row carries its own number;
// the printer, the fake and the test share a virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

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

void PrintReceipt(VirtualPrinter<VX693>& printer) {
    constexpr unsigned kImageRows = 100;
    for (unsigned done = 0; done < kRows; done += kImageRows) {
        std::string image;
        for (unsigned r = 0; r < kImageRows; ++r) image += NumberedRow(done + r);
        printer.PrintRasterImage(0, kRowBytes * 8, kImageRows, image.data());
    }
    printer.Cut(4);
}

enum class Link { kSerial, kNetwork };

// Where the link breaks: bytes into the receipt.
struct Break {
    const char* name;
    std::size_t bytes;
};
const Break kBreaks[] = {
    {"InItsFirstCommand", 5},
    {"InItsFirstRows", 700},
    {"InItsFirstBurstsEnd", 2048 * kRowBytes - 100},
    {"InItsMiddle", kRows * kRowBytes / 2},
};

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
    // Prints the receipt and waits until its cut is on the paper.
    bool Print(std::size_t cuts) {
        printer->Deactivate();  // rendered at once, so that every burst is whole
        PrintReceipt(*printer);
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
    }
    void TearDown() override {
        unsetenv("KORAX_COM_DIR");
        rmdir(dir.c_str());
    }
    std::string dir;
};

TEST_P(LinkBreak, TheReceiptGoesAgainWholeFromItsStartWithItsOneCut) {
    const auto [link, at] = GetParam();
    Behaviour small;
    small.receiveBuffer = 4096;  // TCP: what it acknowledges is about what it read

    // The receipt's bytes on an unbroken link.
    std::size_t receiptBytes = 0;
    std::vector<Row> expected;
    {
        Rig rig(link, dir, small);
        Status status;
        ASSERT_TRUE(rig.printer->ReadStatus(status));
        rig.fake->ClearReceived();
        ASSERT_TRUE(rig.Print(1));
        receiptBytes = rig.fake->Received().size();
        const raster_test::Stream whole = raster_test::Read(rig.fake->Received());
        ASSERT_FALSE(whole.malformed);
        ASSERT_EQ(whole.cutsAfterRow, std::vector<size_t>{whole.rows.size()});
        expected = whole.rows;
    }
    ASSERT_GT(receiptBytes, at.bytes);

    Rig rig(link, dir, small);
    Status status;
    ASSERT_TRUE(rig.printer->ReadStatus(status));
    Behaviour breaks = small;
    breaks.closeAfterBytes = rig.OnThisLink() + at.bytes;
    breaks.awayMs = 500;
    rig.fake->SetBehaviour(breaks);
    rig.fake->ClearReceived();
    ASSERT_TRUE(rig.Print(1));
    ASSERT_EQ(rig.fake->Returns(), 1);

    const std::string received = rig.fake->Received();
    const std::vector<size_t> starts = rig.fake->ConnectionStarts();
    ASSERT_EQ(starts.size(), 2u);
    const raster_test::Stream before = raster_test::Read(received.substr(0, starts[1]));
    const raster_test::Stream after = raster_test::Read(received.substr(starts[1]));
    EXPECT_TRUE(before.cutsAfterRow.empty());
    EXPECT_FALSE(after.malformed);
    EXPECT_EQ(after.cutsAfterRow, std::vector<size_t>{after.rows.size()});
    ASSERT_EQ(after.rows.size(), expected.size());
    EXPECT_TRUE(after.rows == expected);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Link, Break>>& info) {
    return std::string(std::get<0>(info.param) == Link::kSerial ? "PseudoTerminal" : "Loopback") +
           std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Points, LinkBreak,
                         ::testing::Combine(::testing::Values(Link::kSerial, Link::kNetwork),
                                            ::testing::ValuesIn(kBreaks)),
                         CaseName);

}  // namespace link_break_test
