/*
 * Encodes the settings' data as a QR symbol with libqrencode at the chosen error level, sets one
 * dot per dark module, then scales the square by the module size. An error level outside 0 to 3, a
 * module size above 16, empty data or a failed encoding each give an empty raster, which the
 * driver treats as a symbol beyond capacity.
 */
#include "korax/printer/QRCodeRaster.hpp"

#include <qrencode.h>

#include <memory>

namespace Palvo::Printer {

namespace {

// The largest symbol side a module size may give: 177 modules of the
// largest version times 16 dots (the settings file accepts 1 to 16).
constexpr int kMaxModuleSize = 16;

struct QRcodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

// Indexed by errorLevel, already checked to be 0 to 3: 0 is L, 1 M, 2 Q, 3 H.
constexpr QRecLevel kLevels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};

}  // namespace

RasterImage QRCodeToRaster(const QRCodeSettings& settings) {
    if (settings.errorLevel < 0 || settings.errorLevel > 3) return {};
    if (settings.moduleSize > kMaxModuleSize) return {};
    if (settings.data.empty()) return {};
    // Version 0 lets the library pick the smallest version that holds the data.
    const std::unique_ptr<QRcode, QRcodeFree> code(QRcode_encodeData(
        static_cast<int>(settings.data.size()),
        reinterpret_cast<const unsigned char*>(settings.data.data()), 0,
        kLevels[settings.errorLevel]));
    if (!code || code->width <= 0) return {};

    const auto side = static_cast<std::uint32_t>(code->width);
    RasterImage raster(side, side);
    const unsigned char* module = code->data;
    for (std::uint32_t row = 0; row < side; ++row)
        for (std::uint32_t column = 0; column < side; ++column, ++module)
            if (*module & 1) raster.SetDot(column, row);
    // A 21-module symbol at module size 4 becomes 84 by 84 dots; size 0 keeps one dot per module.
    if (settings.moduleSize > 0) {
        const auto size = static_cast<std::uint32_t>(settings.moduleSize) * side;
        raster.Scale(size, size);
    }
    return raster;
}

}  // namespace Palvo::Printer
