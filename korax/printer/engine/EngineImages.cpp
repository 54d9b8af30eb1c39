// Raster images (GS v) and bit images (ESC *): receiving the data group by
// group and drawing each group into the band.
#include <algorithm>
#include <string>

#include "korax/printer/engine/Engine.hpp"

namespace Palvo::Printer {

namespace {

constexpr int kRasterKind = 0x100;
constexpr int kBitImageKind = 0x200;

}  // namespace

// The data of an image whose header is refused follows all the same: it is
// skipped, never read as text and commands (the refusal is recorded).
void Engine::BeginImage(int mode, unsigned width, unsigned height) {
    if (StartImage(mode, width, height)) return;
    const bool bitImage = (mode & kBitImageKind) || (!(mode & kRasterKind) && (mode & 0xFF) > 3);
    SkipData(bitImage ? uint64_t(width) * height / 8 : uint64_t(height) * ((uint64_t(width) + 7) / 8));
}

void Engine::BeginRasterImage(int mode, unsigned width, unsigned height) { BeginImage(mode, width, height); }

bool Engine::StartImage(int mode, unsigned width, unsigned height) {
    int kind = mode & (kRasterKind | kBitImageKind);
    bool bitImage = kind ? kind == kBitImageKind : (mode & 0xFF) > 3;
    if (kind == (kRasterKind | kBitImageKind) || (bitImage && height != 8 && height != 24)) {
        Drop(Misc::Descarte::ImagemNaoEnviada);
        return false;
    }
    uint8_t multipliers = 0;
    if (!kind) {
        int m = mode & 0xFF;
        multipliers = uint8_t((m & 1) | ((m / 2 % 3) << 4));
    }
    // Measured as it prints: a doubled width takes twice the dots.
    const uint64_t printedWidth = uint64_t(width) * ((multipliers & 15) + 1);
    if (printedWidth > band_.Width()) {
        Drop(Misc::Descarte::ImagemMaisLargaQueOPapel,
             std::to_string(printedWidth) + " de " + std::to_string(band_.Width()) + " pontos");
        return false;
    }
    image_ = ImageReceiver{};
    image_.width = width;
    image_.height = height;
    image_.multipliers = multipliers;
    image_.bitImage = bitImage;
    if (bitImage) {
        image_.groupBytes = width * height / 8;
        image_.byteCount = image_.groupBytes;
    } else {
        image_.groupBytes = (width + 7) / 8;
        image_.byteCount = uint64_t(height) * image_.groupBytes;
    }
    if (image_.byteCount == 0) return true;
    image_.group.assign(image_.groupBytes, 0);
    if (glyphCount_ > 0) PrintLine();
    image_.startColumn = WriteColumn();
    // From a margin or a position too far right for its width, the columns
    // past the edge are cut: a source column is lost once any of its
    // (doubled) dots falls past it.
    const uint32_t room = band_.Width() > image_.startColumn ? band_.Width() - image_.startColumn : 0;
    image_.firstColumnPastEdge = std::min<uint32_t>(width, room / ((multipliers & 15) + 1));
    CollectData(image_.byteCount, &Engine::OnImageData);
    return true;
}

// Only ink is lost past the edge: the white columns a row's last byte pads
// it with (a picture's width is rarely a multiple of 8), or any white ones,
// leave the paper as it would be. An image that loses ink records it once,
// with the printed dots from the edge to its last inked column so far.
void Engine::RecordInkPastEdge(const GlyphImage& g, uint32_t widthMultiplier) {
    if (image_.inkPastEdge || image_.firstColumnPastEdge >= image_.width) return;
    const size_t rowBytes = (size_t(g.width) + 7) / 8;
    uint32_t lastInked = 0;
    bool lost = false;
    for (uint32_t r = 0; r < g.rows; ++r) {
        const uint8_t* row = g.data + size_t(r) * rowBytes;
        for (uint32_t i = image_.firstColumnPastEdge; i < image_.width; ++i)
            if ((row[i / 8] >> (i % 8)) & 1) {
                lost = true;
                lastInked = std::max(lastInked, i);
            }
    }
    if (!lost) return;
    image_.inkPastEdge = true;
    const uint64_t end = uint64_t(image_.startColumn) + uint64_t(lastInked + 1) * widthMultiplier;
    Drop(Misc::Descarte::ImagemAlemDaBorda, std::to_string(end - band_.Width()) + " pontos");
}

void Engine::OnImageData(uint8_t b) {
    uint32_t inGroup = static_cast<uint32_t>(image_.received % image_.groupBytes);
    image_.group[inGroup] = kBitReverse[b];
    ++image_.received;
    if (inGroup + 1 == image_.groupBytes) DrawImageGroup();
    if (image_.received >= image_.byteCount) ResetByteHandler();
}

void Engine::DrawImageGroup() {
    SetWriteColumn(image_.startColumn);
    uint32_t wm = (image_.multipliers & 15) + 1;
    uint32_t hm = (image_.multipliers >> 4) + 1;
    std::vector<uint8_t> turned;
    GlyphImage g;
    g.multipliers = image_.multipliers;
    if (image_.bitImage) {
        // Columns of height / 8 bytes, bit 7 on top (the group was stored
        // bit-reversed, so bit 0 is on top here) become rows of 16-bit words.
        uint32_t rows = image_.height;
        uint32_t drawWidth = (image_.width + 15) / 16 * 16;
        uint32_t rowBytes = drawWidth / 8;
        turned.assign(size_t(rows) * rowBytes, 0);
        for (uint32_t i = 0; i < image_.width; ++i)
            for (uint32_t r = 0; r < rows; ++r)
                if ((image_.group[size_t(i) * rows / 8 + r / 8] >> (r % 8)) & 1)
                    turned[size_t(r) * rowBytes + i / 8] |= uint8_t(1u << (i % 8));
        g.width = drawWidth;
        g.rows = rows;
        g.data = turned.data();
    } else {
        g.width = image_.width;
        g.rows = 1;
        g.data = image_.group.data();
    }
    RecordInkPastEdge(g, wm);
    uint32_t scaledRows = g.rows * hm;
    tallestHeight_ = std::max<int32_t>(tallestHeight_, static_cast<int32_t>(scaledRows));
    if (!HasRoomFor(scaledRows, Misc::Descarte::ImagemSemEspaco)) return;
    g.position = WritePosition();  // where the wait for room left the band
    DrawGlyph(g);
    uint64_t right = uint64_t(image_.startColumn) + uint64_t(image_.width) * wm;
    if (image_.bitImage && right <= band_.Width()) {
        SetWriteColumn(right == band_.Width() ? 0 : static_cast<uint32_t>(right));
    } else {
        FeedDots(scaledRows);
    }
}

void Engine::PrintRasterImage(int mode, unsigned width, unsigned height, const void* rows) {
    if (!rows || !StartImage(mode, width, height)) return;
    uint64_t bytes = image_.byteCount;
    Interpret(static_cast<const uint8_t*>(rows), static_cast<unsigned>(bytes));
}

void Engine::PrintBitImage(int mode, int width, const void* data) {
    if (mode < 4 || mode > 7 || width < 0 || !data) return;
    if (!StartImage(mode, unsigned(width), mode < 6 ? 8 : 24)) return;
    Interpret(static_cast<const uint8_t*>(data), static_cast<unsigned>(image_.byteCount));
}

}  // namespace Palvo::Printer
