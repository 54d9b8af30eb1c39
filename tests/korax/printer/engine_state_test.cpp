// Engine state: print settings, positioning, page mode, the band ring, the
// cut queue, stored images and the bitmap output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <thread>

#include "korax/printer/engine/TickThread.hpp"
#include "tests/korax/printer/EngineRig.hpp"

namespace engine_state_test {

using namespace Palvo::Printer;
using engine_test::B;
using engine_test::DecodeBmp;
using engine_test::Metrics;
using engine_test::Rig;

TEST(EngineState, InitializeRestoresTheDefaults) {
    Rig rig;
    Engine& e = *rig.engine;
    rig.Feed(B("\x1b" "3\x40" "\x1d" "L\x10\x00" "\x1d" "P\x10\x10" "\x1d" "w\x04" "\x1b" "L"));
    rig.Feed(B("\x1c" "q\x00\x01\x00\x01\x00" "ABCDEFGH"));  // stored image 0, 8 x 8
    ASSERT_EQ(e.pageMode, 1);
    rig.Feed("\x1b@");
    PrintSettings s = e.GetPrintSettings();
    EXPECT_EQ(s.pageMode, 0);
    EXPECT_EQ(s.lineSpacing, 0);
    EXPECT_EQ(s.marginLeft, 0);
    EXPECT_EQ(s.edgeRight, 576);
    EXPECT_EQ(s.motionUnitX, 203);
    EXPECT_EQ(s.motionUnitY, 203);
    EXPECT_EQ(s.barcode, (BarCodePrintSettings{2, 80, 1, 2, 0, 1}));
    EXPECT_EQ(s.codePageNumber, 25);
    EXPECT_EQ(s.reserved8, 10);
    EXPECT_EQ(e.StoredImage(0).byteCount, 8u);
}

TEST(EngineState, SettingsOutsideTheirRangesAreIgnored) {
    Rig rig;
    Engine& e = *rig.engine;
    struct Row {
        const char* name;
        std::string bytes;
        int32_t PrintSettings::*field;
        int32_t expected;
    };
    const Row rows[] = {
        {"spacing 47 kept", "\x1b \x2f", &PrintSettings::characterSpacing, 47},
        {"spacing 48 refused", "\x1b \x2f\x1b \x30", &PrintSettings::characterSpacing, 47},
        {"margin beyond band refused", B("\x1dL\x10\x00\x1dL\x40\x02"), &PrintSettings::marginLeft, 16},
        {"area width capped at band", B("\x1dL\x00\x00\x1dW\xff\x0f"), &PrintSettings::edgeRight, 576},
        {"motion unit 0 refused", B("\x1dP\x00\x10"), &PrintSettings::motionUnitX, 203},
        {"font slot 6 refused", "\x1bM\x02\x1bM\x06", &PrintSettings::style, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        rig.Feed("\x1b@");
        rig.Feed(r.bytes);
        EXPECT_EQ(e.*(r.field), r.expected);
    }
}

TEST(EngineState, MotionUnitsConvertArguments) {
    Rig rig;
    Engine& e = *rig.engine;
    rig.Feed(B("\x1dP\x65\x65" "\x1b$\x0a\x00"));  // 101 units per inch: 10 units = 20 dots
    EXPECT_EQ(e.WriteColumn(), 20u);
    rig.Feed(B("\x1b\\\x05\x00"));                 // relative: + 10 dots
    EXPECT_EQ(e.WriteColumn(), 30u);
    rig.Feed("\x1b" "3\x0c");                                    // 12 units = 24 dots
    EXPECT_EQ(e.lineSpacing, 24);
}

TEST(EngineState, AbsolutePositionWrapsAtTheBandWidth) {
    Rig rig;
    rig.Feed(B("\x1b$\x58\x02"));  // 600 = 576 + 24
    EXPECT_EQ(rig.engine->WriteColumn(), 24u);
}

TEST(EngineState, PaperWidthRebuildsTheBand) {
    Rig rig;
    Engine& e = *rig.engine;
    EXPECT_TRUE(e.SetPaperWidth(509));
    EXPECT_EQ(e.BandWidth(), 512u);
    EXPECT_EQ(e.edgeRight, 512);
    EXPECT_FALSE(e.SetPaperWidth(200));
    EXPECT_EQ(e.BandWidth(), 512u);
    EXPECT_TRUE(e.SetPaperWidth(512));
    EXPECT_EQ(e.BandWidth(), 512u);
}

// A paper-width change lets the rows and cuts of the old band go out first,
// and no cut of the old band is left to run at a position of the new one.
TEST(EngineState, PaperWidthChangeDrainsTheOldBand) {
    Rig rig;
    Engine& e = *rig.engine;
    rig.Feed("AB\n\x1dV0");
    ASSERT_FALSE(e.Events().Empty());
    EXPECT_TRUE(e.SetPaperWidth(512));
    EXPECT_TRUE(e.Events().Empty());
    EXPECT_EQ(rig.device.Count("Cut"), 1u);
    EXPECT_GE(rig.device.Count("PrintRasterImage"), 1u);
}

TEST(EngineState, CutRunsAtTheRowAfterTheCutFeed) {
    Rig rig;
    Engine& e = *rig.engine;
    rig.Feed(B("\x1dL\x40\x00"));  // left margin 64 dots
    rig.Feed("\x1dV0");
    EngineEvent ev{};
    ASSERT_TRUE(e.Events().Front(ev));
    EXPECT_EQ(ev.kind, kFullCut);
    EXPECT_EQ(ev.position, 50u * e.BandWidth());  // cut feed 1 of the device
    EXPECT_EQ(e.WriteColumn(), 64u);
    EXPECT_TRUE(e.WaitUntilDrained(1000));
    // Every row before the cut went out before it.
    unsigned rows = 0;
    bool cutSeen = false;
    for (const auto& call : rig.device.Calls()) {
        if (call.name == "PrintRasterImage" && call.depth == 0) {
            EXPECT_FALSE(cutSeen);
            rows += unsigned(call.args[2]);
        }
        if (call.name == "Cut") {
            cutSeen = true;
            EXPECT_EQ(call.args[0], kFullCut);
            EXPECT_EQ(rows, 50u);
        }
    }
    EXPECT_TRUE(cutSeen);
}

TEST(EngineState, CutParameters) {
    struct Row {
        const char* name;
        std::string bytes;
        int kind;  // 0: no cut
    };
    const Row rows[] = {
        {"digit 0: full cut", "\x1dV0", kFullCut},
        {"digit 1: partial cut", "\x1dV1", kPartialCut},
        {"byte 0: no cut", B("\x1dV\x00"), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig;
        rig.Feed(r.bytes);
        EngineEvent ev{};
        EXPECT_EQ(rig.engine->Events().Front(ev), r.kind != 0);
        if (r.kind) {
            EXPECT_EQ(ev.kind, r.kind);
        }
    }
}

TEST(EngineState, StoredImagesOutsideZeroToSevenAreIgnored) {
    Rig rig;
    Engine& e = *rig.engine;
    e.DefineNVImage(8, 8, 8, nullptr);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(e.StoredImage(n).byteCount, 0u);
    rig.Feed("X");  // the stream is still read as text
    EXPECT_EQ(e.PendingGlyphCount(), 1);
    e.PrintNVImage(8, 0);
    EXPECT_EQ(e.WriteRow(), 0u);
}

TEST(EngineState, StoredImageIsReceivedColumnByColumn) {
    Rig rig;
    Engine& e = *rig.engine;
    // 16 x 8: one byte per column of 8 dots; columns 0..7 black, column 8
    // only its top dot.
    std::string bytes = B("\x1cq\x01\x02\x00\x01\x00") + std::string(8, '\xff') + std::string(1, '\x80') +
                        std::string(7, '\x00');
    rig.Feed(bytes);
    const NVImage& img = e.StoredImage(1);
    ASSERT_EQ(img.byteCount, 16u);
    EXPECT_EQ(img.width, 16u);
    EXPECT_EQ(img.height, 8u);
    // Columns 0..7 fully black, column 8 has its top dot.
    for (int row = 0; row < 8; ++row) EXPECT_EQ(img.data[size_t(row) * 2], 0xFF) << row;
    EXPECT_EQ(img.data[1], 0x80);
    EXPECT_EQ(img.data[3], 0x00);
}

TEST(EngineState, PageModeVerticalPositionKeepsTheColumn) {
    Rig rig;
    Engine& e = *rig.engine;
    rig.Feed(B("\x1dL\x20\x00" "\x1bL" "\x1b$\x50\x00" "\x1d$\x30\x00"));
    EXPECT_EQ(e.pageMode, 1);
    EXPECT_EQ(e.WriteColumn(), 80u);
    EXPECT_EQ(e.WriteRow(), 48u);
    EXPECT_EQ(e.PageEnd(), 48u * e.BandWidth() + 32);
    rig.Feed("\x1b\x0c");  // print the page
    EXPECT_EQ(e.pageMode, 0);
    EXPECT_EQ(e.WriteRow(), 48u);
    EXPECT_EQ(e.WriteColumn(), 32u);
}

TEST(EngineState, PageModeFeedStopsWhereTheRingIsFull) {
    Rig rig;
    Engine& e = *rig.engine;
    rig.Feed("\x1bL");
    for (int i = 0; i < 400; ++i) rig.Feed("\x1bJ\xff");  // 102000 rows asked
    EXPECT_LT(e.WriteRow(), e.RingRows());
    EXPECT_GE(e.WriteRow() + 25, e.RingRows() - 1);
    EXPECT_EQ(e.ReadPosition(), 0u);  // the page holds the output back
    rig.Feed("\x18");                 // CAN drops the page
    EXPECT_EQ(e.pageMode, 0);
    EXPECT_EQ(e.WritePosition(), 0u);
}

TEST(EngineState, CancelledPageIsCleared) {
    Rig rig;
    Engine& e = *rig.engine;
    rig.Feed("\x1bLAB\nCD\n\x18");
    for (uint32_t r = 0; r < 100; ++r)
        for (uint32_t x = 0; x < 100; ++x) ASSERT_FALSE(e.Dot(r, x)) << r << "," << x;
}

TEST(EngineState, ClearBandRowsWrapsRoundTheRing) {
    Rig rig;
    Engine& e = *rig.engine;
    uint32_t last = e.RingRows() - 1;
    GlyphImage g;
    uint8_t ones[2] = {0xFF, 0xFF};
    g.width = 16;
    g.rows = 1;
    g.data = ones;
    for (uint32_t r : {last - 1, last, 0u, 1u, 2u}) {
        g.position = r * e.BandWidth();
        e.DrawGlyph(g);
    }
    e.ClearBandRows(last * e.BandWidth() + 5, 1 * e.BandWidth());  // rows last, 0 and 1
    EXPECT_TRUE(e.Dot(last - 1, 0));
    EXPECT_FALSE(e.Dot(last, 0));
    EXPECT_FALSE(e.Dot(0, 0));
    EXPECT_FALSE(e.Dot(1, 0));
    EXPECT_TRUE(e.Dot(2, 0));
}

// With a raster thread the renderer waits for room while the ring is full
// and every row still goes out, in order.
TEST(EngineState, RendererWaitsForTheRasterThread) {
    auto m = Metrics(192, 20);  // 800 ring rows
    test_support::RecordingDriver device(m);
    TickThread thread;
    {
        Engine e(&device, &thread);
        for (int i = 0; i < 100; ++i) e.FeedDots(24);  // 2400 rows: three rings
        EXPECT_EQ(e.WriteRow(), 2400u % e.RingRows());
        EXPECT_TRUE(e.WaitUntilDrained(60000));
        thread.Deactivate(&e);
    }
    unsigned rows = 0;
    for (const auto& call : device.Calls())
        if (call.name == "PrintRasterImage" && call.depth == 0) rows += unsigned(call.args[2]);
    EXPECT_EQ(rows, 2400u);
    thread.Stop();
}

TEST(EngineState, BitmapHeaderDescribesTheRows) {
    Rig rig;
    std::ostringstream out;
    ASSERT_TRUE(rig.engine->BeginBitmapStream(out));
    EXPECT_EQ(rig.engine->GetOutputMode(), 2);
    rig.engine->FeedDots(100);
    rig.engine->EndBitmapFile();
    EXPECT_EQ(rig.engine->GetOutputMode(), 0);
    std::string bmp = out.str();
    ASSERT_EQ(bmp.size(), 7262u);
    auto u32 = [&](size_t at) { return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 |
                                       uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 3])) << 24; };
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(u32(2), 7262u);
    EXPECT_EQ(u32(10), 62u);
    EXPECT_EQ(u32(18), 576u);
    EXPECT_EQ(int32_t(u32(22)), -100);
    EXPECT_EQ(u32(34), 7200u);
    EXPECT_EQ(u32(38), uint32_t(203 * 39.37007874015748));
    EXPECT_EQ(bmp.substr(54, 8), B("\xdf\xdf\xdf\x00\x00\x00\x00\x00"));
}

}  // namespace engine_state_test

