#pragma once
// A one-bit, uncompressed BMP file read a few rows at a time and scaled to a
// width as it is read, so that a picture of any size is printed in memory
// bounded by the printed width: never held whole.
//
// The scaling is Bitmap::ScaleToWidth's nearest neighbour (printed row i,
// column k take the picture's row i * height / h', column k * width / w,
// with h' = w * height / width), except that a picture flatter than one
// printed row still prints one. A set bit is black unless the palette has
// two entries and the first is the darker (Bitmap::Read's rule).

#include <cstdint>
#include <vector>

#include "korax/printer/image/RasterImage.hpp"

namespace Palvo::Printer {

class MonoBitmapFile {
public:
    enum class Error {
        kNone,
        kRead,        // the file could not be read
        kNotBitmap,   // no "BM" file header, or headers cut short
        kNotOneBit,   // another bit count, or a compression
        kBadSize,     // a width or height of 0, or more rows than the file holds
    };

    // Reads and checks the headers of the open file (borrowed; read with
    // pread, from its start, whatever has been read from it before).
    [[nodiscard]] Error Open(int fd);

    [[nodiscard]] std::uint32_t Width() const { return width_; }
    [[nodiscard]] std::uint32_t Height() const { return height_; }
    // The rows the picture takes when printed `width` dots wide.
    [[nodiscard]] std::uint64_t ScaledHeight(std::uint32_t width) const;

    // Rows [first, first + band.height) of the picture printed band.width
    // dots wide, into band (whose size the caller set); false when the file
    // could not be read.
    [[nodiscard]] bool ReadScaled(std::uint64_t first, RasterImage& band);

private:
    // The picture's row (counted from the top) at the columns the printed
    // row takes: its black dots set in row `at` of `out`.
    [[nodiscard]] bool ReadRow(std::uint32_t row, RasterImage& out, std::uint32_t at);

    int fd_ = -1;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    bool bottomUp_ = true;
    bool mirrored_ = false;  // a negative width: rows stored right to left
    bool setBitIsWhite_ = false;
    std::uint64_t dataOffset_ = 0;
    std::uint64_t stride_ = 0;  // bytes per file row, padded to 4
    std::vector<std::uint8_t> chunk_;  // a stretch of the row being read
    std::uint64_t chunkStart_ = 0;     // its first byte's place in the row
};

}  // namespace Palvo::Printer
