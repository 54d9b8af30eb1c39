// Deciphering of stored connection strings. Blowfish and RIPEMD-256 come
// from Crypto++: the published vectors check that we drive it as the
// algorithms are published (key length, byte order); the chaining, the key
// building and base64 are checked against cifra_vetores.txt, made by
// gerar_vetores_cifra.py with an implementation of its own (Blowfish tables
// computed from the digits of pi, RIPEMD-256 written from its description,
// both checked there against the same published vectors).

#include "jov/configuration/criptografa.hpp"

#include <crypto++/blowfish.h>
#include <crypto++/ripemd.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

namespace jov {
namespace {

// Reads the text two hex digits at a time, so "4e" gives the byte 0x4E; a lone trailing digit is
// dropped and an empty view gives an empty string.
std::string FromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// Writes two lowercase digits per byte, high half first, so 0xA5 gives "a5"; the cast to unsigned
// char keeps bytes above 0x7F from indexing the table with a negative value.
std::string ToHex(std::string_view bytes) {
  static constexpr char d[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    out.push_back(d[static_cast<unsigned char>(c) >> 4]);
    out.push_back(d[static_cast<unsigned char>(c) & 15]);
  }
  return out;
}

TEST(Cipher, Ripemd256PublishedVectors) {
  struct Case {
    const char* text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
      {"a", "f9333e45d857f5d90a91bab70a1eba0cfb1be4b0783c9acfcd883a9134692925"},
      {"abc", "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65"},
      {"message digest", "87e971759a1ce47a514d5c914c392c9018c7c46bc14465554afcdf54a5070c0e"},
  };
  for (const Case& c : cases) {
    // RIPEMD-256 yields 256 bits, so the buffer holds exactly 32 bytes for CalculateDigest to
    // fill.
    std::string digest(32, '\0');
    CryptoPP::RIPEMD256().CalculateDigest(reinterpret_cast<CryptoPP::byte*>(digest.data()),
                                          reinterpret_cast<const CryptoPP::byte*>(c.text), std::strlen(c.text));
    EXPECT_EQ(ToHex(digest), c.digest) << c.text;
  }
}

TEST(Cipher, BlowfishPublishedVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
      {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
      {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
      {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
  };
  for (const Case& c : cases) {
    const std::string key = FromHex(c.key);
    std::string block = FromHex(c.plain);
    // Each key here is 8 bytes; Blowfish takes the length from key.size(), and ProcessBlock then
    // enciphers the one 8-byte block in place.
    CryptoPP::BlowfishEncryption e(reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size());
    e.ProcessBlock(reinterpret_cast<CryptoPP::byte*>(block.data()));
    EXPECT_EQ(ToHex(block), c.cipher) << c.key;
  }
}

// One fixture line: the key as its scrambled text and shift, the plain bytes, and the stored
// base64 text.
struct Vector {
  ChaveCifra chave;
  std::string claro;
  std::string armazenado;
};

struct Vectors {
  std::vector<Vector> cifra;
  std::vector<Vector> chaves;  // claro holds the key text
};

// Fields are split on '|'; blank lines and lines starting with '#' are skipped. A line
// "K|scrambled hex|shift|key hex" goes to chaves; any other line is "key hex|shift|plain
// hex|stored text" and goes to cifra. A file that fails to open gives two empty lists, which the
// ASSERT_FALSE checks below catch.
Vectors ReadVectors() {
  std::ifstream in(KX_FIXTURES_DIR "/jov/cifra_vetores.txt");
  Vectors v;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string part; std::getline(ss, part, '|');) f.push_back(part);
    // std::getline yields no empty last field after a trailing '|', so one is added; an empty
    // stored text for an empty plain text is written this way.
    if (line.back() == '|') f.emplace_back();
    if (f[0] == "K") {
      v.chaves.push_back({{FromHex(f[1]), std::stoi(f[2])}, FromHex(f[3]), {}});
    } else {
      v.cifra.push_back({{FromHex(f[0]), std::stoi(f[1])}, FromHex(f[2]), f[3]});
    }
  }
  return v;
}

TEST(Cipher, IndependentVectorsDecipherAndEncipher) {
  const Vectors v = ReadVectors();
  ASSERT_FALSE(v.cifra.empty());
  for (std::size_t i = 0; i < v.cifra.size(); ++i) {
    SCOPED_TRACE(i);
    const Vector& c = v.cifra[i];
    // Both directions are checked, so enciphering must also be deterministic and reproduce the
    // stored text byte for byte.
    EXPECT_EQ(DecifrarTexto(c.armazenado, c.chave), c.claro);
    EXPECT_EQ(CifrarTexto(c.claro, c.chave), c.armazenado);
  }
  ASSERT_FALSE(v.chaves.empty());
  for (const Vector& k : v.chaves) EXPECT_EQ(MontarChave(k.chave.embaralhada, k.chave.deslocamento), k.claro);
}

TEST(Cipher, LengthsAndTheFinalBytesRule) {
  const ChaveCifra chave{"chave de teste", 1};
  struct Case {
    std::size_t bytes;
    std::size_t stored;  // base64 characters
    std::size_t pads;
  };
  // The deciphered length always equals the plain length, so base64 alone fixes the stored size: 7
  // bytes give 12 characters with 2 '=' (7 mod 3 is 1), 8 bytes give 12 with 1, and 16 bytes give
  // 24 with 2.
  const Case cases[] = {{0, 0, 0}, {3, 4, 0}, {7, 12, 2}, {8, 12, 1}, {14, 20, 1}, {16, 24, 2}, {17, 24, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // The source text is 19 characters long, so every length in the table (at most 17) is a true
    // prefix.
    const std::string plain = std::string("Password=abcdefghij").substr(0, c.bytes);
    const std::string stored = CifrarTexto(plain, chave);
    EXPECT_EQ(stored.size(), c.stored);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '='), static_cast<long>(c.pads));
    EXPECT_EQ(DecodificarBase64(stored).size(), c.bytes);
    EXPECT_EQ(DecifrarTexto(stored, chave), plain);
    EXPECT_EQ(CifrarTexto(plain, chave), stored);  // the same text twice, the same value
  }
  // Under another key: bytes come out, as many, but not the text.
  const std::string stored = CifrarTexto("Password=abc;User ID=x", chave);
  // A wrong key is not detected: deciphering still gives 22 bytes, matching the plain length.
  const std::string other = DecifrarTexto(stored, ChaveCifra{"outra chave", 1});
  EXPECT_EQ(other.size(), 22u);
  EXPECT_NE(other, "Password=abc;User ID=x");
}

TEST(Cipher, LenientBase64) {
  struct Case {
    const char* stored;
    std::string bytes;
  };
  const Case cases[] = {
      {"", ""},
      {"QUJD", "ABC"},
      {"QUI=", "AB"},
      {"QUI", "AB"},      // padded to a multiple of four
      {"QQ", "A"},
      {"QU\r\nJD", "ABC"},  // a line break inside: nothing is lost
      {" QUJD\n", "ABC"},
      {"QUJDREVG\r\nR0g=", "ABCDEFGH"},
      {"QU\nI=", "AB"},
      {"Q!U@J#D", "ABC"},   // any character outside the alphabet is dropped
      {"====", ""},
      {"\n\n\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodificarBase64(c.stored), c.bytes) << c.stored;
  // Round trips for 0 to 39 bytes cover every remainder mod 3. Bytes are i*37+5 cut to a char, so
  // values above 0x7F are included.
  for (int n = 0; n < 40; ++n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>(i * 37 + 5));
    EXPECT_EQ(DecodificarBase64(CodificarBase64(bytes)), bytes) << n;
  }
}

TEST(Cipher, StoredValueWithLineBreaksDeciphers) {
  const ChaveCifra chave{"outra chave qualquer", 2};
  const std::string plain = "Provider=SQLOLEDB;Password=x;User ID=sa;Data Source=srv";
  std::string stored = CifrarTexto(plain, chave);
  // The stored text is 76 characters long, so both positions fall inside it. Inserting at 20 first
  // keeps the later insert at 5 from moving it.
  stored.insert(20, "\r\n");
  stored.insert(5, " ");
  EXPECT_EQ(DecifrarTexto(stored, chave), plain);
}

}  // namespace
}  // namespace jov

