/*
 * Resolves the engine's built-in fonts: eight slots point at six font records, and each record has
 * its own 96-entry user-glyph table, which every slot sharing that record also shares. Code-page
 * maps are found by a linear scan of the five maps, using either the library number or the ESC t
 * number.
 */
#include "korax/printer/fonts/EngineFont.hpp"

namespace Palvo::Printer {

// Codes outside 32..127 are rejected before indexing the 96 entries, and an entry with null data
// counts as undefined.
const GlyphEntry* EngineFont::User(int code) const {
    if (code < 32 || code > 127) return nullptr;
    const GlyphEntry& e = (*userGlyphs)[code - 32].entry;
    return e.data ? &e : nullptr;
}

namespace Fonts {
namespace {

// These are static, so they start zeroed and every user glyph is undefined until defined.
std::array<UserGlyph, 96> userFont, userFontA10, userFontA, userFontD, userFontE, userFontC;

// Slot   name           cell     ascent  glyphs
// 0, 1   "Font"         9 x 21   18      384
// 2, 3   "Fonte A-10"   10 x 23  20      384
// 4      "FontA"        12 x 23  19      283
// 5      "Font D"       10 x 24  20      384
// 6      "Font E"       10 x 24  20      384
// 7      "FontC"        10 x 24  20      384
const EngineFont kFont{"Font", 9, 21, 18, 384, 0, kGlyphs9x21, &userFont};
const EngineFont kFontA10{"Fonte A-10", 10, 23, 20, 384, 0, kGlyphs10x23, &userFontA10};
const EngineFont kFontA{"FontA", 12, 23, 19, 283, 0, kGlyphs12x23, &userFontA};
const EngineFont kFontD{"Font D", 10, 24, 20, 384, 0, kGlyphs10x24, &userFontD};
const EngineFont kFontE{"Font E", 10, 24, 20, 384, 0, kGlyphs10x24Bold, &userFontE};
const EngineFont kFontC{"FontC", 10, 24, 20, 384, 0, kGlyphs10x23, &userFontC};

const EngineFont* const kSlotFonts[kSlots] = {&kFont,  &kFont,  &kFontA10, &kFontA10,
                                              &kFontA, &kFontD, &kFontE,   &kFontC};

}  // namespace

// Masking keeps any int in 0..7, so slot 9 gives slot 1 and -1 gives slot 7.
const EngineFont& Slot(int slot) { return *kSlotFonts[slot & 7]; }

const CodePageGlyphMap* MapForLibraryPage(int libraryPage) {
    // The first map with a matching number wins.
    for (const CodePageGlyphMap& m : kCodePageMaps)
        if (m.libraryPage == libraryPage) return &m;
    return nullptr;
}

const CodePageGlyphMap* MapForEscPosPage(int escposPage) {
    for (const CodePageGlyphMap& m : kCodePageMaps)
        if (m.escposPage == escposPage) return &m;
    return nullptr;
}

void ClearUserGlyphs() {
    // Each entry becomes an empty UserGlyph with null data, so User then returns null.
    for (auto* font : {&userFont, &userFontA10, &userFontA, &userFontD, &userFontE, &userFontC})
        font->fill(UserGlyph{});
}

}  // namespace Fonts
}  // namespace Palvo::Printer
