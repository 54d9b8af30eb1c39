// Interleaved 2 of 5 (ISO/IEC 16390), wide elements two modules. An odd
// count is completed by the sum of the digits modulo 10, which the text
// does not show.

#include "korax/printer/barcode/BarCodeSymbol.hpp"

namespace Palvo::Printer {
namespace {

// Five elements, 1 = wide; bit 4 is the first element.
constexpr std::uint8_t kPattern[10] = {
    0b00110, 0b10001, 0b01001, 0b11000, 0b00101,
    0b10100, 0b01100, 0b00011, 0b10010, 0b01010,
};

}  // namespace

bool EncodeInterleaved2of5(std::string_view data, BarCodeSymbol& symbol) {
    int sum = 0;
    for (char c : data) {
        if (c < '0' || c > '9') return false;
        sum += c - '0';
    }
    symbol.data.assign(data);
    symbol.text.assign(data);
    std::string digits(data);
    if (digits.size() % 2) digits += static_cast<char>('0' + sum % 10);

    symbol.AppendBits(0b1010, 4);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const std::uint8_t bars = kPattern[digits[i] - '0'];
        const std::uint8_t spaces = kPattern[digits[i + 1] - '0'];
        for (int e = 4; e >= 0; --e) {
            symbol.AppendRun(true, (bars >> e) & 1 ? 2 : 1);
            symbol.AppendRun(false, (spaces >> e) & 1 ? 2 : 1);
        }
    }
    symbol.AppendBits(0b1101, 4);
    return true;
}

}  // namespace Palvo::Printer
