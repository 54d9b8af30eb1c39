// Bitmaps to rasters for the driver base.

#include <algorithm>

#include "korax/printer/Driver.hpp"
#include "korax/printer/image/Bitmap.hpp"

namespace Palvo::Printer {

namespace {

// LimitBrightness keeps brightness in 15..256: 10 becomes 15, 300 and -5 become 256.
constexpr int kMinBrightness = 15;
constexpr int kMaxBrightness = 256;
constexpr unsigned kThreshold = 128;

// Values above the range, negative ones included, darken fully.
[[nodiscard]] int LimitBrightness(int brightness) {
    if (brightness < 0 || brightness > kMaxBrightness) return kMaxBrightness;
    return std::max(brightness, kMinBrightness);
}

// Rounds up to a multiple of 8, so each row fills whole bytes: 13 gives 16, and 16 stays 16.
[[nodiscard]] constexpr std::uint32_t RoundUpTo8(std::uint32_t value) { return (value + 7u) & ~7u; }

}  // namespace

RasterImage Driver::ImageToRaster(Bitmap image, int options, int brightness) const {
    brightness = LimitBrightness(brightness);
    const auto printable = static_cast<std::uint32_t>(std::max(GetPrintableWidth(), 0));
    if (options & RasterOption::kScaleToPrintableWidth) image.ScaleToWidth(printable);
    // With the black-and-white-only option, thresholding applies only to images that are already
    // black and white; any other image is dithered instead.
    if ((options & RasterOption::kThresholdOnlyBlackAndWhite) && (options & RasterOption::kThreshold) &&
        !image.IsBlackAndWhite())
        options &= ~RasterOption::kThreshold;
    // One-bit images are used as they are, with no threshold or dither.
    if (image.BitCount() > 1) {
        if (options & RasterOption::kThreshold)
            image.ToGreyscale(kThreshold);
        else
            image.Dither(brightness);
    }

    // Wider images are cut at the right, and the cut is a drop.
    const std::uint32_t width = std::min<std::uint32_t>(image.Width(), printable);
    if (width < image.Width())
        Drop(Misc::Descarte::ImagemCortadaNaLargura,
             std::to_string(image.Width() - width) + " de " + std::to_string(image.Width()) + " pontos");
    const std::uint32_t height = image.Height();
    const std::uint32_t paddedWidth = RoundUpTo8(width);
    const std::uint32_t paddedHeight = RoundUpTo8(height);
    const bool columnOrder = (options & RasterOption::kColumnOrder) != 0;

    RasterImage raster;
    raster.width = width;
    // In column order each column takes paddedHeight bits, so the reported height is the padded
    // one, while the width stays unpadded.
    raster.height = columnOrder ? paddedHeight : height;
    // Sized from both padded sides, so either bit order fits: 13 by 10 dots takes 16 * 16 / 8 = 32
    // bytes.
    raster.bits.assign(static_cast<std::size_t>(paddedHeight) * paddedWidth / 8, 0);
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            if (image.Pixel(row, column) != Bitmap::kBlack) continue;
            // Row order with width 13 (paddedWidth 16): row 2, column 5 is bit 37, byte 4, mask
            // 0x80 >> 5 = 0x04.
            const std::size_t bit = columnOrder ? static_cast<std::size_t>(column) * paddedHeight + row
                                                : static_cast<std::size_t>(row) * paddedWidth + column;
            raster.bits[bit / 8] |= static_cast<std::uint8_t>(0x80u >> (bit % 8));
        }
    }
    if (options & RasterOption::kInvert)
        for (std::uint8_t& byte : raster.bits) byte = static_cast<std::uint8_t>(~byte);
    return raster;
}

void Driver::PrintBitmap(const Bitmap& image, int options, int align, int brightness) {
    // Mode 0 prints at normal size, one dot per raster bit.
    PrintRaster(0, ImageToRaster(image, options, brightness), align);
}

void Driver::StoreNVBitmap(int n, const Bitmap& image, int options, int brightness) {
    StoreNVImage(n, ImageToRaster(image, options, brightness));
}

}  // namespace Palvo::Printer
