// The BMP reader behind Bitmap::Read and Bitmap::Load.
//
// Everything in a BMP file comes from outside: sizes are computed in 64
// bits, the image is bounded (Bitmap::kMaxSide, Bitmap::kMaxPixels) and by
// the data the file holds before anything is allocated, and a file that ends
// before the data its headers announce is refused.
#include <algorithm>
#include <bit>
#include <fcntl.h>

#include <istream>

#include "korax/printer/image/Bitmap.hpp"
#include "platform/file/FileStream.hpp"
#include "platform/file/RegularFile.hpp"

namespace {

constexpr std::uint16_t kTypeBM = 0x4D42;  // "BM" as a little-endian word
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderRead = 108;  // the largest header the reader knows
constexpr std::uint32_t kMinInfoHeader = 40;  // the fields the reader uses
constexpr std::size_t kMaskOffset = 40;       // the four masks follow the first 40 bytes

enum Compression : std::uint32_t { kNone = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// The most pixels two bytes of run-length 8 data code: a run of 255.
constexpr std::uint64_t kRle8MaxPixelsPerPair = 255;

[[nodiscard]] std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
[[nodiscard]] std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
[[nodiscard]] std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

[[nodiscard]] std::uint64_t Magnitude(std::int32_t v) {
    return static_cast<std::uint64_t>(v < 0 ? -static_cast<std::int64_t>(v) : v);
}

// Palette entries for a bit count: 2, 16, 256, or none.
[[nodiscard]] std::uint32_t FullPaletteSize(unsigned bitCount) {
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

[[nodiscard]] bool SupportedForm(std::uint32_t compression, unsigned bitCount) {
    switch (compression) {
    case kNone:
        return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
               bitCount == 32;
    case kRle8: return bitCount == 8;
    case kBitFields: return bitCount == 16 || bitCount == 32;
    default: return false;  // run-length 4 among them
    }
}

// One colour component through a bit-field mask, brought to 8 bits: a wide
// field loses its low bits, a narrow one is shifted up and, when not zero,
// filled with ones below (5-bit 31 gives 255, 5-bit 1 gives 15).
struct FieldMask {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit FieldMask(std::uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}

    [[nodiscard]] std::uint8_t operator()(std::uint32_t value) const {
        if (bits == 0) return 0;
        std::uint32_t c = (value & mask) >> shift;
        if (bits >= 9) {
            c >>= bits - 8;
        } else {
            c <<= 8 - bits;
            if (c != 0) c |= (1u << (8 - bits)) - 1;
        }
        return static_cast<std::uint8_t>(c);
    }
};

}  // namespace

// Holds the stream and the state of one read; friend of Bitmap.
class BmpDecoder {
public:
    BmpDecoder(Bitmap& image, std::istream& in) : image_(image), in_(in) {}

    [[nodiscard]] bool Run() {
        if (!ReadHeaders() || !ReadPalette()) return false;
        if (!Position(image_.file_.dataOffset)) return false;
        image_.pixels_.assign(static_cast<std::size_t>(width_ * height_), 0);
        bool ok = false;
        switch (image_.info_.compression) {
        case kNone: ok = ReadRows(); break;
        case kRle8: ok = ReadRle8(); break;
        case kBitFields: ok = ReadBitFields(); break;
        }
        if (!ok) return false;
        if (image_.info_.width < 0) image_.MirrorRows();
        if (image_.info_.height > 0) image_.FlipVertical();
        return true;
    }

private:
    // Reads exactly n bytes, or fails.
    [[nodiscard]] bool ReadExactly(std::uint8_t* into, std::size_t n) {
        in_.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(n));
        return static_cast<std::size_t>(in_.gcount()) == n;
    }

    [[nodiscard]] bool Position(std::uint64_t offset) {
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
        return !in_.fail();
    }

