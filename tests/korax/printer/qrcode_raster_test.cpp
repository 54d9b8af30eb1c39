// QR codes as rasters, checked by an independent decoder, and the driver
// base's software QR printing.

#include <gtest/gtest.h>

#include "korax/printer/QRCodeRaster.hpp"
#include "tests/korax/printer/SymbolReader.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace qrcode_raster_test {

using Palvo::Printer::QRCodeSettings;
using Palvo::Printer::QRCodeToRaster;
using Palvo::Printer::RasterImage;
using test_support::RecordingDriver;

TEST(QRCodeToRaster, DecodesBackToTheData) {
    struct Case {
        const char* name;
        std::string data;
        int level;
        int moduleSize;
    } const cases[] = {
        {"short text, level L, one dot", "KORAX", 0, 0},
        {"level M, module 3", "https://example.com/qr?p=1234567890|2|1", 1, 3},
        {"level Q, module 2", "35150912345678901234590000123456789012345678", 2, 2},
        {"level H, module 1", "Cupom 123", 3, 1},
        {"bytes that are not text", std::string("\x01\x7F\xC7\xE3", 4), 0, 2},
        {"a long text", std::string(600, 'A') + "z", 1, 1},
    };
    for (const Case& c : cases) {
        // The settings are, in order, the model, the data, the module size and the error level, as
        // the calls at 99 show.
        const RasterImage raster = QRCodeToRaster({1, c.data, c.moduleSize, c.level});
        ASSERT_FALSE(raster.IsEmpty()) << c.name;
        EXPECT_EQ(raster.width, raster.height) << c.name;
        // Modules of size 0 or 1 are one dot each, so the decoder gets them enlarged four times;
        // larger modules are enlarged twice.
        const unsigned zoom = c.moduleSize < 2 ? 4 : 2;
        EXPECT_EQ(raster_test::Decode(raster, "QRCode", zoom, 4 * zoom), c.data) << c.name;
    }
}

TEST(QRCodeToRaster, TheDecoderFindsNothingInABlankRaster) {
    // The decoder returns an empty optional when it finds no symbol, so the decoding checks above
    // cannot pass on a raster that holds nothing.
    EXPECT_EQ(raster_test::Decode(RasterImage(21, 21), "QRCode"), std::nullopt);
}

TEST(QRCodeToRaster, ModuleSizeEnlargesEachModule) {
    // 17 bytes at level L fit version 1: 21 modules a side.
    const std::string data = "ABCDEFGHIJKLMNOPQ";
    const RasterImage one = QRCodeToRaster({1, data, 1, 0});
    ASSERT_EQ(one.width, 21u);
    const RasterImage four = QRCodeToRaster({1, data, 4, 0});
    EXPECT_EQ(four.width, 84u);
    EXPECT_EQ(four.height, 84u);
    // Each dot of the enlarged raster matches the module it falls in: dot (83,83) maps to module
    // (20,20).
    for (std::uint32_t y = 0; y < 84; ++y)
        for (std::uint32_t x = 0; x < 84; ++x)
            ASSERT_EQ(four.Dot(x, y), one.Dot(x / 4, y / 4)) << x << "," << y;
    EXPECT_EQ(QRCodeToRaster({1, data, 0, 0}), one) << "module size 0 is one dot per module";
    // The finder pattern's corner is dark, the module beside the separator light.
    EXPECT_TRUE(one.Dot(0, 0));
    EXPECT_FALSE(one.Dot(7, 0));
}

TEST(QRCodeToRaster, HigherLevelsNeedLargerSymbols) {
    const std::string data(40, 'x');
    // Both symbols use one dot per module, so their width is their module count: 40 bytes at level
    // 3 need a larger version than at level 0.
    EXPECT_LT(QRCodeToRaster({1, data, 1, 0}).width, QRCodeToRaster({1, data, 1, 3}).width);
}

TEST(QRCodeToRaster, RefusalsGiveAnEmptyRaster) {
    struct Case {
        const char* name;
        QRCodeSettings settings;
    } const cases[] = {
        {"empty data", {1, "", 2, 0}},
        {"more than the largest symbol holds", {1, std::string(3000, 'x'), 1, 3}},
        {"level above 3", {1, "x", 1, 4}},
        {"negative level", {1, "x", 1, -1}},
        {"module size above 16", {1, "x", 17, 0}},
    };
    for (const Case& c : cases) {
        const RasterImage raster = QRCodeToRaster(c.settings);
        // A refusal must give a zero width, a zero height and no bits.
        EXPECT_EQ(raster.width, 0u) << c.name;
        EXPECT_EQ(raster.height, 0u) << c.name;
        EXPECT_TRUE(raster.bits.empty()) << c.name;
    }
}

// --- Driver::PrintStoredQRCode / PrintQRCode ------------------------------------

