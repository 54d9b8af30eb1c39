// The engine's fonts: eight font slots over six font records, and the
// code-page maps that send text bytes to glyphs.
#pragma once

#include <array>
#include <cstdint>

#include "korax/printer/fonts/GlyphTables.hpp"

namespace Palvo::Printer {

// A user-defined glyph: at most 24 rows of at most 16 dots, (width + 7) / 8
// bytes a row as in GlyphEntry.
struct UserGlyph {
    GlyphEntry entry{};  // data points into rows, or null when undefined
    std::array<uint8_t, 48> rows{};
};

// One font record. The user glyphs (codes 32..127) belong to the record, so
// the slots that share a record share them too; they start empty and are
// shared by every engine of the process.
struct EngineFont {
    const char* name;
    int32_t width;         // cell width in dots
    int32_t height;        // cell height in dots (line height)
    int32_t ascent;        // rows from the cell top to the baseline
    int32_t glyphCount;    // glyphs that have data; entries past it are empty
    int32_t extraSpacing;  // dots added to the character spacing
    const GlyphEntry* glyphs;  // kGlyphIndexes entries
    std::array<UserGlyph, 96>* userGlyphs;

    [[nodiscard]] const GlyphEntry& Glyph(int index) const { return glyphs[index]; }
    // Null when code is outside 32..127 or has no user glyph.
    [[nodiscard]] const GlyphEntry* User(int code) const;
    [[nodiscard]] UserGlyph& UserSlot(int code) const { return (*userGlyphs)[code - 32]; }
};

namespace Fonts {

inline constexpr int kSlots = 8;
inline constexpr int kSelectableSlots = 6;  // slots 6 and 7 are only listed

// The font of a slot (0..7).
[[nodiscard]] const EngineFont& Slot(int slot);

// The map of a library code page, or null when none of the five has it.
[[nodiscard]] const CodePageGlyphMap* MapForLibraryPage(int libraryPage);
// The map of an ESC t number, or null when none of the five has it.
[[nodiscard]] const CodePageGlyphMap* MapForEscPosPage(int escposPage);

// Forgets every user-defined glyph of every font.
void ClearUserGlyphs();

}  // namespace Fonts
}  // namespace Palvo::Printer
