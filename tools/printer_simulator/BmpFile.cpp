/*
 * Builds a one-bit BMP in memory and writes it to disk. EncodeBmp fills a zeroed buffer: the fixed
 * headers and palette at fixed offsets, then the page's rows copied bottom-up into 4-byte-aligned
 * slots. WriteBmp writes that buffer to "<path>.part", then renames it over the path; it removes
 * the part file on either failure.
 */
#include "tools/printer_simulator/BmpFile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace printer_sim {

namespace {

// 14-byte file header plus 40-byte information header plus two 4-byte palette entries makes 62,
// where the pixel rows begin.
constexpr std::size_t kHeaderBytes = 14 + 40 + 8;

// Little-endian, low byte first; any bits above 16 are dropped.
void Put16(std::string& out, std::size_t at, std::uint32_t v)
{
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}

// Low half first, so the four bytes are little-endian as BMP requires.
void Put32(std::string& out, std::size_t at, std::uint32_t v)
{
    Put16(out, at, v & 0xFFFF);
    Put16(out, at + 2, v >> 16);
}

// The part file is removed before throwing, so a failed write leaves nothing beside the path;
// error 0 (no errno set) is reported as "write failed".
[[noreturn]] void FailWriting(const std::string& path, const std::string& part, int error)
{
    ::unlink(part.c_str());
    throw std::runtime_error("cannot write " + path + ": "
                             + (error != 0 ? std::strerror(error) : "write failed"));
}

}  // namespace

std::string EncodeBmp(const PageImage& page, unsigned dotsPerInch)
{
    // Rows are padded to a multiple of 4 bytes: width 100 gives (100 + 31) / 32 * 4 = 16 bytes, of
    // which RowBytes() is 13 and the last 3 stay zero.
    const std::size_t stride = (std::size_t{page.width} + 31) / 32 * 4;
    const std::size_t imageBytes = stride * page.height;
    std::string out(kHeaderBytes + imageBytes, '\0');
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<std::uint32_t>(out.size()));
    Put32(out, 10, kHeaderBytes);
    Put32(out, 14, 40);
    Put32(out, 18, page.width);
    Put32(out, 22, page.height);  // positive: bottom-up rows
    Put16(out, 26, 1);            // planes
    Put16(out, 28, 1);            // bits per pixel
    Put32(out, 34, static_cast<std::uint32_t>(imageBytes));
    // Inches per metre: 203 dots per inch gives 7992.1, truncated to 7992.
    const auto perMetre = static_cast<std::uint32_t>(dotsPerInch * 39.37007874015748);
    Put32(out, 38, perMetre);
    Put32(out, 42, perMetre);
    Put32(out, 46, 2);  // colours used
    // Palette entries are blue, green, red, reserved at offsets 54 and 58, so a 1 bit is black, as
    // in PageImage.
    out[54] = out[55] = out[56] = '\xFF';  // entry 0 white; entry 1 (black) stays 0
    const std::size_t rowBytes = page.RowBytes();
    // A width of 0 copies nothing. Source row y, counted from the top, lands in file row height -
    // 1 - y because of the positive height.
    for (std::uint32_t y = 0; rowBytes > 0 && y < page.height; ++y) {
        const std::size_t to = kHeaderBytes + stride * (page.height - 1 - y);
        std::memcpy(out.data() + to, page.bits.data() + rowBytes * y, rowBytes);
        // Dots past the width in the last byte are kept white.
        if (page.width % 8 != 0)
            out[to + rowBytes - 1] = static_cast<char>(
                static_cast<std::uint8_t>(out[to + rowBytes - 1]) & (0xFF00u >> (page.width % 8)));
    }
    return out;
}

void WriteBmp(const PageImage& page, unsigned dotsPerInch, const std::string& path)
{
    const std::string bytes = EncodeBmp(page, dotsPerInch);
    const std::string part = path + ".part";
    // Cleared so that a stream failure that sets no errno reads as 0 in FailWriting.
    errno = 0;
    {
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        if (file)
            file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the stream, so a failed final flush is also caught by the test below.
        file.close();
        if (!file)
            FailWriting(path, part, errno);
    }
    // The file is closed at the end of the block above, before the rename replaces any existing
    // file at the path.
    if (std::rename(part.c_str(), path.c_str()) != 0)
        FailWriting(path, part, errno);
}

}  // namespace printer_sim