    [[nodiscard]] bool ReadHeaders() {
        in_.seekg(0, std::ios::end);
        const std::streamoff end = in_.tellg();
        streamSize_ = end >= 0 ? static_cast<std::uint64_t>(end) : 0;
        sizeKnown_ = end >= 0;
        if (!Position(0)) return false;

        std::array<std::uint8_t, kFileHeaderSize> fh{};
        if (!ReadExactly(fh.data(), fh.size())) return false;
        Bitmap::FileHeader& file = image_.file_;
        file.type = U16(&fh[0]);
        file.fileSize = U32(&fh[2]);
        file.reserved1 = U16(&fh[6]);
        file.reserved2 = U16(&fh[8]);
        file.dataOffset = U32(&fh[10]);
        if (file.type != kTypeBM) return false;

        // The largest header is read whole; a smaller one is followed by its
        // masks or palette, which may end the file before 108 bytes.
        std::array<std::uint8_t, kInfoHeaderRead> ih{};
        in_.read(reinterpret_cast<char*>(ih.data()), ih.size());
        const auto got = static_cast<std::size_t>(in_.gcount());
        Bitmap::InfoHeader& info = image_.info_;
        info.size = U32(&ih[0]);
        if (info.size < kMinInfoHeader || got < std::min<std::size_t>(info.size, kInfoHeaderRead)) return false;
        info.width = I32(&ih[4]);
        info.height = I32(&ih[8]);
        info.planes = U16(&ih[12]);
        info.bitCount = U16(&ih[14]);
        info.compression = U32(&ih[16]);
        info.imageSize = U32(&ih[20]);
        info.xPixelsPerMetre = I32(&ih[24]);
        info.yPixelsPerMetre = I32(&ih[28]);
        info.coloursUsed = U32(&ih[32]);
        info.coloursImportant = U32(&ih[36]);
        // A mask word counts only when the file holds it before the pixels
        // (a 40-byte header with three masks leaves the alpha mask 0).
        for (std::size_t i = 0; i < info.masks.size(); ++i) {
            const std::size_t at = kMaskOffset + 4 * i;
            if (at + 4 <= got && kFileHeaderSize + at + 4 <= file.dataOffset) info.masks[i] = U32(&ih[at]);
        }

        // The pixel data follows the headers; data said to start inside them
        // (or a header said to run past it) is damage.
        if (std::uint64_t{file.dataOffset} < kFileHeaderSize + std::uint64_t{info.size}) return false;

        width_ = Magnitude(info.width);
        height_ = Magnitude(info.height);
        if (width_ > Bitmap::kMaxSide || height_ > Bitmap::kMaxSide || width_ * height_ > Bitmap::kMaxPixels)
            return false;
        if (!SupportedForm(info.compression, info.bitCount)) return false;
        rowBytes_ = (info.bitCount * width_ + 31) / 32 * 4;
        // An image that its data cannot fill is refused before the pixel
        // array is allocated: rows that cannot be in the stream, or more
        // pixels than the run-length data can code (a few bytes must not
        // make the whole image's work).
        if (sizeKnown_) {
            if (file.dataOffset > streamSize_) return false;
            const std::uint64_t data = streamSize_ - file.dataOffset;
            if (info.compression == kRle8 ? width_ * height_ > kRle8MaxPixelsPerPair * (data / 2)
                                          : rowBytes_ * height_ > data)
                return false;
        }
        return true;
    }

    // Colours-used 0 means the full palette of the bit depth. The palette
    // lies between the headers and the pixel data, so no more entries than
    // that room holds are read (a gap or a colour profile there is not
    // palette, and the pixels never are); the entries a short palette lacks
    // stay black.
    [[nodiscard]] bool ReadPalette() {
        Bitmap::InfoHeader& info = image_.info_;
        const std::uint32_t full = FullPaletteSize(info.bitCount);
        const std::uint64_t room =
            (image_.file_.dataOffset - kFileHeaderSize - std::uint64_t{info.size}) / 4;
        if (info.coloursUsed == 0 || room == full) info.coloursUsed = full;
        const auto entries = static_cast<std::uint32_t>(std::min<std::uint64_t>({info.coloursUsed, full, room}));
        if (entries == 0) return true;
        if (!Position(std::uint64_t{kFileHeaderSize} + info.size)) return false;
        std::array<std::uint8_t, 4 * 256> raw{};
        if (!ReadExactly(raw.data(), 4 * std::size_t{entries})) return false;
        for (std::size_t i = 0; i < entries; ++i)
            palette_[i] = Bitmap::PixelOf(raw[4 * i + 2], raw[4 * i + 1], raw[4 * i], raw[4 * i + 3]);
        // A two-colour palette that runs dark to light makes set bits white.
        setBitIsWhite_ = entries == 2 && Bitmap::Luminance(palette_[0]) < Bitmap::Luminance(palette_[1]);
        return true;
    }

    [[nodiscard]] std::uint32_t* Row(std::uint64_t r) { return image_.pixels_.data() + r * width_; }

