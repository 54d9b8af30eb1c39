/*
 * Implements the SHA-1 compression step for the Hash<SHA1> base. LoadInitialState puts the five
 * standard chaining words into state_, and each Transform call folds one 64-byte block into them,
 * so the words left after the last block are the digest. Transform reads exactly 64 bytes and
 * keeps nothing else between calls.
 */
#include "korax/documents/hash/SHA1.hpp"

#include <bit>

namespace Misc {

namespace {

// FIPS 180-1, 7: the initial hash value H0 to H4.
constexpr std::uint32_t kInitial[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u,
                                       0xC3D2E1F0u};
// FIPS 180-1, 5: the constants K of rounds 0-19, 20-39, 40-59, 60-79.
constexpr std::uint32_t kRound[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};

}  // namespace

void SHA1::LoadInitialState() {
    for (int i = 0; i < 5; ++i) state_[i] = kInitial[i];
}

void SHA1::Transform(const std::uint8_t* block) {
    std::uint32_t w[80];
    // Bytes are read big-endian: block bytes 01 02 03 04 give w[0] = 0x01020304.
    for (int t = 0; t < 16; ++t)
        w[t] = std::uint32_t{block[4 * t]} << 24 | std::uint32_t{block[4 * t + 1]} << 16 |
               std::uint32_t{block[4 * t + 2]} << 8 | std::uint32_t{block[4 * t + 3]};
    // The one-bit rotation of the expanded words is what separates SHA-1 from SHA-0.
    for (int t = 16; t < 80; ++t) w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
    for (int t = 0; t < 80; ++t) {
        std::uint32_t f;
        if (t < 20)
            f = (b & c) | (~b & d);
        else if (t < 40 || t >= 60)
            f = b ^ c ^ d;
        else
            f = (b & c) | (b & d) | (c & d);
        const std::uint32_t temp = std::rotl(a, 5) + f + e + w[t] + kRound[t / 20];
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = temp;
    }
    // Each addition wraps modulo 2^32, as unsigned arithmetic does.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
}

}  // namespace Misc
