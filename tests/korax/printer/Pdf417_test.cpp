// PDF417 encoder: segmentation, compaction, sizing, error correction and the
// pattern table. Reading the symbols back is in Pdf417Decode_test.cpp.
#include <gtest/gtest.h>

#include <cctype>
#include <iostream>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "korax/printer/pdf417/Pdf417.hpp"
#include "korax/printer/pdf417/Pdf417ErrorCorrection.hpp"
#include "korax/printer/pdf417/Pdf417Patterns.hpp"
#include "korax/printer/pdf417/Pdf417Segments.hpp"

namespace Pdf417_test {

using namespace std::string_literals;

// Holds the parameters as left by one encoding together with the trace text written while it ran.
struct Encoded {
    Pdf417Parameters p;
    std::string trace;
};

// Sets the text length explicitly so zero bytes inside the string count as data, points the trace
// at a local stream, encodes, then copies out what the stream received.
Encoded Encode(const std::string& text, int options = 0) {
    Encoded e;
    std::ostringstream trace;
    e.p.trace = &trace;
    e.p.text = text.data();
    e.p.textLength = static_cast<int>(text.size());
    e.p.options = options;
    EncodePdf417(e.p);
    e.trace = trace.str();
    return e;
}

// Returns codewords 1 to count-1, skipping codeword 0, which the sizing test shows holds the
// codeword count; with count 3 the result is codewords[1] and codewords[2].
std::vector<int> DataCodewords(const Pdf417Parameters& p, int count) {
    return {p.codewords.begin() + 1, p.codewords.begin() + count};
}

// ---------------------------------------------------------------- segments

struct SegmentCase {
    // Also used as the test name by the instantiation below, so it must stay a valid identifier.
    const char* name;
    std::string text;
    std::string trace;  // one line per segment: kind letter, bytes
};

// Lets gtest show a failing case by its name instead of dumping its bytes.
void PrintTo(const SegmentCase& c, std::ostream* os) { *os << c.name; }

class Pdf417SegmentTest : public ::testing::TestWithParam<SegmentCase> {};

// Kinds seen in the traces are T for text, N for numeric and B for bytes; for example seven digits
// alone stay text while eight become numeric, and inside text thirteen digits split out while
// twelve stay in the text segment.
const SegmentCase kSegmentCases[] = {
    {"plain_text", "ABC def", "TABC def\n"},
    {"seven_digits_stay_text", "1234567", "T1234567\n"},
    {"lone_digits_longer_than_seven", "12345678", "N12345678\n"},
    {"twelve_digits", "123456789012", "N123456789012\n"},
    {"thirteen_digits_inside_text", "AB1234567890123CD", "TAB\nN1234567890123\nTCD\n"},
    {"twelve_digits_inside_text", "AB123456789012CD", "TAB123456789012CD\n"},
    {"lone_byte_joins_one_and_two", "A\x80" "BC"s, "TA\x80" "BC\n"s},
    {"lone_byte_between_one_and_one", "A\x80" "B"s, "BA\x80" "B\n"s},
    {"long_text_takes_one_byte", "HELLO\x80"s, "THELLO\x80\n"s},
    {"long_text_keeps_two_bytes_out", "HELLO\x80\x81"s, "THELLO\nB\x80\x81\n"s},
    {"bytes_take_short_text", "AB\x80\x81"s, "BAB\x80\x81\n"s},
    {"bytes_then_digits", "\x80" "1234567890123"s, "B\x80\nN1234567890123\n"s},
    {"text_takes_trailing_byte_only", "\x01\x02" "ABCDEFG\x03"s, "B\x01\x02\nTABCDEFG\x03\n"s},
    {"alternating_bytes_merge", "A\x80" "B\x81" "C"s, "BA\x80" "B\x81" "C\n"s},
    {"zero_byte_is_data", "AB\0CD"s, "TAB\0CD\n"s},
    {"empty", "", ""},
};

// Each text must encode without error and write exactly the expected segment lines; the empty text
// writes none.
TEST_P(Pdf417SegmentTest, TraceListsTheSegments) {
    const SegmentCase& c = GetParam();
    const Encoded e = Encode(c.text);
    EXPECT_EQ(e.p.error, Pdf417Error::None);
    EXPECT_EQ(e.trace, c.trace);
}

// The generator lambda names each instance after its case, such as
// Cases/Pdf417SegmentTest.TraceListsTheSegments/plain_text.
INSTANTIATE_TEST_SUITE_P(Cases, Pdf417SegmentTest, ::testing::ValuesIn(kSegmentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A fresh Parameters object traces to std::cout; with the trace set to nullptr, encoding still
// succeeds.
TEST(Pdf417Trace, GoesToStandardOutputByDefaultAndCanBeSilenced) {
    Pdf417Parameters p;
    EXPECT_EQ(p.trace, &std::cout);
    p.trace = nullptr;
    p.text = "SEM RASTRO";
    EncodePdf417(p);
    EXPECT_EQ(p.error, Pdf417Error::None);
}

// Here textLength is left unset, and the trace shows only "AB", so the text is read up to its
// first zero byte; compare zero_byte_is_data, where Encode passes the full length.
TEST(Pdf417Trace, LengthMinusOneStopsAtTheFirstZeroByte) {
    Pdf417Parameters p;
    std::ostringstream trace;
    p.trace = &trace;
    const char text[] = "AB\0CD";
    p.text = text;
    EncodePdf417(p);
    EXPECT_EQ(trace.str(), "TAB\n");
}

// -------------------------------------------------------------- compaction

TEST(Pdf417Compaction, KnownCodewords) {
    // data lists the expected codewords after codeword 0, so its size plus one is how many leading
    // codewords are compared.
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> data;  // after the length codeword
    } const cases[] = {
        // The number 1000213298174000 in base 900 (worked out with python3).
        {"numeric", "000213298174000", {902, 1, 624, 434, 632, 282, 200}},
        // Six bytes as a 48-bit number in base 900 (python3), a remainder byte by byte.
        {"bytes_six", "\x80\x81\x82\x83\x84\x85\xF0\xF1\xF2\xF3\xF4\xF5"s,
         {924, 215, 318, 502, 193, 33, 403, 704, 540, 509, 705}},
        {"bytes_remainder", "\x80\x81\x82\x83\x84\x85\xFF"s, {901, 215, 318, 502, 193, 33, 255}},
        // Alpha pairs 30 a + b; a lower-case letter latches (27); odd ends pad with 29.
        {"text_alpha", "ABC", {0 * 30 + 1, 2 * 30 + 29}},
        {"text_latch_lower", "Ab", {0 * 30 + 27, 1 * 30 + 29}},
        // One byte inside text: pad, shift 913, the byte, then text again.
        {"text_byte_shift", "ABC\x80" "DE"s, {0 * 30 + 1, 2 * 30 + 29, 913, 128, 3 * 30 + 4}},
    };
    // For text_alpha, data is {1, 89}, so data becomes 3 and codewords 1 and 2 are compared; every
    // codeword from index 3 up to codewordCount must then be 900.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Encoded e = Encode(c.text);
        ASSERT_EQ(e.p.error, Pdf417Error::None);
        const int data = static_cast<int>(c.data.size()) + 1;
        EXPECT_EQ(DataCodewords(e.p, data), c.data);
        // Whatever follows the data up to the error correction is padding.
        for (int i = data; i < e.p.codewordCount; ++i) EXPECT_EQ(e.p.codewords[static_cast<std::size_t>(i)], 900);
    }
}

// ------------------------------------------------------------------ errors

TEST(Pdf417Errors, TooLargeOrInvalid) {
    // error is compared as an int against the Pdf417Error values.
    struct Case {
        const char* name;
        std::string text;
        int error;
    } const cases[] = {
        {"text_5421_bytes", std::string(5421, 'A'), Pdf417Error::DataTooLarge},
        {"capitals_1851", std::string(1851, 'A'), Pdf417Error::DataTooLarge},
        {"capitals_1850_fill_the_symbol", std::string(1850, 'A'), Pdf417Error::None},
        {"bytes_1109", std::string(1109, '\x80'), Pdf417Error::DataTooLarge},
        {"bytes_1108_fit", std::string(1108, '\x80'), Pdf417Error::None},
        {"digits_3000", std::string(3000, '9'), Pdf417Error::DataTooLarge},
        {"digits_2600_fit", std::string(2600, '9'), Pdf417Error::None},
    };
    // The bitmap must be empty exactly when an error is set; a successful encoding keeps codeword
    // 0 at most 926.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Encoded e = Encode(c.text);
        EXPECT_EQ(e.p.error, c.error);
        EXPECT_EQ(e.p.bitmap.empty(), c.error != Pdf417Error::None);
        if (c.error == Pdf417Error::None) {
            EXPECT_LE(e.p.codewords[0], 926);
        }
    }
}

