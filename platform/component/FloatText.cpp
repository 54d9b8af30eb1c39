/*
 * Converts between doubles, exact decimal texts and their written forms. A value becomes a Decimal
 * (a digit string and an exponent), taken either from the double's 18 significant digits or from a
 * canonical decimal text. RoundAt then rounds it at a digit position. GeneralText writes it for
 * FloatToStr and DecimalToStr; for FormatFloat and FormatDecimal, a pattern is split into up to
 * three sections that are parsed on each call and drawn by Render. The other direction builds a
 * canonical text (TryParseDecimal), rewrites input for from_chars (TryStrToFloat), or reads
 * decimal or hex whole numbers (TryStrToInt64).
 */
#include "platform/component/FloatText.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/component/ConvertError.hpp"
#include "platform/component/Regional.hpp"

namespace platform::component {

namespace {

// A non-negative value as 0.d1d2d3... x 10^exponent; digits holds no
// leading zero, and is empty for zero.
struct Decimal {
  std::string digits;
  // The place of the decimal point before the digits: 1234.5 is "12345" with exponent 4, and 0.05
  // is "5" with exponent -1.
  int exponent = 0;
};

// The 18 significant digits that the conversion starts from.
[[nodiscard]] Decimal ToDecimal(double magnitude) {
  Decimal d;
  if (magnitude == 0) return d;
  char buf[64];
  // Precision 17 in scientific form writes one digit before the point and 17 after it, 18 in all:
  // 1234.5 prints as 1.23450000000000000e+03.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 17);
  (void)ec;  // result dropped: 64 bytes hold any such form
  const std::string_view s(buf, static_cast<std::size_t>(end - buf));  // d.ddddde[+-]xx
  const std::size_t e = s.find('e');
  d.digits.push_back(s[0]);
  // Skips s[1], the point, and takes the digits up to the 'e'.
  d.digits.append(s.substr(2, e - 2));
  int exp = 0;
  // from_chars does not accept a leading '+', so that sign is stepped over, while a '-' is parsed.
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp);
  // The printed exponent is for d.ddd, and the 0.ddd form needs one more: e+03 becomes 4.
  d.exponent = exp + 1;
  return d;
}

void StripTrailingZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  // An empty digit string is zero, and resetting its exponent keeps zero in the single form
  // Decimal{} has.
  if (d.digits.empty()) d.exponent = 0;
}

// Keeps the first `keep` digits, rounding the rest half away from zero.
void RoundAt(Decimal& d, int keep) {
  // Nothing is cut when every digit is kept, and in that case trailing zeros stay.
  if (keep >= static_cast<int>(d.digits.size())) return;
  // A cut before the first digit leaves less than half a unit of the last kept place: 0.0004 to
  // two decimals has exponent -3, so keep is -1, and it becomes zero.
  if (keep < 0) {
    d = Decimal{};
    return;
  }
  // Only the first dropped digit decides, so a 5 there rounds up: halves of the magnitude go away
  // from zero.
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    // The carry turns trailing 9s into 0 until a digit can take the one.
    int i = keep - 1;
    for (; i >= 0; --i) {
      if (d.digits[static_cast<std::size_t>(i)] == '9') {
        d.digits[static_cast<std::size_t>(i)] = '0';
      } else {
        ++d.digits[static_cast<std::size_t>(i)];
        break;
      }
    }
    // Every kept digit was 9, or none was kept, so the value gains a place. "999" kept at 2
    // becomes "100" one place higher, then "1" after stripping. 0.005 to two decimals (exponent
    // -2, keep 0) becomes "1" at exponent -1, which is 0.01.
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    }
  }
  StripTrailingZeros(d);
}

