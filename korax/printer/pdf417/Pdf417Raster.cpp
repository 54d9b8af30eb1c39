#include "korax/printer/pdf417/Pdf417Raster.hpp"

#include <algorithm>

#include "korax/printer/Driver.hpp"
#include "korax/printer/pdf417/Pdf417.hpp"

namespace Palvo::Printer {

namespace {

// Fixed sizing inputs of the encoder: symbol height / width and the row
// height in module widths that the aspect computation assumes.
constexpr float kAspectRatio = 0.5f;
constexpr float kSizingRowHeight = 3.0f;

// Above these a symbol fits no paper; they also bound the raster (at most
// 579 x 16 dots across and 90 x 16 x 16 rows down, about 26 MB).
constexpr int kMaxScale = 16;
constexpr int kMaxRowHeight = 16;

}  // namespace

bool Pdf417ToRaster(const Pdf417Request& request, RasterImage& out) {
    if (request.scale < 1 || request.scale > kMaxScale) return false;
    if (request.rowHeight < 1 || request.rowHeight > kMaxRowHeight) return false;

    Pdf417Parameters parameters;
    parameters.text = request.text.c_str();
    parameters.textLength = -1;  // up to the first zero byte
    parameters.errorLevel = request.errorLevel;
    parameters.options = request.options;
    parameters.aspectRatio = kAspectRatio;
    parameters.rowHeight = kSizingRowHeight;
    EncodePdf417(parameters);
    if (parameters.error != Pdf417Error::None || parameters.bitColumns <= 0) return false;

    const auto width = static_cast<std::uint32_t>(parameters.bitColumns);
    const std::size_t bytesPerRow = (width + 7) / 8;
    const std::size_t codeRows = parameters.bitmap.size() / bytesPerRow;
    const auto repeat = static_cast<std::uint32_t>(request.rowHeight);
    RasterImage raster(width, static_cast<std::uint32_t>(codeRows) * repeat);
    for (std::size_t row = 0; row < codeRows; ++row) {
        const auto source = parameters.bitmap.begin() + static_cast<std::ptrdiff_t>(row * bytesPerRow);
        for (std::uint32_t copy = 0; copy < repeat; ++copy)
            std::copy(source, source + static_cast<std::ptrdiff_t>(bytesPerRow),
                      raster.bits.begin() + static_cast<std::ptrdiff_t>((row * repeat + copy) * bytesPerRow));
    }
    const auto scale = static_cast<std::uint32_t>(request.scale);
    raster.Scale(raster.width * scale, raster.height * scale);
    out = std::move(raster);
    return true;
}

bool Driver::PrintPdf417(const Pdf417Request& request) {
    RasterImage raster;
    if (!Pdf417ToRaster(request, raster)) {
        Drop(Misc::Descarte::PDF417AlemDaCapacidade);
        return false;
    }
    const auto feed = static_cast<unsigned>(request.rowHeight * request.scale);
    FeedDots(feed);
    PrintRaster(0, raster, -1);
    FeedDots(feed);
    return true;
}

}  // namespace Palvo::Printer
