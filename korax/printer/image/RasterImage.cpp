#include "korax/printer/image/RasterImage.hpp"

#include <algorithm>
#include <array>

namespace Palvo::Printer {

namespace {

// Rows of the old image sit this far below the top of an extended canvas.
constexpr std::uint32_t kCanvasTopRows = 24;

// Each byte with every dot doubled (most significant first), for the
// common enlargement by two.
[[nodiscard]] constexpr std::array<std::uint16_t, 256> MakeDoubled() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned bit = 0; bit < 8; ++bit)
            if ((b >> bit) & 1u) table[b] = static_cast<std::uint16_t>(table[b] | (3u << (2 * bit)));
    return table;
}
constexpr std::array<std::uint16_t, 256> kDoubled = MakeDoubled();
static_assert(kDoubled[0x80] == 0xC000 && kDoubled[0x01] == 0x0003 && kDoubled[0xA5] == 0xCC33);

[[nodiscard]] std::size_t ByteCount(std::uint32_t width, std::uint32_t height) {
    return static_cast<std::size_t>((width + 7u) / 8u) * height;
}

}  // namespace

RasterImage::RasterImage(std::uint32_t w, std::uint32_t h)
    : bits(ByteCount(w, h), 0), width(w), height(h) {}

bool RasterImage::Dot(std::uint32_t column, std::uint32_t row) const {
    if (column >= width || row >= height) return false;
    const std::size_t index = static_cast<std::size_t>(row) * BytesPerRow() + column / 8;
    if (index >= bits.size()) return false;
    return (bits[index] & (0x80u >> (column % 8))) != 0;
}

void RasterImage::SetDot(std::uint32_t column, std::uint32_t row, bool black) {
    if (column >= width || row >= height) return;
    const std::size_t index = static_cast<std::size_t>(row) * BytesPerRow() + column / 8;
    if (index >= bits.size()) return;
    const auto mask = static_cast<std::uint8_t>(0x80u >> (column % 8));
    if (black)
        bits[index] |= mask;
    else
        bits[index] &= static_cast<std::uint8_t>(~mask);
}

void RasterImage::Scale(std::uint32_t w, std::uint32_t h) {
    if (w == 0 || (w == width && h == height)) return;
    // An empty image has no dots to sample (and no ratio to keep).
    if (IsEmpty()) return;
    // The ratio kept, with at least one row (a 513 x 1 rule to 512 stays a
    // rule).
    if (h == 0) h = std::max<std::uint32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(w) * height / width), 1);
    RasterImage scaled(w, h);
    const std::size_t from = BytesPerRow();
    const std::size_t to = scaled.BytesPerRow();
    if (bits.size() < ByteCount(width, height)) {
        // A short buffer reads white past its end: dot by dot.
        for (std::uint32_t i = 0; i < h; ++i) {
            const auto row = static_cast<std::uint32_t>(static_cast<std::uint64_t>(i) * height / h);
            for (std::uint32_t j = 0; j < w; ++j) {
                const auto column = static_cast<std::uint32_t>(static_cast<std::uint64_t>(j) * width / w);
                if (Dot(column, row)) scaled.SetDot(j, i);
            }
        }
        *this = std::move(scaled);
        return;
    }
    // Nearest neighbour: target column j samples column j * width / w, row i
    // samples row i * height / h. The column map is worked out once, and a
    // target row that samples the same row as the one above is a copy of it.
    std::vector<std::uint32_t> columns(w);
    for (std::uint32_t j = 0; j < w; ++j)
        columns[j] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(j) * width / w);
    std::uint32_t previous = height;  // no row yet
    for (std::uint32_t i = 0; i < h; ++i) {
        const auto row = static_cast<std::uint32_t>(static_cast<std::uint64_t>(i) * height / h);
        std::uint8_t* out = scaled.bits.data() + static_cast<std::size_t>(i) * to;
        if (row == previous) {
            std::copy(out - to, out, out);
            continue;
        }
        previous = row;
        const std::uint8_t* in = bits.data() + static_cast<std::size_t>(row) * from;
        if (w == 2 * width) {
            // Dots past the width in the last byte are not part of the image.
            const auto last = static_cast<std::uint8_t>(width % 8 == 0 ? 0xFF : 0xFF << (8 - width % 8));
            for (std::size_t b = 0; b < from; ++b) {
                const std::uint16_t pair = kDoubled[b + 1 < from ? in[b] : in[b] & last];
                out[2 * b] = static_cast<std::uint8_t>(pair >> 8);
                if (2 * b + 1 < to) out[2 * b + 1] = static_cast<std::uint8_t>(pair);
            }
            continue;
        }
        if (w % width == 0 && w / width <= 32) {
            // A whole enlargement (bar codes, PDF417, QR codes): each source
            // dot becomes a run of k target dots.
            const std::uint32_t k = w / width;
            const std::uint64_t run = (std::uint64_t{1} << k) - 1;
            std::uint64_t pending = 0;
            std::uint32_t count = 0;  // bits in pending
            std::uint8_t* at = out;
            for (std::uint32_t c = 0; c < width; ++c) {
                pending = (pending << k) | (((in[c / 8] >> (7 - c % 8)) & 1u) != 0 ? run : 0);
                for (count += k; count >= 8; count -= 8)
                    *at++ = static_cast<std::uint8_t>(pending >> (count - 8));
            }
            if (count > 0) *at = static_cast<std::uint8_t>(pending << (8 - count));
            continue;
        }
        // Eight target dots gathered at a time, then stored as one byte.
        unsigned byte = 0;
        for (std::uint32_t j = 0; j < w; ++j) {
            const std::uint32_t c = columns[j];
            byte = (byte << 1) | ((in[c / 8] >> (7 - c % 8)) & 1u);
            if (j % 8 == 7) {
                out[j / 8] = static_cast<std::uint8_t>(byte);
                byte = 0;
            }
        }
        if (w % 8 != 0) out[w / 8] = static_cast<std::uint8_t>(byte << (8 - w % 8));
    }
    *this = std::move(scaled);
}

void RasterImage::ExtendCanvas(int w, int h) {
    const auto newWidth = static_cast<std::uint32_t>(std::max(w, 0));
    const auto newHeight = static_cast<std::uint32_t>(std::max(h, 0));
    RasterImage canvas(newWidth, newHeight);
    const std::uint32_t columns = std::min(width, newWidth);
    for (std::uint32_t row = 0; row < height && row + kCanvasTopRows < newHeight; ++row)
        for (std::uint32_t column = 0; column < columns; ++column)
            if (Dot(column, row)) canvas.SetDot(column, row + kCanvasTopRows);
    *this = std::move(canvas);
}

}  // namespace Palvo::Printer
