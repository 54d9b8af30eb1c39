// Code 93 with the full-ASCII shifted pairs, the check characters C and K,
// the stop character and the termination bar.

#include <cstring>
#include <vector>

#include "korax/printer/barcode/BarCodeSymbol.hpp"

namespace Palvo::Printer {
namespace {

// A character's position here is its value 0 to 42: digits 0 to 9, letters 10 to 35, then '-' 36
// up to '%' 42.
constexpr char kNative[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

// Nine modules per character value 0-46, bit 8 the first module; 43-46 are
// the shifts ($) (%) (/) (+).
constexpr std::uint16_t kPattern[47] = {
    0x114, 0x148, 0x144, 0x142, 0x128, 0x124, 0x122, 0x150, 0x112, 0x10A,  // 0-9
    0x1A8, 0x1A4, 0x1A2, 0x194, 0x192, 0x18A, 0x168, 0x164, 0x162, 0x134,  // A-J
    0x11A, 0x158, 0x14C, 0x146, 0x12C, 0x116, 0x1B4, 0x1B2, 0x1AC, 0x1A6,  // K-T
    0x196, 0x19A, 0x16C, 0x166, 0x136, 0x13A,                              // U-Z
    0x12E, 0x1D4, 0x1D2, 0x1CA, 0x16E, 0x176, 0x1AE,                       // - . space $ / + %
    0x126, 0x1DA, 0x1D6, 0x132,                                            // ($) (%) (/) (+)
};
constexpr std::uint16_t kStartStop = 0x15E;
constexpr int kShiftDollar = 43, kShiftPercent = 44, kShiftSlash = 45, kShiftPlus = 46;
// Bounds the input bytes and, separately, the values after expansion, which can be up to twice as
// many.
constexpr std::size_t kMaxCharacters = 200;

[[nodiscard]] int NativeValue(char c) {
    // NUL is turned away first, because strchr would match the terminator and yield 43, the value
    // of a shift.
    const char* p = c ? std::strchr(kNative, c) : nullptr;
    return p ? static_cast<int>(p - kNative) : -1;
}

// The values of one byte: a native character, or a shift and a letter.
void AppendValues(unsigned char c, std::vector<int>& values) {
    const int native = NativeValue(static_cast<char>(c));
    if (native >= 0 && !(c >= 'a' && c <= 'z')) {
        values.push_back(native);
        return;
    }
    int shift;
    char letter;
    if (c == 0) { shift = kShiftPercent; letter = 'U'; }
    else if (c <= 26) { shift = kShiftDollar; letter = static_cast<char>('A' + c - 1); }
    else if (c <= 31) { shift = kShiftPercent; letter = static_cast<char>('A' + c - 27); }
    else if (c >= '!' && c <= ',') { shift = kShiftSlash; letter = static_cast<char>('A' + c - '!'); }
    else if (c == ':') { shift = kShiftSlash; letter = 'Z'; }
    else if (c >= ';' && c <= '?') { shift = kShiftPercent; letter = static_cast<char>('F' + c - ';'); }
    else if (c == '@') { shift = kShiftPercent; letter = 'V'; }
    else if (c >= '[' && c <= '_') { shift = kShiftPercent; letter = static_cast<char>('K' + c - '['); }
    else if (c == '`') { shift = kShiftPercent; letter = 'W'; }
    else if (c >= 'a' && c <= 'z') { shift = kShiftPlus; letter = static_cast<char>('A' + c - 'a'); }
    else { shift = kShiftPercent; letter = static_cast<char>('P' + c - '{'); }  // { | } ~ DEL
    // 'a' gives (+) and A, values 46 and 10; '#' (35) gives (/) and C; DEL gives (%) and T.
    values.push_back(shift);
    values.push_back(NativeValue(letter));
}

// Weights run 1, 2, up to maxWeight from the last value backwards, then start again at 1.
[[nodiscard]] int Check(const std::vector<int>& values, int maxWeight) {
    int sum = 0;
    int weight = 1;
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        sum += *it * weight;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    // The result is a value 0 to 46 and indexes kPattern directly.
    return sum % 47;
}

}  // namespace

bool EncodeCode93(std::string_view data, BarCodeSymbol& symbol) {
    if (data.size() > kMaxCharacters) return false;
    std::vector<int> values;
    for (unsigned char c : data) {
        // Bytes 128 and up refuse; the symbol is not touched until every byte has passed.
        if (c >= 128) return false;
        AppendValues(c, values);
    }
    // 150 bytes of which 100 need a shift give 250 values and are refused.
    if (values.size() > kMaxCharacters) return false;

    symbol.data.assign(data);
    symbol.text.clear();
    // The text turns control bytes into spaces and never shows the check characters.
    for (unsigned char c : data) symbol.text += c < 32 ? ' ' : static_cast<char>(c);

    // C weights up to 20 over the data values; K weights up to 15 over the data plus C, so C must
    // be appended before K is computed. For "A" (value 10): C = 10, K = 10 + 20 = 30.
    const int c = Check(values, 20);
    values.push_back(c);
    const int k = Check(values, 15);
    values.push_back(k);

    // AppendBits keeps the low 9 bits of each entry and puts bit 8 first, so each character is 9
    // modules.
    symbol.AppendBits(kStartStop, 9);
    for (int v : values) symbol.AppendBits(kPattern[v], 9);
    symbol.AppendBits(kStartStop, 9);
    // After the stop the row ends with one bar: 9 + 9 per value, including C and K, + 9 + 1
    // modules.
    symbol.AppendBits(1, 1);  // termination bar
    return true;
}

}  // namespace Palvo::Printer
