// RasterImage: construction, nearest-neighbour scaling, canvas extension.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korax/printer/image/RasterImage.hpp"

namespace raster_image_test {

using Palvo::Printer::RasterImage;

// A raster from rows of text: '#' black, anything else white.
RasterImage FromRows(const std::vector<std::string>& rows) {
    // The width comes from the first row, and no rows give a 0 by 0 image; every row must be at
    // least that long, since the loop below reads rows[y][x] for each x below the width.
    RasterImage image(static_cast<std::uint32_t>(rows.empty() ? 0 : rows[0].size()),
                      static_cast<std::uint32_t>(rows.size()));
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x)
            if (rows[y][x] == '#') image.SetDot(x, y);
    return image;
}

// Writes '.' for every white dot, so a pattern drawn only with '#' and '.' comes back unchanged
// from FromRows.
std::vector<std::string> ToRows(const RasterImage& image) {
    std::vector<std::string> rows;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::string row;
        for (std::uint32_t x = 0; x < image.width; ++x) row += image.Dot(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(RasterImage, ConstructedWhiteWithPaddedRows) {
    const RasterImage image(10, 3);
    // Rows are padded to whole bytes: 10 dots need 2 bytes a row, so 3 rows take 6 bytes, all
    // zero.
    EXPECT_EQ(image.bits, std::vector<std::uint8_t>(6, 0));
    EXPECT_EQ(image.BytesPerRow(), 2u);
    RasterImage dots(10, 1);
    dots.SetDot(0, 0);
    dots.SetDot(9, 0);
    dots.SetDot(10, 0);  // outside: not stored
    // Dot 0 is bit 7 of byte 0 (0x80), and dot 9 is bit 6 of byte 1 (0x40).
    EXPECT_EQ(dots.bits, (std::vector<std::uint8_t>{0x80, 0x40}));
}

TEST(RasterImageScale, Cases) {
    struct Case {
        const char* name;
        std::vector<std::string> from;
        std::uint32_t w, h;
        std::vector<std::string> expected;
    } const cases[] = {
        {"doubling repeats each dot", {"#.", ".#"}, 4, 4, {"##..", "##..", "..##", "..##"}},
        {"halving keeps the even dots", {"#.#.", "....", "..#.", "...."}, 2, 2, {"##", ".#"}},
        {"height 0 keeps the ratio", {"#...", "...."}, 2, 0, {"#."}},
        {"width 0 changes nothing", {"#.", ".#"}, 0, 5, {"#.", ".#"}},
        {"same size changes nothing", {"#.", ".#"}, 2, 2, {"#.", ".#"}},
        {"odd factor", {"#.#"}, 5, 1, {"##..#"}},
    };
    // Each expected pattern follows from source dot (j * width / w, i * height / h): for the odd
    // factor, 3 to 5 dots picks sources 0, 0, 1, 1, 2, giving "##..#".
    for (const Case& c : cases) {
        RasterImage image = FromRows(c.from);
        image.Scale(c.w, c.h);
        EXPECT_EQ(ToRows(image), c.expected) << c.name;
    }
}

// Every target dot is the source dot at (j * width / w, i * height / h),
// across byte boundaries and rows shared by several target rows, both ways,
// and a short buffer reads white past its end.
TEST(RasterImageScale, EveryDotIsItsNearestNeighbour) {
    std::uint32_t seed = 7;
    // A fixed seed gives the same bytes on every run; the comma expression stores the new seed,
    // then yields its bits 16 to 30.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    const struct {
        std::uint32_t width, height, w, h;
        bool shortBuffer;
    } cases[] = {
        {13, 7, 26, 14, false}, {13, 7, 5, 3, false},   {64, 9, 137, 20, false},
        {200, 31, 97, 11, false}, {9, 9, 9, 40, false}, {17, 5, 51, 15, true},
    };
    for (const auto& c : cases) {
        RasterImage image(c.width, c.height);
        for (auto& byte : image.bits) byte = static_cast<std::uint8_t>(next());
        // Halving the buffer leaves its later rows with no bytes behind them; the copy below holds
        // the same short buffer, so both sides read those dots the same way.
        if (c.shortBuffer) image.bits.resize(image.bits.size() / 2);
        // Copied before scaling, so the expected dots are read from the unscaled bits.
        const RasterImage source = image;
        image.Scale(c.w, c.h);
        ASSERT_EQ(image.width, c.w);
        ASSERT_EQ(image.height, c.h);
        for (std::uint32_t i = 0; i < c.h; ++i)
            for (std::uint32_t j = 0; j < c.w; ++j)
                ASSERT_EQ(image.Dot(j, i), source.Dot(j * c.width / c.w, i * c.height / c.h))
                    << c.width << "x" << c.height << " to " << c.w << "x" << c.h << " at " << j << "," << i;
        // The padding bits of each row stay white.
        for (std::uint32_t i = 0; i < c.h; ++i)
            for (std::uint32_t j = c.w; j < image.BytesPerRow() * 8; ++j)
                ASSERT_EQ(image.bits[i * image.BytesPerRow() + j / 8] & (0x80u >> (j % 8)), 0u);
    }
}

TEST(RasterImageScale, HeightZeroKeepsTheAspectRatio) {
    RasterImage image(200, 50);
    // The height follows the ratio, 50 * 100 / 200 = 25; each row of 100 dots takes 13 bytes, so
    // 325 bytes in all.
    image.Scale(100, 0);
    EXPECT_EQ(image.width, 100u);
    EXPECT_EQ(image.height, 25u);
    EXPECT_EQ(image.bits.size(), 13u * 25u);
}

// Scaled with its ratio kept, an image keeps at least one row: a rule far
// wider than high does not vanish, and its dots are still the nearest ones.
TEST(RasterImageScale, TheRatioKeepsAtLeastOneRow) {
    // Where the ratio truncates to 0, as 3 * 576 / 8192 or 2 * 576 / 1153, the expected height is
    // 1; 1152 and 1151 wide give exactly 1 and just over 1.
    const struct {
        std::uint32_t width, height, w, expectedHeight;
    } cases[] = {
        {513, 1, 512, 1}, {1024, 1, 512, 1}, {8192, 3, 576, 1}, {1153, 2, 576, 1},
        {1152, 2, 576, 1}, {1151, 2, 576, 1}, {1, 1, 576, 576}, {576, 1, 1, 1}, {200, 50, 100, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " + std::to_string(c.w));
        RasterImage image(c.width, c.height);
        // Every other dot of row 0 is set, so a neighbour taken from the wrong column shows as a
        // wrong colour.
        for (std::uint32_t x = 0; x < c.width; x += 2) image.SetDot(x, 0);
        const RasterImage source = image;
        image.Scale(c.w, 0);
        ASSERT_EQ(image.width, c.w);
        ASSERT_EQ(image.height, c.expectedHeight);
        for (std::uint32_t j = 0; j < c.w; ++j)
            ASSERT_EQ(image.Dot(j, 0), source.Dot(j * c.width / c.w, 0)) << j;
    }
}

TEST(RasterImageScale, EmptyImageStaysEmpty) {
    RasterImage image;
    image.Scale(84, 84);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_TRUE(image.bits.empty());
}

TEST(RasterImageExtendCanvas, ImageMoves24RowsDownAndIsClipped) {
    RasterImage image = FromRows({"##.#", "#..#"});
    // The source is put 24 rows down and cut to the new width: its fourth column falls outside 3
    // dots.
    image.ExtendCanvas(3, 27);
    ASSERT_EQ(image.width, 3u);
    ASSERT_EQ(image.height, 27u);
    std::vector<std::string> expected(27, "...");
    expected[24] = "##.";
    expected[25] = "#..";
    EXPECT_EQ(ToRows(image), expected);
}

TEST(RasterImageExtendCanvas, TwentyFourRowsGiveAnEmptyCanvas) {
    RasterImage image = FromRows({"####", "####"});
    // With 24 rows there is no room below the offset, so all 48 bytes (2 per 12-dot row) stay
    // white.
    image.ExtendCanvas(12, 24);
    EXPECT_EQ(image.width, 12u);
    EXPECT_EQ(image.height, 24u);
    EXPECT_EQ(image.bits, std::vector<std::uint8_t>(2 * 24, 0));
}

TEST(RasterImageExtendCanvas, RowsBelowTheCanvasAreDropped) {
    RasterImage image = FromRows({"#", "#", "#"});
    // A 2-dot row takes 1 byte, so 26 rows are 26 bytes; the third source row would land on row
    // 26, outside.
    image.ExtendCanvas(2, 26);
    EXPECT_TRUE(image.Dot(0, 24));
    EXPECT_TRUE(image.Dot(0, 25));
    EXPECT_EQ(image.bits.size(), 26u);
}

TEST(RasterImageExtendCanvas, NegativeSizeGivesAnEmptyImage) {
    RasterImage image = FromRows({"#"});
    // A negative width empties the image and frees its bits whatever the height.
    image.ExtendCanvas(-5, 30);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_TRUE(image.bits.empty());
}

}  // namespace raster_image_test
