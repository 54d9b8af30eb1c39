// The engine's output to a port that takes bytes as a test lets it: the
// read position moves only over bursts the device took whole, a write cut
// short goes on from its byte on the same link and again from the burst's
// start on a new one, and a device operation never writes into a burst
// part-way. The output runs on the test's thread, one Tick at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "korax/printer/engine/Engine.hpp"
#include "korax/printer/escpos/EscPOS.hpp"
#include "tests/support/scripted_port/ScriptedPort.hpp"

namespace {

using Palvo::Printer::Engine;
using Palvo::Printer::Status;
using test_support::ScriptedPort;

// A small printer: 64 dots, 800 ring rows, bursts of 8 rows in raster
// commands of 4.
Palvo::Printer::Specification SmallSpecification() {
    Palvo::Printer::Specification s;
    s.resolution = s.horizontalResolution = s.verticalResolution = 20;
    s.dotsPerLine = 64;
    s.linesPerBurst = 8;
    s.linesPerRasterCommand = 4;
    s.fonts[0] = {"A", 12, 24, 20};
    return s;
}

struct SmallPrinter final : EscPOSPrinter::EscPOS {
    explicit SmallPrinter(UART::Base* p)
        : EscPOS(SmallSpecification(), Palvo::Printer::Properties{"maker", "Esc/POS", "1.0", p, 4, 4}) {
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

// The port is of the network type (no status is asked before a burst); it
// takes at most `room` bytes a write, reports `unsent` of them not
// acknowledged, and answers each query as a ready printer.
struct Bench {
    ScriptedPort port{UART::kTypeNetwork};
    SmallPrinter device{&port};
    Engine engine{&device, nullptr};
    Bench() {
        port.answer = "\x12\x12\x12\x12";
        engine.SetDeviceWait(50);
    }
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
    ASSERT_TRUE(b.engine.ReadStatus(status));
    EXPECT_EQ(status.flags, Palvo::Printer::StatusFlag::kOffline);
    b.engine.OpenDrawer(0, 100, 100);
    EXPECT_EQ(b.port.sent, before) << "a command went into the middle of the burst";

    b.port.room = SIZE_MAX;
    b.Drain();
    b.port.sent.clear();
    ASSERT_TRUE(b.engine.ReadStatus(status));
    EXPECT_EQ(status.flags, 0);
    EXPECT_EQ(b.port.sent, std::string("\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04"));
}

}  // namespace
