// PDF417 error correction (ISO/IEC 15438): Reed-Solomon codewords over the
// prime field GF(929).
#pragma once

#include <span>

namespace pdf417 {

inline constexpr int kPrime = 929;
inline constexpr int kMaxErrorLevel = 8;

// Error-correction codewords of a level: 2^(level + 1).
[[nodiscard]] constexpr int ErrorCodewordCount(int level) { return 2 << level; }

// The coefficients a[0..k-1] of the level's generator polynomial
// g(x) = (x - 3)(x - 3^2)...(x - 3^k) = x^k + a[k-1] x^(k-1) + ... + a[0], mod 929.
[[nodiscard]] std::span<const int> GeneratorCoefficients(int level);

// Writes the level's 2^(level + 1) error-correction codewords for `data`
// (every codeword before them, codeword 0 included) into `out`, highest
// degree first, as they follow the data in the symbol.
void ComputeErrorCorrection(std::span<const int> data, int level, std::span<int> out);

}  // namespace pdf417
