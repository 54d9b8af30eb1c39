// Codabar. A letter may stand only first (start character, default 'A') or
// last (stop character, default 'B'); the text shows the data between them.

#include <cstring>

#include "korax/printer/barcode/BarCodeSymbol.hpp"

namespace Palvo::Printer {
namespace {

constexpr char kSet[] = "01452-$96783C*DEATBN./:+";

// Seven elements per character in the order of kSet (bar, space, ... bar),
// 1 = wide; bit 6 is the first element. T, N, * and E are A, B, C and D.
constexpr std::uint8_t kPattern[24] = {
    0b0000011, 0b0000110, 0b0010010, 0b1000010, 0b0001001, 0b0001100,  // 0 1 4 5 2 -
    0b0011000, 0b1001000, 0b0100001, 0b0100100, 0b0110000, 0b1100000,  // $ 9 6 7 8 3
    0b0001011, 0b0001011, 0b0001110, 0b0001110, 0b0011010, 0b0011010,  // C * D E A T
    0b0101001, 0b0101001, 0b1010100, 0b1010001, 0b1000101, 0b0010101,  // B N . / : +
};

[[nodiscard]] bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

[[nodiscard]] int IndexOf(unsigned char c) {
    if (c == 0) return -1;
    const char* p = std::strchr(kSet, c);
    return p ? static_cast<int>(p - kSet) : -1;
}

void AppendCharacter(int index, bool first, BarCodeSymbol& symbol) {
    if (!first) symbol.AppendRun(false, 1);
    const unsigned char c = static_cast<unsigned char>(kSet[index]);
    const int wide = ((c >= '0' && c <= '9') || c == '-' || c == '$') ? 3 : 2;
    for (int e = 0; e < 7; ++e)
        symbol.AppendRun(e % 2 == 0, (kPattern[index] >> (6 - e)) & 1 ? wide : 1);
}

}  // namespace

bool EncodeCodabar(std::string_view data, BarCodeSymbol& symbol) {
    int start = IndexOf('A');
    int stop = IndexOf('B');
    if (!data.empty() && IsLetter(static_cast<unsigned char>(data.front()))) {
        start = IndexOf(static_cast<unsigned char>(data.front()));
        if (start < 0) return false;
        data.remove_prefix(1);
    }
    std::string_view body = data;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        const int index = IndexOf(c);
        if (IsLetter(c) && i + 1 == data.size()) {
            if (index < 0) return false;
            stop = index;
            body = data.substr(0, i);
        } else if (IsLetter(c) || index < 0) {
            return false;
        }
    }
    symbol.data.assign(body);
    symbol.text.assign(body);
    AppendCharacter(start, true, symbol);
    for (unsigned char c : body) AppendCharacter(IndexOf(c), false, symbol);
    AppendCharacter(stop, false, symbol);
    return true;
}

}  // namespace Palvo::Printer
