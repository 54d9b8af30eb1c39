// Driver::ImageToRaster and the bitmap printing built on it.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "korax/printer/image/Bitmap.hpp"
#include "tests/support/picture/PictureBmp.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace image_to_raster_test {

using Palvo::Printer::RasterImage;
using test_support::RecordingDriver;

// A 24-bit top-down BMP whose pixel (x, y) has the grey level grey(x, y).
Bitmap GreyBitmap(unsigned width, unsigned height, const std::function<int(unsigned, unsigned)>& grey) {
    // The file is written top-down, so row y of the BMP is row y of the picture that grey
    // describes; the row-order test needs this to find each pixel at its own dot.
    const std::string file = test_support::Bmp24(
        width, height,
        [&](unsigned x, unsigned y) {
            // The grey level is cast to one byte, so a value outside 0 to 255 would wrap; the
            // tests here pass only 0, 100 and 255.
            const auto level = static_cast<std::uint8_t>(grey(x, y));
            return test_support::Rgb{level, level, level};
        },
        test_support::RowOrder::TopDown);
    std::istringstream in(file);
    Bitmap image;
    // EXPECT rather than ASSERT, since the helper returns a value: a failed read is reported and
    // the test goes on with whatever the image holds.
    EXPECT_TRUE(image.Read(in));
    return image;
}

// Only width × height dots are visited, so padding bits in raster.bits are never counted.
int CountBlack(const RasterImage& raster) {
    int count = 0;
    for (std::uint32_t y = 0; y < raster.height; ++y)
        for (std::uint32_t x = 0; x < raster.width; ++x) count += raster.Dot(x, y) ? 1 : 0;
    return count;
}

// A diagonal black line on white.
int Diagonal(unsigned x, unsigned y) { return x == y ? 0 : 255; }

TEST(ImageToRaster, WideImageIsScaledOrCut) {
    RecordingDriver driver;  // 576 dots
    const Bitmap image = GreyBitmap(1000, 20, [](unsigned x, unsigned) { return x < 500 ? 0 : 255; });
    // The driver is 576 dots wide. With 0x02 the 1000-dot image is scaled down to 576, and the
    // height becomes 20 × 576 / 1000 = 11.52, truncated to 11. The black half (x < 500) ends at
    // 500 × 576 / 1000 = 288, so dot 287 is black and 288 is white.
    const RasterImage scaled = driver.ImageToRaster(image, 0x02 | 0x04, 128);
    EXPECT_EQ(scaled.width, 576u);
    EXPECT_EQ(scaled.height, 11u);  // 576 x 20 / 1000
    EXPECT_TRUE(scaled.Dot(287, 0));
    EXPECT_FALSE(scaled.Dot(288, 0)) << "half of the scaled width is black";

    // Without 0x02 the image is cut at 576 dots and keeps its 20 rows. Columns stay at their
    // source x, so the edge between black and white still falls between 499 and 500.
    const RasterImage cut = driver.ImageToRaster(image, 0x04, 128);
    EXPECT_EQ(cut.width, 576u);
    EXPECT_EQ(cut.height, 20u);
    EXPECT_TRUE(cut.Dot(499, 19));
    EXPECT_FALSE(cut.Dot(500, 19));
}

TEST(ImageToRaster, RowOrderPutsPixelsAtTheirDots) {
    RecordingDriver driver;
    const RasterImage raster = driver.ImageToRaster(GreyBitmap(10, 10, Diagonal), 0x04, 128);
    EXPECT_EQ(raster.width, 10u);
    EXPECT_EQ(raster.height, 10u);
    for (unsigned y = 0; y < 10; ++y)
        for (unsigned x = 0; x < 10; ++x) EXPECT_EQ(raster.Dot(x, y), x == y) << x << "," << y;
    // Ten dots are padded to 16 both ways, giving 16 × 16 / 8 = 32 bytes.
    EXPECT_EQ(raster.bits.size(), 16u * 16u / 8u) << "rows and columns padded to multiples of 8";
}

TEST(ImageToRaster, ColumnOrderRunsDownEachColumn) {
    RecordingDriver driver;
    // Black: column 0 entirely, and the pixel at column 3, row 9.
    const Bitmap image = GreyBitmap(10, 10, [](unsigned x, unsigned y) { return x == 0 || (x == 3 && y == 9) ? 0 : 255; });
    // In column order each column is 16 padded rows, which is 2 bytes, with row 0 in the top bit.
    // Column c fills bytes 2c and 2c+1: column 3, row 9 is byte 7, bit 0x40. The ten columns fill
    // 20 of the 32 bytes and the rest stay zero.
    const RasterImage raster = driver.ImageToRaster(image, 0x04 | 0x10, 128);
    EXPECT_EQ(raster.width, 10u);
    EXPECT_EQ(raster.height, 16u);
    // 10 columns of 16 bits, in a buffer padded to 16 x 16 dots.
    ASSERT_EQ(raster.bits.size(), 32u);
    std::vector<std::uint8_t> expected(32, 0);
    expected[0] = 0xFF;  // column 0, rows 0-7
    expected[1] = 0xC0;  // column 0, rows 8-9
    expected[7] = 0x40;  // column 3, row 9
    EXPECT_EQ(raster.bits, expected);
}