    template <typename DecodeRow>
    [[nodiscard]] bool EachRow(DecodeRow decode) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes_));
        for (std::uint64_t r = 0; r < height_; ++r) {
            if (!ReadExactly(row.data(), row.size())) return false;
            decode(row.data(), Row(r));
        }
        return true;
    }

    [[nodiscard]] bool ReadRows() {
        const std::size_t w = static_cast<std::size_t>(width_);
        switch (image_.info_.bitCount) {
        case 1: {
            const std::uint32_t set = setBitIsWhite_ ? Bitmap::PixelOf(255, 255, 255, 0) : Bitmap::PixelOf(0, 0, 0, 0);
            const std::uint32_t clear = setBitIsWhite_ ? Bitmap::PixelOf(0, 0, 0, 0) : Bitmap::PixelOf(255, 255, 255, 0);
            return EachRow([&](const std::uint8_t* in, std::uint32_t* out) {
                for (std::size_t x = 0; x < w; ++x) out[x] = (in[x / 8] & (0x80 >> (x % 8))) ? set : clear;
            });
        }
        case 4:
            return EachRow([&](const std::uint8_t* in, std::uint32_t* out) {
                for (std::size_t x = 0; x < w; ++x) out[x] = palette_[(x % 2 == 0) ? in[x / 2] >> 4 : in[x / 2] & 0x0F];
            });
        case 8:
            return EachRow([&](const std::uint8_t* in, std::uint32_t* out) {
                for (std::size_t x = 0; x < w; ++x) out[x] = palette_[in[x]];
            });
        case 16:
            return EachRow([&](const std::uint8_t* in, std::uint32_t* out) {
                for (std::size_t x = 0; x < w; ++x) {
                    const std::uint16_t v = U16(in + 2 * x);
                    out[x] = Bitmap::PixelOf(static_cast<std::uint8_t>((v >> 10 & 31) << 3),
                                             static_cast<std::uint8_t>((v >> 5 & 31) << 3),
                                             static_cast<std::uint8_t>((v & 31) << 3), 255);
                }
            });
        case 24:
            return EachRow([&](const std::uint8_t* in, std::uint32_t* out) {
                for (std::size_t x = 0; x < w; ++x, in += 3) out[x] = Bitmap::PixelOf(in[2], in[1], in[0], 255);
            });
        case 32:
            return EachRow([&](const std::uint8_t* in, std::uint32_t* out) {
                for (std::size_t x = 0; x < w; ++x, in += 4) out[x] = Bitmap::PixelOf(in[2], in[1], in[0], in[3]);
            });
        }
        return false;
    }

    [[nodiscard]] bool ReadBitFields() {
        const auto& m = image_.info_.masks;
        const FieldMask red(m[0]), green(m[1]), blue(m[2]), alpha(m[3]);
        const std::size_t w = static_cast<std::size_t>(width_);
        const bool wide = image_.info_.bitCount == 32;
        return EachRow([&](const std::uint8_t* in, std::uint32_t* out) {
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint32_t v = wide ? U32(in + 4 * x) : U16(in + 2 * x);
                out[x] = Bitmap::PixelOf(red(v), green(v), blue(v), alpha(v));
            }
        });
    }

    // Next byte of the run-length data, or -1 at the end of the stream.
    [[nodiscard]] int Next() {
        const auto c = in_.rdbuf()->sbumpc();
        if (c == std::char_traits<char>::eof()) return -1;
        ++position_;
        return std::char_traits<char>::to_int_type(static_cast<char>(c)) & 0xFF;
    }

    void Store(std::int64_t row, std::int64_t col, std::uint32_t pixel) {
        if (row >= 0 && col >= 0 && static_cast<std::uint64_t>(row) < height_ && static_cast<std::uint64_t>(col) < width_)
            Row(static_cast<std::uint64_t>(row))[col] = pixel;
    }

    // Pairs (count, value) until the end of the stream or of the image:
    // count > 0 repeats a colour; count 0 escapes: 0 ends the line, 1 the
    // image, 2 moves by two signed bytes, 3 or more copies that many indexes
    // and then skips a byte at an odd position. A pair cut short by the end
    // of the stream is a short read.
    [[nodiscard]] bool ReadRle8() {
        position_ = image_.file_.dataOffset;
        std::int64_t row = 0, col = 0;
        for (bool first = true;; first = false) {
            const int count = Next();
            if (count < 0) return !first;
            const int value = Next();
            if (value < 0) return false;
            if (count > 0) {
                for (int i = 0; i < count; ++i) Store(row, col++, palette_[static_cast<std::size_t>(value)]);
                continue;
            }
            switch (value) {
            case 0: ++row; col = 0; break;
            case 1: return true;
            case 2: {
                const int dx = Next();
                const int dy = Next();
                if (dx < 0 || dy < 0) return false;
                col += static_cast<std::int8_t>(dx);
                row += static_cast<std::int8_t>(dy);
                break;
            }
            default:
                for (int i = 0; i < value; ++i) {
                    const int index = Next();
                    if (index < 0) return false;
                    Store(row, col++, palette_[static_cast<std::size_t>(index)]);
                }
                // result dropped: the pad byte of an odd run; a stream that ends there ends the image at the next read.
                if (position_ % 2 != 0) (void)Next();
                break;
            }
        }
    }

    Bitmap& image_;
    std::istream& in_;
    std::uint64_t streamSize_ = 0;
    bool sizeKnown_ = false;
    std::uint64_t width_ = 0;
    std::uint64_t height_ = 0;
    std::uint64_t rowBytes_ = 0;
    std::uint64_t position_ = 0;
    std::array<std::uint32_t, 256> palette_{};  // entries not in the file are black
    bool setBitIsWhite_ = false;
};

bool Bitmap::Read(std::istream& in) {
    Clear();
    if (!in.good()) return false;
    if (!BmpDecoder(*this, in).Run()) {
        Clear();
        return false;
    }
    return true;
}

bool Bitmap::Load(const char* path) {
    if (path == nullptr) {
        Clear();
        return false;
    }
    // Only a regular file can hold an image. Opening anything else could
    // block for good (a FIFO without a writer) or act on a device.
    platform::file::OpenedFile opened = platform::file::OpenRegularFile(path, O_RDONLY);
    if (!opened.Ok()) {
        Clear();
        return false;
    }
    platform::file::FileStream file(std::move(opened.fd));
    if (!Read(file)) return false;
    fileName_ = path;
    return true;
}
