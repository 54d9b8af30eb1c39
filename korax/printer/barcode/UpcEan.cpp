// UPC-A, UPC-E, EAN-13 and EAN-8 (ISO/IEC 15420). UPC-E is built like EAN-8:
// four L digits, the centre guard, four R digits.

#include "korax/printer/barcode/BarCodeSymbol.hpp"

namespace Palvo::Printer {
namespace {

// L (odd parity) codes, 7 modules; R is the complement of L and G is R
// reversed.
constexpr std::uint8_t kLCode[10] = {
    0b0001101, 0b0011001, 0b0010011, 0b0111101, 0b0100011,
    0b0110001, 0b0101111, 0b0111011, 0b0110111, 0b0001011,
};

// EAN-13 parity of the six left digits by the first digit; bit 5 is the
// leftmost digit, 1 selects the G code.
constexpr std::uint8_t kEan13Parity[10] = {
    0b000000, 0b001011, 0b001101, 0b001110, 0b010011,
    0b011001, 0b011100, 0b010101, 0b010110, 0b011010,
};

[[nodiscard]] unsigned RCode(int digit) { return ~kLCode[digit] & 0x7Fu; }

[[nodiscard]] unsigned GCode(int digit) {
    const unsigned r = RCode(digit);
    unsigned g = 0;
    for (int k = 0; k < 7; ++k) g |= ((r >> k) & 1u) << (6 - k);
    return g;
}

[[nodiscard]] bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool EncodeUpcEan(int system, std::string_view data, BarCodeSymbol& symbol) {
    for (char c : data)
        if (!IsDigit(c)) return false;

    const bool ean13 = system == 2;
    int first = 0;  // EAN-13's first digit: parity of the left half, no bars
    std::string_view digits = data;
    if (ean13) {
        if (digits.empty()) return false;
        first = digits[0] - '0';
        digits.remove_prefix(1);
    }
    const int n = (system == 0 || ean13) ? 12 : 8;
    if (((static_cast<int>(digits.size()) + 1) & ~1) != n) return false;

    symbol.data.assign(data);
    std::string full(digits);
    if (static_cast<int>(full.size()) < n) {
        // The missing check digit; a given one is not verified.
        int sum = ean13 ? first : 0;
        for (std::size_t i = 0; i < full.size(); ++i) sum += (full[i] - '0') * (i % 2 == 0 ? 3 : 1);
        const char check = static_cast<char>('0' + (10 - sum % 10) % 10);
        full += check;
        symbol.data += check;
    }
    symbol.text = symbol.data;

    const std::uint8_t parity = ean13 ? kEan13Parity[first] : 0;
    symbol.AppendBits(0b101, 3);
    for (int i = 0; i < n; ++i) {
        const int d = full[static_cast<std::size_t>(i)] - '0';
        if (i == n / 2) symbol.AppendBits(0b01010, 5);
        if (i < n / 2) {
            const bool g = n == 12 && ((parity >> (5 - i)) & 1);
            symbol.AppendBits(g ? GCode(d) : kLCode[d], 7);
        } else {
            symbol.AppendBits(RCode(d), 7);
        }
    }
    symbol.AppendBits(0b101, 3);
    return true;
}

}  // namespace Palvo::Printer
