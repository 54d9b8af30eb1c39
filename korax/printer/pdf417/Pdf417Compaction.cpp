/*
 * Turns segments of input bytes into PDF417 data codewords, written through a CodewordWriter that
 * refuses to grow past the data limit. CompactSegments walks the segments in order and hands text
 * to a TextEncoder, digit runs to CompactNumeric and other bytes to CompactBytes. TextEncoder
 * tracks the current text sub-mode, emits latches or shifts as the class of character changes, and
 * passes sub-mode values to ValuePairs, which packs two values into each codeword. Every step
 * returns false as soon as a write fails, and every caller stops there.
 */
#include "korax/printer/pdf417/Pdf417Compaction.hpp"

#include <string_view>

namespace pdf417 {

namespace {

// Text compaction sub-mode tables of ISO/IEC 15438: the character at index v
// has the value v in that sub-mode. Alpha holds A..Z and lower a..z at 0..25,
// and both hold the space at 26.
constexpr std::string_view kMixed =
    //0123456789 10  11  12  13 14 15 16 17 18 19 20 21 22 23 24
    "0123456789&\r\t,:#-.$/+%*=^";
constexpr std::string_view kPunctuation =
    //0 1 2 3 4 5  6 7 8 9 10 11  12 13 14 15 16 17 18 19 20  21 22 23 24 25 26 27 28
    ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";

constexpr int kSpace = 26;

// Sub-mode switches: latches (L) change the sub-mode, shifts (S) the next
// character only.
constexpr int kAlphaToLower = 27;     // L
constexpr int kAlphaToMixed = 28;     // L
constexpr int kToPunctShift = 29;     // S, from alpha, lower and mixed
constexpr int kLowerToAlphaShift = 27;  // S
constexpr int kLowerToMixed = 28;     // L
constexpr int kMixedToPunct = 25;     // L
constexpr int kMixedToLower = 27;     // L
constexpr int kMixedToAlpha = 28;     // L
constexpr int kPunctToAlpha = 29;     // L
// Value 29 is also the punctuation shift and latch; it is used here only to fill the second half
// of a codeword.
constexpr int kPad = 29;              // fills an odd half codeword

constexpr int kNumericGroup = 44;     // digits per numeric group
// Six bytes (256^6) fit in five base-900 digits (900^5), so a full group always yields exactly
// five codewords.
constexpr std::size_t kByteGroup = 6; // bytes per five byte-compaction codewords

struct ValueTable {
    std::array<signed char, 256> mixed{};
    std::array<signed char, 256> punctuation{};
};

// A value of -1 marks a byte that is absent from the sub-mode, which turns each membership test
// into a single table lookup.
[[nodiscard]] constexpr ValueTable MakeValueTable() {
    ValueTable t;
    for (auto& v : t.mixed) v = -1;
    for (auto& v : t.punctuation) v = -1;
    for (std::size_t i = 0; i < kMixed.size(); ++i)
        t.mixed[static_cast<unsigned char>(kMixed[i])] = static_cast<signed char>(i);
    for (std::size_t i = 0; i < kPunctuation.size(); ++i)
        t.punctuation[static_cast<unsigned char>(kPunctuation[i])] = static_cast<signed char>(i);
    return t;
}
constexpr ValueTable kValues = MakeValueTable();

[[nodiscard]] bool IsUpper(std::uint8_t c) { return c >= 'A' && c <= 'Z'; }
[[nodiscard]] bool IsLower(std::uint8_t c) { return c >= 'a' && c <= 'z'; }
// The space is not in the mixed table; callers test for it separately and map it to kSpace.
[[nodiscard]] bool IsMixed(std::uint8_t c) { return kValues.mixed[c] >= 0; }
[[nodiscard]] bool IsPunctuation(std::uint8_t c) { return kValues.punctuation[c] >= 0; }

// Pairs sub-mode values into codewords: 30 x first + second.
class ValuePairs {
public:
    explicit ValuePairs(CodewordWriter& out) : out_(out) {}

    // The first value waits in half_ and the second completes the codeword: in alpha, "AB" gives
    // 30 x 0 + 1 = 1.
    [[nodiscard]] bool Put(int value) {
        if (half_ < 0) {
            half_ = value;
            return true;
        }
        const int codeword = 30 * half_ + value;
        half_ = -1;
        return out_.Put(codeword);
    }
    // Completes an odd half so that the next codeword stands on its own.
    [[nodiscard]] bool Flush() { return half_ < 0 || Put(kPad); }

private:
    CodewordWriter& out_;
    // -1 means no value is waiting.
    int half_ = -1;
};

enum class SubMode { Alpha, Lower, Mixed, Punctuation };

class TextEncoder {
public:
    TextEncoder(std::span<const std::uint8_t> bytes, CodewordWriter& out)
        : bytes_(bytes), out_(out), pairs_(out) {}

