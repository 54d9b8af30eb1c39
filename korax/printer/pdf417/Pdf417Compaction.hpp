// PDF417 compaction (ISO/IEC 15438): text, byte and numeric segments into
// data codewords.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "korax/printer/pdf417/Pdf417Segments.hpp"

namespace pdf417 {

// Mode codewords of the symbology.
inline constexpr int kLatchText = 900;
inline constexpr int kLatchByte = 901;
inline constexpr int kLatchNumeric = 902;
inline constexpr int kShiftByte = 913;
inline constexpr int kLatchByteSix = 924;  // byte compaction of a multiple of 6 bytes

// Most data codewords a symbol holds (codeword 0, the length, included):
// 928 in all, of which at least 2 correct errors.
inline constexpr int kMaxDataCodewords = 926;

// Appends codewords after codeword 0 and refuses to grow past the data limit.
class CodewordWriter {
public:
    explicit CodewordWriter(std::array<int, 928>& codewords) : codewords_(codewords) {}

    // False, and nothing written, when the data limit is reached.
    [[nodiscard]] bool Put(int codeword) {
        if (count_ >= kMaxDataCodewords) return false;
        codewords_[static_cast<std::size_t>(count_++)] = codeword;
        return true;
    }
    [[nodiscard]] int Count() const { return count_; }

private:
    std::array<int, 928>& codewords_;
    int count_ = 1;  // codeword 0 is the length, written at the end
};

// Compacts every segment in order; the first segment, when it is text, needs
// no mode codeword. False when the data does not fit.
[[nodiscard]] bool CompactSegments(std::span<const std::uint8_t> data, std::span<const Segment> segments,
                                   CodewordWriter& out);

// One segment each; exposed for tests.
[[nodiscard]] bool CompactText(std::span<const std::uint8_t> bytes, CodewordWriter& out);
[[nodiscard]] bool CompactBytes(std::span<const std::uint8_t> bytes, CodewordWriter& out);
[[nodiscard]] bool CompactNumeric(std::span<const std::uint8_t> digits, CodewordWriter& out);

}  // namespace pdf417
