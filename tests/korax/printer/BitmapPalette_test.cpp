// The palettes of BMP files as other generators write them, against an
// independent reader of the format (Pillow, Debian's python3-pil): 8-bit
// files with and without a gap before the pixels, a V5 header with a colour
// profile placed there, colours-used 0 and explicit, short palettes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korax/base/ExecutarComando.hpp"
#include "korax/printer/image/Bitmap.hpp"

namespace BitmapPalette_test {

constexpr const char* kPython = "/usr/bin/python3";

void Put(std::string& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += static_cast<char>(v >> (8 * i));
}

// A paletted BMP, rows bottom-up. `entries` palette entries are written
// (entry i: red 10 i + 5, green 255 - i, blue 3 i, mod 256) right after the
// header, then `gap` bytes (a colour profile for a V5 header, which the
// header then points at), then the pixels: index (r + 3 c) mod `modulo`.
struct Palettized {
    const char* name;
    unsigned bits = 8;
    std::uint32_t headerSize = 40;
    std::uint32_t coloursUsed = 0;
    unsigned entries = 256;
    unsigned gap = 0;
    unsigned modulo = 256;
};

std::uint32_t Colour(unsigned i) {
    return Bitmap::PixelOf(static_cast<std::uint8_t>(10 * i + 5), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(3 * i), 0);
}

constexpr unsigned kWidth = 7, kHeight = 5;

unsigned Index(const Palettized& p, unsigned row, unsigned column) { return (row + 3 * column) % p.modulo; }

std::string Write(const Palettized& p) {
    const unsigned rowBytes = (p.bits * kWidth + 31) / 32 * 4;
    const std::uint32_t offset = 14 + p.headerSize + 4 * p.entries + p.gap;
    std::string b = "BM";
    Put(b, offset + rowBytes * kHeight, 4);
    Put(b, 0, 4);
    Put(b, offset, 4);
    Put(b, p.headerSize, 4);
    Put(b, kWidth, 4);
    Put(b, kHeight, 4);
    Put(b, 1, 2);
    Put(b, p.bits, 2);
    Put(b, 0, 4);  // no compression
    Put(b, rowBytes * kHeight, 4);
    Put(b, 2835, 4);
    Put(b, 2835, 4);
    Put(b, p.coloursUsed, 4);
    Put(b, 0, 4);
    if (p.headerSize == 124) {
        for (int i = 0; i < 4; ++i) Put(b, 0, 4);  // masks
        Put(b, 0x4D424544, 4);                      // 'MBED': an embedded profile
        for (int i = 0; i < 12; ++i) Put(b, 0, 4);  // end points, gamma
        Put(b, 4, 4);                                // intent
        Put(b, p.headerSize + 4 * p.entries, 4);    // profile data, from the header's start
        Put(b, p.gap, 4);                            // profile size
        Put(b, 0, 4);
    }
    for (unsigned i = 0; i < p.entries; ++i) {
        const std::uint32_t c = Colour(i);
        b += static_cast<char>(Bitmap::Blue(c));
        b += static_cast<char>(Bitmap::Green(c));
        b += static_cast<char>(Bitmap::Red(c));
        b += '\0';
    }
    b += std::string(p.gap, '\x5A');
    for (unsigned r = kHeight; r-- > 0;) {
        std::string row(rowBytes, '\0');
        for (unsigned c = 0; c < kWidth; ++c) {
            const unsigned v = Index(p, r, c);
            const unsigned bit = c * p.bits;
            row[bit / 8] = static_cast<char>(row[bit / 8] | v << (8 - p.bits - bit % 8));
        }
        b += row;
    }
    return b;
}

class BitmapPaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string out;
        if (::access(kPython, X_OK) != 0 || !Misc::ExecutarComando({kPython, "-c", "import PIL"}, out) ||
            !out.empty())
            GTEST_SKIP() << "python3 with Pillow (python3-pil) is not installed";
        std::string pattern = (std::filesystem::temp_directory_path() / "kx-palette-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    // What the reference reader gives for each file: "width height" and
    // then RRGGBB of every pixel, top row first; "error" when it refuses.
    std::vector<std::string> Reference(const std::vector<std::string>& paths) {
        std::vector<std::string> args{kPython, "-c",
                                      "import sys\n"
                                      "from PIL import Image\n"
                                      "for p in sys.argv[1:]:\n"
                                      "    try:\n"
                                      "        im = Image.open(p).convert('RGB')\n"
                                      "        print(im.size[0], im.size[1], ' '.join('%02x%02x%02x' % t for t in "
                                      "im.getdata()))\n"
                                      "    except Exception:\n"
                                      "        print('error')\n"};
        args.insert(args.end(), paths.begin(), paths.end());
        std::string out;
        EXPECT_TRUE(Misc::ExecutarComando(args, out));
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string Ours(const Bitmap& image) {
        std::ostringstream text;
        text << image.Width() << ' ' << image.Height();
        for (std::uint32_t px : image.Pixels()) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02x%02x%02x", Bitmap::Red(px), Bitmap::Green(px), Bitmap::Blue(px));
            text << ' ' << hex;
        }
        return text.str();
    }
    std::filesystem::path folder;
};

TEST_F(BitmapPaletteTest, PalettesReadAsTheReferenceReaderReadsThem) {
    const Palettized cases[] = {
        {"8 bits, colours-used 0, no gap"},
        {"8 bits, colours-used 0, 4 bytes of padding", 8, 40, 0, 256, 4},
        {"8 bits, colours-used 0, 1 KB gap", 8, 40, 0, 256, 1024},
        {"8 bits, V5 header, colour profile before the pixels", 8, 124, 0, 256, 200},
        {"8 bits, V5 header, no profile", 8, 124, 0, 256, 0},
        {"8 bits, colours-used 256, gap", 8, 40, 256, 256, 12},
        {"8 bits, colours-used 20, 20 entries, gap", 8, 40, 20, 20, 8, 20},
        // Shorter than declared: the pixels use the entries the file holds.
        {"8 bits, colours-used 0, 16 entries", 8, 40, 0, 16, 0, 16},
        {"8 bits, colours-used 256, 16 entries", 8, 40, 256, 16, 0, 16},
        {"4 bits, colours-used 0, gap", 4, 40, 0, 16, 6, 16},
        {"4 bits, V5 header, colour profile", 4, 124, 0, 16, 64, 16},
        {"4 bits, colours-used 0, 5 entries", 4, 40, 0, 5, 0, 5},
    };
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        paths.push_back((folder / ("case" + std::to_string(i) + ".bmp")).string());
        std::ofstream(paths.back(), std::ios::binary) << Write(cases[i]);
    }
    const std::vector<std::string> reference = Reference(paths);
    ASSERT_EQ(reference.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        Bitmap image;
        if (!image.Load(paths[i].c_str())) {
            ADD_FAILURE() << "refused";
            continue;
        }
        EXPECT_EQ(Ours(image), reference[i]);
        // The colours are the palette's, not the gap's nor black.
        EXPECT_EQ(image.Pixel(0, 1), Colour(Index(cases[i], 0, 1)));
    }
}

