/*
 * Builds and reads uncompressed BMP files for picture tests. OneBitBmp and Bmp24 render a picture
 * given as a function of each dot or pixel. Both go through Headers for the file and info headers
 * and RowAt for where each row sits, in either row order. ReadOneBitBmp checks a one-bit file's
 * headers and returns its dots with the header numbers, which Rows shows as text for comparison.
 * Every multi-byte field is little-endian, written by Put and read back by Get.
 */
#include "tests/support/picture/PictureBmp.hpp"

#include <fstream>
#include <iterator>

namespace test_support {

namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
// Two four-byte palette entries follow the headers, so one-bit pixel data starts at 14 + 40 + 8 =
// 62.
constexpr std::size_t kOneBitOffset = kFileHeader + kInfoHeader + 8;  // two palette entries
constexpr std::size_t kColourOffset = kFileHeader + kInfoHeader;
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dpi

// Low byte first: Put of 0x0B13 in 2 bytes writes 13 then 0B.
void Put(std::string& file, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

std::uint32_t Get(std::string_view file, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    // Reads from the highest byte down, shifting left each time, so it returns the value Put
    // wrote.
    for (int i = bytes; i-- > 0;) value = value << 8 | static_cast<std::uint8_t>(file[at + static_cast<std::size_t>(i)]);
    return value;
}

// The file and info headers of an uncompressed BMP; the rest of the file
// (palette, rows) is left zero.
std::string Headers(unsigned width, unsigned height, RowOrder order, unsigned bits, std::size_t offset,
                    std::size_t rowBytes) {
    const std::size_t image = rowBytes * height;
    std::string file(offset + image, '\0');
    file[0] = 'B';
    file[1] = 'M';
    Put(file, 2, static_cast<std::uint32_t>(file.size()), 4);
    Put(file, 10, static_cast<std::uint32_t>(offset), 4);
    Put(file, 14, kInfoHeader, 4);
    Put(file, 18, width, 4);
    // A negative height marks rows stored top-down; a positive height, bottom-up.
    const std::int32_t rows = order == RowOrder::TopDown ? -static_cast<std::int32_t>(height)
                                                         : static_cast<std::int32_t>(height);
    Put(file, 22, static_cast<std::uint32_t>(rows), 4);
    Put(file, 26, 1, 2);  // planes
    Put(file, 28, bits, 2);
    Put(file, 34, static_cast<std::uint32_t>(image), 4);
    Put(file, 38, kPixelsPerMetre, 4);
    Put(file, 42, kPixelsPerMetre, 4);
    return file;
}

// Where row y (0 at the top) of the picture is stored.
std::size_t RowAt(unsigned y, unsigned height, RowOrder order, std::size_t offset, std::size_t rowBytes) {
    // In bottom-up order the top row is stored last: with height 3, row 0 sits at stored index 2.
    const unsigned stored = order == RowOrder::TopDown ? y : height - 1 - y;
    return offset + std::size_t{stored} * rowBytes;
}

}  // namespace

std::string OneBitBmp(unsigned width, unsigned height, const DotFunction& dark, const BmpLayout& layout) {
    // A zoom of 0 is taken as 1.
    const unsigned zoom = layout.zoom == 0 ? 1 : layout.zoom;
    const unsigned pixelsWide = (width + 2 * layout.margin) * zoom;
    const unsigned pixelsHigh = (height + 2 * layout.margin) * zoom;
    // Rows are padded to whole four-byte words: 33 pixels give (33 + 31) / 32 * 4 = 8 bytes.
    const std::size_t rowBytes = (std::size_t{pixelsWide} + 31) / 32 * 4;
    std::string file = Headers(pixelsWide, pixelsHigh, layout.order, 1, kOneBitOffset, rowBytes);
    Put(file, 46, 2, 4);                     // colours used
    // Palette entry 1 stays zero, so a set bit is a black pixel and unset bits, including all
    // margins, are white.
    Put(file, 54, 0xFFFFFF, 4);              // entry 0 white; entry 1 stays black
    for (unsigned py = 0; py < pixelsHigh; ++py) {
        const unsigned line = py / zoom;
        // The line < margin test comes first, so the unsigned line - margin can never wrap.
        if (line < layout.margin || line - layout.margin >= height) continue;
        const std::size_t row = RowAt(py, pixelsHigh, layout.order, kOneBitOffset, rowBytes);
        for (unsigned px = 0; px < pixelsWide; ++px) {
            const unsigned column = px / zoom;
            if (column < layout.margin || column - layout.margin >= width) continue;
            if (dark(column - layout.margin, line - layout.margin))
                file[row + px / 8] = static_cast<char>(file[row + px / 8] | (0x80 >> (px % 8)));
        }
    }
    return file;
}

std::string Bmp24(unsigned width, unsigned height, const ColourFunction& colour, RowOrder order) {
    // Three bytes per pixel, padded to four: width 5 gives 15 bytes, rounded up to 16.
    const std::size_t rowBytes = (std::size_t{width} * 3 + 3) / 4 * 4;
    std::string file = Headers(width, height, order, 24, kColourOffset, rowBytes);
    for (unsigned y = 0; y < height; ++y) {
        const std::size_t row = RowAt(y, height, order, kColourOffset, rowBytes);
        for (unsigned x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            // Pixel bytes are stored blue, green, red.
            file[row + 3 * std::size_t{x}] = static_cast<char>(c.b);
            file[row + 3 * std::size_t{x} + 1] = static_cast<char>(c.g);
            file[row + 3 * std::size_t{x} + 2] = static_cast<char>(c.r);
        }
    }
    return file;
}

bool WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream state after close reports whether the open, the write and the close all
    // succeeded.
    return static_cast<bool>(out);
}

