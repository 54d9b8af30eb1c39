#include "korax/printer/pdf417/Pdf417.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <span>

#include "korax/printer/pdf417/Pdf417Compaction.hpp"
#include "korax/printer/pdf417/Pdf417ErrorCorrection.hpp"
#include "korax/printer/pdf417/Pdf417Patterns.hpp"
#include "korax/printer/pdf417/Pdf417Segments.hpp"

Pdf417Parameters::Pdf417Parameters() : trace(&std::cout) {}

namespace {

using namespace pdf417;

constexpr int kMinRows = 3;
constexpr int kMaxRows = 90;
constexpr int kMinColumns = 1;
constexpr int kMaxColumns = 30;
constexpr int kModulesPerCodeword = 17;
// Start pattern, two row indicators and stop pattern around the data columns.
constexpr int kFixedModules = 69;
constexpr int kPadCodeword = 900;

// Module widths of the start and stop patterns of ISO/IEC 15438, bar first.
constexpr std::array<int, 8> kStartPattern{8, 1, 1, 1, 1, 1, 1, 3};
constexpr std::array<int, 9> kStopPattern{7, 1, 1, 3, 1, 1, 1, 2, 1};

// The largest level whose error-correction codewords fit in `room`.
[[nodiscard]] int LargestLevel(int room) {
    int level = kMaxErrorLevel;
    while (level > 0 && ErrorCodewordCount(level) > room) --level;
    return level;
}

// The starting error level for a number of data codewords.
[[nodiscard]] int LevelBySize(int data) {
    if (data <= 40) return 2;
    if (data <= 160) return 3;
    if (data <= 320) return 4;
    return 5;
}

[[nodiscard]] int CeilDiv(int a, int b) { return (a - 1) / b + 1; }

struct Size {
    int rows;
    int columns;
};

// Rows from the columns, at least 3; too many rows widen the symbol instead.
[[nodiscard]] Size FromColumns(int total, int columns) {
    int rows = std::max(kMinRows, CeilDiv(total, columns));
    if (rows > kMaxRows) {
        rows = kMaxRows;
        columns = CeilDiv(total, kMaxRows);
    }
    return {rows, columns};
}

// Columns from the rows; too many columns make the symbol taller instead.
[[nodiscard]] Size FromRows(int total, int rows) {
    int columns = CeilDiv(total, rows);
    if (columns > kMaxColumns) {
        columns = kMaxColumns;
        rows = CeilDiv(total, kMaxColumns);
    }
    return {rows, columns};
}

// The largest symbols that stay within 928 codewords.
[[nodiscard]] Size Squared(Size s) {
    if (s.rows * s.columns <= kPdf417MaxCodewords) return s;
    return s.columns < 22 ? Size{58, 16} : Size{32, 29};
}

[[nodiscard]] Size FromAspectRatio(int total, float aspectRatio, float rowHeight) {
    const double a = std::clamp(static_cast<double>(aspectRatio), 0.001, 1000.0);
    const double b = 73.0 * a - 4.0;
    const double c = (std::sqrt(68.0 * a * total * static_cast<double>(rowHeight) + b * b) - b) / (34.0 * a) + 0.5;
    // A row height that is not a number, or one that makes the root
    // imaginary, falls to the narrowest symbol.
    const int columns = std::isfinite(c) ? static_cast<int>(std::clamp(c, 1.0, 30.0)) : kMinColumns;
    return FromColumns(total, columns);
}

[[nodiscard]] Size ChooseSize(const Pdf417Parameters& p, int total) {
    const Size given{std::clamp(p.rows, kMinRows, kMaxRows), std::clamp(p.columns, kMinColumns, kMaxColumns)};
    Size s;
    if ((p.options & Pdf417Option::KeepSize) != 0) {
        const Size kept = Squared(given);
        if (kept.rows * kept.columns >= total) return kept;
        s = (p.options & Pdf417Option::KeepRows) != 0 ? FromRows(total, given.rows) : FromColumns(total, given.columns);
    } else if ((p.options & Pdf417Option::KeepRows) != 0) {
        s = FromRows(total, given.rows);
    } else if ((p.options & Pdf417Option::KeepColumns) != 0) {
        s = FromColumns(total, given.columns);
    } else {
        s = FromAspectRatio(total, p.aspectRatio, p.rowHeight);
    }
    return Squared(s);
}

// Writes module widths into a row, bar first, from module `x` on.
template <std::size_t N>
void DrawWidths(std::span<std::uint8_t> row, int& x, const std::array<int, N>& widths) {
    bool bar = true;
    for (int w : widths) {
        for (int i = 0; i < w; ++i, ++x)
            if (bar) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        bar = !bar;
    }
}

void DrawCodeword(std::span<std::uint8_t> row, int& x, int cluster, int codeword) {
    const std::uint32_t pattern = kPatterns[static_cast<std::size_t>(cluster)][static_cast<std::size_t>(codeword)];
    std::array<int, 8> widths{};
    for (int i = 0; i < 8; ++i) widths[static_cast<std::size_t>(i)] = static_cast<int>((pattern >> (28 - 4 * i)) & 0xF);
    DrawWidths(row, x, widths);
}

// Row indicators of ISO/IEC 15438: row r carries 30 x (r / 3) plus, by its
// cluster, the row count, the error level with the row count's remainder, or
// the column count.
struct RowIndicators {
    int left;
    int right;
};

[[nodiscard]] RowIndicators IndicatorsOf(int r, int rows, int columns, int level) {
    const int base = 30 * (r / 3);
    const int rowPart = (rows - 1) / 3;
    const int levelPart = 3 * level + (rows - 1) % 3;
    const int columnPart = columns - 1;
    switch (r % 3) {
    case 0: return {base + rowPart, base + columnPart};
    case 1: return {base + levelPart, base + rowPart};
    default: return {base + columnPart, base + levelPart};
    }
}

void Draw(Pdf417Parameters& p) {
    p.bitColumns = kModulesPerCodeword * p.columns + kFixedModules;
    const int rowBytes = (p.bitColumns - 1) / 8 + 1;
    p.bitmap.assign(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(p.rows), 0);
    for (int r = 0; r < p.rows; ++r) {
        const auto row = std::span<std::uint8_t>(p.bitmap).subspan(static_cast<std::size_t>(r * rowBytes),
                                                                    static_cast<std::size_t>(rowBytes));
        const int cluster = r % 3;
        const RowIndicators ri = IndicatorsOf(r, p.rows, p.columns, p.errorLevel);
        int x = 0;
        DrawWidths(row, x, kStartPattern);
        DrawCodeword(row, x, cluster, ri.left);
        for (int c = 0; c < p.columns; ++c)
            DrawCodeword(row, x, cluster, p.codewords[static_cast<std::size_t>(r * p.columns + c)]);
        DrawCodeword(row, x, cluster, ri.right);
        DrawWidths(row, x, kStopPattern);
    }
    if ((p.options & Pdf417Option::Invert) != 0)
        for (auto& byte : p.bitmap) byte = static_cast<std::uint8_t>(~byte);
}

// Fills codewords from the text; the data codeword count, or 0 when the
// text does not fit.
[[nodiscard]] int EncodeText(Pdf417Parameters& p) {
    std::size_t length = 0;
    if (p.text != nullptr) {
        if (p.textLength >= 0) {
            length = static_cast<std::size_t>(p.textLength);
        } else {
            // Looks no further than one byte past the limit.
            while (length <= kPdf417MaxTextBytes && p.text[length] != '\0') ++length;
        }
    }
    if (length > kPdf417MaxTextBytes) return 0;
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(p.text), length);
    const std::vector<Segment> segments = SplitIntoSegments(data);
    if (p.trace != nullptr) TraceSegments(*p.trace, data, segments);
    CodewordWriter out(p.codewords);
    if (!CompactSegments(data, segments, out)) return 0;
    return out.Count();
}

