// The engine's print settings (16 signed 32-bit words) and the
// non-volatile data that ESC @ restores them from.
#pragma once

#include <cstdint>

#include "korax/printer/BarCodePrintSettings.hpp"

namespace Palvo::Printer {

// Bits of PrintSettings::style.
namespace TextStyle {
inline constexpr int32_t kFontMask = 0x7;     // font slot
inline constexpr int32_t kUnderline = 0x8;
inline constexpr int32_t kEmphasis = 0x10;
inline constexpr int32_t kReverse = 0x20;
inline constexpr int kWidthShift = 8;         // bits 8-11: width multiplier - 1
inline constexpr int kHeightShift = 12;       // bits 12-15: height multiplier - 1
}  // namespace TextStyle

// Bytes of PrintSettings::flags.
namespace PrintFlag {
inline constexpr int32_t kUserCharacters = 0x1;  // byte 0
inline constexpr int32_t kAutoLineWrap = 0x100;  // byte 1
}  // namespace PrintFlag

// Justification values (word 10).
namespace Justify {
inline constexpr int32_t kLeft = 0;
inline constexpr int32_t kCentre = 1;
inline constexpr int32_t kTail = 6;    // right-aligns the glyphs since the last change
inline constexpr int32_t kSpread = 7;
}  // namespace Justify

// Positions in dots unless noted.
struct PrintSettings {
    int32_t lineSpacing = 0;       // 0: the height of the tallest glyph of the line
    int32_t characterSpacing = 0;  // below 48
    int32_t marginLeft = 0;        // first dot column of a line
    int32_t edgeRight = 0;         // column glyphs must not pass
    int32_t motionUnitX = 0;       // units per inch of horizontal commands
    int32_t motionUnitY = 0;       // units per inch of vertical commands
    int32_t reserved6 = 0;         // carried and copied, never read
    int32_t pageMode = 0;          // 1 in page mode
    int32_t reserved8 = 10;        // carried and copied, never read
    int32_t printFlags = 0;        // PrintFlag bits
    int32_t textJustification = 0; // Justify values; 2 to 5 right
    int32_t style = 0;             // TextStyle bits
    BarCodePrintSettings barcode = BarCodePrintSettings::Defaults();  // words 12-14
    int32_t codePageNumber = 25;   // library code-page number

    [[nodiscard]] bool operator==(const PrintSettings&) const = default;
};

static_assert(sizeof(PrintSettings) == 16 * 4, "sixteen 32-bit words");

struct NonVolatilData {
    uint32_t statusBackMask = 0xFFFFFF;
    PrintSettings defaults;  // what ESC @ restores
};

}  // namespace Palvo::Printer
