// The PDF417 encoder. The input's front holds the parameters, each taken
// whole from its bytes so that values inside and far outside their ranges
// come up alike: options, error level, rows and columns (signed bytes), the
// aspect ratio and row height (raw floats: negative, infinite, not a
// number), whether the text runs to its first zero byte, and the scale and
// row height of the raster (from a table); the rest is the text or, with option 0x40, the
// caller's codewords as little-endian words after their count. A symbol the
// encoder draws has the ISO/IEC 15438 shape; the raster of the markup's
// request is made from the same text.
#include <bit>
#include <iostream>
#include <string>

#include "fuzz/FuzzTarget.hpp"
#include "korax/printer/pdf417/Pdf417.hpp"
#include "korax/printer/pdf417/Pdf417Raster.hpp"

namespace {

// Scale and row height of the raster: the markup's, the ends of 1..16 and
// just past them (any other value is refused as these are). The scale
// stops at 2: a larger one only enlarges the same raster, at a cost that
// would slow every run down.
constexpr int kScales[] = {2, 1, 0, 17, -1};
constexpr int kRowHeights[] = {3, 1, 16, 0, 17, -1};

void CheckSymbol(const Pdf417Parameters& p) {
    if (p.error != Pdf417Error::None) {
        fuzz::Require(p.bitmap.empty(), "a refused symbol has no bitmap");
        return;
    }
    fuzz::Require(p.rows >= 3 && p.rows <= 90 && p.columns >= 1 && p.columns <= 30, "rows 3..90, columns 1..30");
    fuzz::Require(p.rows * p.columns <= kPdf417MaxCodewords, "at most 928 codewords");
    fuzz::Require(p.errorLevel >= 0 && p.errorLevel <= 8, "error level 0..8");
    fuzz::Require(p.codewordCount + (2 << p.errorLevel) == p.rows * p.columns,
                  "data, padding and error correction fill the symbol");
    fuzz::Require(p.codewords[0] == p.codewordCount, "codeword 0 counts the data and padding");
    fuzz::Require(p.bitColumns == 17 * p.columns + 69, "17 modules a codeword, 69 around them");
    fuzz::Require(p.bitmap.size() == static_cast<std::size_t>((p.bitColumns - 1) / 8 + 1) * p.rows,
                  "the bitmap holds every row");
}

}  // namespace

// The raster path traces its segments on the standard output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Silence(std::cout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    Pdf417Parameters p;
    p.trace = nullptr;
    p.options = input.Byte();
    p.errorLevel = static_cast<std::int8_t>(input.Byte());
    p.rows = static_cast<std::int8_t>(input.Byte());
    p.columns = static_cast<std::int8_t>(input.Byte());
    p.aspectRatio = std::bit_cast<float>(input.DoubleWord());
    p.rowHeight = std::bit_cast<float>(input.DoubleWord());
    const bool upToZero = input.Bit();
    const int scale = input.Pick(kScales);
    const int rasterRowHeight = input.Pick(kRowHeights);

    std::string text;
    if ((p.options & Pdf417Option::GivenCodewords) != 0) {
        p.codewordCount = input.Word();
        for (std::size_t i = 0; i < p.codewords.size(); ++i) p.codewords[i] = input.Word();
    } else {
        text = std::string(input.Rest());  // ends in a zero byte for the -1 length
        p.text = text.c_str();
        p.textLength = upToZero ? -1 : static_cast<int>(text.size());
    }
    EncodePdf417(p);
    CheckSymbol(p);

    Palvo::Printer::Pdf417Request request;
    request.text = text;
    request.errorLevel = p.errorLevel;
    request.options = p.options & ~Pdf417Option::GivenCodewords;
    request.scale = scale;
    request.rowHeight = rasterRowHeight;
    Palvo::Printer::RasterImage raster;
    if (Palvo::Printer::Pdf417ToRaster(request, raster)) {
        fuzz::Require(scale >= 1 && scale <= 16 && rasterRowHeight >= 1 && rasterRowHeight <= 16,
                      "a raster only for scale and row height 1..16");
        fuzz::Require(raster.bits.size() == std::size_t{raster.BytesPerRow()} * raster.height,
                      "the raster holds its rows");
    }
    return 0;
}
