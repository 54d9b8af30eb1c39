// Code 128 (ISO/IEC 15417). The data are symbol values 0-105, not text;
// without a start value in front, code set C is started.

#include "korax/printer/barcode/BarCodeSymbol.hpp"

namespace Palvo::Printer {
namespace {

// Bar and space widths of values 0-106 (106 is the stop), six digits each,
// bar first; every pattern is 11 modules.
constexpr unsigned kWidths[107] = {
    212222, 222122, 222221, 121223, 121322, 131222, 122213, 122312, 132212, 221213,  // 0
    221312, 231212, 112232, 122132, 122231, 113222, 123122, 123221, 223211, 221132,  // 10
    221231, 213212, 223112, 312131, 311222, 321122, 321221, 312212, 322112, 322211,  // 20
    212123, 212321, 232121, 111323, 131123, 131321, 112313, 132113, 132311, 211313,  // 30
    231113, 231311, 112133, 112331, 132131, 113123, 113321, 133121, 313121, 211331,  // 40
    231131, 213113, 213311, 213131, 311123, 311321, 331121, 312113, 312311, 332111,  // 50
    314111, 221411, 431111, 111224, 111422, 121124, 121421, 141122, 141221, 112214,  // 60
    112412, 122114, 122411, 142112, 142211, 241211, 221114, 413111, 241112, 134111,  // 70
    111242, 121142, 121241, 114212, 124112, 124211, 411212, 421112, 421211, 212141,  // 80
    214121, 412121, 111143, 111341, 131141, 114113, 114311, 411113, 411311, 113141,  // 90
    114131, 311141, 411131, 211412, 211214, 211232, 233111,                          // 100
};
// 103 to 105 start sets A, B and C; 106 is only the stop pattern's index into kWidths.
constexpr int kStartA = 103, kStartB = 104, kStartC = 105, kStop = 106;
constexpr int kCodeC = 99, kCodeB = 100, kCodeA = 101, kShift = 98;
// Checked on the input bytes, before any start value is put in front.
constexpr std::size_t kMaxValues = 128;

// Reads the six decimal digits of kWidths[value] as alternating bar and space runs: 212222 for
// value 0 gives bar 2, space 1, bar 2, space 2, bar 2, space 2, which is 11 modules.
void AppendPattern(int value, BarCodeSymbol& symbol) {
    unsigned w = kWidths[value];
    int digits[6];
    for (int i = 5; i >= 0; --i, w /= 10) digits[i] = static_cast<int>(w % 10);
    for (int i = 0; i < 6; ++i) symbol.AppendRun(i % 2 == 0, digits[i]);
}

}  // namespace

bool EncodeCode128(std::string_view data, BarCodeSymbol& symbol) {
    if (data.size() > kMaxValues) return false;
    std::string values(data);
    const unsigned char first = values.empty() ? 0 : static_cast<unsigned char>(values[0]);
    // Without a leading start value every byte must be a set C pair value 0 to 99, and start C is
    // put in front. Empty data has first 0 and also gets start C, so values[0] below always
    // exists.
    if (first < kStartA || first > kStartC) {
        for (unsigned char v : values)
            if (v > 99) return false;
        values.insert(values.begin(), static_cast<char>(kStartC));
    }
    for (unsigned char v : values)
        if (v > kStartC) return false;

    // data keeps the caller's bytes, without any start value added here.
    symbol.data.assign(data);
    symbol.text.clear();
    enum class Set { A, B, C } set = Set::C;
    // The start value counts with weight 1 and each later value with its position i.
    int check = static_cast<unsigned char>(values[0]);
    int previous = -1;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int v = static_cast<unsigned char>(values[i]);
        AppendPattern(v, symbol);
        if (i == 0) {
            set = v == kStartA ? Set::A : v == kStartB ? Set::B : Set::C;
            previous = v;
            continue;
        }
        // Example: start C (105), then 12 and 34, gives 105 + 12 + 68 = 185, and 185 % 103 = 82 is
        // the check value.
        check += v * static_cast<int>(i);
        if (set == Set::C) {
            // In set C a value under 100 shows as two digits, so 7 gives "07"; values 100 to 105
            // add no text.
            if (v < 100) {
                symbol.text += static_cast<char>('0' + v / 10);
                symbol.text += static_cast<char>('0' + v % 10);
            }
        } else if (v < 64) {
            symbol.text += static_cast<char>(v + 32);
        } else if (v <= 95) {
            const bool shifted = previous == kShift;
            if ((set == Set::B) != shifted) symbol.text += static_cast<char>(v + 32);
        }
        // A switch value changes the set only after its own pattern and text step; a shift never
        // changes the set and acts on the next value only through previous.
        if (v == kCodeC) set = Set::C;
        else if (v == kCodeB) set = Set::B;
        else if (v == kCodeA) set = Set::A;
        previous = v;
    }
    AppendPattern(check % 103, symbol);
    AppendPattern(kStop, symbol);
    // The stop pattern 233111 is 11 modules, so the symbol ends with 13 modules after the check
    // value.
    symbol.AppendRun(true, 2);  // the final bar
    return true;
}

}  // namespace Palvo::Printer
