// Text rendering: golden pictures of short streams, line layout (edges,
// wrap, baselines, justification), styles and user-defined characters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/korax/printer/EngineRig.hpp"

namespace engine_text_test {

using namespace Palvo::Printer;
using engine_test::B;
using engine_test::Join;
using engine_test::Metrics;
using engine_test::Picture;
using engine_test::Rig;
using engine_test::Trimmed;

std::string Golden(const std::string& name) { return std::string(KX_FIXTURES_DIR) + "/engine/" + name + ".txt"; }

// Streams printed on a 192-dot band, each compared with its picture in
// tests/fixtures/engine (KX_UPDATE_GOLDEN=1 rewrites the pictures).
TEST(EngineText, StreamsMatchTheirGoldenPictures) {
    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {
        {"font0", "\x1bM0Aag|{\n"},
        {"font2", "\x1bM2Aag|{\n"},
        {"font4", "\x1bM4Aag|{\n"},
        {"font5", "\x1bM5Aag|{\n"},
        {"styles", B("\x1bM4\x1b-\x01U \x1b-\x00\x1b" "E\x01" "B\x1b" "E\x00 \x1d" "B\x01R\x1d" "B\x00 \x1d!\x11W\n")},
        {"justification", "\x1bM4\x1b" "a1C\n\x1b" "a2R\n\x1b" "a0L\n"},
        {"codepages", B("\x1bM4\xc7\xe3\x1bt\x00\x80\xb0\xc9\x1bt\x10\x80\x1bt\xff\xc7\n")},
        {"linespacing", "\x1bM4\x1b" "3\x30" "A\nB\n"},
    };
    bool update = std::getenv("KX_UPDATE_GOLDEN") != nullptr;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig(Metrics(192));
        std::string picture = Join(Trimmed(rig.Render(r.bytes)));
        if (update) {
            std::ofstream(Golden(r.name)) << picture;
            continue;
        }
        std::ifstream in(Golden(r.name));
        ASSERT_TRUE(in.is_open()) << Golden(r.name);
        std::stringstream expected;
        expected << in.rdbuf();
        EXPECT_EQ(picture, expected.str());
    }
}

TEST(EngineText, CodePageSelectsTheGlyph) {
    Rig plain(Metrics(192)), mapped(Metrics(192));
    EXPECT_EQ(Join(plain.Render("\xc7\n").rows), Join(mapped.Render(B("\x1bt\x00\x80\n")).rows));
    Engine& e = *mapped.engine;
    EXPECT_NE(e.SelectedMap(), nullptr);
    EXPECT_FALSE(e.SetCodePage(25));
    EXPECT_NE(e.SelectedMap(), nullptr);
    EXPECT_TRUE(e.SetCodePage(255));
    EXPECT_EQ(e.SelectedMap(), nullptr);
}

// ESC t 255 is the ISO 8859-1 page: an earlier map must not stay in force.
TEST(EngineText, IsoPageClearsAnEarlierMap) {
    for (const char* page : {"\x00", "\x02", "\x03", "\x10"}) {
        Rig rig(Metrics(192)), plain(Metrics(192));
        rig.Feed(B("\x1bt") + std::string(page, 1));
        ASSERT_NE(rig.engine->SelectedMap(), nullptr);
        EXPECT_EQ(Join(rig.Render("\x1bt\xff\xe7\xe3\n").rows), Join(plain.Render("\xe7\xe3\n").rows));
        EXPECT_EQ(rig.engine->SelectedMap(), nullptr);
    }
}

TEST(EngineText, CharactersPastTheRightEdge) {
    Rig rig(Metrics(192));
    Engine& e = *rig.engine;
    rig.Feed("\x1bM4");
    rig.Feed(std::string(17, 'H'));  // 16 glyphs of 12 dots fill the band
    EXPECT_EQ(e.PendingGlyphCount(), 16);
    rig.Feed("I");
    EXPECT_EQ(e.PendingGlyphCount(), 16);  // the line stays full until LF
    rig.Feed("\nJ");
    EXPECT_EQ(e.PendingGlyphCount(), 1);

    e.ResetLine();
    e.SetAbsolutePosition(0);
    e.EnableAutoLineWrap();
    uint32_t row = e.WriteRow();
    rig.Feed(std::string(17, 'H'));
    EXPECT_EQ(e.PendingGlyphCount(), 1);  // the 17th starts the next line
    EXPECT_EQ(e.WriteRow(), row + 23);
}

TEST(EngineText, AtMostOneHundredTwentyGlyphsALine) {
    Rig rig;
    Engine& e = *rig.engine;
    e.SelectFont(4);
    for (int i = 0; i < 121; ++i) e.PutCharacter(0x8000 | 300);  // zero-width glyphs
    EXPECT_EQ(e.PendingGlyphCount(), Engine::kMaxPendingGlyphs);
    e.PrintLine();
    EXPECT_EQ(e.PendingGlyphCount(), 0);
}

// Glyphs of fonts with different ascents share one baseline; the line feeds
// the tallest cell unless the line spacing is larger.
TEST(EngineText, MixedFontsShareTheBaseline) {
    struct Row {
        std::string spacing;
        uint32_t feed;
    };
    for (const Row& r : {Row{"", 23}, Row{"\x1b" "3\x28", 40}}) {
        Rig rig(Metrics(192));
        Engine& e = *rig.engine;
        rig.Feed(r.spacing + "\x1bM0_\x1bM4_");
        rig.Feed("\n");
        EXPECT_EQ(e.WriteRow(), r.feed);
        auto lowest = [&](uint32_t x0, uint32_t x1) {
            int low = -1;
            for (uint32_t y = 0; y < 30; ++y)
                for (uint32_t x = x0; x < x1; ++x)
                    if (e.Dot(y, x)) low = int(y);
            return low;
        };
        // The underscores' baselines (lowest ink row less the glyph's depth
        // below its own baseline) are the line's: the tallest ascent, 19.
        const GlyphEntry& u0 = Fonts::Slot(0).Glyph('_');
        const GlyphEntry& u4 = Fonts::Slot(4).Glyph('_');
        EXPECT_EQ(lowest(0, 9) - (u0.top + u0.rows - 1 - 18), 19);
        EXPECT_EQ(lowest(9, 21) - (u4.top + u4.rows - 1 - 19), 19);
    }
}

