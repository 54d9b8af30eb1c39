/*
 * Checks RasterPage, which decodes an Esc/POS byte stream into page images. A table pairs streams
 * with the pages their cuts end and the rows still open. Each stream is fed whole and again in
 * pieces of 1 and 3 bytes, so a command split anywhere must decode the same. TakeFinished gives
 * the ended pages and TakeUnfinished the open one; two more tests cover Restart mid-image and the
 * size limits.
 */
#include "tests/tools/printer_simulator/PageText.hpp"
#include "tools/printer_simulator/RasterPage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace printer_sim_test {
namespace {

using printer_sim::PageImage;
using printer_sim::RasterPage;
using namespace std::string_literals;

// GS V 48, the full cut.
const std::string kCut = "\x1dV\x30"s;
const std::string kWhite8 = "........";

struct DecodeCase {
    const char* what;
    std::uint32_t paperWidth;
    std::string stream;
    std::vector<Rows> pages;  // ended by cuts
    // Rows of the page still open after the last byte; empty when the stream ends on a cut or
    // prints nothing.
    Rows unfinished;
};

// Worked cases: mode 1 takes 0xA1, dots 1 0 1 0 0 0 0 1, and draws each one twice, giving 16 dots.
// The library's cut is one printed row plus 208 and 50 fed rows, 259 in all. In the QR case the
// block length 12 covers the 3 bytes after it and the whole 9-byte raster, so no dot is drawn and
// the cut finds an empty page.
const DecodeCase kCases[] = {
    {"mode 0, most significant bit leftmost, 1 black", 8, Raster(0, 1, {0x81, 0x40}), {},
     {"#......#", ".#......"}},
    {"10 dots sent in 2 bytes per row", 8, Raster(0, 2, {0xFF, 0xC0, 0x80, 0x40}), {},
     {"##########......", "#........#......"}},
    {"three bytes per row", 8, Raster(0, 3, {0x01, 0x00, 0x80}), {},
     {".......#........#......."}},
    {"mode 1 doubles the width", 8, Raster(1, 1, {0xA1}), {}, {"##..##........##"}},
    {"mode 2 doubles the height", 8, Raster(2, 1, {0x80, 0x01}), {},
     {"#.......", "#.......", ".......#", ".......#"}},
    {"mode 3 doubles both", 8, Raster(3, 1, {0xC0}), {}, {"####............", "####............"}},
    {"modes 48 to 51 are the digit forms", 8, Raster(49, 1, {0x80}) + Raster(48, 1, {0x01}), {},
     {"##..............", ".......#........"}},
    {"slices stack and the page takes the widest", 8, Raster(0, 1, {0x80}) + Raster(0, 2, {0x00, 0x01}), {},
     {"#...............", "...............#"}},
    {"the paper width holds narrower images", 16, Raster(0, 1, {0xFF}), {}, {"########........"}},
    {"ESC J feeds white rows", 8, Raster(0, 1, {0x80}) + "\x1bJ\x02"s + Raster(0, 1, {0x01}), {},
     {"#.......", kWhite8, kWhite8, ".......#"}},
    {"LF feeds the spacing of ESC 3", 8, "\x1b\x33\x02\n"s + Raster(0, 1, {0x80}), {},
     {kWhite8, kWhite8, "#......."}},
    {"ESC d feeds lines", 8, "\x1b\x33\x01\x1b\x64\x03"s, {}, {kWhite8, kWhite8, kWhite8}},
    {"a cut in the middle ends the page", 8, Raster(0, 1, {0x80}) + kCut + Raster(0, 1, {0x01}),
     {{"#......."}}, {".......#"}},
    {"partial cuts GS V 49 and GS V 1", 8,
     Raster(0, 1, {0x80}) + "\x1dV\x31"s + Raster(0, 1, {0x40}) + "\x1dV\x01"s,
     {{"#......."}, {".#......"}}, {}},
    {"GS V 65 n feeds n rows, then cuts", 8, Raster(0, 1, {0x80}) + "\x1dV\x41\x02"s + Raster(0, 1, {0x01}),
     {{"#.......", kWhite8, kWhite8}}, {".......#"}},
    {"GS V 66 n with n 0", 8, Raster(0, 1, {0x80}) + "\x1dV\x42\x00"s, {{"#......."}}, {}},
    {"the library's cut: feeds 208 and 50, then GS V 48", 8,
     Raster(0, 1, {0x80}) + "\x1bJ\xd0\x1bJ\x32"s + kCut,
     {[] { Rows r{"#......."}; r.resize(259, kWhite8); return r; }()}, {}},
    {"a cut with nothing printed makes no page", 8, kCut + kCut + "\x1dV\x41\x00"s, {}, {}},
    {"a cut byte inside an image is a dot", 8, Raster(0, 3, {0x1D, 'V', 0x30}), {},
     {"...###.#.#.#.##...##...."}},
    {"an image of mode 4 is skipped with its payload", 8, Raster(4, 3, {0x1D, 'V', 0x30}) + Raster(0, 1, {0x80}),
     {}, {"#......."}},
    {"an image inside a QR data block is not printed", 8,
     "\x1d(k\x0c\x00\x31\x50\x30"s + Raster(0, 1, {0xFF}) + "\x1dV\x30"s, {}, {}},
    {"text, positions and queries print nothing", 8,
     "abc\x1b$\x00\x00\x10\x04\x01\x1dI\x43\x1b\x61\x31"s + Raster(0, 1, {0x18}), {}, {"...##..."}},
    {"ESC @ puts the line spacing back to 30", 8, "\x1b\x33\x01\x1b@\n"s,
     {}, Rows(30, kWhite8)},
};

// Sends the stream in pieces of `step` bytes, with the last piece shorter when the size is not a
// multiple. With a non-empty stream, a step of 0 would never advance.
void FeedInPieces(RasterPage& page, const std::string& stream, std::size_t step)
{
    for (std::size_t at = 0; at < stream.size(); at += step)
        page.Feed(std::string_view(stream).substr(at, step));
}

TEST(RasterPage, DecodesImagesFeedsAndCutsHoweverTheStreamIsCut)
{
    for (const DecodeCase& c : kCases) {
        // Fed at once, then byte by byte, then 3 at a time, so the 3-byte cut and the 8-byte
        // raster header land across separate Feed calls.
        for (const std::size_t step : {c.stream.size(), std::size_t{1}, std::size_t{3}}) {
            if (step == 0)
                continue;
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(step));
            RasterPage page(c.paperWidth);
            FeedInPieces(page, c.stream, step);
            std::vector<Rows> pages;
            // Only pages ended by cuts come back here; the open page is compared on its own below.
            for (const PageImage& p : page.TakeFinished())
                pages.push_back(Text(p));
            EXPECT_EQ(pages, c.pages);
            EXPECT_EQ(Text(page.TakeUnfinished()), c.unfinished);
        }
    }
}

