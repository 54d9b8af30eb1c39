// Numbers as text under the Brazilian settings. Expected roundings were
// worked with python3's decimal: the double's 18 significant digits
// (format(Decimal(x), '.17e')), then ROUND_HALF_UP to the pattern.

#include "platform/component/FloatText.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/component/ConvertError.hpp"

namespace platform::component {
namespace {

// Up to 15 significant digits are written with a decimal comma, so 1/3 stops at 15 threes and
// 0.30000000000000004 reads 0,3. An integer part of 16 digits switches to E notation (1E15), as
// does a value below 0.0001 (1E-5). Infinities and NaN become INF, -INF and NAN.
TEST(FloatText, FloatToStrGeneralFormat) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {1, "1"},
      {-1.5, "-1,5"},
      {0.1, "0,1"},
      {1.0 / 3, "0,333333333333333"},
      {2.0 / 3, "0,666666666666667"},
      {1234567.125, "1234567,125"},
      {123456789012345, "123456789012345"},
      {1e15, "1E15"},
      {1234567890123456.0, "1,23456789012346E15"},
      {1e20, "1E20"},
      {0.0001, "0,0001"},
      {0.00001, "1E-5"},
      {-1.5e-7, "-1,5E-7"},
      {100, "100"},
      {0.30000000000000004, "0,3"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::nan(""), "NAN"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
}

TEST(FloatText, FormatFloatPatterns) {
  struct Case {
    const char* pattern;
    double value;
    const char* text;
  };
  // In the pattern, '.' places the decimal comma and ',' turns on grouping with dots. '0' is a
  // required digit, '#' an optional one, so "#.00" writes 0.5 as ",50". Rounding starts from the
  // double's 18 significant digits: 12.345 is 12.3450000000000006, so it goes up to 12,35, and
  // 1.0005 goes down.
  const Case cases[] = {
      // The report patterns.
      {"#.00", 0.5, ",50"},
      {"#.00", 12.345, "12,35"},   // 18 digits: 12,3450000000000006
      {"#.000", 1.0005, "1,000"},  // 18 digits: 1,00049999999999994
      {"00.00", 3.14159, "03,14"},
      {"0000.000", 2.5, "0002,500"},
      {"000000.00", 1234567.891, "1234567,89"},  // more digits than placeholders are written
      {"0000000000.00", 1234.5, "0000001234,50"},
      {"00000000000.00", -7.25, "-00000000007,25"},
      {"000000000000.00", 0, "000000000000,00"},
      // Rounding: halves away from zero, from 18 digits.
      {"0.00", 2.675, "2,67"},
      {"0.00", 0.005, "0,01"},
      {"0.00", 0.125, "0,13"},
      {"0.00", -0.125, "-0,13"},
      {"0.00", 1.005, "1,00"},
      {"0.00", 99.995, "100,00"},
      {"0", 0.5, "1"},
      {"0", 2.5, "3"},
      {"0.00", -0.001, "0,00"},  // no sign on what rounds to zero
      // Optional digits, grouping, literals, sections.
      {"#.##", 1, "1"},
      {"#.##", 1.5, "1,5"},
      {"0.0#", 1.5, "1,5"},
      {"0.0#", 1.25, "1,25"},
      {"#,##0.00", 1234567.5, "1.234.567,50"},
      {"#,##0", 999, "999"},
      {"'R$ '0.00", 3, "R$ 3,00"},
      {"0.00\" kg\"", 3, "3,00 kg"},
      {"0.00;(0.00)", -3, "(3,00)"},
      {"0.00;(0.00);'zero'", 0, "zero"},
      {"0.00;;'zero'", -2, "-2,00"},
      {"", 1.5, "1,5"},
  };
  // Sections split on ';'. The second is used for negatives without an added minus; an empty
  // second section falls back to the first with a minus. The third is used for zero, and an empty
  // pattern writes like FloatToStr.
  for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
}

TEST(FloatText, ReadingNumbers) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // Only the comma is a decimal separator, so "1.5" fails, and grouping dots are not accepted.
  // Surrounding spaces are allowed, an exponent needs digits on both sides, and 1e999 fails as out
  // of range.
  const Case cases[] = {
      {"1,5", true, 1.5},      {" -2,25 ", true, -2.25}, {"+3", true, 3},     {"1,5E3", true, 1500},
      {"1e-2", true, 0.01},    {",5", true, 0.5},        {"5,", true, 5},     {"1.5", false, 0},
      {"1.234,5", false, 0},   {"", false, 0},           {"abc", false, 0},   {"1,5x", false, 0},
      {"E5", false, 0},        {"1e", false, 0},         {"1e999", false, 0}, {"-", false, 0},
  };
  for (const Case& c : cases) {
    // v is seeded so a success can be told from a stale value; its contents after a failure are
    // not checked.
    double v = -99;
    EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  // StrToFloat throws ConvertError, and the message quotes the rejected text.
  try {
    // result dropped: only the throw is checked
    (void)StrToFloat("1.5");
    ADD_FAILURE();
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "'1.5' n\xE3o \xE9 um valor de ponto flutuante v\xE1lido");
  }
  struct IntCase {
    const char* text;
    bool ok;
    long long value;
  };
  // Both "$" and "0x" mark hex. The full signed 64-bit range is accepted and one past the maximum
  // fails. A leading space is allowed, but a trailing one fails here, unlike for floats.
  const IntCase ints[] = {{"42", true, 42},   {" -7", true, -7}, {"$FF", true, 255}, {"0x10", true, 16},
                          {"9223372036854775807", true, 9223372036854775807LL},
                          {"-9223372036854775808", true, std::numeric_limits<long long>::min()},
                          {"9223372036854775808", false, 0}, {"7 ", false, 0}, {"1,5", false, 0}, {"", false, 0}};
  for (const IntCase& c : ints) {
    long long v = 0;
    EXPECT_EQ(TryStrToInt64(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // result dropped: only the throw is checked
  EXPECT_THROW((void)StrToInt64("x"), ConvertError);
}

// Decimal texts. Expected roundings from python3's decimal on the exact
// value (quantize with ROUND_HALF_UP), where a double would give another.
TEST(FloatText, DecimalTextsParseToOneCanonicalForm) {
  // Both '.' and ',' separate decimals. The canonical form uses '.', drops leading zeros, '+' and
  // the sign of a zero, keeps trailing zeros after the point and writes exponents out as plain
  // digits: 1.25e-3 becomes 0.00125.
  const struct {
    const char* text;
    const char* canonical;  // nullptr: not a number
  } cases[] = {
      {"1234.50", "1234.50"}, {"1234,50", "1234.50"}, {" -0012.3 ", "-12.3"}, {".5", "0.5"},
      {"-.50", "-0.50"},      {"-0.00", "0.00"},      {"+7", "7"},          {"000", "0"},
      {"1.5E3", "1500"},      {"1.25e-3", "0.00125"}, {"12E+1", "120"},     {"5.", "5"},
      {"", nullptr},          {"-", nullptr},         {"1.2.3", nullptr},   {"1 2", nullptr},
      {"1e", nullptr},        {"abc", nullptr},       {"1,5E-7", "0.00000015"},
  };
  for (const auto& c : cases) {
    std::string canonical;
    const bool ok = TryParseDecimal(c.text, canonical);
    EXPECT_EQ(ok, c.canonical != nullptr) << c.text;
    if (ok && c.canonical) {
      EXPECT_EQ(canonical, c.canonical) << c.text;
    }
  }
}

// FormatDecimal rounds the exact digits half away from zero, so 2.675 gives 2,68. The 17-digit
// integer part of 12345678901234567.885 is kept whole, past what a double holds. An empty pattern
// drops the trailing zero of 1234.50.
TEST(FloatText, DecimalsFormatFromTheirExactDigits) {
  const struct {
    const char* pattern;
    const char* canonical;
    const char* text;
  } cases[] = {
      {"0.00", "2.675", "2,68"},  // FormatFloat of the double gives 2,67
      {"0.00", "-0.005", "-0,01"},
      {"0.00", "0.004", "0,00"},
      {"0.00", "-0.004", "0,00"},  // no sign on what rounds to zero
      {"0.00", "99.995", "100,00"},
      {"#.00", "0.5", ",50"},
      {"#.00", "1234", "1234,00"},
      {"#.000", "1.0005", "1,001"},
      {"0000000000.00", "1234.5", "0000001234,50"},
      {"000000000000.00", "12345678901234567.885", "12345678901234567,89"},
      {"00000000000.00", "-7.25", "-00000000007,25"},
      {"#.00", "0", ",00"},
      {"", "1234.50", "1234,5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDecimal(c.pattern, c.canonical), c.text) << c.pattern << " " << c.canonical;
  // The same value as a double rounds the other way, which is why decimals keep their digits as
  // text.
  EXPECT_EQ(FormatFloat("0.00", 2.675), "2,67");
  // As text they read like the float of the same value.
  const std::pair<const char*, const char*> texts[] = {
      {"1234.50", "1234,5"}, {"-0.50", "-0,5"}, {"0", "0"}, {"1000000000000000000", "1E18"},
      {"0.00001", "1E-5"},   {"2.675", "2,675"}, {"1234567890.123456789", "1234567890,12346"},
  };
  // DecimalToStr follows FloatToStr's rules: 15 significant digits give 1234567890,12346, and
  // large or tiny values take E notation.
  for (const auto& [canonical, text] : texts) EXPECT_EQ(DecimalToStr(canonical), text) << canonical;
  // DecimalToDouble reads the canonical form, with '.' as its separator.
  EXPECT_DOUBLE_EQ(DecimalToDouble("-1234.5"), -1234.5);
}

}  // namespace
}  // namespace platform::component
