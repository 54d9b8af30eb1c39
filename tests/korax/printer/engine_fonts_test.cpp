// The engine's fonts and code-page maps, checked against their sources:
// the published code pages (python3's codecs) and the bitmap fonts the
// tables were generated from.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

#include "korax/printer/fonts/EngineFont.hpp"
#include "tests/korax/printer/EngineRig.hpp"

namespace engine_fonts_test {

using namespace Palvo::Printer;
using engine_test::Metrics;
using engine_test::Rig;

// The directory two levels above KX_FIXTURES_DIR; the generator scripts under tools/fontgen and
// the committed tables under korax/printer/fonts are found from it.
const std::string kSourceDir = std::filesystem::path(KX_FIXTURES_DIR).parent_path().parent_path();
// The source fonts are read from here; the tests that need them skip when these files are absent.
const char* kFontDir = "/usr/share/fonts/X11/misc";

// Runs a command; its standard output, and its exit status in `status`.
std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    // Only the command's standard output comes back, so callers that want errors in the report
    // append 2>&1 themselves.
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        // A command that could not be started gets a non-zero status, so callers comparing against
        // 0 treat it as a failure.
        status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose gives the wait status, not the plain exit code; callers only test it against 0.
    status = pclose(p);
    return out;
}

bool HavePython() {
    int status = 0;
    // A no-op program: a zero status means the interpreter ran, and any error text is discarded.
    RunCommand("/usr/bin/python3 -c pass 2>/dev/null", status);
    return status == 0;
}

TEST(EngineFonts, SlotsHaveTheirMetrics) {
    struct Row {
        int slot;
        const char* name;
        int width, height, ascent, glyphs;
    };
    // Slots 0 and 1, and slots 2 and 3, expect the same values; slot 4 is the only one with fewer
    // glyphs (283) and a width of 12.
    const Row rows[] = {
        {0, "Font", 9, 21, 18, 384},       {1, "Font", 9, 21, 18, 384},
        {2, "Fonte A-10", 10, 23, 20, 384}, {3, "Fonte A-10", 10, 23, 20, 384},
        {4, "FontA", 12, 23, 19, 283},     {5, "Font D", 10, 24, 20, 384},
        {6, "Font E", 10, 24, 20, 384},    {7, "FontC", 10, 24, 20, 384},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slot);
        const EngineFont& f = Fonts::Slot(r.slot);
        EXPECT_STREQ(f.name, r.name);
        EXPECT_EQ(f.width, r.width);
        EXPECT_EQ(f.height, r.height);
        EXPECT_EQ(f.ascent, r.ascent);
        EXPECT_EQ(f.glyphCount, r.glyphs);
        EXPECT_EQ(f.extraSpacing, 0);
        // Entries past the glyph count are empty (zero width).
        for (int i = r.glyphs; i < Fonts::kGlyphIndexes; ++i) EXPECT_EQ(f.Glyph(i).width, 0) << i;
        EXPECT_NE(f.Glyph('A').data, nullptr);
    }
    // Address equality: the paired slots are the same font object, not two equal ones.
    EXPECT_EQ(&Fonts::Slot(0), &Fonts::Slot(1));
    EXPECT_EQ(&Fonts::Slot(2), &Fonts::Slot(3));
}

TEST(EngineFonts, SampleGlyphOfSlotFour) {
    const GlyphEntry& a = Fonts::Slot(4).Glyph(65);
    EXPECT_EQ(a.width, 12);
    EXPECT_EQ(a.rows, 15);
    EXPECT_EQ(a.top, 4);
}

TEST(EngineFonts, PublishesTheSlotsAsItsFontList) {
    Rig rig;
    // Indexes 8 to 15 lie past the eight slots and must report default-constructed metrics.
    for (int slot = 0; slot < 16; ++slot) {
        FontMetrics m = rig.engine->GetFontMetrics(slot);
        if (slot < 8) {
            EXPECT_STREQ(m.name, Fonts::Slot(slot).name);
            EXPECT_EQ(m.height, Fonts::Slot(slot).height);
        } else {
            EXPECT_EQ(m, FontMetrics{}) << slot;
        }
    }
}