[[nodiscard]] std::string NonFinite(double value) {
  // A NaN is written without a sign; infinities keep theirs.
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// Digit I of the number (0 the first significant one); '0' past the end.
[[nodiscard]] char DigitAt(const Decimal& d, int i) {
  // Positions past the end are the zeros that stripping dropped. Negative positions are the zeros
  // between the point and the first digit when the exponent is below zero.
  return (i >= 0 && i < static_cast<int>(d.digits.size())) ? d.digits[static_cast<std::size_t>(i)] : '0';
}

// One section of a FormatFloat pattern, resolved once.
struct Section {
  std::string prefix, suffix;  // literal text around the number
  int minInteger = 0;          // "0" placeholders from the first one to the point
  int minDecimals = 0;         // up to the last "0" after the point
  int maxDecimals = 0;         // every placeholder after the point
  bool thousands = false;
  // Once a placeholder has been seen, literal text goes to the suffix instead of the prefix.
  bool hasDigits = false;
};

[[nodiscard]] Section ParseSection(std::string_view p) {
  Section s;
  bool afterPoint = false;
  int integerPlaceholders = 0;
  int firstZero = -1;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    // Text before the first placeholder is the prefix, and everything after it is the suffix, so
    // literal text between placeholders is written after the number.
    std::string& literal = s.hasDigits ? s.suffix : s.prefix;
    if (c == '"' || c == '\'') {
      // A quote with no closing quote takes the rest of the section as literal text.
      const std::size_t close = p.find(c, i + 1);
      const std::size_t end = close == std::string_view::npos ? p.size() : close;
      literal.append(p.substr(i + 1, end - i - 1));
      i = end;
    } else if (c == '0' || c == '#') {
      s.hasDigits = true;
      if (afterPoint) {
        ++s.maxDecimals;
        // minDecimals follows the last '0' after the point: "#.0#" allows two decimals and always
        // writes at least one.
        if (c == '0') s.minDecimals = s.maxDecimals;
      } else {
        if (c == '0' && firstZero < 0) firstZero = integerPlaceholders;
        ++integerPlaceholders;
      }
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
    } else if (c == ',' && !afterPoint) {
      s.thousands = true;
    } else {
      literal.push_back(c);
    }
  }
  // Counts from the first integer '0' to the point, with '#'s after it included: "#,##0.00" gives
  // 1 and "#0#" gives 2. With no integer '0' it gives 0, so a value below one has no integer
  // digits (",50").
  s.minInteger = firstZero < 0 ? 0 : integerPlaceholders - firstZero;
  return s;
}

[[nodiscard]] std::vector<std::string_view> SplitSections(std::string_view pattern) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  char quote = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';' && out.size() < 2) {
      out.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  // The last piece is added even when it is empty, so there is at least one section and
  // sections[0] exists.
  out.push_back(pattern.substr(start));
  return out;
}

[[nodiscard]] std::string Render(const Section& s, const Decimal& d, bool minus) {
  std::string integer;
  // An exponent of 0 or below gives no integer digits, and minInteger alone pads them.
  for (int i = 0; i < d.exponent; ++i) integer.push_back(DigitAt(d, i));
  if (static_cast<int>(integer.size()) < s.minInteger)
    integer.insert(0, static_cast<std::size_t>(s.minInteger) - integer.size(), '0');
  if (s.thousands && integer.size() > 3) {
    std::string grouped;
    for (std::size_t i = 0; i < integer.size(); ++i) {
      // A separator goes before each digit that has a multiple of three digits after it: in
      // 1234567, before the 2 and before the 5.
      if (i > 0 && (integer.size() - i) % 3 == 0) grouped.push_back(regional::ThousandSeparator);
      grouped.push_back(integer[i]);
    }
    integer = std::move(grouped);
  }
  std::string fraction;
  // Negative positions supply the zeros after the point: 0.05 ("5", exponent -1) with two decimals
  // reads positions -1 and 0, giving "05".
  for (int i = 0; i < s.maxDecimals; ++i) fraction.push_back(DigitAt(d, d.exponent + i));
  while (static_cast<int>(fraction.size()) > s.minDecimals && fraction.back() == '0') fraction.pop_back();

  // The minus sign goes before any prefix text.
  std::string out = minus ? "-" : "";
  out += s.prefix;
  out += integer;
  if (!fraction.empty()) {
    out.push_back(regional::DecimalSeparator);
    out += fraction;
  }
  out += s.suffix;
  return out;
}

[[nodiscard]] ConvertError BadFloat(std::string_view text) {
  return ConvertError("'" + std::string(text) + "' n\xE3o \xE9 um valor de ponto flutuante v\xE1lido");
}
[[nodiscard]] ConvertError BadInteger(std::string_view text) {
  return ConvertError("'" + std::string(text) + "' n\xE3o \xE9 um valor inteiro v\xE1lido");
}

