// PDF417 data segmentation: which stretches of a text go to text, numeric and
// byte compaction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

namespace pdf417 {

enum class SegmentKind : char { Text = 'T', Numeric = 'N', Byte = 'B' };

struct Segment {
    SegmentKind kind;
    std::size_t start;  // first byte
    std::size_t end;    // one past the last byte

    [[nodiscard]] std::size_t Length() const { return end - start; }
};

// True for the bytes that text compaction encodes: printable ASCII, CR, HT, LF.
[[nodiscard]] bool IsTextByte(std::uint8_t byte);

// Cuts the data into segments that cover it in order, without gaps. Empty
// data gives no segment.
[[nodiscard]] std::vector<Segment> SplitIntoSegments(std::span<const std::uint8_t> data);

// Writes one line per segment: its kind letter and its bytes.
void TraceSegments(std::ostream& out, std::span<const std::uint8_t> data,
                   const std::vector<Segment>& segments);

}  // namespace pdf417