// Pixels whose index lies past a short palette are black, as the format
// says of entries that are not in the file; indexes into it keep their
// colours. Only the room before the pixels is palette: its pixels never are.
TEST_F(BitmapPaletteTest, EntriesAShortPaletteLacksAreBlack) {
    const Palettized cases[] = {
        {"colours-used 0, 16 entries", 8, 40, 0, 16, 0, 64},
        {"colours-used 256, 16 entries", 8, 40, 256, 16, 0, 64},
        {"colours-used 200, 3 entries and a gap of 2 bytes", 8, 40, 200, 3, 2, 64},
        {"4 bits, colours-used 16, 2 entries", 4, 40, 16, 2, 0, 16},
    };
    for (const Palettized& p : cases) {
        SCOPED_TRACE(p.name);
        const std::string bytes = Write(p);
        std::istringstream in(bytes);
        Bitmap image;
        ASSERT_TRUE(image.Read(in));
        for (unsigned r = 0; r < kHeight; ++r) {
            for (unsigned c = 0; c < kWidth; ++c) {
                const unsigned index = Index(p, r, c);
                const std::uint32_t want = index < p.entries ? Colour(index) : Bitmap::PixelOf(0, 0, 0, 0);
                EXPECT_EQ(image.Pixel(r, c), want) << "row " << r << " column " << c << " index " << index;
            }
        }
    }
}

}  // namespace BitmapPalette_test