// An over-long text is refused with nothing traced, so no segment was written before the refusal.
TEST(Pdf417Errors, TooLongTextIsRefusedBeforeSegmentation) {
    const Encoded e = Encode(std::string(5421, 'A'));
    EXPECT_EQ(e.p.error, Pdf417Error::DataTooLarge);
    EXPECT_EQ(e.trace, "");
}

// With GivenCodewords the caller's codewords are used instead of the text. The cases show count
// must lie in 1..926 and equal codeword 0, and values 929 and -1 are refused.
TEST(Pdf417Errors, CallerCodewords) {
    struct Case {
        const char* name;
        int count;
        int first;       // codeword 0
        int other;       // every codeword after it
        int error;
    } const cases[] = {
        {"count_zero", 0, 0, 1, Pdf417Error::InvalidCodewords},
        {"count_927", 927, 927, 1, Pdf417Error::InvalidCodewords},
        {"length_differs", 5, 4, 1, Pdf417Error::InvalidCodewords},
        {"value_929", 5, 5, 929, Pdf417Error::InvalidCodewords},
        {"value_negative", 5, 5, -1, Pdf417Error::InvalidCodewords},
        {"one", 1, 1, 1, Pdf417Error::None},
        {"count_926", 926, 926, 1, Pdf417Error::None},
    };
    // Every slot is filled with other and then codeword 0 is overwritten, so one case tests one
    // rule at a time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pdf417Parameters p;
        p.trace = nullptr;
        p.options = Pdf417Option::GivenCodewords;
        p.text = "ignored";
        p.codewordCount = c.count;
        p.codewords.fill(c.other);
        p.codewords[0] = c.first;
        EncodePdf417(p);
        EXPECT_EQ(p.error, c.error);
        EXPECT_EQ(p.bitmap.empty(), c.error != Pdf417Error::None);
    }
}

