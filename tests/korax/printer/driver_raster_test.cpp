// The driver base's raster printing: alignment by the left margin, empty
// rasters, stored images and the dotted rule.

#include <gtest/gtest.h>

#include "tests/korax/printer/SymbolReader.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace driver_raster_test {

using Palvo::Printer::RasterImage;
using test_support::RecordingDriver;

// Keeps the calls recorded with a depth above zero whose name does not start with "Get" (rfind
// from position 0 tests only the prefix), so tests compare, in order, the setters and prints a
// driver method issues.
std::vector<std::string> NestedCalls(const RecordingDriver& driver) {
    std::vector<std::string> calls;
    for (const auto& call : driver.Calls())
        if (call.depth > 0 && call.name.rfind("Get", 0) != 0) calls.push_back(call.ToString());
    return calls;
}

// Each case expects justification 0, a new margin only when the image is moved, the print, then
// both settings restored. On 576 dots a 200-dot image centres at (576 - 200) / 2 = 188, and within
// margin 100 at 100 + (476 - 200) / 2 = 238. Right alignment gives 376 whatever the margin, and
// alignment -1 follows the current justification.
TEST(DriverRasterAligned, MarginAndJustificationAroundTheImage) {
    struct Case {
        const char* name;
        int justification, margin;
        unsigned width;
        int align;
        int marginForImage;  // -1: the margin is not changed for the image
    } const cases[] = {
        {"centre on 576 dots", 0, 0, 200, 1, 188},
        {"centre within a margin", 0, 100, 200, 1, 238},
        {"right", 0, 0, 200, 2, 376},
        {"right ignores the margin", 0, 100, 200, 2, 376},
        {"left keeps the margin", 2, 40, 200, 0, -1},
        {"current justification: centre", 1, 0, 200, -1, 188},
        {"current justification: left", 0, 0, 200, -1, -1},
        {"as wide as the line", 0, 0, 576, 1, -1},
        {"wider than the room left", 0, 400, 200, 2, -1},
        {"unknown alignment keeps the margin", 0, 0, 200, 7, -1},
    };
    for (const Case& c : cases) {
        RecordingDriver driver;
        driver.SetJustification(c.justification);
        driver.SetLeftMargin(c.margin);
        // Drops the setup calls above from the record.
        driver.Clear();
        // Two rows of whole bytes: 200 dots give (200 + 7) / 8 = 25 bytes a row, 50 in all.
        const std::vector<std::uint8_t> rows((c.width + 7) / 8 * 2, 0xFF);
        driver.PrintRasterAligned(0, c.width, 2, rows.data(), c.align);

        std::vector<std::string> expected = {"SetJustification(0)"};
        if (c.marginForImage >= 0) expected.push_back("SetLeftMargin(" + std::to_string(c.marginForImage) + ")");
        expected.push_back("PrintRasterImage(0," + std::to_string(c.width) + ",2;" + std::to_string(rows.size()) +
                           " bytes)");
        expected.push_back("SetLeftMargin(" + std::to_string(c.margin) + ")");
        expected.push_back("SetJustification(" + std::to_string(c.justification) + ")");
        EXPECT_EQ(NestedCalls(driver), expected) << c.name;
        EXPECT_EQ(driver.GetLeftMargin(), c.margin) << c.name;
        EXPECT_EQ(driver.GetJustification(), c.justification) << c.name;
    }
}

TEST(DriverRaster, EmptyRasterSendsNothing) {
    // A zero width, a zero height and a default-built image all count as empty.
    for (const RasterImage& image : {RasterImage(0, 5), RasterImage(5, 0), RasterImage()}) {
        RecordingDriver driver;
        driver.PrintRaster(0, image, 1);
        // Only the PrintRaster call itself is recorded.
        EXPECT_EQ(driver.Calls().size(), 1u) << image.width << "x" << image.height;
    }
}

TEST(DriverRaster, PrintRasterPassesModeAndBits) {
    RecordingDriver driver;
    // Nine dots take two bytes a row, high bit first: dot (0,0) is 0x80 in byte 0, and dot (8,1)
    // is 0x80 in byte 3.
    RasterImage image(9, 2);
    image.SetDot(0, 0);
    image.SetDot(8, 1);
    driver.PrintRaster(2, image, 0);
    const auto* printed = driver.Find("PrintRasterImage");
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->args, (std::vector<long long>{2, 9, 2}));
    EXPECT_EQ(printed->bytes, std::string("\x80\x00\x00\x80", 4));
}