// One string per row: '#' where Dot reports true, '.' elsewhere.
std::vector<std::string> OneBitPicture::Rows() const {
    std::vector<std::string> rows;
    for (unsigned y = 0; y < height; ++y) {
        std::string row(width, '.');
        for (unsigned x = 0; x < width; ++x)
            if (Dot(x, y)) row[x] = '#';
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<OneBitPicture> ReadOneBitBmp(std::string_view file) {
    // Anything shorter than the smallest one-bit file, or not starting with "BM", is rejected.
    if (file.size() < kOneBitOffset || file.substr(0, 2) != "BM") return std::nullopt;
    // Requires an info header of at least 40 bytes, one plane, one bit per pixel and compression
    // 0.
    if (Get(file, 14, 4) < kInfoHeader || Get(file, 26, 2) != 1 || Get(file, 28, 2) != 1 || Get(file, 30, 4) != 0)
        return std::nullopt;
    OneBitPicture p;
    p.declaredSize = Get(file, 2, 4);
    p.dataOffset = Get(file, 10, 4);
    const auto rows = static_cast<std::int32_t>(Get(file, 22, 4));
    p.width = Get(file, 18, 4);
    p.topDown = rows < 0;
    // The height is negated in 64 bits, so even the most negative 32-bit height cannot overflow.
    p.height = static_cast<unsigned>(p.topDown ? -static_cast<std::int64_t>(rows) : rows);
    // The palette follows the info header at the size the file states, so a larger info header is
    // still read correctly.
    const std::size_t palette = kFileHeader + Get(file, 14, 4);
    if (palette + 8 > file.size()) return std::nullopt;
    // Only the low three bytes of each palette entry are kept; the fourth byte is dropped.
    for (std::size_t i = 0; i < 2; ++i) p.palette[i] = Get(file, palette + 4 * i, 4) & 0xFFFFFF;
    const std::size_t rowBytes = (std::size_t{p.width} + 31) / 32 * 4;
    const std::size_t end = std::size_t{p.dataOffset} + rowBytes * p.height;
    // Pixel data must start after the palette and end within the file. Trailing bytes are allowed,
    // but exactSize records whether there are any.
    if (p.dataOffset < palette + 8 || end > file.size()) return std::nullopt;
    p.fileSize = file.size();
    p.exactSize = end == file.size();
    p.dots.resize(std::size_t{p.width} * p.height);
    const RowOrder order = p.topDown ? RowOrder::TopDown : RowOrder::BottomUp;
    for (unsigned y = 0; y < p.height; ++y) {
        const std::size_t row = RowAt(y, p.height, order, p.dataOffset, rowBytes);
        for (unsigned x = 0; x < p.width; ++x)
            p.dots[std::size_t{y} * p.width + x] = (static_cast<std::uint8_t>(file[row + x / 8]) >> (7 - x % 8)) & 1;
    }
    return p;
}

std::optional<OneBitPicture> ReadOneBitBmpFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The whole file is read as bytes; a file that cannot be opened gives nullopt, as a malformed
    // one does.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadOneBitBmp(bytes);
}

}  // namespace test_support