    [[nodiscard]] bool Run() {
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            const std::uint8_t c = bytes_[i];
            // Bytes outside the text set are sent one at a time with a byte shift, and the text
            // sub-mode is kept.
            if (!IsTextByte(c)) {
                if (!ShiftByte(c)) return false;
                continue;
            }
            if (!Encode(i, c)) return false;
        }
        return pairs_.Flush();
    }

private:
    // True when the two bytes after i exist and satisfy pred.
    template <typename Pred>
    [[nodiscard]] bool NextTwo(std::size_t i, Pred pred) const {
        return i + 2 < bytes_.size() && pred(bytes_[i + 1]) && pred(bytes_[i + 2]);
    }

    // Leaves punctuation for alpha first, then flushes so that the 913 shift starts a whole
    // codeword, then writes the raw byte value (0..255) as its own codeword.
    [[nodiscard]] bool ShiftByte(std::uint8_t c) {
        if (mode_ == SubMode::Punctuation) {
            if (!pairs_.Put(kPunctToAlpha)) return false;
            mode_ = SubMode::Alpha;
        }
        return pairs_.Flush() && out_.Put(kShiftByte) && out_.Put(c);
    }

    // For example, 'C' in alpha gives 'C' - 'A' = 2, and ' ' gives 26.
    [[nodiscard]] bool Letter(std::uint8_t c, char first) { return pairs_.Put(c == ' ' ? kSpace : c - first); }
    [[nodiscard]] bool MixedValue(std::uint8_t c) { return pairs_.Put(c == ' ' ? kSpace : kValues.mixed[c]); }
    [[nodiscard]] bool PunctValue(std::uint8_t c) { return pairs_.Put(kValues.punctuation[c]); }

    // Punctuation from alpha or lower: latch through mixed when two more follow.
    [[nodiscard]] bool PunctuationFromLetters(std::size_t i, std::uint8_t c) {
        // There is no direct latch from alpha or lower to punctuation, so the latch goes through
        // mixed (28, then 25). For three punctuation characters that costs 2 + 3 = 5 values,
        // against 6 with shifts.
        if (NextTwo(i, IsPunctuation)) {
            mode_ = SubMode::Punctuation;
            return pairs_.Put(kAlphaToMixed) && pairs_.Put(kMixedToPunct) && PunctValue(c);
        }
        return pairs_.Put(kToPunctShift) && PunctValue(c);
    }

    // The order of tests matters: a character found in both mixed and punctuation, such as ',' or
    // '\r', always takes the mixed path.
    [[nodiscard]] bool Encode(std::size_t i, std::uint8_t c) {
        switch (mode_) {
        case SubMode::Alpha:
            if (IsUpper(c) || c == ' ') return Letter(c, 'A');
            if (IsLower(c)) {
                mode_ = SubMode::Lower;
                return pairs_.Put(kAlphaToLower) && Letter(c, 'a');
            }
            if (IsMixed(c)) {
                mode_ = SubMode::Mixed;
                return pairs_.Put(kAlphaToMixed) && MixedValue(c);
            }
            return PunctuationFromLetters(i, c);
        case SubMode::Lower:
            if (IsLower(c) || c == ' ') return Letter(c, 'a');
            if (IsUpper(c)) {
                // Lower has no direct latch to alpha: three upper letters in a row latch through
                // mixed (28, 28), while fewer shift each letter with 27.
                if (NextTwo(i, IsUpper)) {
                    mode_ = SubMode::Alpha;
                    return pairs_.Put(kLowerToMixed) && pairs_.Put(kMixedToAlpha) && Letter(c, 'A');
                }
                return pairs_.Put(kLowerToAlphaShift) && Letter(c, 'A');
            }
            if (IsMixed(c)) {
                mode_ = SubMode::Mixed;
                return pairs_.Put(kLowerToMixed) && MixedValue(c);
            }
            return PunctuationFromLetters(i, c);
        case SubMode::Mixed:
            if (IsMixed(c) || c == ' ') return MixedValue(c);
            if (IsUpper(c)) {
                mode_ = SubMode::Alpha;
                return pairs_.Put(kMixedToAlpha) && Letter(c, 'A');
            }
            if (IsLower(c)) {
                mode_ = SubMode::Lower;
                return pairs_.Put(kMixedToLower) && Letter(c, 'a');
            }
            if (NextTwo(i, IsPunctuation)) {
                mode_ = SubMode::Punctuation;
                return pairs_.Put(kMixedToPunct) && PunctValue(c);
            }
            return pairs_.Put(kToPunctShift) && PunctValue(c);
        case SubMode::Punctuation:
            if (IsPunctuation(c)) return PunctValue(c);
            // Any other character latches back to alpha and is encoded again from there; the
            // recursion is one level deep because the alpha case never recurses.
            mode_ = SubMode::Alpha;
            return pairs_.Put(kPunctToAlpha) && Encode(i, c);
        }
        return false;
    }

