/*
 * Holds Bitmap's pixel work: copying and clearing, sizes from the signed header fields, a
 * black-and-white test, conversions to black and white by threshold or by error diffusion,
 * nearest-neighbour scaling, and in-place mirroring and flipping. Each operation treats pixels_ as
 * rows of Width() pixels, top row first. Dither runs ToGreyscale(255) first so that it works on
 * grey levels.
 */
#include "korax/printer/image/Bitmap.hpp"

#include <algorithm>
#include <cstdlib>

namespace {

// Negating in 64 bits turns INT32_MIN into 2147483648 instead of overflowing.
[[nodiscard]] unsigned Magnitude(std::int32_t v) {
    return static_cast<unsigned>(v < 0 ? -static_cast<std::int64_t>(v) : v);
}

}  // namespace

int Bitmap::Luminance(std::uint32_t p) {
    return static_cast<int>(0.587 * Green(p) + 0.299 * Red(p) + 0.114 * Blue(p));
}

void Bitmap::CopyFrom(const Bitmap& other) {
    if (this == &other) return;
    Assign(other);
    fileName_ = other.fileName_;
}

void Bitmap::Assign(const Bitmap& other) {
    if (this == &other) return;
    file_ = other.file_;
    info_ = other.info_;
    pixels_ = other.pixels_;
}

void Bitmap::Clear() {
    file_ = {};
    info_ = {};
    pixels_.clear();
    // Asks the vector to give back its capacity as well, not only its size.
    pixels_.shrink_to_fit();
    fileName_.clear();
}

unsigned Bitmap::Width() const { return Magnitude(info_.width); }
unsigned Bitmap::Height() const { return Magnitude(info_.height); }

bool Bitmap::IsBlackAndWhite() const {
    // An image with no pixels counts as black and white, since all_of is true on an empty range.
    return std::all_of(pixels_.begin(), pixels_.end(), [](std::uint32_t p) {
        const std::uint8_t r = Red(p);
        return r == Green(p) && r == Blue(p) && (r == 0 || r == 255);
    });
}

void Bitmap::ToGreyscale(unsigned threshold) {
    for (auto& p : pixels_) {
        const int grey = Luminance(p);
        // At 255 no threshold applies and the pixel keeps its bare grey level, which is the form
        // Dither reads next.
        if (threshold == 255)
            p = static_cast<std::uint32_t>(grey);
        else
            p = static_cast<unsigned>(grey) < threshold ? kBlack : kWhite;
    }
    info_.bitCount = 1;
}

void Bitmap::Dither(int brightness) {
    ToGreyscale(255);
    const std::size_t width = Width();
    const std::size_t height = pixels_.size() / std::max<std::size_t>(width, 1);
    // 64-bit work values: brightness comes from callers, and the errors that
    // spread from a row can push values far outside 0..255.
    const std::int64_t gain = 256 - static_cast<std::int64_t>(brightness);
    std::vector<std::int64_t> current(width + 1), below(width + 1);
    for (std::size_t row = 0; row < height; ++row) {
        // The previous row's below becomes this row's current, and the old buffer is zeroed to
        // gather errors for the next row.
        std::swap(current, below);
        std::fill(below.begin(), below.end(), 0);
        const bool lastRow = row + 1 == height;
        std::uint32_t* pixels = pixels_.data() + row * width;
        for (std::size_t col = 0; col < width; ++col) {
            // Brightness 128 gives gain 128 and keeps grey 100 at 100, while brightness 64 gives
            // gain 192 and turns 100 into 150; results past 255 are capped.
            const std::int64_t grey = std::min<std::int64_t>(pixels[col] * gain / 128, 255);
            const std::int64_t v = grey + current[col];
            const bool white = v > 127;
            pixels[col] = white ? kWhite : kBlack;
            // Grey 100 plus 40 carried in is 140, so the pixel is white and the error of -115
            // spreads: -50 to the right, -35 below, -21 below left and -7 below right.
            const std::int64_t e = v - (white ? 255 : 0);
            current[col + 1] += e * 7 / 16;  // the slot past the row is never read
            if (lastRow) continue;
            below[col] += e * 5 / 16;
            if (col > 0) below[col - 1] += e * 3 / 16;
            if (col + 1 < width) below[col + 1] += e * 1 / 16;
        }
    }
    info_.bitCount = 1;
}

void Bitmap::ScaleToWidth(unsigned w) {
    const std::uint64_t oldWidth = Width();
    const std::uint64_t oldHeight = Height();
    if (oldWidth == 0 || oldHeight == 0 || w == 0) return;
    // At least one row: an image far wider than high keeps its row rather
    // than vanishing (513 x 1 to 512 would be 512 x 0).
    const std::uint64_t h = std::max<std::uint64_t>(w * oldHeight / oldWidth, 1);
    if (w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) return;
    std::vector<std::uint32_t> scaled(static_cast<std::size_t>(w * h));
    for (std::uint64_t i = 0; i < h; ++i) {
        // Row i reads source row i * oldHeight / h and column k reads source column k * oldWidth /
        // w, so 640 x 480 to 320 x 240 takes rows and columns 0, 2, 4 and so on.
        const std::uint32_t* source = pixels_.data() + (i * oldHeight / h) * oldWidth;
        std::uint32_t* target = scaled.data() + i * w;
        for (std::uint64_t k = 0; k < w; ++k) target[k] = source[k * oldWidth / w];
    }
    pixels_ = std::move(scaled);
    info_.width = static_cast<std::int32_t>(w);
    info_.height = static_cast<std::int32_t>(h);
}

void Bitmap::MirrorRows() {
    const std::size_t width = Width();
    if (width == 0) return;
    for (auto row = pixels_.begin(); row != pixels_.end(); row += static_cast<std::ptrdiff_t>(width))
        std::reverse(row, row + static_cast<std::ptrdiff_t>(width));
}

void Bitmap::FlipVertical() {
    const std::size_t width = Width();
    if (width == 0) return;
    const std::size_t height = pixels_.size() / width;
    // Rows swap from the outside in: height 3 swaps rows 0 and 2 and leaves row 1, and height 1
    // swaps nothing.
    for (std::size_t top = 0, bottom = height; top + 1 < bottom; ++top, --bottom)
        std::swap_ranges(pixels_.begin() + static_cast<std::ptrdiff_t>(top * width),
                         pixels_.begin() + static_cast<std::ptrdiff_t>((top + 1) * width),
                         pixels_.begin() + static_cast<std::ptrdiff_t>((bottom - 1) * width));
}
