#pragma once
// A QR code as a one-bit raster.

#include "korax/printer/QRCodeSettings.hpp"
#include "korax/printer/image/RasterImage.hpp"

namespace Palvo::Printer {

// The whole data in 8-bit mode, the smallest version that holds it, the
// settings' error level, no Micro QR; one dot per module enlarged by the
// module size (0: one dot). Empty (0 x 0) when the encoder refuses the data
// (empty data among other causes) or the settings are out of range.
[[nodiscard]] RasterImage QRCodeToRaster(const QRCodeSettings& settings);

}  // namespace Palvo::Printer
