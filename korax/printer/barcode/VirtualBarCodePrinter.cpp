/*
 * Draws a bar code straight into the engine's band with glyph images. Room and Print both call
 * Place, which picks the left edge from the alignment and decides whether the modules are squeezed
 * to the band at one dot each. Print lays out the setup: it saves the engine's settings, sets its
 * own, draws the text above, the bars in chunks of up to kChunkRows rows, then the text below, and
 * restores the settings. DrawText and DrawGuardExtension read x_ and moduleWidth as Print left
 * them after any resampling, and DrawGuardExtension also reads encodedCount_, which Print records
 * before it.
 */
#include "korax/printer/barcode/VirtualBarCodePrinter.hpp"

#include <algorithm>
#include <vector>

#include "korax/printer/engine/Engine.hpp"
#include "korax/printer/fonts/EngineFont.hpp"

namespace Palvo::Printer {
namespace {

constexpr int kLineSpacing = 24;
constexpr int kUpcEanTextRows = 24;  // text line height (x height multiplier)
constexpr int kOtherTextRows = 26;

// Every system numbered 0 to Ean8 counts as UPC/EAN, so this depends on those systems coming first
// in BarCodeSystem.
[[nodiscard]] bool IsUpcEan(int system) { return system >= 0 && system <= static_cast<int>(BarCodeSystem::Ean8); }

// Division that rounds towards minus infinity (halves "rounded down").
[[nodiscard]] long FloorDiv(long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// The style holds each multiplier minus one in four bits: a field of 0 is 1x, 15 is 16x.
[[nodiscard]] int WidthMultiplier(std::int32_t style) { return ((style >> TextStyle::kWidthShift) & 15) + 1; }
[[nodiscard]] int HeightMultiplier(std::int32_t style) { return ((style >> TextStyle::kHeightShift) & 15) + 1; }

}  // namespace

void VirtualBarCodePrinter::FitToWidth(int newCount) {
    const int oldCount = symbol_.moduleCount;
    newCount = std::clamp(newCount, 0, BarCodeSymbol::kMaxModules);
    // An empty symbol or an unchanged count leaves the modules as they are; a new count of 0
    // clears them all.
    if (oldCount <= 0 || newCount == oldCount) return;
    const auto old = symbol_.modules;
    symbol_.modules.fill(0);
    for (int i = 0; i < newCount; ++i) {
        // The product is formed in long so that i * oldCount cannot overflow int. Example: 100
        // modules to 80: new module 79 reads old 79 * 100 / 80 = 98.
        const int from = static_cast<int>(static_cast<long>(i) * oldCount / newCount);
        if ((old[static_cast<std::size_t>(from) / 8] >> (from % 8)) & 1)
            symbol_.modules[static_cast<std::size_t>(i) / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
    symbol_.moduleCount = newCount;
}

VirtualBarCodePrinter::Placement VirtualBarCodePrinter::Place() const {
    Placement place;
    // The drawing multiplier holds 1 to 16 dots a module; the setters keep 1 to 6.
    if (moduleWidth < 1 || moduleWidth > 16) return place;
    place.drawable = true;

    const long band = static_cast<long>(engine_.BandWidth());
    long width = static_cast<long>(symbol_.moduleCount) * moduleWidth;
    long m = moduleWidth;
    // Squeezing happens only for modules wider than one dot when the band keeps more than 80 % of
    // the width. Example: 200 modules at 3 dots make 600 against a band of 576, and 576 * 100 /
    // 600 = 96, so the width becomes 576 at 1 dot.
    if (width > band && moduleWidth > 1 && band * 100 / width > 80) {
        place.resample = true;
        width = band;
        m = 1;
    }

    // Room for the leading digit of UPC-A and EAN-13, and the trailing one
    // of UPC-A.
    long lm = 0, rm = 0;
    const bool leadDigit = system_ == static_cast<int>(BarCodeSystem::UpcA) ||
                           system_ == static_cast<int>(BarCodeSystem::Ean13);
    // After squeezing m is 1, so no room is kept for the outside digits; without text above or
    // below none is kept either.
    if (leadDigit && m > 1 && (textPosition & (kTextAbove | kTextBelow))) {
        const long c = Fonts::Slot(textStyle & TextStyle::kFontMask).width;
        // The digit is centred in seven modules left of the bars. Example: m 3 and a 12-dot font
        // give 12 + floor(9 / 2) = 16, and UPC-A then keeps 17 on the right.
        lm = c + FloorDiv(7 * m - c, 2);
        rm = system_ == static_cast<int>(BarCodeSystem::UpcA) ? lm + 1 : 0;
    }

    const long left = engine_.marginLeft, right = engine_.edgeRight;
    long x;
    // Alignments 0 to 2 place the symbol between the left margin and the right edge, 3 to 5 across
    // the whole band, and 6 at the write column; each one keeps lm and rm clear.
    switch (alignment) {
    case 0: x = left + lm; break;
    case 1: x = left + lm + FloorDiv(right - left - lm - rm - width, 2); break;
    case 2: x = right - rm - width; break;
    case 3: x = lm; break;
    case 4: x = lm + FloorDiv(band - lm - rm - width, 2); break;
    case 5: x = band - rm - width; break;
    case 6: x = lm + static_cast<long>(engine_.WriteColumn()); break;
    default: x = rm; break;
    }
    // The symbol fits when the leading digit's room does not start before column 0 and the
    // trailing room ends inside the band.
    place.fits = x >= lm && x + rm + width <= band;
    place.x = x;
    return place;
}

BarCodeCheck VirtualBarCodePrinter::Room() const {
    const Placement place = Place();
    if (!place.drawable) return BarCodeCheck::kRefused;
    return place.fits ? BarCodeCheck::kPrints : BarCodeCheck::kTooWide;
}

void VirtualBarCodePrinter::Drop(Misc::Descarte why) const { engine_.Drop(why); }

bool VirtualBarCodePrinter::Print() {
    // The pending line goes out first, so that what it changes on the way
    // (a right-aligned tail returns to left justification) is kept.
    if (engine_.PendingGlyphCount() > 0) engine_.PrintLine();
    // The settings are saved only after the pending line is printed, so they include what that
    // line changed.
    const PrintSettings saved = engine_.GetPrintSettings();
    encodedCount_ = symbol_.moduleCount;
    const Placement place = Place();
    // A module width that Place cannot draw also ends here, because fits stays false for it.
    if (!place.fits) {
        engine_.SetPrintSettings(saved);
        Drop(Misc::Descarte::CodigoBarrasMaisLargoQueOPapel);
        return false;
    }
    // From here on the modules and moduleWidth describe the squeezed symbol, and encodedCount_
    // still holds the count before it.
    if (place.resample) {
        FitToWidth(static_cast<int>(engine_.BandWidth()));
        moduleWidth = 1;
    }
    const long m = moduleWidth;
    const long band = static_cast<long>(engine_.BandWidth());
    x_ = static_cast<int>(place.x);

    // Columns are taken across the full band with wrap off, left justification and no extra
    // spacing, so each digit lands exactly on the column put gives it.
    PrintSettings setup = saved;
    setup.marginLeft = 0;
    setup.edgeRight = static_cast<std::int32_t>(band);
    setup.printFlags &= ~PrintFlag::kAutoLineWrap;
    setup.lineSpacing = kLineSpacing;
    setup.textJustification = Justify::kLeft;
    setup.characterSpacing = 0;
    setup.style = textStyle;
    engine_.SetPrintSettings(setup);
    engine_.SetWriteColumn(static_cast<std::uint32_t>(x_));

    DrawText(kTextAbove);

    for (int remaining = height; remaining > 0; remaining -= kChunkRows) {
        const int rows = std::min(remaining, kChunkRows);
        // A chunk without room is neither drawn nor fed; the later chunks are still tried.
        if (!engine_.HasRoomFor(static_cast<unsigned>(rows), Misc::Descarte::CodigoBarrasSemEspaco)) continue;
        const std::uint32_t at = engine_.WritePosition() - engine_.WriteColumn() + static_cast<std::uint32_t>(x_);
        // One flag byte holds m - 1 in its low four bits and rows - 1 in its high four, and both
        // fit because m is at most 16 and rows at most kChunkRows; e.g. m 2 and 16 rows give 0xF1.
        GlyphImage bars{static_cast<std::uint32_t>(symbol_.moduleCount), 1,
                        static_cast<std::uint8_t>((m - 1) | ((rows - 1) << 4)), symbol_.modules.data(), at};
        engine_.DrawGlyph(bars);
        engine_.FeedDots(static_cast<unsigned>(rows));
    }

    DrawText(kTextBelow);

    engine_.SetPrintSettings(saved);
    engine_.SetWriteColumn(static_cast<std::uint32_t>(std::max(0, saved.marginLeft)));
    return true;
}

void VirtualBarCodePrinter::DrawText(int where) {
    if (!(textPosition & where)) return;
    const bool upcEan = IsUpcEan(system_);
    const int slot = textStyle & TextStyle::kFontMask;
    const EngineFont& font = Fonts::Slot(slot);
    const int hm = HeightMultiplier(textStyle);
    const long c = font.width;
    const long f = c * WidthMultiplier(textStyle);
    const long m = moduleWidth;
    const long g = upcEan ? 5 * m : 0;
    const std::string& text = symbol_.text;
    const long length = static_cast<long>(text.size());

    long start = x_ + 4 * m;
    // The text area leaves out four modules at each end and, for UPC/EAN, the five modules of the
    // centre guard.
    long area = m * (symbol_.moduleCount - 8) - g;
    // Example: five characters 12 dots wide over 100 modules at 2 dots: the area is 184 and 180 <
    // 368, so the text is set in 72 dots, starting 56 dots further right.
    if (!upcEan && 3 * length * f < 2 * area) {
        // A short text is set closer, centred over the bars.
        const long shrunk = length * f * 6 / 5;
        start += (area - shrunk) / 2;
        area = shrunk;
    }
    const int lead = system_ == static_cast<int>(BarCodeSystem::UpcA) ||
                     system_ == static_cast<int>(BarCodeSystem::Ean13) ? 1 : 0;
    const int trail = system_ == static_cast<int>(BarCodeSystem::UpcA) ? 1 : 0;
    const long count = length - lead - trail;
    // A text wider than the bars under or over which it stands is left out.
    if (count <= 0 || area <= 0 || area / count < f - 1) return Drop(Misc::Descarte::TextoCodigoBarrasOmitido);

    if (upcEan) DrawGuardExtension(where, hm, slot);
    engine_.ResetLine();
    // Only below the bars and only for font slot 1 does the text start 2 dots per height
    // multiplier lower.
    if (where == kTextBelow && slot == 1) engine_.FeedDots(static_cast<unsigned>(2 * hm));

    const long band = static_cast<long>(engine_.BandWidth());
    // A byte of 128 or more, or a column outside the band, drops that one character; the others
    // still print.
    auto put = [&](long column, char ch) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (byte >= 128 || column < 0 || column >= band) return Drop(Misc::Descarte::TextoCodigoBarrasOmitido);
        engine_.SetWriteColumn(static_cast<std::uint32_t>(column));
        // Bit 15: the glyph of the byte itself, never a code-page map's or a
        // user-defined one.
        engine_.PutCharacter(0x8000 | byte);
    };
    // The leading digit mirrors the room Place keeps: the font width plus half of 7 m - c, left of
    // x_.
    if (lead) put(x_ - c - FloorDiv(7 * m - c, 2), text[0]);
    for (long i = 0; i < count; ++i) {
        // Character i is centred in its share of the area. Example: an area of 120 for 10
        // characters 12 dots wide puts character 0 at start + 6 - 6 = start, and character 1 at
        // start + 12.
        long column = start + (2 * i + 1) * area / (2 * count) - f / 2;
        // The right half moves past the centre guard.
        if (upcEan && i >= count / 2) column += g;
        put(column, text[static_cast<std::size_t>(lead + i)]);
    }
    if (trail) {
        const long end = x_ + m * symbol_.moduleCount;
        put(end + FloorDiv(7 * m - c, 2), text.back());
    }

    // A text line without room is recorded (as PrintLine, no feed after it).
    if (engine_.LayoutLine()) engine_.FeedDots(static_cast<unsigned>(hm * (upcEan ? kUpcEanTextRows : kOtherTextRows)));
    engine_.SetWriteColumn(static_cast<std::uint32_t>(x_));
}

void VirtualBarCodePrinter::DrawGuardExtension(int where, int heightMultiplier, int fontSlot) {
    // An 8-dot column image, each dot 3 x the text's height multiplier rows:
    // the top four dots below the bars, the bottom four (five for slot 1)
    // above them.
    const int dotRows = 3 * heightMultiplier;
    const int lineRows = 8 * dotRows;
    int first = 0, rows = 4 * dotRows;
    if (where == kTextAbove) {
        const int dots = fontSlot == 1 ? 5 : 4;
        first = (8 - dots) * dotRows;
        rows = dots * dotRows;
    }
    // The two bars of each guard, counted on the modules as encoded: k is
    // half the text's digit count (EAN-13's first digit has no bars).
    const int k = static_cast<int>(symbol_.text.size() & ~std::size_t{1}) / 2;
    const int guards[] = {0, 2, 7 * k + 4, 7 * k + 6, 14 * k + 8, 14 * k + 10};
    const int count = symbol_.moduleCount;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(count + 7) / 8, 0);
    for (int i = 0; i < count; ++i) {
        // Each drawn module is mapped back to its encoded index, so the guards are still found
        // after resampling. Example: 95 modules squeezed to 80: module 39 maps to 39 * 95 / 80 =
        // 46.
        const int encoded = static_cast<int>(static_cast<long>(i) * encodedCount_ / count);
        if (std::find(std::begin(guards), std::end(guards), encoded) != std::end(guards))
            row[static_cast<std::size_t>(i) / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
    // Room is asked for the whole 8-dot text line, although only part of it is drawn.
    if (!engine_.HasRoomFor(static_cast<unsigned>(lineRows), Misc::Descarte::CodigoBarrasSemEspaco)) return;
    const std::uint32_t band = engine_.BandWidth();
    const std::uint32_t top = engine_.WritePosition() - engine_.WriteColumn() + static_cast<std::uint32_t>(x_);
    const std::uint32_t ring = band * engine_.RingRows();
    for (int r = first; r < first + rows; ++r) {
        // Rows past the ring's end wrap to its start, and the product is taken in 64 bits before
        // the modulo.
        const std::uint32_t at = static_cast<std::uint32_t>((top + std::uint64_t(r) * band) % ring);
        GlyphImage image{static_cast<std::uint32_t>(count), 1, static_cast<std::uint8_t>(moduleWidth - 1),
                         row.data(), at};
        engine_.DrawGlyph(image);
    }
}

}  // namespace Palvo::Printer
