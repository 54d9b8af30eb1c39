// Raster printing of the driver base: alignment, stored images and the
// dotted rule.

#include <algorithm>
#include <array>
#include <string>

#include "korax/printer/Driver.hpp"

namespace Palvo::Printer {

namespace {

// The dotted rule is drawn in a buffer of this size; rows that would not fit
// are not drawn, and are a drop.
constexpr std::size_t kRuleBufferSize = 2048;

// How many dots wide a raster prints in a GS v 0 mode: modes 1 and 3
// double every dot across.
[[nodiscard]] long long PrintedWidth(int mode, unsigned width) {
    return static_cast<long long>(width) * ((mode & 1) != 0 ? 2 : 1);
}

enum Alignment : int { kCurrent = -1, kLeft = 0, kCentre = 1, kRight = 2 };

}  // namespace

void Driver::PrintRasterAligned(int mode, unsigned width, unsigned height, const void* rows,
                                int align) {
    if (align == kCurrent) align = justification;
    PrintRasterWithAlignment(mode, width, height, rows, align);
}

void Driver::PrintRasterWithAlignment(int mode, unsigned width, unsigned height,
                                      const void* rows, int align) {
    // The image is placed by the left margin, so the justification is left
    // for the time of the image and both are put back after it.
    const int savedJustification = justification;
    SetJustification(kLeft);
    // Placed by the width it prints at, so that an image printed at double
    // size lands where it would at single size.
    const int margin = leftMargin;
    const long long dots = dotsPerLine;
    const long long printed = PrintedWidth(mode, width);
    if (printed + margin < dots) {
        if (align == kCentre)
            SetLeftMargin(static_cast<int>(margin + (dots - margin - printed) / 2));
        else if (align == kRight)
            SetLeftMargin(static_cast<int>(dots - printed));
    }
    PrintRasterImage(mode, width, height, rows);
    SetLeftMargin(margin);
    SetJustification(savedJustification);
}

void Driver::PrintRaster(int mode, const RasterImage& image, int align) {
    if (image.IsEmpty()) return;
    PrintRasterAligned(mode, image.width, image.height, image.bits.data(), align);
}

void Driver::StoreNVImage(int n, const RasterImage& image) {
    DefineNVImage(n, image.width, image.height, image.bits.data());
}

void Driver::PrintHorizontalLine(unsigned fromDot, unsigned toDot, unsigned thickness) {
    std::array<std::uint8_t, kRuleBufferSize> buffer{};
    const std::size_t bytesPerRow = (static_cast<std::size_t>(toDot) + 7) / 8;
    unsigned rows = 0;
    while (rows < thickness && bytesPerRow > 0 && (rows + 1) * bytesPerRow <= buffer.size()) {
        std::uint8_t* row = buffer.data() + rows * bytesPerRow;
        // A checkered line: in row i the dots whose column has the parity of i.
        for (unsigned column = fromDot; column < toDot; ++column)
            if (column % 2 == rows % 2) row[column / 8] |= static_cast<std::uint8_t>(0x80u >> (column % 8));
        ++rows;
    }
    if (rows < thickness && bytesPerRow > 0)
        Drop(Misc::Descarte::ReguaMaisGrossaQueOQuadro, std::to_string(thickness - rows) + " linhas");
    if (rows > 0)
        PrintRasterAligned(0, static_cast<unsigned>(bytesPerRow * 8), rows, buffer.data(), kLeft);
}

}  // namespace Palvo::Printer