// ------------------------------------------------------------------ sizing

struct SizeCase {
    // Filled from __LINE__, so a failing case is named by its place in the table.
    int line;
    int data;  // data codewords, the length included
    int options;
    // Inputs copied into the parameters; the want fields are what the encoder must leave in rows,
    // columns and errorLevel.
    int rows, columns, level;  // given
    int wantRows, wantColumns, wantLevel;
};

// Shows a failing case by its table line.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << "line " << c.line; }

// Short aliases keep each row of the table on one line.
constexpr int K1 = Pdf417Option::KeepSize;
constexpr int K2 = Pdf417Option::KeepColumns;
constexpr int K4 = Pdf417Option::KeepRows;
constexpr int K10 = Pdf417Option::UseErrorLevel;

// Expected values worked out by hand from the size rules (the aspect-ratio
// rows with python3).
const SizeCase kSizeCases[] = {
    // Starting level by size, seen through one column: 40 -> 2, 41 -> 3, ...
    {__LINE__, 40, K2, 0, 1, 0, 48, 1, 2},
    {__LINE__, 41, K2, 0, 1, 0, 57, 1, 3},
    {__LINE__, 160, K2, 0, 10, 0, 18, 10, 3},
    {__LINE__, 161, K2, 0, 10, 0, 20, 10, 4},
    {__LINE__, 321, K2, 0, 30, 0, 13, 30, 5},
    // At least 3 rows; the spare room raises the final level.
    {__LINE__, 1, K2, 0, 30, 0, 3, 30, 5},
    // More than 90 rows widen the symbol.
    {__LINE__, 200, K2, 0, 2, 0, 90, 3, 5},
    // Given columns and rows are limited to 1..30 and 3..90 first.
    {__LINE__, 1, K2, 0, 0, 0, 9, 1, 2},
    {__LINE__, 1, K4, 1, 0, 0, 3, 3, 2},
    // Rows kept; too many columns make the symbol taller; with both, rows win.
    {__LINE__, 50, K4, 5, 0, 0, 5, 14, 3},
    {__LINE__, 200, K4, 3, 0, 0, 8, 30, 4},
    {__LINE__, 50, K2 | K4, 5, 3, 0, 5, 14, 3},
    // Size kept when it holds the codewords, else rows or columns kept.
    {__LINE__, 20, K1, 10, 5, 0, 10, 5, 3},
    {__LINE__, 20, K1, 3, 2, 0, 14, 2, 2},
    {__LINE__, 20, K1 | K4, 4, 2, 0, 4, 7, 2},
    // Above 928 codewords the largest symbols: 16 x 58 or 29 x 32.
    {__LINE__, 20, K1, 90, 30, 0, 32, 29, 8},
    {__LINE__, 20, K1, 90, 11, 0, 58, 16, 8},
    {__LINE__, 20, K1, 90, 10, 0, 90, 10, 8},
    {__LINE__, 900, K2, 0, 30, 0, 32, 29, 3},
    {__LINE__, 900, K2, 0, 7, 0, 58, 16, 3},
    // Given error level, limited by the room a symbol has.
    {__LINE__, 10, K2 | K10, 0, 30, 8, 18, 30, 8},
    {__LINE__, 500, K2 | K10, 0, 30, 8, 26, 30, 7},
    {__LINE__, 10, K2 | K10, 0, 30, -3, 3, 30, 5},
    // Aspect ratio 0.5, row height 3.
    {__LINE__, 1, 0, 0, 0, 0, 9, 1, 2},
    {__LINE__, 40, 0, 0, 0, 0, 16, 3, 2},
    {__LINE__, 41, 0, 0, 0, 0, 19, 3, 3},
    {__LINE__, 100, 0, 0, 0, 0, 24, 5, 3},
    {__LINE__, 300, 0, 0, 0, 0, 37, 9, 4},
    {__LINE__, 600, 0, 0, 0, 0, 48, 14, 5},
    {__LINE__, 900, 0, 0, 0, 0, 58, 16, 3},
    {__LINE__, 926, 0, 0, 0, 0, 58, 16, 0},
};

