// SHA-1 against the vectors FIPS 180-1 publishes, and the buffering rules of
// the block hash (split input, digests in the middle of a message, Reset).
// A comparison with OpenSSL over random lengths and chunkings is in
// openssl/.
#include "korax/documents/hash/SHA1.hpp"

#include <gtest/gtest.h>

#include <string>

namespace SHA1_test {

std::string Hex(const std::string& text) {
    Misc::SHA1 sha;
    sha.Update(text.data(), static_cast<unsigned>(text.size()));
    return sha.HexDigest();
}

TEST(SHA1, PublishedVectors) {
    struct Caso {
        std::string entrada;
        const char* digest;
    } casos[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : casos) EXPECT_EQ(Hex(c.entrada), c.digest) << c.entrada.size() << " bytes";
}

TEST(SHA1, NameAndSizes) {
    Misc::SHA1 sha;
    EXPECT_STREQ(sha.Name(), "SHA-1");
    EXPECT_EQ(sha.DigestSize(), 20);
    EXPECT_EQ(sha.Digest().size(), 20u);
}

TEST(SHA1, SplitInputGivesTheSameDigest) {
    Misc::SHA1 inteiro, partes;
    inteiro.Update("abc", 3);
    partes.Update("a", 1);
    partes.Update("b", 1);
    partes.Update("c", 1);
    EXPECT_EQ(partes.Digest(), inteiro.Digest());

    // Pieces that straddle block boundaries: 63 + 2 + 64 + 1 + 0 bytes.
    const std::string texto(130, 'q');
    Misc::SHA1 blocos;
    const unsigned tamanhos[] = {63, 2, 64, 1, 0};
    unsigned pos = 0;
    for (unsigned t : tamanhos) {
        blocos.Update(texto.data() + pos, t);
        pos += t;
    }
    EXPECT_EQ(blocos.HexDigest(), Hex(texto));
}

TEST(SHA1, DigestLeavesTheMessageOpen) {
    Misc::SHA1 sha;
    sha.Update("ab", 2);
    const std::string primeiro = sha.Digest();
    EXPECT_EQ(sha.Digest(), primeiro);
    EXPECT_EQ(Misc::TextoHexadecimal(primeiro), Hex("ab"));
    sha.Update("c", 1);
    EXPECT_EQ(sha.HexDigest(), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(SHA1, ResetStartsANewMessage) {
    Misc::SHA1 sha;
    sha.Update("something else", 14);
    sha.Reset();
    sha.Update("abc", 3);
    EXPECT_EQ(sha.HexDigest(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    sha.Reset();
    EXPECT_EQ(sha.HexDigest(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

// 55 bytes fit the padding into one final block, 56 need two; 64 bytes are
// hashed straight from the input. Expected digests from python3's hashlib.
TEST(SHA1, PaddingBoundaries) {
    struct Caso {
        std::size_t tamanho;
        const char* digest;
    } casos[] = {
        {55, "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {56, "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {63, "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        {64, "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {65, "11655326c708d70319be2610e8a57d9a5b959d3b"},
    };
    for (const auto& c : casos) EXPECT_EQ(Hex(std::string(c.tamanho, 'a')), c.digest) << c.tamanho;
}

}  // namespace SHA1_test