// The general format of a magnitude already cut to its significant digits.
[[nodiscard]] std::string GeneralText(const Decimal& d, bool minus) {
  // Zero is written "0" with no sign, whatever minus says.
  if (d.digits.empty()) return "0";
  std::string out = minus ? "-" : "";
  // An exponent above 15 means 16 or more integer digits, and one below -3 means a value under
  // 0,0001. So 1.5e-7 ("15" at -6) is "1,5E-7", and 1e20 ("1" at 21) is "1E20".
  if (d.exponent > 15 || d.exponent < -3) {
    out.push_back(d.digits[0]);
    if (d.digits.size() > 1) {
      out.push_back(regional::DecimalSeparator);
      out.append(d.digits.substr(1));
    }
    out += "E" + std::to_string(d.exponent - 1);
    return out;
  }
  // 0.05 ("5", -1) gets one zero after the point: "0,05".
  if (d.exponent <= 0) {
    out += "0";
    out.push_back(regional::DecimalSeparator);
    out.append(static_cast<std::size_t>(-d.exponent), '0');
    out += d.digits;
    return out;
  }
  // Integer places past the significant digits are zeros: 1200 ("12", 4) gives "1200".
  for (int i = 0; i < d.exponent; ++i) out.push_back(DigitAt(d, i));
  if (static_cast<int>(d.digits.size()) > d.exponent) {
    out.push_back(regional::DecimalSeparator);
    out.append(d.digits.substr(static_cast<std::size_t>(d.exponent)));
  }
  return out;
}

[[nodiscard]] std::string FormatMagnitude(std::string_view pattern, const Decimal& magnitude, bool negative) {
  const std::vector<std::string_view> sections = SplitSections(pattern);
  // Whether the value counts as zero is decided after rounding to the positive section's decimals,
  // even when the negative or zero section is the one drawn.
  const Section positive = ParseSection(sections[0]);
  Decimal d = magnitude;
  RoundAt(d, d.exponent + positive.maxDecimals);
  const bool zero = d.digits.empty();
  // An empty third section, as in "0;-0;", falls back to the positive section.
  if (zero && sections.size() == 3 && !sections[2].empty()) {
    const Section z = ParseSection(sections[2]);
    return Render(z, Decimal{}, false);
  }
  if (negative && !zero && sections.size() >= 2 && !sections[1].empty()) {
    // The negative section rounds the unrounded magnitude to its own decimals and is drawn without
    // a minus, so any sign must come from its literal text.
    const Section neg = ParseSection(sections[1]);
    Decimal n = magnitude;
    RoundAt(n, n.exponent + neg.maxDecimals);
    return Render(neg, n, false);
  }
  // A negative value that rounds to zero loses its minus: -0.001 with "0.00" gives "0,00".
  return Render(positive, d, negative && !zero);
}

// A decimal text of the form "-123.45" (see TryParseDecimal) as a sign and
// its magnitude's digits.
[[nodiscard]] Decimal ParseCanonical(std::string_view canonical, bool& negative) {
  negative = !canonical.empty() && canonical.front() == '-';
  if (negative) canonical.remove_prefix(1);
  const std::size_t point = canonical.find('.');
  const std::string_view integer = canonical.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : canonical.substr(point + 1);
  Decimal d;
  d.digits.append(integer);
  d.digits.append(fraction);
  d.exponent = static_cast<int>(integer.size());
  // Leading zeros come off and lower the exponent: "0.05" gives "005" at 1, then "5" at -1.
  std::size_t lead = 0;
  while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
  d.digits.erase(0, lead);
  d.exponent -= static_cast<int>(lead);
  StripTrailingZeros(d);
  // A zero such as "-0.00" carries no sign.
  if (d.digits.empty()) negative = false;
  return d;
}

}  // namespace

std::string FloatToStr(double value) {
  if (!std::isfinite(value)) return NonFinite(value);
  Decimal d = ToDecimal(std::fabs(value));
  // Keeps 15 significant digits out of the 18, rounding halves away from zero.
  RoundAt(d, 15);
  StripTrailingZeros(d);
  return GeneralText(d, value < 0);
}

std::string FormatFloat(std::string_view pattern, double value) {
  if (!std::isfinite(value)) return NonFinite(value);
  if (pattern.empty()) return FloatToStr(value);
  return FormatMagnitude(pattern, ToDecimal(std::fabs(value)), value < 0);
}

