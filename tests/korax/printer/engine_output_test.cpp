// The engine's output to a port that takes bytes as a test lets it: the
// read position moves only over bursts the device took whole, a write cut
// short goes on from its byte on the same link and again from the burst's
// start on a new one, and a device operation never writes into a burst
// part-way. The output runs on the test's thread, one Tick at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "korax/base/Descarte.hpp"
#include "korax/printer/engine/Engine.hpp"
#include "korax/printer/engine/TickThread.hpp"
#include "korax/printer/escpos/EscPOS.hpp"
#include "tests/support/clock/ManualClock.hpp"
#include "tests/support/scripted_port/ScriptedPort.hpp"

namespace engine_output_test {

using Palvo::Printer::Engine;
using Palvo::Printer::Status;

// The engine's test clock, moved by its sleeps and by the slow device.
test_support::ManualClock testClock;
std::atomic<int64_t>& testNow = testClock.now;

// A network-type port (no status is asked before a burst) that answers each
// query ready; only the output's writes are cut. A slow device costs time
// on the engine's test clock.
struct LinePort {
    test_support::ScriptedPort port{UART::kTypeNetwork};
    LinePort() {
        port.answer = "\x12\x12\x12\x12";
        port.queriesWhole = true;
        port.elapse = [](int64_t ms) { testNow += ms; };
    }
};

// A small printer: 64 dots, 800 ring rows, bursts of 8 rows in raster
// commands of 4.
Palvo::Printer::ModelFigures SmallFigures() {
    Palvo::Printer::ModelFigures s;
    s.resolution = s.horizontalResolution = s.verticalResolution = 20;
    s.dotsPerLine = 64;
    s.linesPerBurst = 8;
    s.linesPerRasterCommand = 4;
    s.fonts[0] = {"A", 12, 24, 20};
    return s;
}

struct SmallPrinter final : EscPOSPrinter::EscPOS {
    explicit SmallPrinter(UART::Base* p)
        : EscPOS(SmallFigures(), Palvo::Printer::Properties{"maker", "Esc/POS", "1.0", p, 4, 4}) {
        statusTimeout = 200;
        identificationTimeout = 200;
        readSlice = 1;
    }
    const char* GetModelName() const override { return "SMALL"; }
};

// Rows that each differ, and a cut after them: two and a half bursts.
void Render(Engine& e) {
    std::string image;
    for (int r = 0; r < 20; ++r)
        for (int b = 0; b < 8; ++b) image += static_cast<char>(r * 8 + b + 1);
    e.PrintRasterImage(0, 64, 20, image.data());
    e.Cut(Palvo::Printer::kFullCut);
}

struct Bench {
    LinePort line;
    test_support::ScriptedPort& port = line.port;
    SmallPrinter device{&port};
    Engine engine{&device, nullptr};
    Bench() { engine.SetDeviceWait(50); }
    // Ticks until the engine is idle (bounded); the ticks it took.
    int Drain(int limit = 1000) {
        int ticks = 0;
        while (!engine.IsIdle() && ticks < limit) {
            engine.Tick();
            ++ticks;
        }
        return ticks;
    }
};

// A device operation's status read, and how long it took on the test clock;
// `answered`: whether the printer is expected to have answered it.
int64_t ReadStatusTimed(Engine& engine, Status& status, bool answered) {
    const int64_t start = testNow.load();
    EXPECT_EQ(engine.ReadStatus(status), answered);
    return testNow.load() - start;
}

// The bytes a device that takes everything receives.
std::string Reference() {
    Bench b;
    b.port.sent.clear();
    Render(b.engine);
    b.Drain();
    return b.port.sent;
}

TEST(EngineOutput, AWriteCutShortGoesOnFromItsByteAndTheRowsWaitForIt) {
    const std::string reference = Reference();
    ASSERT_GT(reference.size(), 200u);
    Bench b;
    b.port.sent.clear();
    b.port.room = 7;  // each write takes only a few bytes
    Render(b.engine);
    const uint32_t read = b.engine.ReadPosition();
    b.engine.Tick();
    EXPECT_EQ(b.port.sent.size(), 7u);
    EXPECT_EQ(b.engine.ReadPosition(), read) << "the read position moved over rows the device has not taken";
    b.Drain();
    EXPECT_TRUE(b.engine.IsIdle());
    EXPECT_EQ(b.port.sent, reference);
}

// The rows in the ring are the printer's: a bitmap (to a stream or a file)
// begins only once they went. While the printer takes nothing, both refuse,
// the file is not made, and the output stays the printer's, which gets every
// row once it takes bytes again.
TEST(EngineOutput, ABitmapBeginsOnlyOnceThePrinterTookItsRows) {
    const std::string reference = Reference();
    const std::string path = testing::TempDir() + "engine_output_bitmap-" + std::to_string(::getpid()) + ".bmp";
    std::ostringstream stream;
    const struct {
        const char* name;
        std::function<bool(Engine&)> begin;
        std::function<bool()> targetTouched;
    } cases[] = {
        {"stream", [&](Engine& e) { return e.BeginBitmapStream(stream); }, [&] { return !stream.str().empty(); }},
        {"file", [&](Engine& e) { return e.BeginBitmapFile(path.c_str()); },
         [&] { return ::access(path.c_str(), F_OK) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.port.sent.clear();
        b.port.room = 0;  // a printer that stopped taking bytes
        Render(b.engine);
        EXPECT_FALSE(c.begin(b.engine));
        EXPECT_FALSE(c.targetTouched());
        EXPECT_NE(b.engine.GetOutputMode(), 2);
        b.port.room = SIZE_MAX;
        b.Drain();
        EXPECT_TRUE(b.engine.IsIdle());
        EXPECT_EQ(b.port.sent, reference);
        ASSERT_TRUE(c.begin(b.engine));
        b.engine.EndBitmapFile();
        EXPECT_TRUE(c.targetTouched());
        std::remove(path.c_str());
    }
}

TEST(EngineOutput, ANewLinkGetsTheBurstAgainFromItsStart) {
    const std::string reference = Reference();
    Bench b;
    b.port.sent.clear();
    b.port.room = 30;
    Render(b.engine);
    b.engine.Tick();  // 30 bytes of the first burst
    b.port.Reconnect();
    b.port.room = SIZE_MAX;
    b.Drain();
    EXPECT_EQ(b.port.onLink, reference) << "the new link must get the whole print";
    EXPECT_EQ(b.port.sent, reference.substr(0, 30) + reference);
}

TEST(EngineOutput, BytesNotAcknowledgedHoldTheRowsAndALostConnectionSendsThemAgain) {
    const std::string reference = Reference();
    Bench b;
    b.port.sent.clear();
    b.port.unsent = 5;
    Render(b.engine);
    const uint32_t read = b.engine.ReadPosition();
    for (int i = 0; i < 3; ++i) b.engine.Tick();
    const std::string firstBurst = b.port.sent;
    EXPECT_GT(firstBurst.size(), 0u);
    EXPECT_EQ(b.engine.ReadPosition(), read);
    // The connection is lost before the printer acknowledged the end.
    b.port.Reconnect();
    b.port.unsent = 0;
    b.Drain();
    EXPECT_EQ(b.port.onLink, reference);
    EXPECT_EQ(b.port.sent, firstBurst + reference);
}

// Two receipts (each two and a half bursts and a cut) and a link lost at
// some point of them: what the printer took since the last cut may be gone
// with it, so the new link gets the receipt again whole from its start
// (never from the middle), and a receipt whose cut the printer answered
// after (the status request that follows the cut) does not go again. A
// burst written whole that the port says the printer had acknowledged
// before the link went (a socket's count) counts as taken; but what the
// peer acknowledged of a cut the printer may not have read, so the receipt
// goes again until the printer's answer.
TEST(EngineOutput, OnANewLinkTheReceiptGoesAgainFromItsLastCut) {
    Bench one;
    one.port.sent.clear();
    Render(one.engine);
    one.Drain();
    const std::string first = one.port.sent;
    Bench two;
    two.port.sent.clear();
    Render(two.engine);
    Render(two.engine);
    two.Drain();
    const std::string both = two.port.sent;
    ASSERT_EQ(both.substr(0, first.size()), first);
    // After the first receipt's cut, the status request that confirms it.
    const std::string confirm = "\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04";
    ASSERT_EQ(both.substr(first.size(), confirm.size()), confirm);
    const std::string second = both.substr(first.size() + confirm.size());

    struct Case {
        const char* name;
        int wholeBursts;  // bursts sent and taken whole before the loss
        bool partWay;     // then one more cut short (else written whole, 5 bytes unacknowledged)
        std::optional<std::size_t> unsentWhenLost;
        std::string onNewLink;
    } cases[] = {
        {"lost in the first receipt's second burst", 1, true, std::nullopt, both},
        {"lost in the second receipt's second burst", 4, true, std::nullopt, second},
        {"lost after the cut's burst, all acknowledged", 2, false, std::size_t{0}, both},
        {"lost after the cut's burst, not known taken", 2, false, std::nullopt, both},
        {"lost after the cut's burst, not all acknowledged", 2, false, std::size_t{3}, both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.port.sent.clear();
        Render(b.engine);
        Render(b.engine);
        for (int i = 0; i < c.wholeBursts; ++i) b.engine.Tick();
        if (c.partWay)
            b.port.room = 30;
        else
            b.port.unsent = 5;
        b.engine.Tick();
        b.port.unsentWhenLost = c.unsentWhenLost;
        b.port.Reconnect();
        b.port.room = SIZE_MAX;
        b.port.unsent = 0;
        b.Drain();
        EXPECT_TRUE(b.engine.IsIdle());
        EXPECT_EQ(b.port.onLink, c.onNewLink);
    }
}

// While a burst is part-way and the device takes nothing, a status read
// writes nothing and reads as off line once the device wait is over; at a
// command boundary the query goes.
TEST(EngineOutput, ADeviceOperationNeverWritesIntoAPartWayBurst) {
    Bench b;
    b.port.sent.clear();
    b.port.room = 10;
    Render(b.engine);
    b.engine.Tick();
    b.port.room = 0;  // the printer stops reading
    const std::string before = b.port.sent;
    Status status;
    EXPECT_FALSE(b.engine.ReadStatus(status)) << "no printer answered";
    EXPECT_EQ(status.flags, Palvo::Printer::StatusFlag::kOffline);
    b.engine.OpenDrawer(0, 100, 100);
    EXPECT_EQ(b.port.sent, before) << "a command went into the middle of the burst";
    EXPECT_EQ(b.engine.Drops().Vezes(Misc::Descarte::PulsoGavetaNaoEnviado), 1u) << "the pulse was not sent";

    b.port.room = SIZE_MAX;
    b.Drain();
    b.port.sent.clear();
    ASSERT_TRUE(b.engine.ReadStatus(status));
    EXPECT_EQ(status.flags, 0);
    EXPECT_EQ(b.port.sent, std::string("\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04"));
}

// A device operation that comes while a burst is part-way waits while the
// device takes bytes, whether the write moves or only the port's queue
// drains, however long that takes in all, and then goes after the whole
// burst; once the device takes nothing for the device wait it gives up,
// writing nothing. Measured on the engine's test clock.
TEST(EngineOutput, ADeviceOperationWaitsWhileTheDeviceTakesBytes) {
    const std::string query("\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04");
    size_t firstBurst = 0;
    {
        Bench b;
        b.port.sent.clear();
        b.port.unsent = 1;  // held as unacknowledged after the first burst
        Render(b.engine);
        b.engine.Tick();
        firstBurst = b.port.sent.size();
    }
    ASSERT_GT(firstBurst, 40u);
    struct Case {
        const char* name;
        size_t room;           // bytes a write takes
        int64_t writeMs;       // the cost of a write
        size_t unsent;         // queued when the burst is written
        size_t drainPerLook;   // leaves the queue at each look
        int64_t lookMs;        // the cost of a look
        bool ready;
        int64_t givesUpAfter;  // when not ready: the last progress plus the device wait
    } cases[] = {
        {"one byte a write, 20 ms each", 1, 20, 0, 0, 0, true, 0},
        {"written at once, the queue drains a byte each 20 ms", SIZE_MAX, 0, 60, 1, 20, true, 0},
        {"part-way, only the queue drains, a byte each 20 ms", 0, 0, 5, 1, 20, false, 5 * 20 + 50},
        {"the device takes nothing", 0, 0, 0, 0, 0, false, 50},
        {"written, the queue does not drain", SIZE_MAX, 0, 60, 0, 0, false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.engine.SetClock(&testClock);
        b.port.sent.clear();
        Render(b.engine);
        b.port.room = c.room == 0 ? 5 : c.room;  // the burst starts either way
        b.port.unsent = c.unsent;
        b.engine.Tick();
        ASSERT_GT(b.port.sent.size(), 0u);
        b.port.room = c.room;
        b.port.writeMs = c.writeMs;
        b.port.drainPerLook = c.drainPerLook;
        b.port.lookMs = c.lookMs;
        const std::string before = b.port.sent;
        Status status;
        const int64_t spent = ReadStatusTimed(b.engine, status, c.ready);
        if (c.ready) {
            EXPECT_EQ(status.flags, 0);
            EXPECT_GT(spent, 50) << "the device wait bounds the whole wait";
            EXPECT_EQ(b.port.sent.find(query), firstBurst) << "the query must follow the whole burst";
        } else {
            EXPECT_EQ(status.flags, Palvo::Printer::StatusFlag::kOffline);
            EXPECT_GE(spent, c.givesUpAfter);
            EXPECT_LE(spent, c.givesUpAfter + 30);
            EXPECT_EQ(b.port.sent.substr(0, before.size()), before);
            EXPECT_EQ(b.port.sent.find(query), std::string::npos) << "a command went into the burst";
        }
    }
}

// A burst written whole and on its way, which the printer does not
// acknowledge (a peer that delays its acknowledgement), holds no device
// operation: the query goes at once after the whole burst, and the rows
// stay held until the burst is acknowledged, so that a new link still gets
// the whole print. Bytes the printer's full window keeps on this side do
// hold it, and it gives up once they do not move for the device wait.
TEST(EngineOutput, OnlyBytesHeldOnThisSideHoldADeviceOperation) {
    const std::string reference = Reference();
    const std::string query("\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04");
    struct Case {
        const char* name;
        size_t held;  // of the 40 unacknowledged bytes
        bool ready;
    } cases[] = {
        {"all on their way, never acknowledged", 0, true},
        {"some kept here by a full window", 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.engine.SetClock(&testClock);
        b.port.sent.clear();
        b.port.unsent = 40;
        b.port.held = c.held;
        Render(b.engine);
        const uint32_t read = b.engine.ReadPosition();
        b.engine.Tick();
        const std::string firstBurst = b.port.sent;
        ASSERT_GT(firstBurst.size(), 40u);
        Status status;
        const int64_t spent = ReadStatusTimed(b.engine, status, c.ready);
        if (c.ready) {
            EXPECT_EQ(status.flags, 0);
            EXPECT_EQ(b.port.sent, firstBurst + query);
            EXPECT_LT(spent, 50) << "the operation waited for the acknowledgement";
        } else {
            EXPECT_EQ(status.flags, Palvo::Printer::StatusFlag::kOffline);
            EXPECT_GE(spent, 50);
            EXPECT_EQ(b.port.sent, firstBurst) << "a command went in while the burst was held";
        }
        for (int i = 0; i < 3; ++i) b.engine.Tick();
        EXPECT_EQ(b.engine.ReadPosition(), read) << "rows the printer never acknowledged were let go";
        // The connection is lost before the printer acknowledged the burst.
        b.port.Reconnect();
        b.port.unsent = 0;
        b.port.held.reset();
        b.Drain();
        EXPECT_TRUE(b.engine.IsIdle());
        EXPECT_EQ(b.port.onLink, reference) << "the new link must get the whole print";
    }
}

// Rows of the small printer's pattern: each carries its own number.
std::string PatternRows(unsigned first, unsigned count) {
    std::string rows;
    for (unsigned r = first; r < first + count; ++r) {
        rows += static_cast<char>(r >> 8);
        rows += static_cast<char>(r);
        for (int b = 2; b < 8; ++b) rows += static_cast<char>(r * 13 + b);
    }
    return rows;
}

// The rows of the GS v 0 images a printer received, each as its 8 bytes.
std::vector<std::string> ReceivedRows(const std::string& bytes) {
    std::vector<std::string> rows;
    for (size_t i = 0; i + 8 <= bytes.size();) {
        if (bytes.compare(i, 3, "\x1dv0") != 0) {
            ++i;
            continue;
        }
        const size_t width = uint8_t(bytes[i + 4]) | uint8_t(bytes[i + 5]) << 8;
        const size_t height = uint8_t(bytes[i + 6]) | uint8_t(bytes[i + 7]) << 8;
        i += 8;
        for (size_t r = 0; r < height && i + width <= bytes.size(); ++r, i += width)
            rows.push_back(bytes.substr(i, width));
    }
    return rows;
}

// The small printer served by a raster thread.
struct ThreadBench {
    LinePort line;
    test_support::ScriptedPort& port = line.port;
    bool refused = false;  // the port does not open (a printer switched off)
    SmallPrinter device{&port};
    Palvo::Printer::TickThread thread;
    std::unique_ptr<Engine> engine;
    ThreadBench() {
        port.deviceAt = [this](int) { return !refused; };
        engine = std::make_unique<Engine>(&device, &thread);
    }
    ~ThreadBench() {
        engine.reset();
        thread.Stop();
    }
    void Print(unsigned first, unsigned count) {
        const std::string rows = PatternRows(first, count);
        engine->PrintRasterImage(0, 64, count, rows.data());
    }
    // The printer goes away (its port no longer opens) or comes back, and
    // what it received, each while the raster thread leaves the port alone.
    void Refuse(bool refuse) {
        engine->Deactivate();
        refused = refuse;
        if (refuse) port.Close();
        engine->Activate();
    }
    std::string Sent() {
        engine->Deactivate();
        std::string sent = port.sent;
        port.sent.clear();
        engine->Activate();
        return sent;
    }
    // The band as the raster thread leaves it alone.
    const char* Fault() {
        engine->Deactivate();
        const char* fault = engine->BandFault();
        engine->Activate();
        return fault;
    }
};

// The ring has turned when the printer goes away: rows held past the ring's
// end and wrapped to its start are taken into a ring twice as long with
// every position at its distance from the read position, and the band's
// invariants hold; when the printer is back every row goes, in order. A
// change of paper width then starts a new band whose rows print at the new
// width.
TEST(EngineBand, GrowthAndWidthChangeWithPositionsWrappedPastTheRingsEnd) {
    ThreadBench b;
    Engine& e = *b.engine;
    ASSERT_EQ(e.RingRows(), 800u);
    b.Print(0, 600);
    ASSERT_TRUE(e.WaitUntilDrained(60000));
    ASSERT_EQ(e.ReadPosition(), 600u * e.BandWidth());

    b.Refuse(true);
    b.Print(600, 700);  // to row 500 of the next turn
    EXPECT_EQ(e.WriteRow(), 500u);
    EXPECT_EQ(b.Fault(), nullptr);
    b.Print(1300, 700);  // more than the ring holds: it grows
    EXPECT_EQ(e.RingRows(), 1600u);
    EXPECT_EQ(e.ReadPosition(), 600u * e.BandWidth());
    EXPECT_EQ(e.WriteRow(), (600u + 1400u) % 1600u);
    EXPECT_EQ(b.Fault(), nullptr);
    e.Cut(Palvo::Printer::kFullCut);
    EXPECT_EQ(b.Fault(), nullptr);

    b.Refuse(false);
    ASSERT_TRUE(e.WaitUntilDrained(60000));
    EXPECT_EQ(b.Fault(), nullptr);
    const std::string sent = b.Sent();
    std::vector<std::string> rows = ReceivedRows(sent);
    ASSERT_GE(rows.size(), 2000u);
    std::vector<std::string> expected;
    for (unsigned r = 0; r < 2000; ++r) expected.push_back(PatternRows(r, 1));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rows.begin())) << "rows lost or out of order";
    EXPECT_GT(sent.rfind("\x1dV"), sent.rfind("\x1dv0")) << "the cut is not after the last row";

    // Rows held across the ring's end when the width changes: the old band
    // is drained for its time (on the test clock) and then dropped, which
    // the call's drops say; the new one starts whole.
    Misc::RegistroDescartes drops;
    e.SetDropLog(&drops);
    b.Refuse(true);
    b.Print(0, 1500);
    EXPECT_EQ(b.Fault(), nullptr);
    e.SetClock(&testClock);
    ASSERT_TRUE(e.SetPaperWidth(32));
    e.SetClock(nullptr);
    EXPECT_EQ(drops.Vezes(Misc::Descarte::LinhasNaoEnviadasNaTrocaDeLargura), 1u) << drops.Mensagem();
    e.SetDropLog(nullptr);
    EXPECT_EQ(e.BandWidth(), 32u);
    EXPECT_EQ(e.RingRows(), 800u);
    EXPECT_EQ(e.WritePosition(), 0u);
    EXPECT_EQ(b.Fault(), nullptr);
    b.Sent();
    b.Refuse(false);
    const std::string narrow(4 * 3, '\x5a');
    e.PrintRasterImage(0, 32, 3, narrow.data());
    ASSERT_TRUE(e.WaitUntilDrained(60000));
    rows = ReceivedRows(b.Sent());
    ASSERT_EQ(rows.size(), 3u);
    for (const std::string& row : rows) EXPECT_EQ(row, std::string(4, '\x5a'));
}

}  // namespace engine_output_test
