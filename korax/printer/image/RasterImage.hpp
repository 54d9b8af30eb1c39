#pragma once
// The one-bit raster image a driver prints.

#include <cstdint>
#include <vector>

namespace Palvo::Printer {

// Rows follow one another, each (width + 7) / 8 bytes; the most significant
// bit of a byte is the leftmost dot and 1 is black. A raster made in column
// order (stored images) holds instead columns of `height` bits each, the
// height then being a multiple of 8.
struct RasterImage {
    std::vector<std::uint8_t> bits;
    std::uint32_t width = 0;   // dots
    std::uint32_t height = 0;  // rows

    RasterImage() = default;
    // width x height white dots.
    RasterImage(std::uint32_t width, std::uint32_t height);

    [[nodiscard]] std::uint32_t BytesPerRow() const { return (width + 7) / 8; }
    [[nodiscard]] bool IsEmpty() const { return width == 0 || height == 0; }

    // Row-order dot access; out-of-range dots read white and are not stored.
    [[nodiscard]] bool Dot(std::uint32_t column, std::uint32_t row) const;
    void SetDot(std::uint32_t column, std::uint32_t row, bool black = true);

    // Nearest-neighbour resize to w x h (h == 0: keep the aspect ratio).
    // Nothing when w is 0 or the size is already w x h.
    void Scale(std::uint32_t w, std::uint32_t h);

    // A white w x h canvas receiving the image with its top-left corner
    // 24 rows down, clipped to the new size.
    void ExtendCanvas(int w, int h);

    [[nodiscard]] bool operator==(const RasterImage&) const = default;
};

}  // namespace Palvo::Printer
