// One question, one answer on the line: a printer that answers just within
// a request's time-out is heard, one that answers just after it is not, and
// its late answer is never taken for the next request's, on a pseudo-
// terminal and on loopback TCP, for the status, the identification and the
// state check the frame makes before a print. Once the printer then says
// it cannot print, every request reads that, and nothing is printed.
//
// The printer, its fake and the test share a virtual clock: the time-outs
// are the models' own (100 ms on the serial line, 2.5 s over TCP) and cost
// no real time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "korax/printer/engine/TickThread.hpp"
#include "korax/printer/models/ModelTables.hpp"
#include "korax/printer/virtual/VirtualPrinter.hpp"
#include "tests/korax/printer/raster/RasterStream.hpp"
#include "tools/fake_printer/FakePrinter.hpp"
#include "tools/fake_printer/VirtualClock.hpp"

namespace one_answer_test {

using fake_printer::Behaviour;
using fake_printer::FakePrinter;
using fake_printer::Replies;
using Palvo::Printer::EnderecoRede;
using Palvo::Printer::Status;
using Palvo::Printer::TickThread;
using Palvo::Printer::VirtualPrinter;
using Palvo::Printer::VX693;
namespace StatusFlag = Palvo::Printer::StatusFlag;

enum class Link { kSerial, kNetwork };

std::string LinkName(const ::testing::TestParamInfo<Link>& info) {
    return info.param == Link::kSerial ? "PseudoTerminal" : "Loopback";
}

// A VX693 on the link, with the models' own query settings.
struct Line {
    explicit Line(Link link) {
        char pattern[] = "/tmp/korax-answer-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        dir = pattern;
        setenv("KORAX_COM_DIR", dir.c_str(), 1);
        if (link == Link::kSerial) {
            fake = FakePrinter::OnPseudoTerminal(dir, 3, Replies::VX693(), {}, &clock);
            vp = std::make_unique<VirtualPrinter<VX693>>("COM3", &thread, false, Palvo::Printer::kSerialQueries,
                                                         &clock);
        } else {
            fake = FakePrinter::OnLoopback(Replies::VX693(), {}, 0, &clock);
            vp = std::make_unique<VirtualPrinter<VX693>>(&thread, EnderecoRede{"127.0.0.1", std::to_string(fake->Port())},
                                                         &clock);
        }
    }
    ~Line() {
        vp.reset();
        thread.Stop();
        fake.reset();
        unsetenv("KORAX_COM_DIR");
        rmdir(dir.c_str());
    }

    fake_printer::VirtualClock clock;  // outlives everything on it
    std::string dir;
    TickThread thread;
    std::unique_ptr<FakePrinter> fake;
    std::unique_ptr<VirtualPrinter<VX693>> vp;
};

// The requests, as the frame makes them. Each says what the printer told
// it: the status flags (Status::Offline() when it did not answer), or the
// model name ("" when it did not answer).
struct Request {
    const char* name;
    std::function<int(VirtualPrinter<VX693>&)> status;  // null: identification
};

int StatusCall(VirtualPrinter<VX693>& vp) {
    Status status;
    (void)vp.ReadStatus(status);  // what it read is in the flags
    return status.flags;
}

int StateCheck(VirtualPrinter<VX693>& vp) {
    vp.RecoverFromError();
    (void)vp.UpdateStatus();  // a printer that does not answer reads off line
    return vp.flags;
}

std::string Identification(VirtualPrinter<VX693>& vp) {
    return vp.Identify() ? vp.modelName : std::string();
}

constexpr int kPaperEndFlags = StatusFlag::kPaperEnd;  // "\x72" to DLE EOT 4

class OneAnswer : public ::testing::TestWithParam<Link> {};

TEST_P(OneAnswer, ALateReplyIsNoAnswerAndNeverTheNextRequests) {
    const bool serial = GetParam() == Link::kSerial;
    const int timeoutMs = serial ? 100 : 2500;  // status and identification alike
    const Request requests[] = {
        {"status", StatusCall},
        {"identification", nullptr},
        {"state check", StateCheck},
    };
    struct Delay {
        const char* name;
        int ms;
        bool answered;
    } const delays[] = {
        {"just under the time-out", timeoutMs * 9 / 10, true},
        {"just over the time-out", timeoutMs * 11 / 10, false},
    };
    for (const Request& request : requests) {
        for (const Delay& delay : delays) {
            SCOPED_TRACE(std::string(request.name) + ", " + delay.name);
            Line line(GetParam());
            VirtualPrinter<VX693>& vp = *line.vp;
            // Ready, answering late.
            Behaviour late;
            late.replyDelayMs = delay.ms;
            line.fake->SetBehaviour(late);
            if (request.status) {
                const int flags = request.status(vp);
                EXPECT_EQ(flags, delay.answered ? 0 : Status::Offline().flags);
            } else {
                EXPECT_EQ(Identification(vp), delay.answered ? "VX693" : "");
            }

            // At once from now on, at paper end: every request reads that,
            // not the late answer (ready, or the model name) still coming.
            Replies paperEnd = Replies::VX693();
            paperEnd.status[3] = "\x72";
            line.fake->SetReplies(paperEnd);
            line.fake->SetBehaviour({});
            EXPECT_EQ(StatusCall(vp), kPaperEndFlags);
            EXPECT_EQ(Identification(vp), "VX693");
            EXPECT_EQ(StateCheck(vp), kPaperEndFlags);
            EXPECT_EQ(StatusCall(vp), kPaperEndFlags);

            // Nothing is printed while the printer says it cannot print: the
            // frame refuses the print on the state check above, and a serial
            // printer's output asks before each burst. The serial print is
            // made all the same and waits.
            if (serial) {
                line.fake->ClearReceived();
                vp.PrintRasterImage(0, 512, 1, std::string(64, '\xFF').data());
                vp.Cut(4);
                EXPECT_FALSE(vp.WaitUntilPrinted(2000));
                EXPECT_EQ(raster_test::Read(line.fake->Received(), false).slices.size(), 0u);
                // Ready again: it goes, once.
                line.fake->SetReplies(Replies::VX693());
                EXPECT_TRUE(vp.WaitUntilPrinted(10000));
                EXPECT_TRUE(line.clock.WaitUntil([&] { return raster_test::Cuts(line.fake->Received()) == 1; }, 10000));
                EXPECT_EQ(raster_test::Read(line.fake->Received(), false).slices.size(), 1u);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Links, OneAnswer, ::testing::Values(Link::kSerial, Link::kNetwork), LinkName);

}  // namespace one_answer_test