namespace engine_state_test {

// An engine over its own model part, destroyed through either base.
class TestModel : public test_support::RecordingDriver {
public:
    explicit TestModel(int* destroyed) : RecordingDriver(engine_test::Metrics(384)), destroyed_(destroyed) {}
    ~TestModel() override { ++*destroyed_; }

private:
    int* destroyed_;
};

TEST(EngineState, TEngineIsDestroyedWholeThroughEitherBase) {
    int destroyed = 0;
    auto* a = new Palvo::Printer::TEngine<TestModel>(nullptr, &destroyed);
    Palvo::Printer::Engine* asEngine = a;
    EXPECT_EQ(asEngine->Device(), static_cast<Palvo::Printer::Driver*>(static_cast<TestModel*>(a)));
    EXPECT_EQ(asEngine->BandWidth(), 384u);
    delete asEngine;
    EXPECT_EQ(destroyed, 1);
    auto* b = new Palvo::Printer::TEngine<TestModel>(nullptr, &destroyed);
    TestModel* asModel = b;
    delete asModel;
    EXPECT_EQ(destroyed, 2);
}

}  // namespace engine_state_test

namespace engine_state_test {

// After a narrower paper, ESC @ keeps glyphs within the new band.
TEST(EngineState, InitializeAfterAPaperWidthChangeKeepsTheNewEdge) {
    engine_test::Rig rig;
    ASSERT_TRUE(rig.engine->SetPaperWidth(384));
    rig.Feed("\x1b@");
    EXPECT_EQ(rig.engine->edgeRight, 384);
}

}  // namespace engine_state_test

