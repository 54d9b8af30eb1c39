// The command interpreter: split streams, the command table's edge cases,
// the collectors, macros, and data that must never be read as commands.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "tests/korax/printer/EngineRig.hpp"

namespace engine_interpreter_test {

using namespace Palvo::Printer;
using engine_test::B;
using engine_test::Join;
using engine_test::Metrics;
using engine_test::Picture;
using engine_test::Rig;
using engine_test::Trimmed;

// Records the symbols handed to the bar-code printer.
class BarcodeSpy : public Engine {
public:
    using Engine::Engine;
    void PrintBarcode(int system, const char* data, int length) override {
        symbols.emplace_back(system, std::string(data, size_t(length)));
    }
    std::vector<std::pair<int, std::string>> symbols;
};

struct SpyRig {
    SpyRig() : device(Metrics(192)), engine(&device, nullptr) {}
    void Feed(const std::string& s) { engine.Interpret(reinterpret_cast<const uint8_t*>(s.data()), unsigned(s.size())); }
    test_support::RecordingDriver device;
    BarcodeSpy engine;
};

// A stream that exercises text, styles, every collector and the macro.
std::string RichStream() {
    std::string s = B("\x1b@\x1bM4Hello \x1b" "E\x01" "bold\x1b" "E\x00\n");
    s += B("\x1b" "a\x01\x1d!\x11" "Big\n\x1d!\x00\x1b" "a\x00");
    s += B("\x1dv0\x00\x02\x00\x03\x00") + std::string("\xff\x00\x81\x42\x3c\x18", 6);  // 16 x 3 raster
    s += B("\x1b*\x21\x02\x00") + std::string("\xf0\x0f\xaa\x55\xff\x01", 6) + "after\n";
    s += B("\x1dk\x49\x06{Babcd");                                                     // Code 128
    s += B("\x1d(k\x03\x00\x31\x45\x32\x1d(k\x06\x00\x31\x50\x30QR!");                  // QR level, data
    s += B("\x1b&\x03\x41\x41") + std::string(36, '\x5a') + "\x1b%\x01" "A\x1b%\x00\n";
    s += B("\x1cq\x02\x01\x00\x01\x00") + std::string(8, '\x3c') + B("\x1cp\x02\x00");
    s += B("\x1d:macro text\n\x1d:\x1d^\x00\x00\x00");
    s += B("\x1bLpage\x1b\x0c\x1dV1");
    return s;
}

TEST(EngineInterpreter, SplitStreamPrintsWhatTheWholeStreamPrints) {
    Rig whole(Metrics(192)), split(Metrics(192));
    std::string s = RichStream();
    Picture a = whole.Render(s);
    Picture b = split.Render(s, true);
    EXPECT_GT(Trimmed(a).size(), 100u);
    EXPECT_EQ(Join(a.rows), Join(b.rows));
    EXPECT_EQ(whole.engine->GetQRCodeSettings(), split.engine->GetQRCodeSettings());
    EXPECT_EQ(whole.engine->GetQRCodeSettings().data, "QR!");
    EXPECT_EQ(whole.engine->GetQRCodeSettings().errorLevel, 2);
    EXPECT_EQ(whole.engine->MacroText(), "macro text\n");
    EXPECT_EQ(whole.engine->StoredImage(2).data, split.engine->StoredImage(2).data);
    EXPECT_EQ(whole.device.TopLevelNames(), split.device.TopLevelNames());
}

TEST(EngineInterpreter, CommandEdgeCases) {
    struct Row {
        const char* name;
        std::string bytes;
        int justification;  // -1: not checked
        int font;           // -1: not checked
        int hriFont;        // -1: not checked
        int pending;        // glyphs pending afterwards
    };
    const Row rows[] = {
        {"ESC a byte 1 centres", B("\x1b" "a\x01"), 1, -1, -1, 0},
        {"ESC a digit 1 centres", "\x1b" "a1", 1, -1, -1, 0},
        {"ESC a digit 5 changes nothing", "\x1b" "a5", 0, -1, -1, 0},
        {"ESC x is dropped with its letter", "\x1bx", -1, -1, -1, 0},
        {"ESC M byte 2", B("\x1bM\x02"), -1, 2, -1, 0},
        {"ESC M digit 2", "\x1bM2", -1, 2, -1, 0},
        {"ESC M digit 0", "\x1bM2\x1bM0", -1, 0, -1, 0},
        {"ESC M 6 ignored", "\x1bM6", -1, 0, -1, 0},
        {"GS f byte 1", B("\x1d" "f\x01"), -1, -1, 1, 0},
        {"GS f digit 1", "\x1d" "f1", -1, -1, 1, 0},
        {"GS f 6 ignored", "\x1d" "f6", -1, -1, 1, 0},
        {"GS k length 0, then text", B("\x1dkI\x00" "AB"), -1, -1, -1, 2},
        {"GS ( k length 2 is skipped with its bytes", B("\x1d(k\x02\x00" "ABCD"), -1, -1, -1, 2},
        {"GS ( k length 9000 is skipped with its bytes", B("\x1d(k\x28\x23" "AB"), -1, -1, -1, 0},
        {"GS V with another byte leaves text", "\x1dVxAB", -1, -1, -1, 2},
        {"CR and HT are dropped", "\r\tA", -1, -1, -1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig;
        rig.Feed(r.bytes);
        Engine& e = *rig.engine;
        if (r.justification >= 0) {
            EXPECT_EQ(e.textJustification, r.justification);
        }
        if (r.font >= 0) {
            EXPECT_EQ(e.style & 7, r.font);
        }
        if (r.hriFont >= 0) {
            EXPECT_EQ(e.GetBarCodePrintSettings().textStyle & 7, r.hriFont);
        }
        EXPECT_EQ(e.PendingGlyphCount(), r.pending);
        EXPECT_TRUE(e.Events().Empty());
    }
}

// ESC p gives the pulse in 2 ms units; the device operation takes
// milliseconds, so that the device sends the units it was given.
TEST(EngineInterpreter, DrawerPulseReachesTheDeviceInMilliseconds) {
    struct Row {
        std::string bytes;
        std::vector<long long> args;
    };
    const Row rows[] = {
        {B("\x1bp\x00\x96\xfa"), {0, 300, 500}},
        {B("\x1bp\x01\xff\x00"), {1, 510, 0}},
    };
    for (const Row& r : rows) {
        Rig rig;
        rig.Feed(r.bytes);
        const auto* call = rig.device.Find("OpenDrawer");
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->args, r.args);
    }
}

TEST(EngineInterpreter, QRCommands) {
    Rig rig;
    rig.Feed(B("\x1d(k\x03\x00\x31\x45\x32" "\x1d(k\x03\x00\x31\x43\x05" "\x1d(k\x03\x00\x31\x41\x31"));
    const QRCodeSettings& qr = rig.engine->GetQRCodeSettings();
    EXPECT_EQ(qr.errorLevel, 2);
    EXPECT_EQ(qr.moduleSize, 5);
    EXPECT_EQ(qr.model, 0);
}

TEST(EngineInterpreter, Code128Escapes) {
    struct Row {
        const char* name;
        std::string data;
        std::string symbol;
    };
    const Row rows[] = {
        {"start A", "{Aab", B("\x67" "ab")},
        {"start B, then letters", "{B!\"", B("\x68!\"")},
        {"double brace", "{{x", "{x"},
        {"set changes", "{B!{C\x0c{C{A", B("\x68!\x63\x0c\x65")},
        {"FNC1..3", "{1{2{3", B("\x66\x61\x60")},
        {"FNC4 in A and B only", "{4{A{4{B{4", B("\x65\x65\x64\x64")},
        {"shift", "{A{S{S", B("\x67\x62\x62")},
        {"trailing brace", "12{", "12{"},
        {"unknown escape", "{x1", "1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SpyRig rig;
        rig.Feed(B("\x1dkI") + char(r.data.size()) + r.data + "Z");
        ASSERT_EQ(rig.engine.symbols.size(), 1u);
        EXPECT_EQ(rig.engine.symbols[0].first, 8);
        EXPECT_EQ(rig.engine.symbols[0].second, r.symbol);
        EXPECT_EQ(rig.engine.PendingGlyphCount(), 1);  // the text after it prints
    }
    SpyRig other;
    other.Feed(B("\x1dkC\x04{A12"));  // EAN-13: no escapes
    ASSERT_EQ(other.engine.symbols.size(), 1u);
    EXPECT_EQ(other.engine.symbols[0], std::make_pair(2, std::string("{A12")));
}

TEST(EngineInterpreter, MacrosRecordAndReplay) {
    Rig rig(Metrics(192)), plain(Metrics(192));
    Picture expected = plain.Render("\x1bM4AB\n");
    Engine& e = *rig.engine;
    rig.Feed("\x1bM4\x1d:AB\n\x1d:");
    EXPECT_EQ(e.MacroText(), "AB\n");
    EXPECT_EQ(e.PendingGlyphCount(), 0);
    EXPECT_EQ(e.WriteRow(), 0u);
    EXPECT_EQ(Join(rig.Render(B("\x1d^\x01\x00\x00")).rows), Join(expected.rows));
    rig.Feed("\x1d:\x1d:");
    EXPECT_EQ(e.MacroText(), "");
    rig.Feed(B("\x1d^\x00\x00\x00"));
    EXPECT_EQ(e.PendingGlyphCount(), 0);
}

// GS ^ while a macro is recorded ends the recording and is not part of the
// macro, so the replay cannot call itself.
TEST(EngineInterpreter, MacroNeverCallsItself) {
    Rig rig(Metrics(192));
    Engine& e = *rig.engine;
    rig.Feed(B("\x1bM4\x1d:A\x1d^\x00\x00\x00"));
    EXPECT_FALSE(e.RecordingMacro());
    EXPECT_EQ(e.MacroText(), "A");
    EXPECT_EQ(e.PendingGlyphCount(), 1);  // the replay at the end of the recording
    rig.Feed(B("\x1d^\x00\x00\x00"));
    EXPECT_EQ(e.PendingGlyphCount(), 2);
}

TEST(EngineInterpreter, MacroRecordsCommandDataWithoutRunningIt) {
    SpyRig rig;
    rig.Feed(B("\x1d:\x1dkI\x03{Ax\x1d:"));
    EXPECT_TRUE(rig.engine.symbols.empty());
    rig.Feed(B("\x1d^\x00\x00\x00"));
    ASSERT_EQ(rig.engine.symbols.size(), 1u);
    EXPECT_EQ(rig.engine.symbols[0].second, B("\x67x"));
}

TEST(EngineInterpreter, DoubleWidthBitImageLeavesThePositionAfterIt) {
    Rig rig(Metrics(192));
    Engine& e = *rig.engine;
    rig.Feed(B("\x1b*\x21\x02\x00") + std::string("\xff\xff\xff\x80\x00\x01", 6));
    EXPECT_EQ(e.WriteRow(), 0u);
    EXPECT_EQ(e.WriteColumn(), 4u);
    for (uint32_t y = 0; y < 24; ++y) {
        EXPECT_TRUE(e.Dot(y, 0) && e.Dot(y, 1)) << y;
        EXPECT_EQ(e.Dot(y, 2), y == 0 || y == 23) << y;
        EXPECT_EQ(e.Dot(y, 3), y == 0 || y == 23) << y;
        EXPECT_FALSE(e.Dot(y, 4));
    }
    rig.Feed("\n");
    EXPECT_EQ(e.WriteRow(), 24u);
}

// A 24-dot bit image of 576 columns holds 1728 bytes.
TEST(EngineInterpreter, WideBitImageIsDrawnWhole) {
    Rig rig;
    Engine& e = *rig.engine;
    rig.Feed(B("\x1b*\x20\x40\x02") + std::string(576 * 3, '\x81'));
    EXPECT_EQ(e.PendingGlyphCount(), 0);
    for (uint32_t x : {0u, 341u, 400u, 575u}) {
        EXPECT_TRUE(e.Dot(0, x)) << x;
        EXPECT_TRUE(e.Dot(23, x)) << x;
        EXPECT_FALSE(e.Dot(12, x)) << x;
    }
    rig.Feed("A");
    EXPECT_EQ(e.PendingGlyphCount(), 1);  // the image's data ended where it should
}

// The data of a refused image is dropped: bytes that would cut, reset or
// open the drawer are never read as commands.
// An image begun by its command or by the driver call (whose caller sends
// the data after it all the same).
TEST(EngineInterpreter, DataOfRefusedImagesIsDropped) {
    const std::string hostile = B("\x1dV0\x1b@\x1bp\x00\x05\x05\x1b-\x01");
    struct Row {
        const char* name;
        std::function<void(Rig&)> begin;
        size_t dataBytes;
    };
    auto command = [](std::string bytes) { return [bytes](Rig& rig) { rig.Feed(bytes); }; };
    const Row rows[] = {
        {"raster wider than the band", command(B("\x1dv0\x00\x50\x00\x02\x00")), 160},
        {"raster of an unknown mode", command(B("\x1dv0\x07\x02\x00\x02\x00")), 4},
        {"bit image wider than the band", command(B("\x1b*\x21\x80\x02")), 640 * 3},
        {"stored image wider than the band", command(B("\x1cq\x00\x50\x00\x01\x00")), 640},
        {"stored image 9", command(B("\x1cq\x09\x01\x00\x01\x00")), 8},
        {"raster wider than the band, by the driver call", [](Rig& rig) { rig.engine->BeginRasterImage(0, 640, 2); },
         160},
        {"doubled raster wider than the band, by the driver call",
         [](Rig& rig) { rig.engine->BeginRasterImage(1, 320, 3); }, 120},
        {"bit image of a height the printer lacks, by the driver call",
         [](Rig& rig) { rig.engine->BeginRasterImage(0x200, 16, 16); }, 32},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig;
        std::string data;
        while (data.size() < r.dataBytes) data += hostile;
        data.resize(r.dataBytes);
        r.begin(rig);
        rig.Feed(data + "AB");
        Engine& e = *rig.engine;
        EXPECT_TRUE(e.Events().Empty());
        EXPECT_EQ(rig.device.Count("OpenDrawer"), 0u);
        EXPECT_EQ(e.style & TextStyle::kUnderline, 0);
        EXPECT_EQ(e.PendingGlyphCount(), 2);
        for (int n = 0; n < 8; ++n) EXPECT_EQ(e.StoredImage(n).byteCount, 0u);
        EXPECT_FALSE(e.Drops().Vazio()) << "the refused image fails the call";
    }
}

// FS q may announce up to 0xFFFF x 0xFFFF bytes: refused without allocating,
// and everything announced is skipped.
TEST(EngineInterpreter, HugeStoredImageIsRefused) {
    Rig rig;
    Engine& e = *rig.engine;
    rig.Feed(B("\x1cq\x00\xff\xff\xff\xff") + std::string(100000, '\x1d') + "V0");
    EXPECT_EQ(e.StoredImage(0).byteCount, 0u);
    EXPECT_TRUE(e.StoredImage(0).data.empty());
    EXPECT_TRUE(e.Events().Empty());
    // A tall image within the band width is bounded by the ring's rows.
    Rig tall;
    tall.Feed(B("\x1cq\x01\x01\x00\xff\xff"));
    EXPECT_EQ(tall.engine->StoredImage(1).byteCount, 0u);
}

TEST(EngineInterpreter, StoredImagePrintsAsARaster) {
    Rig rig(Metrics(192));
    Engine& e = *rig.engine;
    // 8 x 8, every column 0x81: the top and bottom rows black.
    rig.Feed(B("\x1cq\x03\x01\x00\x01\x00") + std::string(8, '\x81') + B("\x1cp\x03\x00"));
    EXPECT_EQ(e.WriteRow(), 8u);
    for (uint32_t x = 0; x < 8; ++x) {
        EXPECT_TRUE(e.Dot(0, x));
        EXPECT_TRUE(e.Dot(7, x));
        EXPECT_FALSE(e.Dot(3, x));
    }
    EXPECT_FALSE(e.Dot(0, 8));
}

// Random streams, rich in command bytes and cut into writes of random
// sizes, never crash, hang or corrupt memory (the suite also runs under the
// sanitizers), and the band's invariants (BandFault) hold after every write
// and after the drain. The same streams on every run: a fixed seed and a
// fixed count.
TEST(EngineInterpreter, RandomStreamsAreSurvived) {
    constexpr int kStreams = 300;
    const uint8_t alphabet[] = {0x0a, 0x0c, 0x18, 0x1b, 0x1c, 0x1d, '(', 'k', 'q', 'p', 'v', '*', '&', ':', '^',
                                'V', 'L', 'S', 'W', '$', '\\', 'J', 'a', 'M', 't', '!', '@', 'E', '-', 0, 1,
                                2, 3, 32, 33, 48, 49, 0x7f, 0x80, 0xff, 'A'};
    std::mt19937 rng(12345);
    for (int run = 0; run < kStreams; ++run) {
        SCOPED_TRACE(run);
        Rig rig(Metrics(192, 20));
        std::string s;
        for (int i = 0; i < 3000; ++i)
            s.push_back(char(rng() % 4 ? alphabet[rng() % sizeof alphabet] : uint8_t(rng())));
        for (size_t at = 0; at < s.size();) {
            size_t n = std::min<size_t>(1 + rng() % 64, s.size() - at);
            rig.engine->Interpret(reinterpret_cast<const uint8_t*>(s.data() + at), unsigned(n));
            at += n;
            ASSERT_STREQ(rig.engine->BandFault(), nullptr) << "after the write ending at byte " << at;
        }
        // No raster thread: the drain sends the rows on this thread, to a
        // device that takes them all.
        EXPECT_TRUE(rig.engine->WaitUntilDrained(1000));
        EXPECT_STREQ(rig.engine->BandFault(), nullptr) << "after the drain";
        EXPECT_LT(rig.engine->WriteRow(), rig.engine->RingRows());
    }
}

}  // namespace engine_interpreter_test
