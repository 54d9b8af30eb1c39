// Bitmap conversions: grey levels, threshold, dithering, scaling and copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "korax/printer/image/Bitmap.hpp"
#include "tests/support/picture/PictureBmp.hpp"

namespace Bitmap_test {

using test_support::Rgb;

// A 24-bit top-down BMP of the rows, read into a Bitmap.
Bitmap MakeImage(const std::vector<std::vector<Rgb>>& rows) {
    // The width comes from the first row, and every row is taken to be that long, since the
    // callback indexes rows[y][x] for each x below it; an empty list gives a 0 x 0 request.
    const auto w = static_cast<unsigned>(rows.empty() ? 0 : rows[0].size());
    const auto h = static_cast<unsigned>(rows.size());
    std::istringstream in(test_support::Bmp24(
        w, h, [&](unsigned x, unsigned y) { return rows[y][x]; }, test_support::RowOrder::TopDown));
    Bitmap image;
    // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions returning
    // void; a failed read is reported and the image is still returned.
    EXPECT_TRUE(image.Read(in));
    return image;
}

Rgb Grey(std::uint8_t v) { return {v, v, v}; }

// Rows of '#' (black) and '.' (white).
std::vector<std::string> Picture(const Bitmap& image) {
    std::vector<std::string> rows;
    for (unsigned r = 0; r < image.Height(); ++r) {
        std::string row;
        for (unsigned c = 0; c < image.Width(); ++c) {
            const std::uint32_t p = image.Pixel(r, c);
            // '?' marks any pixel that is neither kBlack nor kWhite, so a pixel left grey makes
            // the picture comparison fail visibly.
            row += p == Bitmap::kBlack ? '#' : p == Bitmap::kWhite ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(BitmapGrey, PureRed) {
    Bitmap image = MakeImage({{{255, 0, 0}}});
    // A copy, so that the original can still be converted below with a different threshold.
    Bitmap grey = image;
    grey.ToGreyscale(255);
    EXPECT_EQ(grey.Pixel(0, 0), 76u);  // 0.299 x 255
    EXPECT_EQ(grey.BitCount(), 1u);
    // Luminance 76 is below 128, so the pixel turns black.
    image.ToGreyscale(128);
    EXPECT_EQ(image.Pixel(0, 0), Bitmap::kBlack);
}

TEST(BitmapGrey, ThresholdIsInclusive) {
    // Luminances 149 (green), 29 (blue), 255 (white), 150 (grey 150).
    Bitmap image = MakeImage({{{0, 255, 0}, {0, 0, 255}, Grey(255), Grey(150)}});
    // At threshold 149 the green pixel, luminance exactly 149, turns white: a luminance equal to
    // the threshold counts as white and only lower ones turn black, giving ".#..".
    Bitmap at149 = image;
    at149.ToGreyscale(149);
    EXPECT_EQ(Picture(at149), (std::vector<std::string>{".#.."}));
    // At 150 the same green pixel, 149, is now below the threshold and turns black: "##..".
    image.ToGreyscale(150);
    EXPECT_EQ(Picture(image), (std::vector<std::string>{"##.."}));
}

TEST(BitmapGrey, BlackAndWhiteTest) {
    EXPECT_TRUE(MakeImage({{Grey(0), Grey(255)}, {Grey(255), Grey(0)}}).IsBlackAndWhite());
    // A single grey 128 pixel is enough for the test to fail.
    EXPECT_FALSE(MakeImage({{Grey(0), Grey(255)}, {Grey(128), Grey(0)}}).IsBlackAndWhite());
    // Yellow (255, 255, 0) is neither black nor white, even though two of its channels are full.
    EXPECT_FALSE(MakeImage({{Grey(0), {255, 255, 0}}}).IsBlackAndWhite());
    Bitmap image = MakeImage({{Grey(10), Grey(200)}});
    // Grey 10 falls below 128 and grey 200 is above it, so thresholding leaves only black and
    // white.
    image.ToGreyscale(128);
    EXPECT_TRUE(image.IsBlackAndWhite());
}

// The expected pictures come from a python3 version of the diffusion rule.
TEST(BitmapDither, ErrorDiffusion) {
    // The fifth column holds pure colours and a dark colour, so the diffusion also runs on
    // non-grey input.
    const std::vector<std::vector<Rgb>> rows = {
        {Grey(100), Grey(150), Grey(200), Grey(50), {255, 0, 0}},
        {Grey(128), Grey(128), Grey(128), Grey(128), {0, 255, 0}},
        {Grey(30), Grey(220), Grey(90), Grey(180), {0, 0, 255}},
        {Grey(64), Grey(64), Grey(192), Grey(192), {10, 20, 30}},
    };
    struct Case {
        int brightness;
        std::vector<std::string> picture;
    } const cases[] = {
        {128, {"#..##", ".##..", "#.#.#", "##..#"}},
        {100, {"#..##", ".#...", "#.#.#", "#...#"}},
        {200, {"#####", "#.##.", "###.#", "##.##"}},
        {300, {"#####", "#####", "#####", "#####"}},  // a negative gain darkens everything
        {-100000, {".....", ".....", ".....", "....."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        // A fresh image for each case, because Dither changes the image in place.
        Bitmap image = MakeImage(rows);
        image.Dither(c.brightness);
        EXPECT_EQ(Picture(image), c.picture);
        // Whatever the brightness, dithering leaves a one-bit image.
        EXPECT_EQ(image.BitCount(), 1u);
    }
}

TEST(BitmapScale, NearestNeighbour) {
    // 4 x 2 to width 2: every other column and row.
    Bitmap image = MakeImage({{Grey(0), Grey(255), Grey(0), Grey(255)},
                              {Grey(255), Grey(255), Grey(0), Grey(0)}});
    // Width 4 to 2 halves the height too, 2 x 2 / 4 = 1; column k takes source column k x 4 / 2,
    // so columns 0 and 2 of row 0, both black.
    image.ScaleToWidth(2);
    EXPECT_EQ(image.Width(), 2u);
    EXPECT_EQ(image.Height(), 1u);
    // The header's height must follow the new pixel rows, not just Height().
    EXPECT_EQ(image.Info().height, 1);
    ASSERT_EQ(image.PixelCount(), 2u);
    EXPECT_EQ(image.Pixel(0, 0), Bitmap::PixelOf(0, 0, 0, 255));
    EXPECT_EQ(image.Pixel(0, 1), Bitmap::PixelOf(0, 0, 0, 255));

    // Upwards: 2 x 2 to 5 x 5.
    Bitmap small = MakeImage({{Grey(0), Grey(255)}, {Grey(255), Grey(0)}});
    // Thresholded first, so that Picture sees only black and white.
    small.ToGreyscale(128);
    // Columns map by k x 2 / 5 to 0,0,0,1,1 and rows likewise, so black-white becomes "###.."
    // three times and white-black "...##" twice.
    small.ScaleToWidth(5);
    EXPECT_EQ(Picture(small), (std::vector<std::string>{"###..", "###..", "###..", "...##", "...##"}));
}

TEST(BitmapScale, ReceiptWidth) {
    Bitmap image = MakeImage(std::vector<std::vector<Rgb>>(300, std::vector<Rgb>(1152, Grey(7))));
    // The height keeps the proportion: 300 x 576 / 1152 = 150.
    image.ScaleToWidth(576);
    EXPECT_EQ(image.Width(), 576u);
    EXPECT_EQ(image.Height(), 150u);
    EXPECT_EQ(image.PixelCount(), 576u * 150u);
}

TEST(BitmapScale, NothingForEmptyOrOversizedResults) {
    Bitmap empty;
    // An image with no pixels stays empty.
    empty.ScaleToWidth(100);
    EXPECT_EQ(empty.PixelCount(), 0u);
    Bitmap image = MakeImage({{Grey(1), Grey(2)}});
    // A width past kMaxSide is refused and the image is left as it was.
    image.ScaleToWidth(Bitmap::kMaxSide + 1);
    EXPECT_EQ(image.Width(), 2u);
    image.ScaleToWidth(0);  // zero width: nothing, the image is kept
    EXPECT_EQ(image.Width(), 2u);
    EXPECT_EQ(image.PixelCount(), 2u);
}

// The proportions kept, an image keeps at least one row: a 513 x 1 rule
// printed on 512 dots is still a rule, its pixels the nearest ones.
TEST(BitmapScale, AtLeastOneRowIsKept) {
    const struct {
        unsigned width, height, w, expectedHeight;
    } cases[] = {
        {513, 1, 512, 1}, {1000, 1, 512, 1}, {1153, 2, 576, 1}, {1152, 2, 576, 1},
        {2000, 3, 576, 1}, {1, 1, 576, 576}, {577, 1, 1, 1}, {1152, 300, 576, 150},
    };
    // The expected height is at least 1, and otherwise width x height / source width, truncated:
    // 513 x 1 to 512 gives 512 / 513 = 0, so 1; 1153 x 2 to 576 gives 1152 / 1153 = 0, so 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " + std::to_string(c.w));
        std::vector<std::vector<Rgb>> rows(c.height, std::vector<Rgb>(c.width));
        // Only row 0 gets distinct greys, x mod 251, so nearest-column picks can be told apart
        // along the kept row.
        for (unsigned x = 0; x < c.width; ++x) rows[0][x] = Grey(static_cast<std::uint8_t>(x % 251));
        Bitmap image = MakeImage(rows);
        const Bitmap source = image;
        image.ScaleToWidth(c.w);
        ASSERT_EQ(image.Width(), c.w);
        ASSERT_EQ(image.Height(), c.expectedHeight);
        ASSERT_EQ(image.PixelCount(), std::size_t{c.w} * c.expectedHeight);
        EXPECT_EQ(image.Info().height, static_cast<std::int32_t>(c.expectedHeight));
        // Output column k must come from source column k x width / w, e.g. k = 511 for 513 to 512
        // reads column 511 x 513 / 512 = 511.
        for (unsigned k = 0; k < c.w; ++k)
            ASSERT_EQ(image.Pixel(0, k), source.Pixel(0, k * c.width / c.w)) << k;
    }
}

TEST(BitmapCopy, AssignKeepsTheFileNameCopyTakesIt) {
    const std::string path = std::string(KX_FIXTURES_DIR) + "/bmp/24bit_bottom_up.bmp";
    Bitmap loaded;
    ASSERT_TRUE(loaded.Load(path.c_str()));

    // The copy constructor carries the file name over.
    Bitmap copy(loaded);
    EXPECT_EQ(copy.FileName(), path);
    EXPECT_EQ(copy.PixelCount(), loaded.PixelCount());

    Bitmap other = MakeImage({{Grey(9)}});
    // Assign copies the pixels and the size but leaves the file name empty.
    other.Assign(loaded);
    EXPECT_EQ(other.FileName(), "");
    EXPECT_EQ(other.Width(), loaded.Width());
    EXPECT_TRUE(std::equal(other.Pixels().begin(), other.Pixels().end(), loaded.Pixels().begin(),
                           loaded.Pixels().end()));

    // Clear empties the pixels and resets the width and the file header's type to 0.
    other.Clear();
    EXPECT_EQ(other.PixelCount(), 0u);
    EXPECT_EQ(other.Width(), 0u);
    EXPECT_EQ(other.File().type, 0u);
}

}  // namespace Bitmap_test