namespace engine_state_test {

unsigned RowsSent(const test_support::RecordingDriver& device) {
    unsigned rows = 0;
    for (const auto& call : device.Calls())
        if (call.name == "PrintRasterImage" && call.depth == 0) rows += unsigned(call.args[2]);
    return rows;
}

// The raster thread sends nothing of a page until it is printed, and a
// paper-width change lets the thread drain the old band first.
TEST(EngineState, PageHoldsTheRasterThreadBack) {
    test_support::RecordingDriver device(engine_test::Metrics(192, 20));
    Palvo::Printer::TickThread thread;
    {
        Palvo::Printer::Engine e(&device, &thread);
        e.FeedDots(10);
        e.SelectPageMode();
        e.FeedDots(90);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(e.ReadPosition(), 10u * e.BandWidth());
        e.PrintPageData();
        EXPECT_TRUE(e.WaitUntilDrained(60000));
        e.Deactivate();  // the device is read only once the thread has let go of it
        EXPECT_EQ(RowsSent(device), 100u);
        e.Activate();
        e.FeedDots(20);
        e.Cut(kFullCut);
        EXPECT_TRUE(e.SetPaperWidth(128));
        e.Deactivate();
        EXPECT_EQ(RowsSent(device), 100u + 20 + 50);
        EXPECT_EQ(device.Count("Cut"), 1u);
    }
    thread.Stop();
}

}  // namespace engine_state_test