class Pdf417SizeTest : public ::testing::TestWithParam<SizeCase> {};

// Fills codewords with 1 and sets codeword 0 to the count, then checks the chosen size. Codeword 0
// must be rewritten to the padded count: in the 10 x 5 level 3 case, 50 modules less 16 correction
// codewords leaves codewordCount 34 from the 20 given. With one column, bitColumns is 86 and each
// row takes (85 / 8) + 1 = 11 bytes.
TEST_P(Pdf417SizeTest, RowsColumnsAndLevel) {
    const SizeCase& c = GetParam();
    Pdf417Parameters p;
    p.options = c.options | Pdf417Option::GivenCodewords;
    p.rows = c.rows;
    p.columns = c.columns;
    p.errorLevel = c.level;
    p.codewords.fill(1);
    p.codewords[0] = c.data;
    p.codewordCount = c.data;
    EncodePdf417(p);
    ASSERT_EQ(p.error, Pdf417Error::None);
    EXPECT_EQ(p.rows, c.wantRows);
    EXPECT_EQ(p.columns, c.wantColumns);
    EXPECT_EQ(p.errorLevel, c.wantLevel);
    // The symbol is full: data, padding, then the error correction.
    EXPECT_EQ(p.codewordCount + pdf417::ErrorCodewordCount(p.errorLevel), p.rows * p.columns);
    EXPECT_EQ(p.codewords[0], p.codewordCount);
    EXPECT_EQ(p.bitColumns, 17 * p.columns + 69);
    EXPECT_EQ(p.bitmap.size(), static_cast<std::size_t>(p.rows * ((p.bitColumns - 1) / 8 + 1)));
}