TEST(DriverRaster, StoreNVImageDefinesTheImage) {
    RecordingDriver driver;
    RasterImage image(16, 3);
    // Column 15 is the low bit of a row's second byte, so dot (15,2) is 0x01 in the sixth byte.
    image.SetDot(15, 2);
    driver.StoreNVImage(1, image);
    const auto* defined = driver.Find("DefineNVImage");
    ASSERT_NE(defined, nullptr);
    EXPECT_EQ(defined->args, (std::vector<long long>{1, 16, 3}));
    EXPECT_EQ(defined->bytes, std::string("\0\0\0\0\0\x01", 6));
}

TEST(DriverHorizontalLine, TwoCheckeredRowsAcrossTheLine) {
    RecordingDriver driver;
    // 576 dots make 72 bytes a row; 0xAA then 0x55 put the two rows' dots on even and odd columns.
    driver.PrintHorizontalLine(0, 576, 2);
    const auto* printed = driver.Find("PrintRasterImage");
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->args, (std::vector<long long>{0, 576, 2}));
    EXPECT_EQ(printed->bytes, std::string(72, '\xAA') + std::string(72, '\x55'));
    EXPECT_EQ(driver.Find("PrintRasterAligned")->args, (std::vector<long long>{0, 576, 2, 0}));
}

TEST(DriverHorizontalLine, PartialRuleKeepsColumnParity) {
    RecordingDriver driver;
    driver.PrintHorizontalLine(3, 13, 3);  // 2 bytes a row
    const auto* printed = driver.Find("PrintRasterImage");
    ASSERT_NE(printed, nullptr);
    // The image starts at column 0, widened to whole bytes (16 dots). A dot is set where column
    // plus row is even and the column lies from 3 to 12, so the end 13 is exclusive.
    EXPECT_EQ(printed->args, (std::vector<long long>{0, 16, 3}));
    // Row 0: even columns 4..12; row 1: odd columns 3..11; row 2 as row 0.
    EXPECT_EQ(printed->bytes, std::string("\x0A\xA8\x15\x50\x0A\xA8", 6));
}

// The thickness is cut to the rows that fit in 2048 bytes; when no row fits, or the thickness or
// length is zero, no raster is sent.
TEST(DriverHorizontalLine, ThicknessIsLimitedByTheBuffer) {
    struct Case {
        unsigned to, thickness;
        long long rows;  // 0: nothing printed
    } const cases[] = {
        {576, 100, 28},   // 2048 / 72 bytes
        {16384, 5, 1},    // 2048 bytes: exactly one row
        {16392, 1, 0},    // 2049 bytes: no row fits
        {576, 0, 0},
        {0, 2, 0},
    };
    for (const auto& c : cases) {
        RecordingDriver driver;
        driver.PrintHorizontalLine(0, c.to, c.thickness);
        const auto* printed = driver.Find("PrintRasterImage");
        if (c.rows == 0) {
            EXPECT_EQ(printed, nullptr) << c.to << " " << c.thickness;
        } else {
            ASSERT_NE(printed, nullptr) << c.to << " " << c.thickness;
            EXPECT_EQ(printed->args[2], c.rows) << c.to << " " << c.thickness;
        }
    }
}

}  // namespace driver_raster_test

namespace driver_raster_test {

// The base encodes system 4 itself and sends one PrintRaster in double-height mode with 40 rows,
// which stand the 80 dots set here. The image is then rebuilt from the device bytes and decoded as
// Code 39.
TEST(DriverBarcode, BasePrintsTheSymbolAsACentredDoubleHeightRaster) {
    test_support::RecordingDriver driver;
    driver.SetBarcodeWidth(2);
    driver.SetBarcodeHeight(80);
    driver.PrintBarcodeString(4, "KX-12");
    const auto* raster = driver.Find("PrintRaster");
    ASSERT_NE(raster, nullptr);
    ASSERT_EQ(raster->args.size(), 4u);
    EXPECT_EQ(raster->args[0], 2) << "double height";
    EXPECT_EQ(raster->args[2], 40) << "half the bar height";
    EXPECT_EQ(raster->args[3], 1) << "centred";
    const auto* image = driver.Find("PrintRasterImage");
    ASSERT_NE(image, nullptr);
    Palvo::Printer::RasterImage printed(static_cast<std::uint32_t>(image->args[1]),
                                        static_cast<std::uint32_t>(image->args[2]));
    printed.bits.assign(image->bytes.begin(), image->bytes.end());
    EXPECT_EQ(raster_test::Decode(printed, "Code39", 2, 20), "KX-12");
}

TEST(DriverBarcode, RefusedDataPrintsNothing) {
    // An empty string and data with a letter are both refused, and then no raster call is made.
    for (const char* data : {"", "12A"}) {
        test_support::RecordingDriver driver;
        driver.SetBarcodeWidth(2);
        driver.SetBarcodeHeight(80);
        driver.PrintBarcodeString(0, data);  // UPC-A takes 11 or 12 digits
        EXPECT_EQ(driver.Count("PrintRaster"), 0u) << data;
    }
}

}  // namespace driver_raster_test
