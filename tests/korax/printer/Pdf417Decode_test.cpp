// PDF417 symbols drawn by the encoder, read back by an independent reader.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include "korax/printer/pdf417/Pdf417.hpp"
#include "korax/printer/pdf417/Pdf417Patterns.hpp"
#include "tests/korax/printer/ZXingReader.hpp"

namespace Pdf417Decode_test {

constexpr int kRowHeight = 3;  // modules per code row, as the printer draws them

// Rows are padded to whole bytes, most significant bit first: with 69 bit columns, (69 - 1) / 8 +
// 1 = 9 bytes a row, and x = 10 lands in byte 1 under mask 0x80 >> 2 = 0x20.
bool Dark(const Pdf417Parameters& p, int row, int x) {
    const int rowBytes = (p.bitColumns - 1) / 8 + 1;
    return (p.bitmap[static_cast<std::size_t>(row * rowBytes + x / 8)] & (0x80 >> (x % 8))) != 0;
}

// Each code row of the bitmap is repeated kRowHeight times, so the reader sees rows three modules
// tall.
zxing_test::Modules ModulesOf(const Pdf417Parameters& p) {
    zxing_test::Modules modules;
    for (int r = 0; r < p.rows; ++r) {
        std::vector<bool> row(static_cast<std::size_t>(p.bitColumns));
        for (int x = 0; x < p.bitColumns; ++x) row[static_cast<std::size_t>(x)] = Dark(p, r, x);
        for (int k = 0; k < kRowHeight; ++k) modules.push_back(row);
    }
    return modules;
}

std::optional<zxing_test::Decoded> DecodeSymbol(const zxing_test::Modules& modules, const std::string& name) {
    // The file is removed after reading whether or not a symbol was found; the tests treat an
    // empty result as no symbol.
    const std::string path = zxing_test::TempPath(name);
    zxing_test::WriteOneBitBmp(path, modules, 2, 4);
    auto result = zxing_test::Decode(path);
    std::remove(path.c_str());
    return result;
}

// The tests read back the level the encoder actually used from p.errorLevel, together with
// p.error, rows, columns, codewords and the bitmap.
Pdf417Parameters EncodeText(const std::string& text, int options = 0, int level = 0) {
    Pdf417Parameters p;
    std::ostringstream trace;
    p.trace = &trace;
    p.text = text.data();
    p.textLength = static_cast<int>(text.size());
    p.options = options;
    p.errorLevel = level;
    EncodePdf417(p);
    return p;
}

std::string AllBytes() {
    std::string s;
    // Each value 0 to 255 once, NUL included, which push_back keeps in the string.
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
}

struct DecodeCase {
    const char* name;
    std::string text;
};

// gtest prints parameters through this overload, so a failure shows the case name instead of the
// raw, partly binary text.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

using namespace std::string_literals;

class Pdf417DecodeTest : public ::testing::TestWithParam<DecodeCase> {
protected:
    void SetUp() override {
        // Skipping in SetUp skips the test body too, so machines without the reader pass quietly.
        if (!zxing_test::ReaderAvailable()) GTEST_SKIP() << "ZXingReader is not installed";
    }
};

// Every case covers a compaction path or a switch between them.
const DecodeCase kDecodeCases[] = {
    {"upper", "HELLO WORLD"},
    {"lower_and_shifts", "receipt Total CNPJ: amount"},
    {"mixed_and_punctuation", "R$ 1.234,56 = 10% (tax) [ok] {x} <y> @a_b ~!?|\"'`;\\"},
    {"control_characters", "line one\r\nline\ttwo\n"},
    {"punctuation_latch_and_back", "A;;;B!!!c???D"},
    {"lower_capital_latch", "abcDEFghiJk"},
    {"seven_digits_stay_text", "1234567"},
    {"twelve_digits_numeric", "123456789012"},
    {"long_digits_with_leading_zeros", "000213298174000"},
    {"numeric_run_inside_text", "NF 35200114200166000187650010000000071234567890 fim"},
    {"numeric_groups_of_44", std::string(100, '7') + "0123"},
    {"bytes_multiple_of_six", "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B"s},
    {"bytes_with_remainder", "\xC3\xA7\xC3\xA3o \xE9\xE8\x00z"s},
    {"every_byte", AllBytes()},
    {"one_byte_shifted_in_text", std::string("A\x80" "BC")},
    {"byte_shift_in_punctuation", std::string("x;;;\x01;;;y")},
    {"mixed_segments", std::string("Cupom 12345678901234567890 \xFF\xFE\xFD\xFC\xFB\xFA\xF9 fim do texto 42")},
    {"latin1_text", "Extrato N\xBA 000123 S\xC3O PAULO"s},
};

TEST_P(Pdf417DecodeTest, ReaderReturnsTheBytes) {
    const DecodeCase& c = GetParam();
    const Pdf417Parameters p = EncodeText(c.text);
    ASSERT_EQ(p.error, Pdf417Error::None);
    const auto decoded = DecodeSymbol(ModulesOf(p), c.name);
    ASSERT_TRUE(decoded) << "no symbol found";
    EXPECT_EQ(decoded->bytes, c.text);
    // The level the reader finds in the symbol must match the one the encoder reported.
    EXPECT_EQ(decoded->errorLevel, p.errorLevel);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pdf417DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Pdf417ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!zxing_test::ReaderAvailable()) GTEST_SKIP() << "ZXingReader is not installed";
    }
};