// Every byte 128..255 of the four published pages prints the glyph of the
// character python3's codec decodes it to; undefined bytes print the blank.
TEST(EngineFonts, CodePageMapsFollowThePublishedPages) {
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
    // Keys are library page numbers, not ESC/POS page numbers; values are codec names python3
    // knows.
    const std::map<int, const char*> codecs = {{0, "cp437"}, {1, "cp850"}, {2, "cp860"}, {6, "cp1252"}};
    for (const auto& [library, codec] : codecs) {
        SCOPED_TRACE(codec);
        int status = 0;
        // The script prints one line per byte 128..255: the decoded code point, or -1 when the
        // codec leaves the byte undefined.
        std::string out = RunCommand(std::string("/usr/bin/python3 -c \"\nfor b in range(128, 256):\n"
                                          "    try: print(ord(bytes([b]).decode('") +
                                  codec + "')))\n    except UnicodeDecodeError: print(-1)\n\"",
                              status);
        ASSERT_EQ(status, 0);
        const CodePageGlyphMap* map = Fonts::MapForLibraryPage(library);
        ASSERT_NE(map, nullptr);
        std::istringstream in(out);
        for (int b = 128; b < 256; ++b) {
            long cp = -2;
            in >> cp;
            // Each map holds an offset per byte from 128 upward. For example, PC850 byte 155 reads
            // entry 27, and adding 128 gives glyph 248.
            int glyph = map->map[b - 128] + 128;
            // An undefined byte must give the blank glyph; a defined one must give the glyph whose
            // code point in kGlyphCodePoints equals the decoded value.
            if (cp < 0)
                EXPECT_EQ(glyph, Fonts::kBlankGlyph) << b;
            else
                EXPECT_EQ(Fonts::kGlyphCodePoints[glyph], cp) << "byte " << b;
        }
    }
}

TEST(EngineFonts, FifthPageHasItsShape) {
    // ESC/POS page 254 resolves to library page 24.
    const CodePageGlyphMap* map = Fonts::MapForEscPosPage(254);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->libraryPage, 24);
    for (int b = 128; b < 256; ++b) {
        int glyph = map->map[b - 128] + 128;
        // Only bytes 161..223 carry glyphs; 128..160 and 224..255 give the blank.
        bool blank = b <= 160 || b >= 224;
        EXPECT_EQ(glyph == Fonts::kBlankGlyph, blank) << b;
    }
    // Byte 161 reads entry 33; 33 + 128 = 0xC0.
    EXPECT_EQ(map->map[161 - 128] + 128, 0xC0);  // À
    EXPECT_EQ(map->map[193 - 128] + 128, 0xE0);  // à
}

TEST(EngineFonts, MapRowsOfTheExamples) {
    struct Row {
        int escpos, byte, glyph;
    };
    const Row rows[] = {
        {0, 128, 199},   // PC437: Ç
        {0, 176, 258},   // PC437: light shade
        {2, 155, 248},   // PC850: ø
        {16, 128, 128},  // WPC1252: euro sign
    };
    for (const Row& r : rows) {
        const CodePageGlyphMap* map = Fonts::MapForEscPosPage(r.escpos);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->map[r.byte - 128] + 128, r.glyph) << r.escpos << " " << r.byte;
    }
}