std::vector<std::string> DepthOneCalls(const RecordingDriver& driver, int depth) {
    std::vector<std::string> calls;
    for (const auto& call : driver.Calls())
        if (call.depth == depth && call.name.rfind("Get", 0) != 0) calls.push_back(call.ToString());
    return calls;
}

TEST(DriverQRCode, EvenModuleSizePrintsHalfTheDotsAtDoubleSize) {
    RecordingDriver driver;
    const std::string data = "ABCDEFGHIJKLMNOPQ";  // version 1
    driver.PrintQRCode({1, data, 4, 0});
    // At depth 1, PrintQRCode stores each setting and the data, then prints the stored code.
    EXPECT_EQ(DepthOneCalls(driver, 1),
              (std::vector<std::string>{"SetQRModel(1)", "SetQRModuleSize(4)", "SetQRErrorLevel(0)",
                                        "StoreQRData(\"ABCDEFGHIJKLMNOPQ\")", "PrintStoredQRCode()"}));
    // At depth 2, version 1 at module size 4 would be 84 dots a side. It goes as a 42-by-42 raster
    // with mode 3, the double size the test's name gives, between two 8-dot feeds.
    EXPECT_EQ(DepthOneCalls(driver, 2),
              (std::vector<std::string>{"FeedDots(8)", "PrintRaster(3,42,42,-1)", "FeedDots(8)"}));
    const auto* image = driver.Find("PrintRasterImage");
    ASSERT_NE(image, nullptr);
    RasterImage printed(42, 42);
    // Rebuilds the image from the bytes the driver received so the decoder can read what was
    // actually printed.
    printed.bits.assign(image->bytes.begin(), image->bytes.end());
    EXPECT_EQ(raster_test::Decode(printed, "QRCode", 4, 16), data) << "the halved raster still reads";
}

TEST(DriverQRCode, OddModuleSizePrintsTheFullRaster) {
    RecordingDriver driver;
    driver.PrintQRCode({1, "ABCDEFGHIJKLMNOPQ", 3, 0});
    // Module size 3 is odd and cannot be halved: 21 × 3 = 63 dots a side, mode 0.
    EXPECT_EQ(DepthOneCalls(driver, 2),
              (std::vector<std::string>{"FeedDots(8)", "PrintRaster(0,63,63,-1)", "FeedDots(8)"}));
}

TEST(DriverQRCode, ModuleSizeZeroIsNotHalved) {
    RecordingDriver driver;
    driver.PrintQRCode({1, "ABCDEFGHIJKLMNOPQ", 0, 0});
    // Module size 0 prints one dot per module: 21 dots a side.
    EXPECT_EQ(DepthOneCalls(driver, 2),
              (std::vector<std::string>{"FeedDots(8)", "PrintRaster(0,21,21,-1)", "FeedDots(8)"}));
}

TEST(DriverQRCode, EmptyDataPrintsAndFeedsNothing) {
    RecordingDriver driver;
    driver.PrintQRCode({1, "", 4, 0});
    // Refused data leaves no feed, so nothing reaches the paper.
    EXPECT_EQ(driver.Count("FeedDots"), 0u);
    EXPECT_EQ(driver.Count("PrintRaster"), 0u);
}

TEST(DriverQRCode, InvalidSettingsKeepTheStoredOnes) {
    RecordingDriver driver;
    driver.PrintQRCode({1, "ABCDEFGHIJKLMNOPQ", 3, 0});
    driver.Clear();
    // Model 5, module size 40 and level 9 are all out of range. The stored settings stay as before
    // and the code still prints with them.
    driver.PrintQRCode({5, "ABCDEFGHIJKLMNOPQ", 40, 9});
    EXPECT_EQ(driver.GetQRCodeSettings(), (QRCodeSettings{1, "ABCDEFGHIJKLMNOPQ", 3, 0}));
    EXPECT_NE(driver.Find("PrintRasterImage"), nullptr);
}

TEST(DriverQRCode, CentredByTheCurrentJustification) {
    RecordingDriver driver;  // 576 dots
    driver.SetJustification(1);
    driver.PrintQRCode({1, "ABCDEFGHIJKLMNOPQ", 3, 0});
    // (576 - 63) / 2 = 256
    const auto* margin = driver.Find("SetLeftMargin");
    ASSERT_NE(margin, nullptr);
    // The margin centres the 63-dot symbol on the 576-dot line; 513 / 2 rounds down to 256.
    EXPECT_EQ(margin->ToString(), "SetLeftMargin(256)");
    EXPECT_EQ(driver.GetJustification(), 1);
    // After printing, the justification is still 1 and the left margin is back to 0.
    EXPECT_EQ(driver.GetLeftMargin(), 0);
}

}  // namespace qrcode_raster_test
