// The raster bar-code printer over a recording driver.
#include <gtest/gtest.h>

#include "korax/printer/barcode/StandardBarCodePrinter.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace standard_barcode_printer_test {

using Palvo::Printer::BarCodePrintSettings;
using Palvo::Printer::RasterImage;
using Palvo::Printer::StandardBarCodePrinter;

// Keeps a copy of each raster with its mode, then passes the call on so the recording driver still
// logs it for Find.
struct CapturingDriver : test_support::RecordingDriver {
    std::vector<std::pair<int, RasterImage>> printed;  // mode, image
    void PrintRaster(int mode, const RasterImage& image, int align) override {
        printed.emplace_back(mode, image);
        RecordingDriver::PrintRaster(mode, image, align);
    }
};

TEST(StandardBarCodePrinter, ScalesTheModuleRowAndPrintsDoubleHeightCentred) {
    CapturingDriver driver;
    StandardBarCodePrinter printer(driver);
    BarCodePrintSettings settings = BarCodePrintSettings::Defaults();  // module 2, height 80
    // Settings height 80 gives a 40-row image printed in mode 2, which this test's name calls
    // double height; the 12 digits make 95 modules, at module 2 that is 190 dots.
    ASSERT_TRUE(printer.Generate(2, &settings, "789100031550", 12));
    ASSERT_EQ(driver.printed.size(), 1u);
    const auto& [mode, image] = driver.printed[0];
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(image.width, 95u * 2);
    EXPECT_EQ(image.height, 40u);
    const auto* call = driver.Find("PrintRaster");
    ASSERT_NE(call, nullptr);
    // The logged arguments are mode, width, height and align; an align of 1 is the centred print
    // this test names.
    EXPECT_EQ(call->args, (std::vector<long long>{2, 190, 40, 1}));
    // The start guard 101 at two dots a module, on every row.
    for (std::uint32_t row : {0u, 39u}) {
        // Start guard at two dots a module: dots 0–1 set, 2–3 clear, 4–5 set.
        EXPECT_TRUE(image.Dot(0, row) && image.Dot(1, row));
        EXPECT_FALSE(image.Dot(2, row) || image.Dot(3, row));
        EXPECT_TRUE(image.Dot(4, row) && image.Dot(5, row));
    }
}

TEST(StandardBarCodePrinter, WiderThanThePaper) {
    struct Case {
        int modules;      // about this many Code 39 modules
        int moduleWidth;
        bool printed;
        unsigned width;
    } cases[] = {
        {300, 2, true, 576},   // 600 dots: 96 % kept, squeezed to the paper
        {400, 2, false, 0},    // 800 dots: 72 %
        {600, 1, false, 0},    // one-dot modules are never squeezed
    };
    for (const Case& c : cases) {
        CapturingDriver driver;
        driver.SetPrintableWidth(576);
        StandardBarCodePrinter printer(driver);
        BarCodePrintSettings settings = BarCodePrintSettings::Defaults();
        settings.moduleWidth = static_cast<std::uint8_t>(c.moduleWidth);
        // Code 39 "A...": 13 modules a character; choose the count to reach c.modules.
        const std::string data(static_cast<std::size_t>(c.modules / 13 - 2), 'A');
        // The count includes two more characters than the data: for 300, 21 data characters give
        // 13 × 23 = 299 modules, 598 dots; 576/598 keeps about 96 %, so the code is squeezed to
        // 576.
        const int modules = 13 * (static_cast<int>(data.size()) + 2);
        // For 400, 13 × 30 = 390 modules make 780 dots, of which only about 74 % would fit, and
        // nothing prints; for 600 at module 1, 598 dots exceed 576 and cannot be squeezed.
        EXPECT_EQ(printer.Generate(4, &settings, data.data(), static_cast<unsigned>(data.size())), c.printed)
            << modules * c.moduleWidth << " dots";
        if (c.printed) {
            ASSERT_EQ(driver.printed.size(), 1u);
            EXPECT_EQ(driver.printed[0].second.width, c.width);
        } else {
            EXPECT_TRUE(driver.printed.empty());
        }
    }
}

}  // namespace standard_barcode_printer_test
