// The tests' BMP writer and reader: files of known bytes, and what the
// reader makes of them and of broken ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/picture/PictureBmp.hpp"

namespace {

using test_support::BmpLayout;
using test_support::OneBitBmp;
using test_support::ReadOneBitBmp;
using test_support::RowOrder;

// Each value becomes one char, so values up to 255 come out as the matching byte.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// A 3 x 2 picture: a dark dot at (0, 0) and at (2, 1).
bool Corners(unsigned x, unsigned y) { return (x == 0 && y == 0) || (x == 2 && y == 1); }

// Header traced: file size 70 is 62 header bytes plus two rows of four; rows start at 62; width 3.
// The height is 2 when rows go bottom-up and -2 (FE FF FF FF little-endian) when top-down. Three
// dots fill the high bits of one byte padded to four: row 0 has x 0 dark, so 0x80; row 1 has x 2
// dark, so 0x20. Bottom-up stores row 1 first.
TEST(PictureBmp, OneBitFileHasItsHeaderPaletteAndRowsInBothOrders) {
    const std::string header = Bytes({'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,  // file header
                                      40, 0, 0, 0, 3, 0, 0, 0});                    // size, width
    // One plane, one bit per pixel, no compression, 8 image bytes, the same pixels-per-metre both
    // ways, two palette colours.
    const std::string rest = Bytes({1, 0, 1, 0, 0, 0, 0, 0, 8, 0, 0, 0,             // planes, bits, BI_RGB, image
                                    0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                    0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0});              // white, black
    const std::string top = Bytes({0x80, 0, 0, 0}), bottom = Bytes({0x20, 0, 0, 0});
    EXPECT_EQ(OneBitBmp(3, 2, Corners), header + Bytes({2, 0, 0, 0}) + rest + bottom + top);
    EXPECT_EQ(OneBitBmp(3, 2, Corners, {1, 0, RowOrder::TopDown}),
              header + Bytes({0xFE, 0xFF, 0xFF, 0xFF}) + rest + top + bottom);
}

// Two pixels of three bytes each make 6, padded to 8. The bit count sits at offset 28 and the row
// offset at 10. Rgb{1, 2, 3} is stored as 3, 2, 1.
TEST(PictureBmp, TwentyFourBitFilePadsRowsAndStoresBlueGreenRed) {
    const std::string file = test_support::Bmp24(
        2, 1, [](unsigned x, unsigned) { return x == 0 ? test_support::Rgb{1, 2, 3} : test_support::Rgb{4, 5, 6}; });
    ASSERT_EQ(file.size(), 54u + 8u);
    EXPECT_EQ(file.substr(28, 2), Bytes({24, 0}));
    EXPECT_EQ(file.substr(10, 4), Bytes({54, 0, 0, 0}));
    EXPECT_EQ(file.substr(54), Bytes({3, 2, 1, 6, 5, 4, 0, 0}));
}

// With zoom 2 and margin 1, the margin is one dot too, so the picture is (3 + 2) x 2 = 10 pixels
// wide and (2 + 2) x 2 = 8 high. Dot (0, 0) fills columns and rows 2 to 3.
TEST(PictureBmp, ReaderGivesBackWhatTheWriterDrew) {
    struct Case {
        const char* name;
        BmpLayout layout;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"bottom-up", {}, {"#..", "..#"}},
        {"top-down", {1, 0, RowOrder::TopDown}, {"#..", "..#"}},
        {"zoom 2, margin 1", {2, 1, RowOrder::BottomUp},
         {"..........", "..........", "..##......", "..##......", "......##..", "......##..", "..........",
          ".........."}},
    };
    for (const Case& c : cases) {
        const auto picture = ReadOneBitBmp(OneBitBmp(3, 2, Corners, c.layout));
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(picture->Rows(), c.rows) << c.name;
        EXPECT_EQ(picture->topDown, c.layout.order == RowOrder::TopDown) << c.name;
        EXPECT_EQ(picture->palette, (std::array<std::uint32_t, 2>{0xFFFFFF, 0})) << c.name;
        EXPECT_TRUE(picture->exactSize) << c.name;
    }
}

// A 40-dot-wide row takes 5 bytes padded to 8. Each case overwrites one header field of a good
// file, or cuts it short.
TEST(PictureBmp, ReaderRefusesWhatIsNoWholeOneBitFile) {
    const std::string good = OneBitBmp(40, 3, Corners);
    // Replaces bytes.size() bytes at `at`, so the file keeps its length.
    auto with = [&](std::size_t at, const std::string& bytes) {
        return good.substr(0, at) + bytes + good.substr(at + bytes.size());
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not BM", with(0, "MB")},
        {"24 bits", with(28, Bytes({24, 0}))},
        {"run-length", with(30, Bytes({1, 0, 0, 0}))},
        {"last row cut", good.substr(0, good.size() - 1)},
        {"rows inside the palette", with(10, Bytes({58, 0, 0, 0}))},
        {"a height past the file", with(22, Bytes({0xFF, 0xFF, 0xFF, 0x7F}))},
        {"a width past the file", with(18, Bytes({0xFF, 0xFF, 0xFF, 0xFF}))},
    };
    for (const Case& c : cases) EXPECT_FALSE(ReadOneBitBmp(c.bytes)) << c.name;
    // Extra bytes after the last row are still read, but exactSize turns false.
    const auto longer = ReadOneBitBmp(good + "xx");
    ASSERT_TRUE(longer);
    EXPECT_FALSE(longer->exactSize);
}

}  // namespace
