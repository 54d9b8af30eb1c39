#include "korax/printer/image/RasterImage.hpp"

#include <algorithm>

namespace Palvo::Printer {

namespace {

// Rows of the old image sit this far below the top of an extended canvas.
constexpr std::uint32_t kCanvasTopRows = 24;

std::size_t ByteCount(std::uint32_t width, std::uint32_t height) {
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
    if (h == 0) h = static_cast<std::uint32_t>(static_cast<std::uint64_t>(w) * height / width);
    RasterImage scaled(w, h);
    for (std::uint32_t i = 0; i < h; ++i) {
        const auto row = static_cast<std::uint32_t>(static_cast<std::uint64_t>(i) * height / h);
        for (std::uint32_t j = 0; j < w; ++j) {
            const auto column = static_cast<std::uint32_t>(static_cast<std::uint64_t>(j) * width / w);
            if (Dot(column, row)) scaled.SetDot(j, i);
        }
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
