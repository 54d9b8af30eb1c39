#include "korax/printer/pdf417/Pdf417Segments.hpp"

#include <ostream>

namespace pdf417 {

namespace {

// Digits in a row from which numeric compaction pays off inside other data.
constexpr std::size_t kMinNumericRun = 13;
// A lone segment of only digits longer than this is encoded numerically.
constexpr std::size_t kMinLoneNumeric = 8;
// A text segment this long keeps its neighbours out of byte compaction.
constexpr std::size_t kLongText = 5;

[[nodiscard]] bool IsDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

// Splits data[from, to) into text and byte segments at each change of kind.
void AppendTextAndBytes(std::span<const std::uint8_t> data, std::size_t from, std::size_t to,
                        std::vector<Segment>& out) {
    std::size_t start = from;
    while (start < to) {
        const bool text = IsTextByte(data[start]);
        std::size_t end = start + 1;
        while (end < to && IsTextByte(data[end]) == text) ++end;
        out.push_back({text ? SegmentKind::Text : SegmentKind::Byte, start, end});
        start = end;
    }
}

// Merges segments[first] and segments[first + 1] into one of the given kind.
void MergeWithNext(std::vector<Segment>& segments, std::size_t first, SegmentKind kind) {
    segments[first].end = segments[first + 1].end;
    segments[first].kind = kind;
    segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(first) + 1);
}

[[nodiscard]] bool Is(const Segment& s, SegmentKind kind) { return s.kind == kind; }

// A byte segment of one byte between two text segments that together hold at
// least 3 bytes: the three become one text segment (the byte is shifted).
[[nodiscard]] bool JoinLoneBytesIntoText(std::vector<Segment>& segments) {
    for (std::size_t k = 1; k + 1 < segments.size(); ++k) {
        const Segment& prev = segments[k - 1];
        const Segment& next = segments[k + 1];
        if (Is(segments[k], SegmentKind::Byte) && segments[k].Length() == 1 &&
            Is(prev, SegmentKind::Text) && Is(next, SegmentKind::Text) &&
            prev.Length() + next.Length() >= 3) {
            MergeWithNext(segments, k - 1, SegmentKind::Text);
            MergeWithNext(segments, k - 1, SegmentKind::Text);
            return true;
        }
    }
    return false;
}

// A long text segment takes in a neighbouring one-byte byte segment or a
// neighbouring text segment.
[[nodiscard]] bool GrowLongText(std::vector<Segment>& segments) {
    auto absorbable = [](const Segment& s) {
        return Is(s, SegmentKind::Text) || (Is(s, SegmentKind::Byte) && s.Length() == 1);
    };
    for (std::size_t k = 0; k < segments.size(); ++k) {
        if (!Is(segments[k], SegmentKind::Text) || segments[k].Length() < kLongText) continue;
        if (k > 0 && absorbable(segments[k - 1])) {
            MergeWithNext(segments, k - 1, SegmentKind::Text);
            return true;
        }
        if (k + 1 < segments.size() && absorbable(segments[k + 1])) {
            MergeWithNext(segments, k, SegmentKind::Text);
            return true;
        }
    }
    return false;
}

// A byte segment takes in a neighbouring short text segment or a neighbouring
// byte segment.
[[nodiscard]] bool GrowBytes(std::vector<Segment>& segments) {
    auto absorbable = [](const Segment& s) {
        return Is(s, SegmentKind::Byte) || (Is(s, SegmentKind::Text) && s.Length() < kLongText);
    };
    for (std::size_t k = 0; k < segments.size(); ++k) {
        if (!Is(segments[k], SegmentKind::Byte)) continue;
        if (k > 0 && absorbable(segments[k - 1])) {
            MergeWithNext(segments, k - 1, SegmentKind::Byte);
            return true;
        }
        if (k + 1 < segments.size() && absorbable(segments[k + 1])) {
            MergeWithNext(segments, k, SegmentKind::Byte);
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsTextByte(std::uint8_t byte) {
    return (byte >= ' ' && byte <= '~') || byte == '\r' || byte == '\t' || byte == '\n';
}

std::vector<Segment> SplitIntoSegments(std::span<const std::uint8_t> data) {
    std::vector<Segment> segments;
    segments.reserve(20);

    // Long digit runs first; what lies between them is text or bytes.
    std::size_t pending = 0;
    for (std::size_t i = 0; i < data.size();) {
        if (!IsDigit(data[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < data.size() && IsDigit(data[end])) ++end;
        if (end - i >= kMinNumericRun) {
            AppendTextAndBytes(data, pending, i, segments);
            segments.push_back({SegmentKind::Numeric, i, end});
            pending = end;
        }
        i = end;
    }
    AppendTextAndBytes(data, pending, data.size(), segments);

    // Each rule runs until it changes nothing; every change removes a segment,
    // so the loops end.
    while (JoinLoneBytesIntoText(segments)) {}
    while (GrowLongText(segments)) {}
    while (GrowBytes(segments)) {}

    if (segments.size() == 1 && Is(segments[0], SegmentKind::Text) &&
        segments[0].Length() >= kMinLoneNumeric) {
        bool digits = true;
        for (std::size_t i = segments[0].start; i < segments[0].end && digits; ++i)
            digits = IsDigit(data[i]);
        if (digits) segments[0].kind = SegmentKind::Numeric;
    }
    return segments;
}

void TraceSegments(std::ostream& out, std::span<const std::uint8_t> data,
                   const std::vector<Segment>& segments) {
    for (const Segment& s : segments) {
        out.put(static_cast<char>(s.kind));
        out.write(reinterpret_cast<const char*>(data.data() + s.start),
                  static_cast<std::streamsize>(s.Length()));
        out.put('\n');
    }
}

}  // namespace pdf417