    std::span<const std::uint8_t> bytes_;
    CodewordWriter& out_;
    ValuePairs pairs_;
    SubMode mode_ = SubMode::Alpha;
};

// Appends the base-900 digits of the decimal number in digits[0, n).
[[nodiscard]] bool PutBase900(std::array<std::uint8_t, kNumericGroup + 1>& digits, int n, CodewordWriter& out) {
    // Holds base-900 digits, least significant first. A leading 1 plus 44 digits is below 10^45,
    // so 16 slots are enough.
    std::array<int, 16> result{};  // 10^45 < 900^16
    int count = 0;
    int first = 0;
    // Each pass divides the decimal number by 900 in place, leaving the quotient in digits and
    // recording the remainder. For 1234: first 1234 = 1 x 900 + 334, then 1 = 0 x 900 + 1, so the
    // output is 1, 334.
    while (first < n) {
        int remainder = 0;
        for (int i = first; i < n; ++i) {
            const int value = remainder * 10 + digits[static_cast<std::size_t>(i)];
            digits[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value / 900);
            remainder = value % 900;
        }
        result[static_cast<std::size_t>(count++)] = remainder;
        while (first < n && digits[static_cast<std::size_t>(first)] == 0) ++first;
    }
    // Written most significant first.
    while (count > 0)
        if (!out.Put(result[static_cast<std::size_t>(--count)])) return false;
    return true;
}

}  // namespace

bool CompactText(std::span<const std::uint8_t> bytes, CodewordWriter& out) {
    return TextEncoder(bytes, out).Run();
}

bool CompactBytes(std::span<const std::uint8_t> bytes, CodewordWriter& out) {
    const std::size_t n = bytes.size();
    // Every six bytes take five codewords, the rest one each.
    if (out.Count() + 1 + static_cast<long long>(n - n / kByteGroup) > kMaxDataCodewords) return false;
    // 924 marks a byte count that is a multiple of 6; 12 bytes, for example, take 924, while 13
    // take 901.
    if (!out.Put(n % kByteGroup == 0 ? kLatchByteSix : kLatchByte)) return false;
    std::size_t i = 0;
    // The loop runs while at least six bytes remain, so each pass reads one full group.
    for (; n - i > 5; i += kByteGroup) {
        std::uint64_t value = 0;
        // The six bytes form a 48-bit big-endian value, which fits in a uint64_t.
        for (std::size_t k = 0; k < kByteGroup; ++k) value = (value << 8) | bytes[i + k];
        std::array<int, 5> group{};
        for (int k = 4; k >= 0; --k) {
            group[static_cast<std::size_t>(k)] = static_cast<int>(value % 900);
            value /= 900;
        }
        for (int codeword : group)
            if (!out.Put(codeword)) return false;
    }
    // The 1 to 5 leftover bytes are written as their plain values.
    for (; i < n; ++i)
        if (!out.Put(bytes[i])) return false;
    return true;
}

// Expects only '0'..'9'. The latch is written before the size check, so a failed check leaves it
// in place. For 50 digits the estimate is 15 + 6 / 3 + 1 = 18.
bool CompactNumeric(std::span<const std::uint8_t> digits, CodewordWriter& out) {
    const std::size_t n = digits.size();
    // 15 codewords per full group, about one per three further digits.
    const long long estimate = static_cast<long long>(n / kNumericGroup) * 15 +
                               static_cast<long long>(n % kNumericGroup) / 3 + 1;
    if (!out.Put(kLatchNumeric) || out.Count() + estimate > kMaxDataCodewords) return false;
    for (std::size_t i = 0; i < n; i += kNumericGroup) {
        // Groups hold 44 digits each; only the last can be shorter.
        const std::size_t len = std::min<std::size_t>(kNumericGroup, n - i);
        std::array<std::uint8_t, kNumericGroup + 1> number{};
        // For example, "007" becomes 1007 = 1 x 900 + 107, which gives the codewords 1 and 107
        // without losing the zeros.
        number[0] = 1;  // keeps the group's leading zeros
        for (std::size_t k = 0; k < len; ++k) number[k + 1] = static_cast<std::uint8_t>(digits[i + k] - '0');
        if (!PutBase900(number, static_cast<int>(len) + 1, out)) return false;
    }
    return true;
}

// Each segment's start and end must lie within data for the subspan below.
bool CompactSegments(std::span<const std::uint8_t> data, std::span<const Segment> segments,
                     CodewordWriter& out) {
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const Segment& s = segments[k];
        const auto bytes = data.subspan(s.start, s.Length());
        bool ok = false;
        switch (s.kind) {
        case SegmentKind::Text:
            // Text is the mode a symbol starts in.
            ok = (k == 0 || out.Put(kLatchText)) && CompactText(bytes, out);
            break;
        // Numeric and byte compaction each write their own latch codeword.
        case SegmentKind::Numeric: ok = CompactNumeric(bytes, out); break;
        case SegmentKind::Byte: ok = CompactBytes(bytes, out); break;
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace pdf417