// Instances are named line followed by the table line number.
INSTANTIATE_TEST_SUITE_P(Cases, Pdf417SizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return "line" + std::to_string(info.param.line); });

// One hundred given codewords are encoded with only the aspect ratio and row height varied; the
// last case uses a negative row height.
TEST(Pdf417Size, AspectRatioExtremesAreLimited) {
    struct Case {
        float aspect, rowHeight;
        int rows, columns;
    } const cases[] = {
        {2.0f, 3.0f, 58, 2},
        {0.0001f, 3.0f, 4, 30},   // limited to 0.001
        {5000.0f, 3.0f, 90, 2},   // limited to 1000: one column, too many rows
        {0.5f, -1.0f, 90, 2},     // no real root: one column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aspect);
        Pdf417Parameters p;
        p.options = Pdf417Option::GivenCodewords;
        p.aspectRatio = c.aspect;
        p.rowHeight = c.rowHeight;
        p.codewords.fill(1);
        p.codewords[0] = p.codewordCount = 100;
        EncodePdf417(p);
        ASSERT_EQ(p.error, Pdf417Error::None);
        EXPECT_EQ(p.rows, c.rows);
        EXPECT_EQ(p.columns, c.columns);
    }
}

// -------------------------------------------------------- error correction

// c(x) = sum of c_i x^(n-1-i) over the symbol's codewords; a Reed-Solomon
// code word of level L vanishes at 3, 3^2, ..., 3^(2^(L+1)).
bool VanishesAtTheRoots(const std::vector<int>& codewords, int level) {
    // Evaluates c(x) mod 929 at 3, 9, 27 and so on, one root per correction codeword, and stops at
    // the first nonzero value.
    long long root = 1;
    for (int i = 1; i <= pdf417::ErrorCodewordCount(level); ++i) {
        // The root advances before the evaluation, so the first root tried is 3 rather than 1.
        root = root * 3 % 929;
        long long value = 0;
        // Horner's rule, with the first codeword as the highest power; codewords {1, 2} at root 3
        // give 1, then 1 * 3 + 2 = 5.
        for (int c : codewords) value = (value * root + c) % 929;
        if (value != 0) return false;
    }
    return true;
}

// For level 0, (x - 3)(x - 9) = x^2 - 12x + 27. Its coefficients are listed from the constant up
// with the leading 1 left out, and -12 mod 929 is 917.
TEST(Pdf417ErrorCorrection, GeneratorsOfTheSmallLevels) {
    // The products (x - 3)(x - 9)... worked out with python3.
    EXPECT_EQ(std::vector<int>(pdf417::GeneratorCoefficients(0).begin(), pdf417::GeneratorCoefficients(0).end()),
              (std::vector<int>{27, 917}));
    EXPECT_EQ(std::vector<int>(pdf417::GeneratorCoefficients(1).begin(), pdf417::GeneratorCoefficients(1).end()),
              (std::vector<int>{522, 568, 723, 809}));
    EXPECT_EQ(std::vector<int>(pdf417::GeneratorCoefficients(2).begin(), pdf417::GeneratorCoefficients(2).end()),
              (std::vector<int>{237, 308, 436, 284, 646, 653, 428, 379}));
    // Level 8 has 2^9 = 512 coefficients, one per correction codeword.
    EXPECT_EQ(pdf417::GeneratorCoefficients(8).size(), 512u);
}

