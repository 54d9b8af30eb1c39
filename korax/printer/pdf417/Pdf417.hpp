// PDF417 encoder (ISO/IEC 15438): from a text, or from codewords the caller
// gives, to a symbol drawn as a one-bit bitmap.
//
//   Pdf417Parameters p;
//   p.text = "..."; p.textLength = -1;          // up to the first zero byte
//   EncodePdf417(p);
//   if (p.error == Pdf417Error::None) { p.bitmap holds p.rows rows of
//       (p.bitColumns - 1) / 8 + 1 bytes, most significant bit first, 1 = bar }
//
// The encoder writes one line per data segment to `trace` ("T", "N" or "B"
// and the segment's bytes); a null `trace` writes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <vector>

// Bits of Pdf417Parameters::options.
namespace Pdf417Option {
inline constexpr int KeepSize = 0x01;         // keep rows x columns when they hold the codewords
inline constexpr int KeepColumns = 0x02;      // keep the given number of columns
inline constexpr int KeepRows = 0x04;         // keep the given number of rows
inline constexpr int UseErrorLevel = 0x10;    // use the given error level (else chosen by size)
inline constexpr int GivenCodewords = 0x40;   // the caller fills codewords; the text is unused
inline constexpr int Invert = 0x80;           // invert every byte of the bitmap
}  // namespace Pdf417Option

// Values of Pdf417Parameters::error.
namespace Pdf417Error {
inline constexpr int None = 0;
inline constexpr int DataTooLarge = 1;        // more than 5420 bytes, or more codewords than fit
inline constexpr int InvalidCodewords = 2;    // caller codewords: count not 1..926 or not codeword 0
}  // namespace Pdf417Error

inline constexpr int kPdf417MaxCodewords = 928;
inline constexpr int kPdf417MaxTextBytes = 5420;

struct Pdf417Parameters {
    std::vector<std::uint8_t> bitmap;         // the drawn symbol; empty after an error
    int bitColumns = 0;                       // modules per row: 17 x columns + 69
    int rows = 0;                             // code rows, 3..90
    int columns = 0;                          // data columns, 1..30
    std::array<int, kPdf417MaxCodewords> codewords{};  // [0] = data codewords, itself included
    int codewordCount = 0;                    // codewords in use
    int errorLevel = 0;                       // 0..8
    const char* text = nullptr;               // borrowed; may hold zero bytes when textLength >= 0
    int textLength = -1;                      // -1: up to the first zero byte
    int options = 0;                          // Pdf417Option bits
    float aspectRatio = 0.5f;                 // wanted height / width of the symbol
    float rowHeight = 3.0f;                   // row height in module widths, for the aspect ratio
    int error = Pdf417Error::None;
    std::ostream* trace;                      // segment trace; standard output by default

    Pdf417Parameters();
};

// Fills codewords, sizes and bitmap, or sets `error` (and then leaves the
// bitmap empty).
void EncodePdf417(Pdf417Parameters& parameters);