[[nodiscard]] bool CodewordsValid(const Pdf417Parameters& p) {
    if (p.codewordCount < 1 || p.codewordCount > kMaxDataCodewords || p.codewords[0] != p.codewordCount)
        return false;
    const auto used = std::span<const int>(p.codewords).first(static_cast<std::size_t>(p.codewordCount));
    return std::all_of(used.begin(), used.end(), [](int cw) { return cw >= 0 && cw < kPrime; });
}

}  // namespace

void EncodePdf417(Pdf417Parameters& p) {
    p.error = Pdf417Error::None;
    p.bitmap.clear();
    int data = 0;
    if ((p.options & Pdf417Option::GivenCodewords) != 0) {
        if (!CodewordsValid(p)) {
            p.error = Pdf417Error::InvalidCodewords;
            return;
        }
        data = p.codewordCount;
    } else {
        data = EncodeText(p);
        if (data == 0) {
            p.error = Pdf417Error::DataTooLarge;
            return;
        }
    }

    const int limit = LargestLevel(kPdf417MaxCodewords - data);
    const int wanted = (p.options & Pdf417Option::UseErrorLevel) != 0 ? p.errorLevel : LevelBySize(data);
    const int level = std::clamp(wanted, 0, limit);
    const Size size = ChooseSize(p, data + ErrorCodewordCount(level));
    p.rows = size.rows;
    p.columns = size.columns;

    // Room left after the data goes to error correction as far as a level
    // fits, the rest to padding.
    const int capacity = p.rows * p.columns;
    p.errorLevel = LargestLevel(capacity - data);
    const int ecCount = ErrorCodewordCount(p.errorLevel);
    const int dataAndPadding = capacity - ecCount;
    std::fill(p.codewords.begin() + data, p.codewords.begin() + dataAndPadding, kPadCodeword);
    p.codewords[0] = dataAndPadding;
    p.codewordCount = dataAndPadding;
    const auto all = std::span<int>(p.codewords);
    ComputeErrorCorrection(all.first(static_cast<std::size_t>(dataAndPadding)), p.errorLevel,
                           all.subspan(static_cast<std::size_t>(dataAndPadding), static_cast<std::size_t>(ecCount)));
    Draw(p);
}
