// Pictures as BMP files, for every test that writes or reads one: the
// one-bit and 24-bit files the tests hand to the library or to an
// independent decoder, and the one-bit files the engine and the simulator
// write, read back.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// Whether the dot at column x, row y (row 0 at the top) is dark.
using DotFunction = std::function<bool(unsigned x, unsigned y)>;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};
// The colour of the pixel at column x, row y (row 0 at the top).
using ColourFunction = std::function<Rgb(unsigned x, unsigned y)>;

enum class RowOrder { BottomUp, TopDown };

// How a one-bit picture is laid out in its file.
struct BmpLayout {
    unsigned zoom = 1;    // pixels a dot takes, each way
    unsigned margin = 0;  // white dots all round the picture
    RowOrder order = RowOrder::BottomUp;
};

// A one-bit BMP file of width x height dots: a 62-byte header, palette
// entry 0 white and entry 1 black, so that a dark dot is a set bit.
std::string OneBitBmp(unsigned width, unsigned height, const DotFunction& dark, const BmpLayout& layout = {});

// A 24-bit BMP file of width x height pixels: a 54-byte header, rows
// padded to four bytes, each pixel blue, green, red.
std::string Bmp24(unsigned width, unsigned height, const ColourFunction& colour,
                  RowOrder order = RowOrder::BottomUp);

// The bytes as the whole content of the file at path; false when it cannot
// be written.
bool WriteFile(const std::string& path, std::string_view bytes);

// A one-bit BMP read back, with what its header says.
struct OneBitPicture {
    unsigned width = 0, height = 0;
    std::vector<bool> dots;  // row by row from the top; true: palette entry 1
    bool topDown = false;    // the rows are stored from the top
    std::uint32_t declaredSize = 0;           // the file size its header states
    std::uint32_t dataOffset = 0;             // where its rows start
    std::array<std::uint32_t, 2> palette{};   // 0xRRGGBB of entries 0 and 1
    std::size_t fileSize = 0;                 // the bytes read
    bool exactSize = false;                   // the file ends with its last row

    bool Dot(unsigned x, unsigned y) const { return dots[std::size_t{y} * width + x]; }
    // The rows as text, '#' for a set dot and '.' for the others.
    std::vector<std::string> Rows() const;
};

// An uncompressed one-bit BMP, rows in either order; nothing when the bytes
// are not one, or end before its last row.
std::optional<OneBitPicture> ReadOneBitBmp(std::string_view bytes);
std::optional<OneBitPicture> ReadOneBitBmpFile(const std::string& path);

}  // namespace test_support