namespace jov {
namespace {

// Any stored text deciphers to some bytes, as many as its base64 holds.
TEST(Cipher, AnyStoredTextDeciphers) {
  const ChaveCifra chave{"k", 0};
  std::uint32_t seed = 7;
  for (int round = 0; round < 500; ++round) {
    std::string text;
    // A linear congruential step; its top 6 bits give a length from 0 to 63, and each byte below
    // takes the top 8 bits of the next step.
    const std::size_t n = (seed = seed * 1664525u + 1013904223u) >> 26;
    for (std::size_t i = 0; i < n; ++i) text.push_back(static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24));
    std::size_t alphabet = 0, pads = 0;
    for (char c : text) {
      const auto u = static_cast<unsigned char>(c);
      // The u < 128 test counts only ASCII letters and digits, whatever the locale.
      if (std::isalnum(u) && u < 128) ++alphabet;
      if (c == '+' || c == '/') ++alphabet;
      if (c == '=') ++pads;
    }
    // Only alphabet characters and '=' survive; they are grouped by four, rounded up. Each missing
    // or '=' position costs one byte, and the result is kept at 0 or more. For "Q=Q": 3 kept, 1
    // group, 4-3+1 = 2 padded, 3-2 = 1 byte; for "====": 3 padded, 0 bytes.
    const std::size_t kept = alphabet + pads;
    const std::size_t groups = (kept + 3) / 4;
    const std::size_t padded = groups * 4 - kept + pads;
    const std::size_t expected = groups * 3 - std::min(padded, groups * 3);
    EXPECT_EQ(DecodificarBase64(text).size(), expected) << round;
    EXPECT_EQ(DecifrarTexto(text, chave).size(), text.empty() ? 0u : expected) << round;
  }
}

}  // namespace
}  // namespace jov
