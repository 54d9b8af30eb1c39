/*
 * Reads one dot: the row's start at row times RowBytes(), byte column / 8, bit 7 - column % 8.
 */
#include "tools/printer_simulator/PageImage.hpp"

namespace printer_sim {

bool PageImage::Dot(std::uint32_t column, std::uint32_t row) const
{
    if (column >= width || row >= height)
        return false;
    const std::uint8_t byte = bits[std::size_t{row} * RowBytes() + column / 8];
    return (byte >> (7 - column % 8)) & 1;
}

}  // namespace printer_sim