// The fixed seed makes each run draw the same words. Each word has 928 - k codewords with codeword
// 0 set to its size; after the correction codewords are appended it must vanish at every root, and
// adding 1 to codeword 5 must break that.
TEST(Pdf417ErrorCorrection, EveryLevelGivesACodeWord) {
    std::mt19937 random(929);
    for (int level = 0; level <= 8; ++level) {
        SCOPED_TRACE(level);
        const int k = pdf417::ErrorCodewordCount(level);
        std::vector<int> word(static_cast<std::size_t>(928 - k));
        for (int& c : word) c = static_cast<int>(random() % 929);
        word[0] = static_cast<int>(word.size());
        std::vector<int> ec(static_cast<std::size_t>(k));
        pdf417::ComputeErrorCorrection(word, level, ec);
        word.insert(word.end(), ec.begin(), ec.end());
        EXPECT_TRUE(VanishesAtTheRoots(word, level));
        word[5] = (word[5] + 1) % 929;
        EXPECT_FALSE(VanishesAtTheRoots(word, level));
    }
}

// Takes all rows * columns codewords, the padding and correction included, so the padding cannot
// be skipped by the check.
TEST(Pdf417ErrorCorrection, EncodedSymbolsAreCodeWords) {
    for (const std::string& text : {"A"s, "Nota fiscal 2024"s, std::string(700, 'z')}) {
        const Encoded e = Encode(text);
        ASSERT_EQ(e.p.error, Pdf417Error::None);
        const std::vector<int> all(e.p.codewords.begin(), e.p.codewords.begin() + e.p.rows * e.p.columns);
        EXPECT_TRUE(VanishesAtTheRoots(all, e.p.errorLevel)) << text.size();
    }
}

// Random texts drawn from bytes that exercise every segment kind: each must
// encode into a full, consistent symbol.
TEST(Pdf417Random, TextsEncodeIntoConsistentSymbols) {
    // Fixed seed so any failing round can be run again.
    std::mt19937 random(15438);
    // The s suffix keeps the trailing zero byte, so the alphabet has 21 characters and random
    // texts can contain zero bytes.
    const std::string alphabet = "AZaz09 ;!,.\r\n\t$%"s + "\x80\xFF\x01\x00"s;
    for (int round = 0; round < 300; ++round) {
        // Lengths run from 0 to 699, so empty texts are drawn as well.
        std::string text(random() % 700, ' ');
        // Every fifth round draws a digit three times in four, so long digit runs and numeric
        // segments occur.
        const bool digits = round % 5 == 0;
        for (char& c : text)
            c = digits && random() % 4 != 0 ? static_cast<char>('0' + random() % 10)
                                            : alphabet[random() % alphabet.size()];
        const Encoded e = Encode(text);
        ASSERT_EQ(e.p.error, Pdf417Error::None) << round;
        ASSERT_EQ(e.p.codewordCount + pdf417::ErrorCodewordCount(e.p.errorLevel), e.p.rows * e.p.columns);
        ASSERT_EQ(e.p.bitmap.size(), static_cast<std::size_t>(e.p.rows * ((e.p.bitColumns - 1) / 8 + 1)));
        const std::vector<int> all(e.p.codewords.begin(), e.p.codewords.begin() + e.p.rows * e.p.columns);
        ASSERT_TRUE(VanishesAtTheRoots(all, e.p.errorLevel)) << round;
        // The segments cover the text in order; numeric ones hold only digits.
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        std::size_t at = 0;
        // Segments must tile the text: each starts where the previous ended, none is empty, and
        // the last ends at the text's size.
        for (const pdf417::Segment& seg : pdf417::SplitIntoSegments(bytes)) {
            ASSERT_EQ(seg.start, at) << round;
            ASSERT_GT(seg.end, seg.start) << round;
            if (seg.kind == pdf417::SegmentKind::Numeric) {
                for (std::size_t i = seg.start; i < seg.end; ++i) ASSERT_TRUE(std::isdigit(bytes[i])) << round;
            }
            at = seg.end;
        }
        ASSERT_EQ(at, text.size()) << round;
    }
}