TEST(ImageToRaster, InvertFlipsEveryByteWithThePadding) {
    RecordingDriver driver;
    // A width of 3 pads to one byte per row and 2 rows pad to 8, so there are 8 bytes. Row 0's dot
    // at x=0 is 0x80, which inverts to 0x7F. Row 1's dot at x=1 is 0x40, which inverts to 0xBF.
    const RasterImage raster = driver.ImageToRaster(GreyBitmap(3, 2, Diagonal), 0x04 | 0x08, 128);
    ASSERT_EQ(raster.bits.size(), 8u);
    EXPECT_EQ(raster.bits[0], 0x7F);
    EXPECT_EQ(raster.bits[1], 0xBF);
    EXPECT_EQ(raster.bits[7], 0xFF) << "padding rows are inverted too";
}

TEST(ImageToRaster, BrightnessIsLimited) {
    RecordingDriver driver;
    const auto mid = [](unsigned, unsigned) { return 100; };
    struct Case {
        int brightness, sameAs;
    } const cases[] = {{300, 256}, {-5, 256}, {0, 15}, {14, 15}, {128, 128}};
    for (const Case& c : cases)
        EXPECT_EQ(driver.ImageToRaster(GreyBitmap(16, 16, mid), 0, c.brightness),
                  driver.ImageToRaster(GreyBitmap(16, 16, mid), 0, c.sameAs))
            << c.brightness;
    EXPECT_EQ(CountBlack(driver.ImageToRaster(GreyBitmap(16, 16, mid), 0, 256)), 256) << "every grey dithers to black";
    EXPECT_LT(CountBlack(driver.ImageToRaster(GreyBitmap(16, 16, mid), 0, 15)),
              CountBlack(driver.ImageToRaster(GreyBitmap(16, 16, mid), 0, 128)))
        << "a low brightness lightens";
}

// The three calls show that 0x01 picks dithering. Without it a flat grey of 100 turns every dot
// black. With 0x05 between 65 and 255 dots are black. A pure black-and-white image gives the same
// raster either way.
TEST(ImageToRaster, ThresholdOnlyForBlackAndWhiteImages) {
    RecordingDriver driver;
    // A flat grey of 100: a threshold makes it all black, dithering only partly.
    const Bitmap grey = GreyBitmap(16, 16, [](unsigned, unsigned) { return 100; });
    EXPECT_EQ(CountBlack(driver.ImageToRaster(grey, 0x04, 128)), 256);
    const int dithered = CountBlack(driver.ImageToRaster(grey, 0x05, 128));
    EXPECT_GT(dithered, 64);
    EXPECT_LT(dithered, 256);
    EXPECT_EQ(driver.ImageToRaster(GreyBitmap(10, 10, Diagonal), 0x05, 128),
              driver.ImageToRaster(GreyBitmap(10, 10, Diagonal), 0x04, 128));
}

TEST(ImageToRaster, EmptyImageGivesAnEmptyRaster) {
    RecordingDriver driver;
    // Scaling is asked for here, yet a default Bitmap still yields an empty raster with no bytes
    // at all.
    const RasterImage raster = driver.ImageToRaster(Bitmap(), 0x02, 128);
    EXPECT_TRUE(raster.IsEmpty());
    EXPECT_TRUE(raster.bits.empty());
}

TEST(DriverBitmap, PrintBitmapPrintsTheRasterInModeZero) {
    RecordingDriver driver;
    driver.PrintBitmap(GreyBitmap(10, 10, Diagonal), 0x04, 1, 128);
    const auto* printed = driver.Find("PrintRaster");
    ASSERT_NE(printed, nullptr);
    // Mode 0, then width and height 10, then the 1 passed to PrintBitmap.
    EXPECT_EQ(printed->args, (std::vector<long long>{0, 10, 10, 1}));
    const auto* image = driver.Find("PrintRasterImage");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(static_cast<unsigned char>(image->bytes[0]), 0x80);
    // Rows are 10 dots padded to 2 bytes, so byte 2 starts row 1, whose dot at x=1 is 0x40.
    EXPECT_EQ(static_cast<unsigned char>(image->bytes[2]), 0x40);
}

TEST(DriverBitmap, StoreNVBitmapDefinesTheConvertedImage) {
    RecordingDriver driver;
    driver.StoreNVBitmap(2, GreyBitmap(10, 10, Diagonal), 0x04 | 0x10, 128);
    const auto* defined = driver.Find("DefineNVImage");
    ASSERT_NE(defined, nullptr);
    // The 2 is passed through as given, the width is 10, and column order reports the height
    // padded to 16.
    EXPECT_EQ(defined->args, (std::vector<long long>{2, 10, 16}));
    EXPECT_EQ(static_cast<unsigned char>(defined->bytes[0]), 0x80) << "column 0 starts with row 0";
}

}  // namespace image_to_raster_test
