// Text to Code 128 values (ISO/IEC 15417) over code sets B and C. Among the
// encodings that use only those two sets, one with the fewest values is
// found by walking the text from its end: best[i][s] is the count of values
// that encode text[i..] when the symbol is in set s at position i.

#include "korax/printer/barcode/Code128Text.hpp"

#include <array>
#include <limits>
#include <vector>

namespace Palvo::Printer {
// A namespace of its own: in a unity build this source shares a translation
// unit with Code128.cpp, whose file-local names are the same.
namespace code128_text {

constexpr unsigned char kStartB = 104, kStartC = 105;
constexpr unsigned char kCodeB = 100, kCodeC = 99;
constexpr unsigned char kFirstB = 32, kLastB = 126;  // ASCII of code set B's values 0 to 94
constexpr int kB = 0, kC = 1;
constexpr int kNone = std::numeric_limits<int>::max() / 2;

[[nodiscard]] bool Digit(char c) { return c >= '0' && c <= '9'; }
[[nodiscard]] bool InSetB(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= kFirstB && u <= kLastB;
}

[[nodiscard]] std::optional<std::string> Values(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (!InSetB(c)) return std::nullopt;
    const std::size_t n = text.size();
    // best[i][s]: values for text[i..] from set s, no switch counted at i.
    std::vector<std::array<int, 2>> best(n + 1, {0, 0});
    for (std::size_t i = n; i-- > 0;) {
        const int inB = 1 + best[i + 1][kB];
        const bool pair = i + 1 < n && Digit(text[i]) && Digit(text[i + 1]);
        const int inC = pair ? 1 + best[i + 2][kC] : kNone;
        // From a set, the next value is in that set or follows a switch.
        best[i][kB] = std::min(inB, inC + 1);
        best[i][kC] = std::min(inC, inB + 1);
    }
    // The start value picks the first set; set C where it is no longer.
    int set = best[0][kC] <= best[0][kB] ? kC : kB;
    std::string values(1, static_cast<char>(set == kC ? kStartC : kStartB));
    for (std::size_t i = 0; i < n;) {
        const bool pair = i + 1 < n && Digit(text[i]) && Digit(text[i + 1]);
        const int inB = 1 + best[i + 1][kB];
        const int inC = pair ? 1 + best[i + 2][kC] : kNone;
        const int here = set == kC ? inC : inB;
        const int other = set == kC ? inB + 1 : inC + 1;
        if (other < here) {
            set = 1 - set;
            values += static_cast<char>(set == kC ? kCodeC : kCodeB);
        }
        if (set == kC) {
            values += static_cast<char>((text[i] - '0') * 10 + (text[i + 1] - '0'));
            i += 2;
        } else {
            values += static_cast<char>(static_cast<unsigned char>(text[i]) - kFirstB);
            i += 1;
        }
    }
    return values;
}

}  // namespace code128_text

std::optional<std::string> Code128Values(std::string_view text) { return code128_text::Values(text); }

}  // namespace Palvo::Printer
