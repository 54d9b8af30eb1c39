#pragma once
// One printed page (the paper between two cuts) as a one-bit image.

#include <cstdint>
#include <vector>

namespace printer_sim {

// Rows follow one another from the top, each RowBytes() bytes; the most
// significant bit of a byte is the leftmost dot and 1 is black, as in the
// raster images a printer receives.
struct PageImage {
    std::uint32_t width = 0;   // dots
    std::uint32_t height = 0;  // rows
    std::vector<std::uint8_t> bits;

    [[nodiscard]] std::uint32_t RowBytes() const { return (width + 7) / 8; }
    // Out-of-range dots read white.
    [[nodiscard]] bool Dot(std::uint32_t column, std::uint32_t row) const;

    [[nodiscard]] bool operator==(const PageImage&) const = default;
};

}  // namespace printer_sim
