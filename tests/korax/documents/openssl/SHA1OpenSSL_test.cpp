// Our SHA-1 against OpenSSL's on random messages fed in random pieces.
#include "korax/documents/hash/SHA1.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>

namespace {

// OpenSSL's one-shot SHA-1 of the whole string. A failing call is recorded by EXPECT, and the size
// bytes of the digest are still returned.
std::string Reference(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EXPECT_EQ(EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha1(), nullptr), 1);
    return std::string(reinterpret_cast<char*>(digest), size);
}

// The fixed seed gives the same messages every run. Lengths 0 to 199 are each tried once, then 200
// random lengths up to 5000.
TEST(SHA1OpenSSL, RandomLengthsAndChunkings) {
    std::mt19937 rng(20261216);
    for (int caso = 0; caso < 400; ++caso) {
        const std::size_t tamanho = caso < 200 ? static_cast<std::size_t>(caso)
                                               : std::uniform_int_distribution<std::size_t>(0, 5000)(rng);
        std::string data(tamanho, '\0');
        for (char& c : data) c = static_cast<char>(rng());
        Misc::SHA1 sha;
        std::size_t pos = 0;
        while (pos < tamanho) {
            // Pieces of 0 to 150 bytes, so empty updates and pieces that cross a 64-byte block
            // both occur.
            const std::size_t parte =
                std::min(tamanho - pos, std::uniform_int_distribution<std::size_t>(0, 150)(rng));
            sha.Update(data.data() + pos, static_cast<unsigned>(parte));
            pos += parte;
            // About one step in eight checks the digest of the prefix fed so far. Updating then
            // goes on in the same object, so Digest must leave it able to take more data.
            if (rng() % 8 == 0) {
                ASSERT_EQ(sha.Digest(), Reference(data.substr(0, pos)));
            }
        }
        ASSERT_EQ(sha.Digest(), Reference(data)) << "length " << tamanho << ", case " << caso;
    }
}

}  // namespace
