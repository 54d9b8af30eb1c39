#pragma once
// The fixed figures of a printer model: resolutions, printable width, output
// burst sizes and the font list.

#include <array>

namespace Palvo::Printer {

// One font of a model. Unused entries are all zero (null name).
struct FontMetrics {
    const char* name = nullptr;  // static text
    int width = 0;               // dots
    int height = 0;              // dots
    int ascent = 0;              // dots

    [[nodiscard]] bool operator==(const FontMetrics&) const = default;
};

inline constexpr int kFontSlots = 16;

struct ModelFigures {
    int horizontalResolution = 0;  // dots per inch across
    int verticalResolution = 0;    // dots per inch down
    int resolution = 0;            // dots per inch used for every conversion
    int dotsPerLine = 0;           // printable width in dots
    int linesPerBurst = 0;         // rows the raster thread hands over at a time
    int linesPerRasterCommand = 0; // rows per GS v 0 command of a burst
    std::array<FontMetrics, kFontSlots> fonts{};  // entry k describes font k
};

}  // namespace Palvo::Printer
