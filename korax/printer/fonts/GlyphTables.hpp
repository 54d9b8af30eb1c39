// Glyph and code-page data of the engine's built-in fonts.
#pragma once

#include <cstdint>

namespace Palvo::Printer {

// One glyph of a font. Row data holds (width + 7) / 8 bytes per row, row
// after row; bit 0 of the first byte is the leftmost dot and 1 is black (for
// widths 9 to 16 a row is one little-endian 16-bit word). Null data: nothing
// to draw (the space, a blank).
struct GlyphEntry {
    int32_t width;      // advance in dots
    int32_t rows;       // rows of data
    int32_t top;        // rows from the cell top to the first row
    const uint8_t* data;
};

// Maps a text byte b (128..255) to glyph map[b - 128] + 128.
struct CodePageGlyphMap {
    uint8_t escposPage;   // n of ESC t n
    uint8_t libraryPage;  // the library's code-page number
    uint8_t map[128];
};

namespace Fonts {

// Glyph indexes: 0-127 ASCII, 128-159 the Windows-1252 characters of those
// bytes, 160-255 ISO 8859-1, 256-383 box drawing, shades and other signs
// of the code pages. 256 is the blank that bytes without a character print.
inline constexpr int kGlyphIndexes = 384;
inline constexpr int kBlankGlyph = 256;
inline constexpr int kCodePageMapCount = 5;

extern const GlyphEntry kGlyphs9x21[kGlyphIndexes];
extern const GlyphEntry kGlyphs10x23[kGlyphIndexes];
extern const GlyphEntry kGlyphs12x23[kGlyphIndexes];
extern const GlyphEntry kGlyphs10x24[kGlyphIndexes];
extern const GlyphEntry kGlyphs10x24Bold[kGlyphIndexes];

// In table order: PC437, PC850, PC860, WPC1252, the library's fifth page.
extern const CodePageGlyphMap kCodePageMaps[kCodePageMapCount];

// Unicode code point of each glyph index (0 = none): what the glyph shows.
extern const uint16_t kGlyphCodePoints[kGlyphIndexes];

}  // namespace Fonts
}  // namespace Palvo::Printer
