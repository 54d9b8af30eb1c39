// Text: code pages, placing characters on the pending line, laying a line
// out into the band, drawing glyphs, user-defined characters and column
// graphics.
#include <algorithm>
#include <cstring>

#include "korax/printer/engine/Engine.hpp"

namespace Palvo::Printer {

namespace {
// The 4-bit field at kWidthShift maps 0..15 to a multiplier of 1..16; a field of 1 gives double
// width.
[[nodiscard]] int WidthMultiplier(int32_t style) { return ((style >> TextStyle::kWidthShift) & 15) + 1; }
[[nodiscard]] int HeightMultiplier(int32_t style) { return ((style >> TextStyle::kHeightShift) & 15) + 1; }
// Packs the style's nibbles at bits 8–11 (low) and 12–15 (high) into one byte; DrawGlyph adds one
// to each to get the column and row repeats.
[[nodiscard]] uint8_t Multipliers(int32_t style) { return uint8_t(((style >> 8) & 15) | (((style >> 12) & 15) << 4)); }
}  // namespace

// A page whose low byte is 255 clears the map, so bytes 128 and up index the font's glyphs
// directly. Otherwise the page must have a library map; a page without one keeps the current map
// and answers false.
bool Engine::SetCodePage(int page) {
    // result dropped: the base only stores the page; whether the engine can print it is
    // this call's answer.
    (void)Driver::SetCodePage(page);
    if ((page & 0xFF) == 255) {
        glyphMap_ = nullptr;
        return true;
    }
    const CodePageGlyphMap* m = Fonts::MapForLibraryPage(page);
    if (!m) return false;
    glyphMap_ = m;
    return true;
}

// leftStart_ starts at the band width and rightEnd_ at 0, so the first queued glyph's min and max
// set both.
void Engine::ResetLine() {
    glyphCount_ = 0;
    rightEnd_ = 0;
    leftStart_ = static_cast<int32_t>(band_.Width());
    tallestHeight_ = 0;
    tallestAscent_ = 0;
    lineFull_ = false;
}

// Nothing is drawn here: each printable character is queued with its band position, size and
// spacing, and LayoutLine draws the queue. Control codes go to command matching instead, and while
// a macro is recorded, bytes go into it.
void Engine::PutCharacter(int c) {
    if (c >= 0 && c < 32) {
        MatchCommand(static_cast<uint8_t>(c));
        return;
    }
    if (recording_) {
        macro_.push_back(static_cast<char>(c));
        return;
    }
    const EngineFont& font = Fonts::Slot(style & TextStyle::kFontMask);
    int index = c & ~0x8000;
    // The callers give a byte, or a byte with bit 15 (bar-code text): every
    // one has its glyph index.
    if (index < 0 || index >= Fonts::kGlyphIndexes) return;
    bool wrap = printFlags & PrintFlag::kAutoLineWrap;
    // Once the line is full without auto wrap, every further character is dropped until ResetLine
    // clears the flag.
    if (lineFull_ && !wrap) return Drop(Misc::Descarte::CaractereAlemDaLinha);
    // Bytes 128..255 without bit 15 go through the code page: the map entry plus 128 is the glyph
    // index.
    if (c >= 128 && glyphMap_ && !(c & 0x8000)) index = glyphMap_->map[c - 128] + 128;
    const GlyphEntry* glyph = nullptr;
    // User-defined glyphs replace codes 32..127 only; a code with none falls back to the font's
    // glyph.
    if ((printFlags & PrintFlag::kUserCharacters) && c >= 32 && c <= 127) glyph = font.User(c);
    if (!glyph) glyph = &font.Glyph(index);

    int wm = WidthMultiplier(style);
    int32_t advance = glyph->width * wm;
    // Spacing scales with width too: characterSpacing 2, extraSpacing 1 and a multiplier of 2 give
    // 6 dots.
    int32_t spacing = (characterSpacing + font.extraSpacing) * wm;
    int32_t x = static_cast<int32_t>(WriteColumn());
    // With wrap, the pending line is printed and the column read again. A glyph that still does
    // not fit (wider than the printable width, or the queue still full) marks the line full and is
    // dropped.
    if (x + advance > edgeRight || lineFull_ || glyphCount_ >= kMaxPendingGlyphs) {
        if (wrap) {
            PrintLine();
            x = static_cast<int32_t>(WriteColumn());
        }
        if (x + advance > edgeRight || glyphCount_ >= kMaxPendingGlyphs) {
            lineFull_ = true;
            return Drop(Misc::Descarte::CaractereAlemDaLinha);
        }
    }
    int hm = HeightMultiplier(style);
    PendingGlyph& g = pending_[glyphCount_];
    g.style = style;
    g.advance = advance;
    g.cellHeight = font.height * hm;
    g.ascent = font.ascent * hm;
    g.position = band_.RowStart(WritePosition()) + static_cast<uint32_t>(x);
    g.glyph = glyph;
    g.font = &font;
    g.spacing = spacing;
    leftStart_ = std::min(leftStart_, x);
    rightEnd_ = std::max(rightEnd_, x + advance);
    int32_t next = x + advance;
    // Spacing that would reach the band width is not added: the column stays right after the glyph
    // and the line is full, so the next character wraps or drops.
    if (next + spacing >= static_cast<int32_t>(band_.Width())) {
        lineFull_ = true;
    } else {
        next += spacing;
    }
    SetWriteColumn(static_cast<uint32_t>(next));
    tallestAscent_ = std::max(tallestAscent_, g.ascent);
    tallestHeight_ = std::max(tallestHeight_, g.cellHeight);
    ++glyphCount_;
}

void Engine::PrintLine() {
    // The feed is the larger of the line spacing and the tallest cell; when both are zero, the
    // current font's scaled height. Rows are fed only if LayoutLine drew.
    int32_t rows = std::max(lineSpacing, tallestHeight_);
    if (rows == 0) {
        const EngineFont& font = Fonts::Slot(style & TextStyle::kFontMask);
        rows = font.height * HeightMultiplier(style);
    }
    if (LayoutLine()) FeedDots(static_cast<unsigned>(rows));
}

bool Engine::LayoutLine() {
    if (glyphCount_ == 0) {
        // An image may have raised the line height: it ends with the line.
        ResetLine();
        return true;
    }
    // A line with no room is discarded whole, with the drop reason recorded by HasRoomFor.
    if (!HasRoomFor(static_cast<unsigned>(std::max(tallestHeight_, lineSpacing)), Misc::Descarte::LinhaSemEspaco)) {
        ResetLine();
        return false;
    }
    int32_t lineWidth = rightEnd_ - leftStart_;
    int32_t available = edgeRight - marginLeft;
    // Justification applies only to a non-empty line narrower than the space between the left
    // margin and the right edge.
    if (textJustification != Justify::kLeft && lineWidth != 0 && lineWidth < available) {
        if (textJustification == Justify::kSpread) {
            int32_t first = pending_[0].advance;
            if (lineWidth != first) {
                for (int i = 0; i < glyphCount_; ++i) {
                    PendingGlyph& g = pending_[i];
                    int64_t x = g.position % band_.Width();
                    // The first glyph stays at leftStart_ and the others scale out. With left 0,
                    // first advance 12, width 48 and available 96, a glyph at 36 moves to 36·84/36
                    // = 84. The lineWidth != first test avoids dividing by zero.
                    int64_t moved = leftStart_ + (x - leftStart_) * (available - first) / (lineWidth - first);
                    g.position = band_.RowStart(g.position) + static_cast<uint32_t>(std::clamp<int64_t>(moved, 0, band_.Width() - 1));
                }
            }
        } else {
            int32_t shift = edgeRight - rightEnd_;
            if (textJustification == Justify::kCentre) shift /= 2;
            // Tail justification shifts only the glyphs queued from glyphCountAtJustify_ on, and
            // then reverts to left, so it holds for one line.
            int from = textJustification == Justify::kTail ? glyphCountAtJustify_ : 0;
            for (int i = std::min(from, glyphCount_); i < glyphCount_; ++i) pending_[i].position += shift;
            if (textJustification == Justify::kTail) textJustification = Justify::kLeft;
        }
    }
    for (int i = 0; i < glyphCount_; ++i) {
        PendingGlyph& g = pending_[i];
        uint32_t cellTop = g.position;
        // Aligns baselines: a glyph of ascent 16 on a line whose tallest ascent is 20 starts 4
        // rows lower.
        if (g.ascent < tallestAscent_) cellTop = band_.Advance(cellTop, uint32_t(tallestAscent_ - g.ascent));
        int hm = HeightMultiplier(g.style);
        uint32_t at = band_.Advance(cellTop, uint64_t(g.glyph->top) * hm);
        const GlyphEntry& e = *g.glyph;
        GlyphImage img{static_cast<uint32_t>(e.width), static_cast<uint32_t>(e.rows), Multipliers(g.style), e.data, at};
        if (e.data) DrawGlyph(img);
        // The width < 16 guard keeps the shift below 16 bits. A width of 12 gives mask 0x0FFF,
        // bytes 0xFF and 0x0F. Two rows are drawn one scaled row below the glyph.
        if ((g.style & TextStyle::kUnderline) && e.width < 16) {
            uint8_t line[4];
            uint16_t bits = static_cast<uint16_t>((1u << (e.width % 16)) - 1);
            line[0] = line[2] = uint8_t(bits);
            line[1] = line[3] = uint8_t(bits >> 8);
            GlyphImage u{static_cast<uint32_t>(e.width), 2, img.multipliers, line,
                         band_.Advance(at, uint64_t(e.rows + 1) * hm)};
            // A glyph up to 8 wide is read one byte a row, so the second row is line[1] and must
            // match the first.
            if (e.width <= 8) line[1] = line[0];  // one byte a row
            DrawGlyph(u);
        }
        if ((g.style & TextStyle::kEmphasis) && e.data) {
            GlyphImage bold = img;
            // Emphasis is a second pass one dot right, skipped at a row's last column, where +1
            // would land on the next row.
            if ((bold.position + 1) % band_.Width() != 0) {
                bold.position += 1;
                DrawGlyph(bold);
            }
        }
        // Inverts the whole cell, spacing included, from the aligned cell top for the scaled cell
        // height.
        if (g.style & TextStyle::kReverse)
            InvertSpan(cellTop, static_cast<uint32_t>(g.advance + g.spacing), static_cast<uint32_t>(g.cellHeight));
    }
    ResetLine();
    return true;
}

// Source rows are packed least-significant bit first, (width+7)/8 bytes each. Every source bit is
// repeated over wm columns and hm rows. Columns are clipped at the band's right edge, and rows
// wrap modulo the band's row count.
void Engine::DrawGlyph(const GlyphImage& g) {
    if (!g.data || g.width == 0) return;
    uint32_t wm = (g.multipliers & 15) + 1;
    uint32_t hm = (g.multipliers >> 4) + 1;
    uint32_t column = g.position % band_.Width();
    uint32_t row0 = g.position / band_.Width();
    uint32_t srcBytes = (g.width + 7) / 8;
    // A 12-dot glyph at double width in column 570 of a 576-dot band draws 6 columns.
    uint32_t span = std::min<uint64_t>(uint64_t(g.width) * wm, band_.Width() - column);
    for (uint32_t r = 0; r < g.rows; ++r) {
        const uint8_t* src = g.data + size_t(r) * srcBytes;
        for (uint32_t k = 0; k < hm; ++k) {
            uint8_t* dst = band_.Row((row0 + uint64_t(r) * hm + k) % band_.Rows());
            for (uint32_t d = 0; d < span; ++d) {
                uint32_t sx = d / wm;
                if ((src[sx / 8] >> (sx % 8)) & 1) {
                    uint32_t x = column + d;
                    dst[x / 8] |= uint8_t(1u << (x % 8));
                }
            }
        }
    }
}

// XOR flips the dots, so inverting a span twice restores it. The span is clipped at the row's end,
// and rows wrap around the band.
void Engine::InvertSpan(uint32_t position, uint32_t length, uint32_t rows) {
    uint32_t column = position % band_.Width();
    uint32_t row0 = position / band_.Width();
    uint32_t end = std::min<uint64_t>(uint64_t(column) + length, band_.Width());
    for (uint32_t k = 0; k < rows; ++k) {
        uint8_t* dst = band_.Row((row0 + k) % band_.Rows());
        for (uint32_t x = column; x < end; ++x) dst[x / 8] ^= uint8_t(1u << (x % 8));
    }
}

// Accepts codes 32..125, widths 8..16 and exactly 3 bytes per column (24 vertical dots). The
// column-major, top-bit-first input is turned into the row-major, low-bit-first rows DrawGlyph
// reads, at most 24 rows or the font's height.
void Engine::DefineUserCharacter(int code, int width, int heightBytes, const void* data) {
    if (code < 32 || code > 125 || width < 8 || width > 16 || heightBytes != 3 || !data) return;
    const EngineFont& font = Fonts::Slot(style & TextStyle::kFontMask);
    const uint8_t* in = static_cast<const uint8_t*>(data);
    UserGlyph& u = font.UserSlot(code);
    u.rows.fill(0);
    int rows = std::min(font.height, 24);
    int rowBytes = (width + 7) / 8;
    for (int i = 0; i < width; ++i)
        for (int r = 0; r < rows; ++r) {
            // Column i, row r: column 1, row 0 is bit 24, the top bit of byte 3.
            int bit = i * 24 + r;
            if ((in[bit / 8] >> (7 - bit % 8)) & 1) u.rows[r * rowBytes + i / 8] |= uint8_t(1u << (i % 8));
        }
    u.entry = GlyphEntry{width, rows, 0, u.rows.data()};
}

// Paints a 24-row pattern, repeating downward, over rows y0 up to y1 (exclusive) and columns x0
// through x1 below the write row. An end past the band is recorded as dropped but clamped and
// drawn; a null pattern, x0 past the width or a reversed range is refused.
void Engine::PrintColumnGraphics(unsigned x0, unsigned y0, unsigned x1, unsigned y1,
                                 const std::uint8_t* pattern) {
    if (!pattern || x0 > band_.Width() || x0 > x1 || y0 > y1) return Drop(Misc::Descarte::GraficoColunasRecusado);
    if (y1 > band_.Rows() - 1 || x1 > band_.Width() - 1) Drop(Misc::Descarte::GraficoColunasRecusado);
    y1 = std::min(y1, band_.Rows() - 1);
    x1 = std::min(x1, band_.Width() - 1);
    if (!HasRoomFor(y1 + 1, Misc::Descarte::GraficoColunasRecusado)) return;
    uint32_t base = band_.RowStart(WritePosition());
    for (unsigned y = y0; y < y1; ++y) {
        const uint8_t* p = pattern + 3 * ((y - y0) % 24);
        uint32_t bits = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        if (bits == 0) continue;  // a white pattern row leaves the band row white
        uint8_t* dst = band_.Row((base / band_.Width() + y) % band_.Rows());
        for (unsigned x = x0; x <= x1; ++x)
            if ((bits >> (23 - x % 24)) & 1) dst[x / 8] |= uint8_t(1u << (x % 8));
    }
}

}  // namespace Palvo::Printer