bool TryParseDecimal(std::string_view text, std::string& canonical) {
  std::string_view s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string integer, fraction;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) integer.push_back(s[i]);
  // Either '.' or ',' is accepted here, whereas TryStrToFloat takes only the regional separator.
  if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) fraction.push_back(s[i]);
  }
  // A sign or a separator with no digits fails.
  if (integer.empty() && fraction.empty()) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool down = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) down = s[i++] == '-';
    int exponent = 0;
    const std::size_t start = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      exponent = exponent * 10 + (s[i] - '0');
      // The exponent is checked digit by digit, so a long exponent fails before the int can
      // overflow.
      if (exponent > 400) return false;
    }
    if (i == start) return false;
    // Move the point; the digits stay as they are.
    for (; exponent > 0; --exponent) {
      if (down) {
        fraction.insert(fraction.begin(), integer.empty() ? '0' : integer.back());
        if (!integer.empty()) integer.pop_back();
      } else {
        integer.push_back(fraction.empty() ? '0' : fraction.front());
        if (!fraction.empty()) fraction.erase(fraction.begin());
      }
    }
  }
  // Anything left after the number fails.
  if (i != s.size()) return false;
  std::size_t lead = 0;
  while (lead + 1 < integer.size() && integer[lead] == '0') ++lead;
  integer.erase(0, lead);
  if (integer.empty()) integer = "0";
  // Trailing zeros in the fraction are kept as given; they only decide whether the value is zero,
  // and a zero drops the sign.
  const bool zero = integer == "0" && fraction.find_first_not_of('0') == std::string::npos;
  canonical = (negative && !zero) ? "-" : "";
  canonical += integer;
  if (!fraction.empty()) canonical += "." + fraction;
  return true;
}

std::string DecimalToStr(std::string_view canonical) {
  bool negative = false;
  Decimal d = ParseCanonical(canonical, negative);
  // The canonical digits are already stripped, and RoundAt strips whenever it cuts.
  RoundAt(d, 15);
  return GeneralText(d, negative);
}

double DecimalToDouble(std::string_view canonical) {
  double v = 0;
  // from_chars reads '.' whatever the locale, which matches the canonical form.
  std::from_chars(canonical.data(), canonical.data() + canonical.size(), v);
  return v;
}

std::string FormatDecimal(std::string_view pattern, std::string_view canonical) {
  if (pattern.empty()) return DecimalToStr(canonical);
  bool negative = false;
  const Decimal d = ParseCanonical(canonical, negative);
  return FormatMagnitude(pattern, d, negative);
}

bool TryStrToFloat(std::string_view text, double& value) {
  std::string_view s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // Rewritten for from_chars, which knows neither "+" nor the comma.
  std::string plain;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') plain.push_back('-');
    ++i;
  }
  int mantissaDigits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++mantissaDigits) plain.push_back(s[i]);
  // Only the regional separator is taken as the decimal point.
  if (i < s.size() && s[i] == regional::DecimalSeparator) {
    plain.push_back('.');
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++mantissaDigits) plain.push_back(s[i]);
  }
  // Digits on either side of the separator count, so ",5" passes.
  if (mantissaDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain.push_back('e');
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain.push_back(s[i++]);
    int expDigits = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++expDigits) plain.push_back(s[i]);
    // "1E" or "1E+" with no exponent digits fails.
    if (expDigits == 0) return false;
  }
  if (i != s.size()) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  // from_chars reports overflow as out of range, so "1E400" fails.
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

double StrToFloat(std::string_view text) {
  double v = 0;
  if (!TryStrToFloat(text, v)) throw BadFloat(text);
  return v;
}

bool TryStrToInt64(std::string_view text, long long& value) {
  std::string_view s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  bool negative = false;
  // The sign comes before a hex prefix: "-$FF" is -255.
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // A sign or prefix with nothing after it fails.
  if (s.empty()) return false;
  unsigned long long magnitude = 0;
  // Reading into an unsigned type rejects a second sign and lets the minimum's full magnitude fit.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  // The negative range is one larger: "-9223372036854775808" passes, and the same digits without
  // "-" fail.
  if (magnitude > kMax + (negative ? 1 : 0)) return false;
  // 0 - magnitude wraps in unsigned arithmetic and converts back to the negative value; negating
  // the minimum as a signed number would overflow.
  value = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
  return true;
}

long long StrToInt64(std::string_view text) {
  long long v = 0;
  if (!TryStrToInt64(text, v)) throw BadInteger(text);
  return v;
}

}  // namespace platform::component