// ------------------------------------------------------------ the patterns

TEST(Pdf417Patterns, EveryPatternIsSeventeenModulesOfItsCluster) {
    // Each pattern packs eight bar and space widths into 4-bit fields, the first in the top
    // nibble. 0x31111136 gives 3,1,1,1,1,1,3,6, which sums to 17, and 3 - 1 + 1 - 3 = 0 matches
    // cluster 0. No pattern may repeat within its cluster.
    for (int cluster = 0; cluster < pdf417::kClusterCount; ++cluster) {
        std::set<std::uint32_t> seen;
        for (int cw = 0; cw < pdf417::kCodewordCount; ++cw) {
            const std::uint32_t pattern = pdf417::kPatterns[static_cast<std::size_t>(cluster)][static_cast<std::size_t>(cw)];
            int e[8];
            for (int i = 0; i < 8; ++i) e[i] = static_cast<int>((pattern >> (28 - 4 * i)) & 0xF);
            ASSERT_EQ(std::accumulate(e, e + 8, 0), 17) << cluster << " " << cw;
            for (int w : e) ASSERT_TRUE(w >= 1 && w <= 6) << cluster << " " << cw;
            ASSERT_EQ((e[0] - e[2] + e[4] - e[6] + 9) % 9, 3 * cluster) << cluster << " " << cw;
            ASSERT_TRUE(seen.insert(pattern).second) << cluster << " " << cw;
        }
    }
}

// Decoded the same way, 0x51111125 gives 5 - 1 + 1 - 2 = 3 for cluster 1, and 0x21111155 gives -3,
// which plus 9 is 6 for cluster 2.
TEST(Pdf417Patterns, SpotChecks) {
    // Lines of the published table: cluster, codeword, widths.
    EXPECT_EQ(pdf417::kPatterns[0][0], 0x31111136u);
    EXPECT_EQ(pdf417::kPatterns[0][928], 0x21514112u);
    EXPECT_EQ(pdf417::kPatterns[1][0], 0x51111125u);
    EXPECT_EQ(pdf417::kPatterns[1][500], 0x12211262u);
    EXPECT_EQ(pdf417::kPatterns[2][0], 0x21111155u);
    EXPECT_EQ(pdf417::kPatterns[2][928], 0x33611111u);
}

// Unpacks each row most significant bit first: for x = 9, the byte is r * rowBytes + 1 and the
// mask is 0x40.
TEST(Pdf417Drawing, RowsStartAndStopWithTheFixedPatterns) {
    const Encoded e = Encode("INICIO E FIM");
    // Bytes per row, rounded up from bitColumns as in the bitmap size checks.
    const int rowBytes = (e.p.bitColumns - 1) / 8 + 1;
    const std::string start = "11111111010101000";   // 81111113
    const std::string stop = "111111101000101001";   // 711311121
    for (int r = 0; r < e.p.rows; ++r) {
        std::string row;
        for (int x = 0; x < e.p.bitColumns; ++x)
            row += (e.p.bitmap[static_cast<std::size_t>(r * rowBytes + x / 8)] & (0x80 >> (x % 8))) ? '1' : '0';
        // The first 17 modules must be the start pattern and the last 18 the stop pattern.
        EXPECT_EQ(row.substr(0, 17), start) << r;
        EXPECT_EQ(row.substr(row.size() - 18), stop) << r;
        // Bits past bitColumns in a row's last byte must stay clear.
        for (int x = e.p.bitColumns; x < rowBytes * 8; ++x)
            EXPECT_FALSE(e.p.bitmap[static_cast<std::size_t>(r * rowBytes + x / 8)] & (0x80 >> (x % 8)));
    }
}

}  // namespace Pdf417_test
