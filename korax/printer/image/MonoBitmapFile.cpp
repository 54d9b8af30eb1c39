/*
 * Reads a one-bit uncompressed BMP straight from a file descriptor into printer bands, scaled,
 * without holding the whole picture. Open checks the headers and records orientation, stride and
 * which bit value is white, and it must come first. ReadScaled then maps each band row to a source
 * row and calls ReadRow, which samples columns from a window of at most kChunkBytes of that file
 * row kept in chunk_. Every read is a pread at an absolute offset, so the descriptor's file
 * position plays no part.
 */
#include "korax/printer/image/MonoBitmapFile.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "korax/printer/image/Bitmap.hpp"

namespace Palvo::Printer {

namespace {

constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint64_t kInfoHeaderSize = 40;  // the fields read here; larger headers hold more
// The most of one file row held at a time: a picture may be far wider than
// the paper.
constexpr std::size_t kChunkBytes = 64 * 1024;

// Reads exactly `size` bytes at `offset`; false when the file ends first or
// a read fails.
[[nodiscard]] bool ReadAt(int fd, std::uint64_t offset, void* into, std::size_t size) {
    auto* out = static_cast<std::uint8_t*>(into);
    while (size > 0) {
        const ssize_t n = ::pread(fd, out, size, static_cast<off_t>(offset));
        // A read interrupted by a signal is retried; a return of 0 means the file ended before
        // size bytes and fails like an error.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

[[nodiscard]] std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

[[nodiscard]] std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

[[nodiscard]] std::int64_t Magnitude(std::uint32_t field) {
    // The field is taken as signed and negated in 64 bits, so 0x80000000 gives 2^31 without
    // overflow.
    const auto value = static_cast<std::int32_t>(field);
    return value < 0 ? -std::int64_t{value} : std::int64_t{value};
}

}  // namespace

MonoBitmapFile::Error MonoBitmapFile::Open(int fd) {
    fd_ = fd;
    std::uint8_t head[kFileHeaderSize + kInfoHeaderSize];
    if (!ReadAt(fd, 0, head, sizeof head)) return Error::kNotBitmap;
    if (head[0] != 'B' || head[1] != 'M') return Error::kNotBitmap;
    dataOffset_ = U32(head + 10);
    const std::uint8_t* info = head + kFileHeaderSize;
    const std::uint32_t infoSize = U32(info);
    if (infoSize < kInfoHeaderSize) return Error::kNotBitmap;
    const std::uint32_t width = U32(info + 4);
    const std::uint32_t height = U32(info + 8);
    if (U16(info + 14) != 1 || U32(info + 16) != 0) return Error::kNotOneBit;
    mirrored_ = static_cast<std::int32_t>(width) < 0;
    bottomUp_ = static_cast<std::int32_t>(height) > 0;
    const std::int64_t w = Magnitude(width), h = Magnitude(height);
    if (w == 0 || h == 0) return Error::kBadSize;
    width_ = static_cast<std::uint32_t>(w);
    height_ = static_cast<std::uint32_t>(h);
    // Rows are padded to whole 32-bit words, so width 100 needs 13 bytes and takes 16.
    stride_ = (std::uint64_t{width_} + 31) / 32 * 4;

    struct stat status {};
    if (::fstat(fd, &status) != 0) return Error::kRead;
    // The file must hold every padded row before any is read, so a short file is refused here
    // rather than partway through printing.
    if (dataOffset_ + stride_ * height_ > static_cast<std::uint64_t>(status.st_size)) return Error::kBadSize;

    // Bitmap::Read's palette: colours-used 0, or room for exactly two
    // entries, means two; no more than the room before the pixels holds.
    const std::uint64_t paletteStart = kFileHeaderSize + infoSize;
    // A data offset at or inside the headers leaves no room and so no palette, and setBitIsWhite_
    // then stays false, so set bits print black.
    const std::uint64_t room = dataOffset_ > paletteStart ? (dataOffset_ - paletteStart) / 4 : 0;
    std::uint32_t used = U32(info + 32);
    if (used == 0 || room == 2) used = 2;
    const auto entries = static_cast<std::size_t>(std::min<std::uint64_t>({used, 2, room}));
    setBitIsWhite_ = false;
    if (entries == 2) {
        std::uint8_t palette[8];
        if (!ReadAt(fd, paletteStart, palette, sizeof palette)) return Error::kRead;
        const auto colour = [&](int i) {
            return Bitmap::PixelOf(palette[4 * i + 2], palette[4 * i + 1], palette[4 * i], palette[4 * i + 3]);
        };
        setBitIsWhite_ = Bitmap::Luminance(colour(0)) < Bitmap::Luminance(colour(1));
    }
    chunkStart_ = 0;
    chunk_.clear();
    return Error::kNone;
}

std::uint64_t MonoBitmapFile::ScaledHeight(std::uint32_t width) const {
    if (width_ == 0) return 0;
    return std::max<std::uint64_t>(1, std::uint64_t{width} * height_ / width_);
}

bool MonoBitmapFile::ReadScaled(std::uint64_t first, RasterImage& band) {
    const std::uint64_t scaled = ScaledHeight(band.width);
    band.bits.assign(std::size_t{band.BytesPerRow()} * band.height, 0);
    // All ones matches no row, so the first band row is always read.
    std::uint64_t previous = ~std::uint64_t{0};
    for (std::uint32_t i = 0; i < band.height; ++i) {
        // Band row i is scaled row first + i. A 100-row picture scaled to 200 gives source rows 0,
        // 0, 1, 1, and so on.
        const std::uint64_t row = (first + i) * height_ / scaled;
        if (row >= height_) return false;
        if (row == previous) {
            // An enlarged picture repeats its rows.
            const std::size_t bytes = band.BytesPerRow();
            std::memcpy(band.bits.data() + i * bytes, band.bits.data() + (i - 1) * bytes, bytes);
            continue;
        }
        if (!ReadRow(static_cast<std::uint32_t>(row), band, i)) return false;
        previous = row;
    }
    return true;
}

bool MonoBitmapFile::ReadRow(std::uint32_t row, RasterImage& out, std::uint32_t at) {
    // Bottom-up files store the top row last.
    const std::uint64_t fileRow = bottomUp_ ? height_ - 1 - row : row;
    const std::uint64_t base = dataOffset_ + fileRow * stride_;
    // The bytes that hold pixels, without padding, bound the window, so it never reaches into the
    // padding or the next row.
    const std::uint64_t rowBytes = (std::uint64_t{width_} + 7) / 8;
    chunk_.clear();  // another row
    for (std::uint32_t k = 0; k < out.width; ++k) {
        // Takes the nearest source column, counted from the right when the file row is mirrored.
        std::uint64_t column = std::uint64_t{k} * width_ / out.width;
        if (mirrored_) column = width_ - 1 - column;
        const std::uint64_t byte = column / 8;
        if (chunk_.empty() || byte < chunkStart_ || byte >= chunkStart_ + chunk_.size()) {
            // The stretch that holds the byte and the ones the next columns
            // take: after it, or before it in a mirrored row.
            const std::uint64_t start = mirrored_ ? (byte + 1 > kChunkBytes ? byte + 1 - kChunkBytes : 0) : byte;
            const std::uint64_t end = std::min<std::uint64_t>(rowBytes, start + kChunkBytes);
            chunk_.resize(static_cast<std::size_t>(end - start));
            chunkStart_ = start;
            if (!ReadAt(fd_, base + start, chunk_.data(), chunk_.size())) {
                chunk_.clear();
                return false;
            }
        }
        // Column 0 is the high bit of byte 0, and column 10 is bit 5 of byte 1.
        const bool set = (chunk_[static_cast<std::size_t>(byte - chunkStart_)] >> (7 - column % 8) & 1) != 0;
        // A dot goes where the pixel is black: on a set bit when set bits are black, and on a
        // clear bit otherwise.
        if (set != setBitIsWhite_) out.SetDot(k, at);
    }
    return true;
}

}  // namespace Palvo::Printer