TEST(RasterPage, RestartDropsTheHalfReadImageButKeepsThePage)
{
    RasterPage page(8);
    page.Feed(Raster(0, 1, {0x80}));
    // A second image of 3 rows broken off after one row and a half byte.
    page.Feed(Raster(0, 2, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00}).substr(0, 8 + 3));
    // Restart drops the half-read second row of the second image but keeps its complete first row,
    // and with it the page width of 16. The new image's 0x0F therefore lands on a 16-dot row.
    page.Restart();
    page.Feed(Raster(0, 1, {0x0F}) + kCut);
    const auto pages = page.TakeFinished();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Text(pages[0]), (Rows{"#...............", ".......#........", "....####........"}));
}

TEST(RasterPage, BoundsTheImageOfABadStream)
{
    RasterPage page(8);
    // 600 bytes a row: the dots past the widest page are dropped.
    std::vector<std::uint8_t> wide(600, 0x00);
    // The last byte inside the widest page gets its last dot set, so the drop shows it cuts after
    // that dot; byte 599 lies beyond the limit and is lost.
    wide[RasterPage::kMaxWidth / 8 - 1] = 0x01;
    wide[599] = 0xFF;
    page.Feed(Raster(0, 600, wide));
    // Taking the open page here means the tall images below start a page of their own.
    PageImage one = page.TakeUnfinished();
    ASSERT_EQ(one.width, RasterPage::kMaxWidth);
    EXPECT_TRUE(one.Dot(RasterPage::kMaxWidth - 1, 0));

    // Two double-height images of 65535 rows: the page ends at the limit
    // and the rest goes on the next.
    const std::string tall = "\x1dv0\x02\x01\x00\xff\xff"s + std::string(65535, '\x80');
    // Each image is mode 2, 1 byte wide, with yL and yH both 0xFF for 65535 rows, so together they
    // draw 2 x 2 x 65535 = 262140 rows.
    page.Feed(tall + tall);
    const auto pages = page.TakeFinished();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].height, RasterPage::kMaxRows);
    // Every row past the limit stays on the open page; none is lost at the split.
    EXPECT_EQ(page.UnfinishedRows(), 2u * 2 * 65535 - RasterPage::kMaxRows);
}

}  // namespace
}  // namespace printer_sim_test