TEST(EngineText, JustificationShiftsTheLine) {
    Rig left(Metrics(192));
    Picture l = left.Render("\x1bM4AB\n");
    struct Row {
        std::string command;
        size_t shift;
    };
    const Row rows[] = {
        {"\x1b" "a\x01", 84}, {"\x1b" "a1", 84}, {"\x1b" "a2", 168}, {"\x1b" "a3", 168},
        {"\x1b" "a4", 168},    {"\x1b" "a5", 0},  {"\x1b" "a0", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command);
        Rig rig(Metrics(192));
        Picture p = rig.Render("\x1bM4" + r.command + "AB\n");
        ASSERT_EQ(p.rows.size(), l.rows.size());
        for (size_t y = 0; y < p.rows.size(); ++y)
            EXPECT_EQ(p.rows[y], std::string(r.shift, '.') + l.rows[y].substr(0, 192 - r.shift)) << y;
    }
}

TEST(EngineText, ReverseInvertsTheSameColumnsInEveryRow) {
    Rig rig(Metrics(392));
    Picture p = rig.Render("\x1bM4\x1d" "B\x01  \n");
    ASSERT_GE(p.rows.size(), 23u);
    for (size_t y = 0; y < 23; ++y)
        EXPECT_EQ(p.rows[y], std::string(24, '#') + std::string(392 - 24, '.')) << y;
}

// A 16-dot-wide user glyph gets no underline; a 12-dot one does.
TEST(EngineText, UnderlineOfUserGlyphs) {
    std::string column(3, '\x00');
    column[1] = '\x10';  // one dot in row 11
    for (int width : {12, 16}) {
        SCOPED_TRACE(width);
        Rig rig(Metrics(192));
        Engine& e = *rig.engine;
        e.SelectFont(4);
        std::string data;
        for (int i = 0; i < width; ++i) data += column;
        e.DefineUserCharacter('x', width, 3, data.data());
        rig.Feed("\x1b%\x01\x1b-\x01x");
        ASSERT_TRUE(e.LayoutLine());
        bool underline = false;
        for (uint32_t x = 0; x < 12; ++x) underline |= e.Dot(23 + 1, x);  // rows + 1 below the top
        EXPECT_EQ(underline, width < 16);
        EXPECT_TRUE(e.Dot(11, 0));
    }
}

TEST(EngineText, UserGlyphsBelongToTheFontRecord) {
    Rig rig(Metrics(192));
    Engine& e = *rig.engine;
    // ESC & in slot 0 (9 dots): code 'A', every column fully black.
    rig.Feed(B("\x1bM\x00\x1b&\x03" "AA") + std::string(27, '\xff'));
    rig.Feed("\x1b%\x01");
    struct Row {
        int slot;
        bool user;
    };
    for (const Row& r : {Row{0, true}, Row{1, true}, Row{2, false}}) {
        SCOPED_TRACE(r.slot);
        e.SelectFont(r.slot);
        e.ResetLine();
        uint32_t row = e.WriteRow();
        e.SetAbsolutePosition(0);
        e.PutCharacter('A');
        e.PrintLine();
        EXPECT_EQ(e.Dot(row, 0) && e.Dot(row + 20, 8), r.user);
    }
}

TEST(EngineText, InvalidUserCharactersAreIgnored) {
    Rig rig;
    Engine& e = *rig.engine;
    std::string data(17 * 3, '\xff');
    struct Row {
        int code, width, heightBytes;
    };
    for (const Row& r : {Row{'a', 8, 2}, Row{'a', 17, 3}, Row{126, 12, 3}, Row{31, 12, 3}, Row{'a', 7, 3}}) {
        e.DefineUserCharacter(r.code, r.width, r.heightBytes, data.data());
        EXPECT_EQ(Fonts::Slot(e.style & 7).User(r.code), nullptr) << r.code << " " << r.width;
    }
    e.DefineUserCharacter('a', 8, 3, data.data());
    ASSERT_NE(Fonts::Slot(e.style & 7).User('a'), nullptr);
    EXPECT_EQ(Fonts::Slot(e.style & 7).User('a')->rows, Fonts::Slot(e.style & 7).height);
}

TEST(EngineText, ColumnGraphicsRepeatThePattern) {
    Rig rig(Metrics(192));
    Engine& e = *rig.engine;
    uint8_t pattern[72] = {};
    pattern[0] = 0x80;  // row 0: the first dot of every 24-dot group
    pattern[3 * 5 + 2] = 0x01;  // row 5: the last dot of every group
    e.PrintColumnGraphics(0, 0, 100, 30, pattern);
    EXPECT_TRUE(e.Dot(0, 0));
    EXPECT_TRUE(e.Dot(0, 24));
    EXPECT_TRUE(e.Dot(0, 96));
    EXPECT_FALSE(e.Dot(0, 120));  // past x1
    EXPECT_TRUE(e.Dot(5, 23));
    EXPECT_TRUE(e.Dot(24, 0));    // the pattern repeats after 24 rows
    EXPECT_FALSE(e.Dot(1, 0));
    EXPECT_EQ(e.WritePosition(), 0u);
}

}  // namespace engine_text_test
