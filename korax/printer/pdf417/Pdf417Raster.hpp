#pragma once
// A PDF417 symbol as a one-bit raster.

#include <string>

#include "korax/printer/image/RasterImage.hpp"

namespace Palvo::Printer {

struct Pdf417Request {
    std::string text;     // encoded up to its first zero byte
    int errorLevel = 0;   // 0..8; used with the encoder's option 0x10
    int options = 0;      // the encoder's option bits
    int scale = 1;        // dots per module, across and down
    int rowHeight = 3;    // modules per code row, before the scale
};

// Encodes the text (aspect ratio 0.5, rows 3 modules high for the sizing)
// and draws each code row rowHeight dots high, then enlarges the whole by
// the scale. False, and out unchanged, when the encoder refuses the text, or
// when the scale or the row height is outside 1..16.
[[nodiscard]] bool Pdf417ToRaster(const Pdf417Request& request, RasterImage& out);

}  // namespace Palvo::Printer
