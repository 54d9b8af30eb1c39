// A BMP image as an array of 32-bit pixels, and its conversions to black and
// white for printing.
//
// Pixels run row after row from the top row, left to right, whatever the
// order in the file. A pixel holds red, green, blue and a fourth byte (alpha)
// from the least significant byte up (see PixelOf). After ToGreyscale(255) a
// pixel is its grey level 0..255; after a conversion to black and white it is
// kBlack (0) or kWhite (0xFFFFFFFF).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

class Bitmap {
public:
    static constexpr std::uint32_t kBlack = 0;
    static constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

    // The largest image the reader accepts: each side, and the pixel count.
    static constexpr std::uint32_t kMaxSide = 32768;
    static constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 25;

    // The 14-byte file header.
    struct FileHeader {
        std::uint16_t type = 0;  // "BM" read as a little-endian word
        std::uint32_t fileSize = 0;
        std::uint16_t reserved1 = 0;
        std::uint16_t reserved2 = 0;
        std::uint32_t dataOffset = 0;  // from the start of the file
    };

    // The fields of the information header that the reader uses, as read;
    // the masks are the four words after its first 40 bytes.
    struct InfoHeader {
        std::uint32_t size = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;  // positive: rows stored bottom-up
        std::uint16_t planes = 0;
        std::uint16_t bitCount = 0;
        std::uint32_t compression = 0;
        std::uint32_t imageSize = 0;
        std::int32_t xPixelsPerMetre = 0;
        std::int32_t yPixelsPerMetre = 0;
        std::uint32_t coloursUsed = 0;
        std::uint32_t coloursImportant = 0;
        std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
    };

    [[nodiscard]] static constexpr std::uint32_t PixelOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                           std::uint8_t alpha) {
        return std::uint32_t{red} | std::uint32_t{green} << 8 | std::uint32_t{blue} << 16 |
               std::uint32_t{alpha} << 24;
    }
    [[nodiscard]] static constexpr std::uint8_t Red(std::uint32_t p) { return static_cast<std::uint8_t>(p); }
    [[nodiscard]] static constexpr std::uint8_t Green(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 8); }
    [[nodiscard]] static constexpr std::uint8_t Blue(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 16); }
    [[nodiscard]] static constexpr std::uint8_t Alpha(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 24); }

    // 0.587 green + 0.299 red + 0.114 blue, truncated.
    [[nodiscard]] static int Luminance(std::uint32_t pixel);

    Bitmap() = default;
    Bitmap(const Bitmap& other) { CopyFrom(other); }
    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(const Bitmap& other) {
        Assign(other);
        return *this;
    }
    Bitmap& operator=(Bitmap&&) noexcept = default;
    ~Bitmap() = default;

    // Everything, the file name included.
    void CopyFrom(const Bitmap& other);
    // Headers and pixels; the file name stays.
    void Assign(const Bitmap& other);
    // No pixels, zeroed headers, no file name.
    void Clear();

    // Reads the BMP file at path; on success path becomes the file name.
    // False when the path names no regular file (a FIFO or a device is never
    // opened) or the file cannot be opened or read as a BMP image.
    [[nodiscard]] bool Load(const char* path);
    // Reads a BMP image from the stream; positions are taken from its start.
    // False, and the image cleared, for a stream in a bad state, a file that
    // is not a BMP image, an unsupported form or a short read.
    [[nodiscard]] bool Read(std::istream& in);

    [[nodiscard]] unsigned Width() const;
    [[nodiscard]] unsigned Height() const;
    [[nodiscard]] unsigned BitCount() const { return info_.bitCount; }
    [[nodiscard]] const FileHeader& File() const { return file_; }
    [[nodiscard]] const InfoHeader& Info() const { return info_; }
    [[nodiscard]] const std::string& FileName() const { return fileName_; }

    [[nodiscard]] std::size_t PixelCount() const { return pixels_.size(); }
    [[nodiscard]] std::span<const std::uint32_t> Pixels() const { return pixels_; }
    [[nodiscard]] std::uint32_t Pixel(unsigned row, unsigned column) const {
        return pixels_[static_cast<std::size_t>(row) * Width() + column];
    }

    // True when every pixel is grey (red = green = blue) and black or white.
    [[nodiscard]] bool IsBlackAndWhite() const;

    // Threshold 255: every pixel becomes its luminance. Otherwise kBlack below
    // the threshold and kWhite at or above it. The bit count becomes 1.
    void ToGreyscale(unsigned threshold);
    // Floyd-Steinberg error diffusion to black and white; brightness 128 keeps
    // the grey levels, smaller values lighten, larger ones darken. The bit
    // count becomes 1.
    void Dither(int brightness);
    // Nearest-neighbour resize to the width, keeping the proportions and at
    // least one row. Nothing for an empty image, a width of 0, or when the
    // result would exceed the limits above.
    void ScaleToWidth(unsigned width);
    void MirrorRows();
    void FlipVertical();

private:
    friend class BmpDecoder;

    FileHeader file_;
    InfoHeader info_;
    std::vector<std::uint32_t> pixels_;
    std::string fileName_;
};