TEST_F(Pdf417ReaderTest, LargestSymbolAtLevelZero) {
    // 1850 capitals take 925 codewords: with the length 926, and 2 for error
    // correction, the whole 928 of the largest symbol.
    const std::string text(1850, 'Q');
    const Pdf417Parameters p = EncodeText(text);
    ASSERT_EQ(p.error, Pdf417Error::None);
    EXPECT_EQ(p.rows * p.columns, 928);
    EXPECT_EQ(p.errorLevel, 0);
    const auto decoded = DecodeSymbol(ModulesOf(p), "largest");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bytes, text);
}

TEST_F(Pdf417ReaderTest, GivenErrorLevelsDecode) {
    for (int level : {0, 4, 8}) {
        SCOPED_TRACE(level);
        const Pdf417Parameters p = EncodeText("NIVEL DE CORRECAO", Pdf417Option::UseErrorLevel, level);
        ASSERT_EQ(p.error, Pdf417Error::None);
        // At least the level asked for; the encoder may use a higher one, and the reader is then
        // checked against what it reports.
        EXPECT_GE(p.errorLevel, level);
        const auto decoded = DecodeSymbol(ModulesOf(p), "level" + std::to_string(level));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->bytes, "NIVEL DE CORRECAO");
        EXPECT_EQ(decoded->errorLevel, p.errorLevel);
    }
}

TEST_F(Pdf417ReaderTest, CallerCodewordsDecode) {
    Pdf417Parameters p;
    p.options = Pdf417Option::GivenCodewords;
    // Text compaction pairs 30 x a + b: "AB" "CD" in alpha.
    p.codewords[0] = 3;
    // A is 0 and B is 1 in the alpha sub-mode: 0 x 30 + 1 = 1; and on the next line, C = 2 and D =
    // 3 give 63.
    p.codewords[1] = 0 * 30 + 1;
    p.codewords[2] = 2 * 30 + 3;
    p.codewordCount = 3;
    EncodePdf417(p);
    ASSERT_EQ(p.error, Pdf417Error::None);
    const auto decoded = DecodeSymbol(ModulesOf(p), "given");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bytes, "ABCD");
}

