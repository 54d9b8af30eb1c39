/*
 * Turns an ESC/POS byte stream into page images. The scanner splits the bytes and calls back
 * OnCommand, OnText and OnPayload on this object. Raster images, feeds and line spacing add rows
 * to rows_. A cut, or reaching kMaxRows, closes those rows into a PageImage in finished_, which
 * TakeFinished hands over. Rows are kept as byte vectors of varying length, an empty one being
 * white, and are widened to the page width only when the page is made.
 */
#include "tools/printer_simulator/RasterPage.hpp"

#include <algorithm>
#include <cstring>

namespace printer_sim {

namespace {

constexpr std::uint8_t ESC = 0x1B, GS = 0x1D, LF = 0x0A;

// Each bit of `byte` twice, as the 16 bits of the result.
[[nodiscard]] std::uint16_t DoubleBits(std::uint8_t byte)
{
    // Each source bit becomes two equal bits: 0x81 gives 0xC003.
    std::uint16_t out = 0;
    for (int bit = 7; bit >= 0; --bit)
        out = static_cast<std::uint16_t>(out << 2 | ((byte >> bit) & 1) * 3);
    return out;
}

[[nodiscard]] bool Is(const std::uint8_t* bytes, std::size_t length, std::uint8_t a, std::uint8_t b)
{
    return length >= 2 && bytes[0] == a && bytes[1] == b;
}

// Low byte first: 0x80 0x01 gives 384.
[[nodiscard]] unsigned Word(const std::uint8_t* p)
{
    return p[0] + 256u * p[1];
}

}  // namespace

// The paper width is capped at kMaxWidth. The sink makes the scanner's callbacks land on this
// object.
RasterPage::RasterPage(std::uint32_t paperWidth) : paperWidth_(std::min(paperWidth, kMaxWidth))
{
    scanner_.SetSink(this);
}

void RasterPage::Feed(const std::uint8_t* data, std::size_t length)
{
    // Status queries the scanner collects are dropped here.
    std::vector<fake_printer::Query> queries;  // answered by the printer, not here
    scanner_.Feed(data, length, queries);
}

void RasterPage::Feed(std::string_view bytes)
{
    Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void RasterPage::Restart()
{
    // A fresh scanner drops any half-read command, and the sink is set on it again. Rows and
    // finished pages already collected are kept.
    scanner_ = fake_printer::EscPosScanner();
    scanner_.SetSink(this);
    raster_.active = false;
}

void RasterPage::OnCommand(const std::uint8_t* bytes, std::size_t length)
{
    // Any command ends an image still taking payload; only an accepted GS v 0 starts a new one.
    raster_.active = false;
    // GS v 0 m xL xH yL yH: the mode, the width in bytes and the height in rows.
    if (length == 8 && bytes[0] == GS && bytes[1] == 'v' && bytes[2] == '0') {
        StartRaster(bytes[3], Word(bytes + 4), Word(bytes + 6));
    } else if (Is(bytes, length, ESC, 'J') && length == 3) {
        FeedRows(bytes[2]);
    } else if (Is(bytes, length, ESC, 'd') && length == 3) {
        // ESC d n feeds n lines of lineSpacing_ rows each: n = 3 with a spacing of 30 gives 90
        // white rows.
        FeedRows(std::uint32_t{bytes[2]} * lineSpacing_);
    } else if (Is(bytes, length, ESC, '3') && length == 3) {
        lineSpacing_ = bytes[2];
    } else if ((Is(bytes, length, ESC, '2') || Is(bytes, length, ESC, '@')) && length == 2) {
        lineSpacing_ = kDefaultLineSpacing;
    } else if (Is(bytes, length, GS, 'V') && length >= 3) {
        // Functions 65 and 66 may carry a feed byte, and without it they cut at once; the other
        // listed values cut straight away; any other value does nothing.
        switch (bytes[2]) {
        case 65:
        case 66:  // feed n, then cut
            if (length == 4)
                FeedRows(bytes[3]);
            Cut();
            break;
        case 0:
        case 1:
        case 48:
        case 49:
        case 97:
        case 98:
        case 103:
        case 104:
            Cut();
            break;
        default:
            break;
        }
    }
}

void RasterPage::OnText(std::uint8_t byte)
{
    // Only a line feed changes the image: it advances by one line of white rows. Other text bytes
    // leave no dots.
    if (byte == LF)
        FeedRows(lineSpacing_);
}

void RasterPage::StartRaster(std::uint8_t mode, std::uint32_t widthBytes, std::uint32_t height)
{
    // The ASCII forms '0' to '3' map to 0 to 3. Bit 0 doubles the width and bit 1 the height, so
    // mode 3 doubles both.
    if (mode >= 48 && mode <= 51)
        mode = static_cast<std::uint8_t>(mode - 48);
    // This leaves the image inactive, so OnPayload takes none of its bytes.
    if (mode > 3 || widthBytes == 0 || height == 0)
        return;  // the scanner skips the payload; nothing is printed
    raster_.active = true;
    raster_.scaleX = (mode & 1) ? 2 : 1;
    raster_.scaleY = (mode & 2) ? 2 : 1;
    raster_.widthBytes = widthBytes;
    raster_.rowsLeft = height;
    raster_.row.clear();
    raster_.row.reserve(widthBytes);
}

void RasterPage::OnPayload(const std::uint8_t* bytes, std::size_t length)
{
    while (raster_.active && length > 0) {
        // A chunk may fill several rows or stop mid-row. With widthBytes 4, a 10-byte chunk emits
        // two rows and holds 2 bytes for the next call.
        const std::size_t take = std::min<std::size_t>(length, raster_.widthBytes - raster_.row.size());
        raster_.row.insert(raster_.row.end(), bytes, bytes + take);
        bytes += take;
        length -= take;
        if (raster_.row.size() == raster_.widthBytes)
            EmitRasterRow();
    }
}

void RasterPage::EmitRasterRow()
{
    // Rows are clipped to kMaxWidth / 8 bytes. When doubling, the second half of a byte is added
    // only if there is still room.
    const std::size_t limit = kMaxWidth / 8;
    std::vector<std::uint8_t>& out = raster_.scaled;
    out.clear();
    if (raster_.scaleX == 1) {
        out.assign(raster_.row.begin(),
                   raster_.row.begin() + static_cast<std::ptrdiff_t>(std::min(limit, raster_.row.size())));
    } else {
        for (std::size_t i = 0; i < raster_.row.size() && out.size() < limit; ++i) {
            const std::uint16_t wide = DoubleBits(raster_.row[i]);
            out.push_back(static_cast<std::uint8_t>(wide >> 8));
            if (out.size() < limit)
                out.push_back(static_cast<std::uint8_t>(wide));
        }
    }
    // scaleY 2 adds each row twice.
    for (unsigned copy = 0; copy < raster_.scaleY; ++copy)
        AddRow(out);
    raster_.row.clear();
    // After the last row the image ends, and further payload is ignored.
    if (--raster_.rowsLeft == 0)
        raster_.active = false;
}

void RasterPage::AddRow(const std::vector<std::uint8_t>& row)
{
    rows_.push_back(row);
    // The widest row sets the page width in TakeUnfinished.
    widestRow_ = std::max(widestRow_, static_cast<std::uint32_t>(row.size()));
    // Reaching kMaxRows cuts, so a long strip becomes several pages.
    if (rows_.size() >= kMaxRows)
        Cut();
}

void RasterPage::FeedRows(std::uint32_t whiteRows)
{
    // An empty row stands for a white row; AddRow stores its own copy.
    static const std::vector<std::uint8_t> kWhite;
    for (std::uint32_t i = 0; i < whiteRows; ++i)
        AddRow(kWhite);
}

void RasterPage::Cut()
{
    // A cut with no rows makes no page, so repeated cuts add no blank pages.
    if (!rows_.empty())
        finished_.push_back(TakeUnfinished());
}

PageImage RasterPage::TakeUnfinished()
{
    PageImage page;
    // The width is the largest of the paper width, the widest row in dots and 8: paper 384 with a
    // 60-byte row gives 480.
    page.width = std::max({paperWidth_, widestRow_ * 8, 8u});
    page.height = static_cast<std::uint32_t>(rows_.size());
    // All zeros is white. A short row fills only its left part, and empty rows are not copied.
    page.bits.assign(std::size_t{page.RowBytes()} * page.height, 0);
    for (std::uint32_t y = 0; y < page.height; ++y) {
        if (!rows_[y].empty())
            std::memcpy(page.bits.data() + std::size_t{y} * page.RowBytes(), rows_[y].data(),
                        rows_[y].size());
    }
    // Both are reset so that the next page starts empty and narrow.
    rows_.clear();
    widestRow_ = 0;
    return page;
}

std::vector<PageImage> RasterPage::TakeFinished()
{
    std::vector<PageImage> out;
    // Swapping leaves finished_ empty, so each page is handed over once.
    out.swap(finished_);
    return out;
}

}  // namespace printer_sim
