// PDF417 symbols as rasters, checked by an independent decoder, and
// Driver::PrintPdf417.

#include <gtest/gtest.h>

#include "korax/printer/pdf417/Pdf417Raster.hpp"
#include "tests/korax/printer/SymbolReader.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace pdf417_raster_test {

using Palvo::Printer::Pdf417Request;
using Palvo::Printer::Pdf417ToRaster;
using Palvo::Printer::RasterImage;
using test_support::RecordingDriver;

// Each case is drawn and then read back by an independent decoder. Together they cover text, a
// long digit run, bytes above 0x7F and a mix of these.
TEST(Pdf417ToRaster, DecodesBackToTheText) {
    struct Case {
        const char* name;
        std::string text;
        int scale, rowHeight;
    } const cases[] = {
        {"text compaction", "KORAX Pdf417 test, 1 2 3.", 1, 3},
        {"numeric run", "35150912345678901234590000123456789012345678", 2, 3},
        {"bytes", "Cupom n\xBA 123 \xC7\xE3o", 1, 4},
        {"mixed", "abc 12345678901234 XYZ!@#", 3, 2},
    };
    for (const Case& c : cases) {
        RasterImage raster;
        // The request holds the text, two zeros, then the scale and the row height.
        ASSERT_TRUE(Pdf417ToRaster({c.text, 0, 0, c.scale, c.rowHeight}, raster)) << c.name;
        EXPECT_FALSE(raster.IsEmpty()) << c.name;
        EXPECT_EQ(raster_test::Decode(raster, "PDF417", c.scale == 1 ? 3 : 2, 8), c.text) << c.name;
    }
}

TEST(Pdf417ToRaster, EveryCodeRowIsRowHeightTimesScaleDotsHigh) {
    RasterImage one, scaled;
    ASSERT_TRUE(Pdf417ToRaster({"ABCDEFGHIJ", 0, 0, 1, 1}, one));
    ASSERT_TRUE(Pdf417ToRaster({"ABCDEFGHIJ", 0, 0, 2, 3}, scaled));
    EXPECT_EQ(scaled.width, one.width * 2);
    // Worked numbers: at scale 2 and row height 3 each module is 2 dots wide and each code row is
    // 2 × 3 = 6 dots high. So dot (x, y) of the scaled symbol must match dot (x/2, y/6) of the 1 ×
    // 1 symbol.
    EXPECT_EQ(scaled.height, one.height * 6);
    for (std::uint32_t y = 0; y < scaled.height; ++y)
        for (std::uint32_t x = 0; x < scaled.width; ++x)
            ASSERT_EQ(scaled.Dot(x, y), one.Dot(x / 2, y / 6)) << x << "," << y;
    // Every row starts with the start pattern's first bar.
    for (std::uint32_t y = 0; y < one.height; ++y) EXPECT_TRUE(one.Dot(0, y));
}

TEST(Pdf417ToRaster, TextEndsAtItsFirstZeroByte) {
    RasterImage whole, cut;
    ASSERT_TRUE(Pdf417ToRaster({"AB", 0, 0, 1, 3}, whole));
    // The explicit length of 28 keeps the NUL and the letters after it in the string, yet the
    // raster must equal that of "AB".
    ASSERT_TRUE(Pdf417ToRaster({std::string("AB\0CDEFGHIJKLMNOPQRSTUVWXYZ", 28), 0, 0, 1, 3}, cut));
    EXPECT_EQ(cut, whole);
}

TEST(Pdf417ToRaster, Refusals) {
    struct Case {
        const char* name;
        Pdf417Request request;
    } const cases[] = {
        {"more than 5420 bytes", {std::string(5421, 'A'), 0, 0, 1, 3}},
        {"scale 0", {"AB", 0, 0, 0, 3}},
        {"negative scale", {"AB", 0, 0, -2, 3}},
        {"row height 0", {"AB", 0, 0, 1, 0}},
        {"negative row height", {"AB", 0, 0, 1, -3}},
        {"scale above 16", {"AB", 0, 0, 17, 3}},
        {"row height above 16", {"AB", 0, 0, 1, 17}},
    };
    for (const Case& c : cases) {
        // The raster starts as a filled 8 × 8 so that a refusal can be shown to leave it
        // untouched.
        RasterImage raster(8, 8);
        EXPECT_FALSE(Pdf417ToRaster(c.request, raster)) << c.name;
        EXPECT_EQ(raster, RasterImage(8, 8)) << c.name << ": out is left alone";
    }
}

TEST(DriverPdf417, FeedsRowHeightTimesScaleAroundTheSymbol) {
    RecordingDriver driver;
    driver.SetJustification(1);
    // Justification 1 is set first, yet PrintRaster is expected to get -1 as its last argument.
    ASSERT_TRUE(driver.PrintPdf417({"KORAX", 0, 0, 2, 3}));
    std::vector<std::string> names;
    for (const auto& call : driver.TopLevel())
        if (call.name.rfind("Get", 0) != 0 && call.name != "SetJustification") names.push_back(call.ToString());
    ASSERT_EQ(names.size(), 3u);
    // The feed is row height 3 × scale 2 = 6 dots, once before and once after the symbol.
    EXPECT_EQ(names[0], "FeedDots(6)");
    EXPECT_EQ(names[1].rfind("PrintRaster(0,", 0), 0u) << names[1];
    EXPECT_NE(names[1].find(",-1)"), std::string::npos) << "the current justification: " << names[1];
    EXPECT_EQ(names[2], "FeedDots(6)");
}

TEST(DriverPdf417, RefusedTextPrintsNothing) {
    RecordingDriver driver;
    // At 5421 bytes the text is over the limit, so no feed or raster may be sent.
    EXPECT_FALSE(driver.PrintPdf417({std::string(5421, 'A'), 0, 0, 2, 3}));
    EXPECT_EQ(driver.Count("FeedDots"), 0u);
    EXPECT_EQ(driver.Count("PrintRaster"), 0u);
}

}  // namespace pdf417_raster_test
