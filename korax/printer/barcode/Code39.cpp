// Code 39 (ISO/IEC 16388) with the full-ASCII pairs for the bytes that are
// not native. No check character.

#include <cstring>

#include "korax/printer/barcode/BarCodeSymbol.hpp"

namespace Palvo::Printer {
namespace {

// A character's position in this string is its kPattern index; every letter used by kFullAscii is
// found here.
constexpr char kNative[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";  // order of kPattern

// Nine elements (bar, space, ... bar), 1 = wide; bit 8 is the first element.
constexpr std::uint16_t kPattern[44] = {
    0b000110100, 0b100100001, 0b001100001, 0b101100000, 0b000110001,  // 0-4
    0b100110000, 0b001110000, 0b000100101, 0b100100100, 0b001100100,  // 5-9
    0b100001001, 0b001001001, 0b101001000, 0b000011001, 0b100011000,  // A-E
    0b001011000, 0b000001101, 0b100001100, 0b001001100, 0b000011100,  // F-J
    0b100000011, 0b001000011, 0b101000010, 0b000010011, 0b100010010,  // K-O
    0b001010010, 0b000000111, 0b100000110, 0b001000110, 0b000010110,  // P-T
    0b110000001, 0b011000001, 0b111000000, 0b010010001, 0b110010000,  // U-Y
    0b011010000, 0b010000101, 0b110000100, 0b011000100, 0b010010100,  // Z - . space *
    0b010101000, 0b010100010, 0b010001010, 0b000101010,               // $ / + %
};
constexpr int kStar = 39;  // index of '*' in kPattern

// Full-ASCII pairs of bytes 0-127 that are not native: shift, letter.
constexpr const char* kFullAscii[128] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",  // 0
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",  // 16
    " ",  "/A", "/B", "/C", "$",  "%",  "/F", "/G", "/H", "/I", "/J", "+",  "/L", "-",  ".",  "/",   // 32
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",  // 48
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",   // 64
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",  // 80
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",  // 96
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T",  // 112
};

// Counts only bytes 32 and up: control bytes still become two characters but are not counted.
constexpr int kMaxPrintable = 198;

// With wide 3, a character with three wide elements, as 0's pattern has, takes 6 + 9 + 1 = 16
// modules including the gap.
void AppendCharacter(int index, int wide, BarCodeSymbol& symbol) {
    const std::uint16_t pattern = kPattern[index];
    for (int e = 0; e < 9; ++e) {
        const bool isWide = (pattern >> (8 - e)) & 1;
        symbol.AppendRun(e % 2 == 0, isWide ? wide : 1);
    }
    // The gap also follows the closing asterisk, so the row ends with one space module.
    symbol.AppendRun(false, 1);  // the gap between characters
}

}  // namespace

bool EncodeCode39(std::string_view data, const BarCodePrintSettings& settings, BarCodeSymbol& symbol) {
    int printable = 0;
    for (unsigned char c : data) {
        // The test runs before the count rises, so 198 printable bytes pass, but any byte after
        // the 198th printable one, control bytes included, refuses the data.
        if (c >= 128 || printable >= kMaxPrintable) return false;
        if (c >= 32) ++printable;
    }
    // wideRatio 1 gives wide elements three modules; any other value gives two.
    const int wide = settings.wideRatio == 1 ? 3 : 2;
    symbol.data.assign(data);
    // The text is framed by asterisks and shows only bytes 32 and up, as given.
    symbol.text = "*";
    AppendCharacter(kStar, wide, symbol);
    for (unsigned char c : data) {
        // Each byte becomes one or two native characters: 'a' (97) becomes "+A", 'A' stays "A".
        for (const char* p = kFullAscii[c]; *p; ++p)
            AppendCharacter(static_cast<int>(std::strchr(kNative, *p) - kNative), wide, symbol);
        if (c >= 32) symbol.text += static_cast<char>(c);
    }
    AppendCharacter(kStar, wide, symbol);
    symbol.text += '*';
    return true;
}

}  // namespace Palvo::Printer