namespace engine_state_test {

TEST(EngineState, BitmapFileHoldsWhatTheStreamHolds) {
    std::string path = testing::TempDir() + "engine_bitmap_test-" + std::to_string(::getpid()) + ".bmp";
    engine_test::Rig toFile(engine_test::Metrics(192)), toStream(engine_test::Metrics(192));
    ASSERT_TRUE(toFile.engine->BeginBitmapFile(path.c_str()));
    toFile.Feed("\x1bM4Hello\n");
    toFile.engine->EndBitmapFile();
    std::ifstream in(path, std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    std::remove(path.c_str());
    EXPECT_EQ(engine_test::Join(engine_test::DecodeBmp(file.str()).rows),
              engine_test::Join(toStream.Render("\x1bM4Hello\n").rows));
    EXPECT_FALSE(toFile.engine->BeginBitmapFile("/nonexistent-dir/x.bmp"));
    EXPECT_EQ(toFile.engine->GetOutputMode(), 0);
}

}  // namespace engine_state_test

namespace engine_state_test {

// GS $ sets the vertical position only: text after it goes on from the
// column the text before it reached.
TEST(EngineState, PageModeVerticalPositionAfterText) {
    engine_test::Rig rig;
    Palvo::Printer::Engine& e = *rig.engine;
    rig.Feed(engine_test::B("\x1bL\x1bM4AB\x1d$\x64\x00"));
    EXPECT_EQ(e.WriteColumn(), 24u);
    EXPECT_EQ(e.WriteRow(), 100u);
    EXPECT_EQ(e.PendingGlyphCount(), 0);
    int ink = 0;  // AB was drawn at the top of the page
    for (uint32_t y = 0; y < 23; ++y)
        for (uint32_t x = 0; x < 24; ++x) ink += e.Dot(y, x);
    EXPECT_GT(ink, 40);
}

}  // namespace engine_state_test