// Draws every glyph of every slot into the band on its own and
// has the source fonts compare the result dot by dot.
TEST(EngineFonts, RenderedGlyphsMatchTheSourceFonts) {
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
    if (!std::filesystem::exists(std::string(kFontDir) + "/9x18.pcf.gz") ||
        !std::filesystem::exists(std::string(kFontDir) + "/ter-u24n_unicode.pcf.gz"))
        GTEST_SKIP() << "the source fonts are not installed";
    Rig rig;
    Engine& e = *rig.engine;
    // Named by the process: the same test may run in another tree at once.
    std::string dump = testing::TempDir() + "engine_glyph_dump-" + std::to_string(::getpid()) + ".txt";
    std::ofstream out(dump);
    // Dumps 26 rows per glyph, more than the tallest height (24) in the slot table, so dots set
    // below a font's cell also reach the check.
    const uint32_t kRows = 26;
    for (int slot = 0; slot < Fonts::kSlots; ++slot) {
        e.SelectFont(slot);
        const EngineFont& font = Fonts::Slot(slot);
        for (int index = 0; index < Fonts::kGlyphIndexes; ++index) {
            // Indexes below 32 and index 127 are neither drawn nor dumped. With 8 slots of 384
            // indexes, 351 per slot remain, 2808 in all, the count the report must state.
            if (index < 32 || index == 127) continue;
            // Every glyph is drawn at the current write row, which the clear at the end of the
            // loop leaves free for the next one.
            uint32_t row = e.WriteRow();
            if (slot < Fonts::kSelectableSlots) {
                e.SetAbsolutePosition(0);
                e.PutCharacter(0x8000 | index);
                // A failed layout stops the test here, since the dump would otherwise record an
                // empty cell.
                ASSERT_TRUE(e.LayoutLine());
            } else {
                // Slots 6 and 7 are only listed: their glyphs are drawn directly.
                const GlyphEntry& g = font.Glyph(index);
                // Starts the image at the band position of the row where the glyph's top lands:
                // row plus the glyph's top offset, times the band width.
                e.DrawGlyph(GlyphImage{uint32_t(g.width), uint32_t(g.rows), 0, g.data,
                                       (row + uint32_t(g.top)) * e.BandWidth()});
            }
            // One line per glyph: slot, index, then 26 rows of '#' and '.', separated by '/'.
            out << slot << ' ' << index << ' ';
            for (uint32_t r = 0; r < kRows; ++r) {
                for (int x = 0; x < font.width; ++x) out << (e.Dot(row + r, uint32_t(x)) ? '#' : '.');
                out << (r + 1 < kRows ? '/' : '\n');
            }
            // Clears the rows just dumped, so no dots carry over into the next glyph's cell.
            e.ClearBandRows(row * e.BandWidth(), (row + kRows) * e.BandWidth());
        }
    }
    out.close();
    int status = 0;
    std::string report = RunCommand("/usr/bin/python3 " + kSourceDir + "/tools/fontgen/verify_render.py " +
                                 kFontDir + " " + dump + " 2>&1",
                             status);
    // The dump is removed before the checks, so a failing expectation does not leave it behind.
    std::remove(dump.c_str());
    EXPECT_EQ(status, 0) << report;
    // The report's exact summary line is required: zero differing rows over all 2808 dumped
    // glyphs.
    EXPECT_NE(report.find("checked 2808 glyphs, 0 rows differ"), std::string::npos) << report;
}

}  // namespace engine_fonts_test

namespace engine_fonts_test {

// The committed tables are what the generator writes from the fonts.
TEST(EngineFonts, CommittedTablesAreTheGeneratorsOutput) {
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
    if (!std::filesystem::exists(std::string(kFontDir) + "/ter-u20b_unicode.pcf.gz"))
        GTEST_SKIP() << "the source fonts are not installed";
    // Named by process ID and emptied first, so leftovers from an earlier run or a parallel tree
    // cannot enter the comparison.
    std::string out = testing::TempDir() + "fontgen_out-" + std::to_string(::getpid());
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    int status = 0;
    std::string report =
        RunCommand("/usr/bin/python3 " + kSourceDir + "/tools/fontgen/fontgen.py " + kFontDir + " " + out + " 2>&1", status);
    ASSERT_EQ(status, 0) << report;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        std::string name = entry.path().filename();
        // Each generated file is compared byte for byte with the committed file of the same name.
        std::ifstream made(entry.path()), committed(kSourceDir + "/korax/printer/fonts/" + name);
        std::stringstream a, b;
        a << made.rdbuf();
        b << committed.rdbuf();
        EXPECT_EQ(a.str(), b.str()) << name;
        ++files;
    }
    // Exactly six generated files are expected; an extra or missing table fails here.
    EXPECT_EQ(files, 6);
    std::filesystem::remove_all(out);
}

}  // namespace engine_fonts_test
