#include "korax/printer/pdf417/Pdf417ErrorCorrection.hpp"

#include <array>
#include <cassert>

namespace pdf417 {

namespace {

// All nine generator polynomials side by side: level L starts at offset
// 2^(L+1) - 2 and has 2^(L+1) coefficients; 1022 in all.
constexpr int kTotalCoefficients = (2 << (kMaxErrorLevel + 1)) - 2;

[[nodiscard]] constexpr int Offset(int level) { return (2 << level) - 2; }

[[nodiscard]] constexpr std::array<int, kTotalCoefficients> MakeGenerators() {
    std::array<int, kTotalCoefficients> table{};
    for (int level = 0; level <= kMaxErrorLevel; ++level) {
        const int k = ErrorCodewordCount(level);
        // poly[j] is the coefficient of x^j; multiply out (x - 3^i) for i = 1..k.
        std::array<int, 513> poly{};
        poly[0] = 1;
        int root = 1;
        for (int i = 1; i <= k; ++i) {
            root = root * 3 % kPrime;
            for (int j = i; j >= 0; --j) {
                const int shifted = j > 0 ? poly[static_cast<std::size_t>(j - 1)] : 0;
                const int scaled = root * poly[static_cast<std::size_t>(j)] % kPrime;
                poly[static_cast<std::size_t>(j)] = (shifted + kPrime - scaled) % kPrime;
            }
        }
        for (int j = 0; j < k; ++j) table[static_cast<std::size_t>(Offset(level) + j)] = poly[static_cast<std::size_t>(j)];
    }
    return table;
}

constexpr std::array<int, kTotalCoefficients> kGenerators = MakeGenerators();

// The smallest level of the symbology: (x - 3)(x - 9) = x^2 - 12x + 27.
static_assert(kGenerators[0] == 27 && kGenerators[1] == kPrime - 12);

}  // namespace

std::span<const int> GeneratorCoefficients(int level) {
    assert(level >= 0 && level <= kMaxErrorLevel);
    return std::span<const int>(kGenerators).subspan(static_cast<std::size_t>(Offset(level)),
                                                     static_cast<std::size_t>(ErrorCodewordCount(level)));
}

void ComputeErrorCorrection(std::span<const int> data, int level, std::span<int> out) {
    const std::span<const int> a = GeneratorCoefficients(level);
    const std::size_t k = a.size();
    assert(out.size() == k);
    // Division of data(x) x^k by g(x); the register e holds the negated remainder.
    // t * a[j] stays below 929^2, so adding 929^2 keeps each step positive
    // with a single reduction (929^2 + 929 fits an int).
    constexpr int kSquare = kPrime * kPrime;
    std::array<int, 512> e{};
    for (int d : data) {
        const int t = (d + e[k - 1]) % kPrime;
        for (std::size_t j = k - 1; j > 0; --j) e[j] = (e[j - 1] + kSquare - t * a[j]) % kPrime;
        e[0] = (kSquare - t * a[0]) % kPrime;
    }
    for (std::size_t j = 0; j < k; ++j) out[j] = (kPrime - e[k - 1 - j]) % kPrime;
}

}  // namespace pdf417