TEST_F(Pdf417ReaderTest, RandomMixedTextsDecode) {
    // A fixed seed gives the same twelve texts on every run, so a failing round can be reproduced
    // by its number.
    std::mt19937 random(417);
    const std::string pieces[] = {"Total R$ ", "1234567890123456", "\xE7\xE3\xF5"s, "abc", "XYZ", ";;;", "\r\n",
                                  "\x00\x01"s, "42", "@", " "};
    for (int round = 0; round < 12; ++round) {
        std::string text;
        // Between 1 and 12 pieces, chosen with repeats, so the compaction switches come in many
        // orders.
        for (std::size_t n = 1 + random() % 12; n > 0; --n) text += pieces[random() % std::size(pieces)];
        const Pdf417Parameters p = EncodeText(text);
        ASSERT_EQ(p.error, Pdf417Error::None);
        const auto decoded = DecodeSymbol(ModulesOf(p), "random" + std::to_string(round));
        ASSERT_TRUE(decoded) << round;
        EXPECT_EQ(decoded->bytes, text) << round;
    }
}

// Overwrites data codewords in the drawing: some with the pattern of another
// codeword (errors), some with white (erasures). Level 4 corrects them.
TEST_F(Pdf417ReaderTest, DamagedCodewordsStillDecode) {
    const std::string text = "CF-e 35200114200166000187590000000000000001234567 valor R$ 10,00";
    const Pdf417Parameters p = EncodeText(text, Pdf417Option::UseErrorLevel | Pdf417Option::KeepColumns, 4);
    ASSERT_EQ(p.error, Pdf417Error::None);
    // The damage below touches rows 0 to 3 and the last row, so at least four rows are needed.
    ASSERT_GE(p.rows, 4);
    zxing_test::Modules modules = ModulesOf(p);
    struct Damage {
        int row;
        int column;
        bool blank;
    };
    // Three wrong codewords count twice each and two erasures once each: 8, within what the 32
    // correction codewords of level 4 (2 to the power 4 + 1) can repair.
    const Damage damage[] = {{0, 0, false}, {1, 1, false}, {2, 0, true}, {3, 1, false}, {p.rows - 1, 0, true}};
    for (const Damage& d : damage) {
        const int x0 = 17 + 17 + 17 * d.column;  // after the start pattern and the left indicator
        // Data codewords are laid out row by row, so row r, column c is codeword r x columns + c.
        const int cw = p.codewords[static_cast<std::size_t>(d.row * p.columns + d.column)];
        // The pattern table of the row's cluster (row mod 3), for the codeword value 100 further
        // on mod 929, so the replacement reads as a valid but wrong codeword: an error rather than
        // an erasure.
        const std::uint32_t other = pdf417::kPatterns[static_cast<std::size_t>(d.row % 3)][static_cast<std::size_t>((cw + 100) % 929)];
        std::vector<bool> bits;
        for (int i = 0; i < 8; ++i)
            bits.insert(bits.end(), (other >> (28 - 4 * i)) & 0xF, i % 2 == 0);
        for (int k = 0; k < kRowHeight; ++k)
            for (int x = 0; x < 17; ++x)
                modules[static_cast<std::size_t>(d.row * kRowHeight + k)][static_cast<std::size_t>(x0 + x)] =
                    d.blank ? false : bits[static_cast<std::size_t>(x)];
    }
    // Proves that the damage really changed the drawing, so a successful read is not trivial.
    ASSERT_NE(modules, ModulesOf(p));
    const auto decoded = DecodeSymbol(modules, "damaged");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bytes, text);
}

TEST_F(Pdf417ReaderTest, InvertedSymbolIsTheNegative) {
    // The reader wants dark bars; the inverted bitmap, inverted back, must be
    // the plain one, padding bits included.
    const Pdf417Parameters plain = EncodeText("INVERTIDO 123");
    const Pdf417Parameters inverted = EncodeText("INVERTIDO 123", Pdf417Option::Invert);
    ASSERT_EQ(plain.bitmap.size(), inverted.bitmap.size());
    // Whole bytes are compared, so the bits past the last bit column must be inverted as well.
    for (std::size_t i = 0; i < plain.bitmap.size(); ++i)
        ASSERT_EQ(inverted.bitmap[i], static_cast<std::uint8_t>(~plain.bitmap[i])) << i;
    const auto decoded = DecodeSymbol(ModulesOf(plain), "plain");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bytes, "INVERTIDO 123");
}

}  // namespace Pdf417Decode_test
