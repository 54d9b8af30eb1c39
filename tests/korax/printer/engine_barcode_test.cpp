// One-dimensional bar codes drawn by the engine: GS k streams and driver
// calls rendered to the engine's BMP, read back by independent decoders
// (ZXingReader, zbarimg), and the layout rules checked on the picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "korax/printer/barcode/VirtualBarCodePrinter.hpp"
#include "tests/korax/printer/EngineRig.hpp"
#include "tests/support/picture/PictureBmp.hpp"

namespace engine_barcode_test {

using engine_test::Picture;
using engine_test::Rig;
using Palvo::Printer::BarCodePrintSettings;
using Palvo::Printer::Engine;
using Palvo::Printer::GlyphImage;
using Palvo::Printer::PrintSettings;

constexpr char GS = 0x1D;

// GS k m n d1..dn for a system 0-8.
std::string GsK(int system, const std::string& data) {
    return std::string{GS, 'k', static_cast<char>(65 + system), static_cast<char>(data.size())} + data;
}

// Everything the engine prints for the call, as its BMP file.
template <class F>
std::string RenderBmp(Rig& rig, F&& print) {
    std::ostringstream out;
    EXPECT_TRUE(rig.engine->BeginBitmapStream(out));
    print();
    rig.engine->EndBitmapFile();
    return out.str();
}

std::string RunCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// A BMP file in the test's temporary folder, removed with the object.
struct TempBmp {
    explicit TempBmp(const std::string& bytes) {
        char name[] = "/tmp/korax_engine_barcode_XXXXXX.bmp";
        const int fd = mkstemps(name, 4);
        if (fd >= 0) {
            close(fd);
            path = name;
            std::ofstream(path, std::ios::binary) << bytes;
        }
    }
    ~TempBmp() {
        if (!path.empty()) unlink(path.c_str());
    }
    std::string path;
};

// The text ZXingReader finds in the file for the format, or nothing.
std::optional<std::string> ZXing(const std::string& bmp, const char* format) {
    TempBmp file(bmp);
    if (file.path.empty()) return std::nullopt;
    std::string out = RunCommand(std::string("/usr/bin/ZXingReader -norotate -bytes -format ") + format + " " + file.path +
                                 " 2>/dev/null");
    if (out.empty()) return std::nullopt;
    return out;
}

// What zbarimg reads, "TYPE:data" lines.
std::string Zbar(const std::string& bmp) {
    TempBmp file(bmp);
    return RunCommand("/usr/bin/zbarimg -q --nodbus " + file.path + " 2>/dev/null");
}

bool HaveDecoders() { return access("/usr/bin/ZXingReader", X_OK) == 0; }
bool HaveZbar() { return access("/usr/bin/zbarimg", X_OK) == 0; }

// The picture again as a one-bit BMP, each dot zoom pixels square, with a
// white border of `border` dots all round (the engine's picture ends at the
// band's edges).
std::string WithBorder(const Picture& p, unsigned border, unsigned zoom = 1) {
    return test_support::OneBitBmp(p.width, static_cast<unsigned>(p.rows.size()),
                                   [&](unsigned x, unsigned y) { return p.rows[y][x] == '#'; }, {zoom, border});
}

// Rows of the picture that hold bars: identical rows, the most frequent
// non-white one. First and one past the last.
struct BarRows {
    std::size_t first = 0, end = 0;
    std::string row;
};

BarRows FindBars(const Picture& p) {
    BarRows best;
    for (std::size_t i = 0; i < p.rows.size();) {
        std::size_t j = i;
        while (j < p.rows.size() && p.rows[j] == p.rows[i]) ++j;
        if (p.rows[i].find('#') != std::string::npos && j - i > best.end - best.first) best = {i, j, p.rows[i]};
        i = j;
    }
    return best;
}

bool InkIn(const Picture& p, std::size_t rowFrom, std::size_t rowTo, std::size_t colFrom, std::size_t colTo) {
    for (std::size_t r = rowFrom; r < rowTo && r < p.rows.size(); ++r)
        for (std::size_t c = colFrom; c < colTo && c < p.width; ++c)
            if (p.rows[r][c] == '#') return true;
    return false;
}

struct SystemCase {
    int system;
    const char* name;
    std::string data;       // as sent (GS k 73: with the Code 128 escapes)
    const char* format;     // ZXingReader format
    const char* decoded;    // what the readers find
    const char* zbarType;   // zbarimg's symbol type, or null when it does not read the system
};

std::string SetBValues(const std::string& text) {
    std::string values;
    for (char c : text) values.push_back(static_cast<char>(c - 32));
    return values;
}

const std::vector<SystemCase>& Systems() {
    static const std::vector<SystemCase> cases = {
        {0, "UPC-A", "03600029145", "UPC-A", "036000291452", "EAN-13"},
        // UPC-E is built like EAN-8, and the readers take it for one.
        {1, "UPC-E", "1234567", "EAN-8", "12345670", "EAN-8"},
        {2, "EAN-13", "789100031550", "EAN-13", "7891000315507", "EAN-13"},
        {3, "EAN-8", "9638507", "EAN-8", "96385074", "EAN-8"},
        {4, "CODE39", "KORAX-39 $/+%", "Code39", "KORAX-39 $/+%", "CODE-39"},
        {5, "ITF", "1234567890", "ITF", "1234567890", "I2/5"},
        {6, "CODABAR", "A40156B", "Codabar", "A40156B", "Codabar"},
        {7, "CODE93", "CODE-93 XY", "Code93", "CODE-93 XY", "CODE-93"},
        // Code 128 data are symbol values: in set B a character less 32.
        {8, "CODE128", "{B" + SetBValues("Korax 128"), "Code128", "Korax 128", "CODE-128"},
    };
    return cases;
}

TEST(EngineBarcode, EverySystemDecodesFromTheStreamAndFromTheDriverCall) {
    if (!HaveDecoders()) GTEST_SKIP() << "ZXingReader is not installed";
    for (const SystemCase& c : Systems()) {
        SCOPED_TRACE(c.name);
        for (bool stream : {true, false}) {
            SCOPED_TRACE(stream ? "GS k" : "PrintBarcode");
            Rig rig;
            const std::string bmp = RenderBmp(rig, [&] {
                if (stream) {
                    rig.Feed(GsK(c.system, c.data));
                } else {
                    const std::string data = Engine::ParseCode128Escapes(c.system, c.data);
                    rig.engine->PrintBarcode(c.system, data.data(), static_cast<int>(data.size()));
                }
            });
            std::optional<std::string> read = ZXing(bmp, c.format);
            ASSERT_TRUE(read.has_value());
            std::string text = *read;
            // The reader leaves Codabar's start and stop letters out.
            if (c.system == 6 && text.size() + 2 == std::string(c.decoded).size())
                text = std::string(1, c.decoded[0]) + text + c.decoded[std::string(c.decoded).size() - 1];
            EXPECT_EQ(text, c.decoded);
            if (stream && c.zbarType && HaveZbar()) {
                const std::string zbar = Zbar(bmp);
                EXPECT_NE(zbar.find(std::string(c.zbarType) + ":"), std::string::npos) << zbar;
            }
        }
    }
}

// The first dark column of a row, or -1.
long FirstInk(const std::string& row) {
    const std::size_t at = row.find('#');
    return at == std::string::npos ? -1 : static_cast<long>(at);
}

int ModuleCount(int system, const std::string& data, int wideRatio = 0) {
    Palvo::Printer::BarCodeSymbol symbol;
    BarCodePrintSettings settings = BarCodePrintSettings::Defaults();
    settings.wideRatio = static_cast<std::uint8_t>(wideRatio);
    return Palvo::Printer::EncodeBarCode(system, settings, data, symbol) ? symbol.moduleCount : 0;
}

// GS H n: the text position (bit 0 above, bit 1 below).
std::string TextAt(int position) { return std::string{GS, 'H', static_cast<char>(position)}; }

TEST(EngineBarcode, HumanReadableTextAboveAndBelow) {
    struct Case {
        int system;
        std::string data;
    } symbols[] = {{4, "KORAX"}, {2, "789100031550"}, {0, "03600029145"}, {3, "9638507"}};
    for (const Case& c : symbols) {
        for (int position = 0; position <= 3; ++position) {
            SCOPED_TRACE(c.data + " at " + std::to_string(position));
            Rig rig;
            const Picture p = rig.Render(TextAt(position) + GsK(c.system, c.data));
            const BarRows bars = FindBars(p);
            ASSERT_EQ(bars.end - bars.first, 80u);  // the default bar height
            const long x = FirstInk(bars.row);
            const long width = 2L * ModuleCount(c.system, c.data);
            // The last module is a bar, or Code 39's closing gap.
            const long last = static_cast<long>(bars.row.find_last_of('#'));
            EXPECT_LE(last, x + width - 1);
            EXPECT_GE(last, x + width - 3);
            // Inside the bars' span, clear of every guard bar.
            const std::size_t from = static_cast<std::size_t>(x + 8), to = static_cast<std::size_t>(x + 88);
            EXPECT_EQ(InkIn(p, 0, bars.first, from, to), (position & 1) != 0);
            EXPECT_EQ(InkIn(p, bars.end, p.rows.size(), from, to), (position & 2) != 0);
            const bool lead = c.system == 0 || c.system == 2;
            if (lead && position != 0) {
                // The leading digit left of the bars; UPC-A's last digit right of them.
                EXPECT_TRUE(InkIn(p, 0, p.rows.size(), 0, static_cast<std::size_t>(x)));
                EXPECT_EQ(InkIn(p, 0, p.rows.size(), static_cast<std::size_t>(x + width), p.width), c.system == 0);
            }
            if (position == 0) {
                EXPECT_EQ(bars.first, 0u);
                EXPECT_FALSE(InkIn(p, bars.end, p.rows.size(), 0, p.width));
            }
        }
    }
}

TEST(EngineBarcode, GuardBarsReachIntoTheText) {
    // EAN-13 at two dots a module: the start guard's bars are columns x, x+1
    // and x+4, x+5; the space between them stays white.
    struct Case {
        int position;
        std::size_t rows;  // rows the guards are lengthened by
    } cases[] = {{2, 12}, {1, 15}};  // below: 4 dots x 3; above with font slot 1: 5 x 3
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        Rig rig;
        const Picture p = rig.Render(TextAt(c.position) + GsK(2, "789100031550"));
        const BarRows bars = FindBars(p);
        const std::size_t x = static_cast<std::size_t>(FirstInk(bars.row));
        const std::size_t first = c.position == 2 ? bars.end : bars.first - c.rows;
        for (std::size_t r = first; r < first + c.rows; ++r) {
            EXPECT_EQ(p.rows[r][x], '#') << r;
            EXPECT_EQ(p.rows[r][x + 2], '.') << r;
            EXPECT_EQ(p.rows[r][x + 4], '#') << r;
            // The centre guard's first bar, module 46.
            EXPECT_EQ(p.rows[r][x + 92], '#') << r;
        }
        const std::size_t past = c.position == 2 ? first + c.rows : first - 1;
        EXPECT_EQ(p.rows[past][x], '.');
    }
}

TEST(EngineBarcode, AlignmentPlacesTheSymbol) {
    // Left margin 40 and right edge 440 (GS L, GS W), the write column at 100.
    const int code39 = 2 * ModuleCount(4, "AB");
    struct Case {
        int system;
        const char* data;
        int alignment;
        int position;      // text position
        int moduleWidth;
        long fixed;        // x = fixed - halves x width / 2
        int halves;
    } cases[] = {
        {4, "AB", 0, 2, 2, 40, 0},
        {4, "AB", 1, 2, 2, 240, 1},
        {4, "AB", 2, 2, 2, 440, 2},
        {4, "AB", 3, 2, 2, 0, 0},
        {4, "AB", 4, 2, 2, 288, 1},
        {4, "AB", 5, 2, 2, 576, 2},
        {4, "AB", 6, 2, 2, 100, 0},
        {4, "AB", 9, 2, 2, 0, 0},
        // UPC-A keeps 11 dots left of the bars for its first digit and 12
        // right of them for its last; EAN-13 only the left ones.
        {0, "03600029145", 3, 2, 2, 11, 0},
        {0, "03600029145", 0, 2, 2, 51, 0},
        {0, "03600029145", 2, 2, 2, 440 - 12, 2},
        {0, "03600029145", 5, 1, 2, 576 - 12, 2},
        {0, "03600029145", 9, 2, 2, 12, 0},
        {2, "789100031550", 5, 2, 2, 576, 2},
        {2, "789100031550", 3, 2, 2, 11, 0},
        // Without text, or at one dot a module, no room is kept.
        {0, "03600029145", 3, 0, 2, 0, 0},
        {0, "03600029145", 3, 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " alignment " + std::to_string(c.alignment));
        Rig rig;
        Engine& e = *rig.engine;
        e.SetLeftMargin(40);
        e.SetPrintAreaWidth(400);
        e.SetBarcodeAlignment(c.alignment);
        e.SetHRIPosition(c.position);
        e.SetBarcodeWidth(static_cast<unsigned>(c.moduleWidth));
        e.SetAbsolutePosition(100);
        const PrintSettings before = e.GetPrintSettings();
        const long width = c.system == 4 ? code39 : 95L * c.moduleWidth;
        std::ostringstream out;
        EXPECT_TRUE(e.BeginBitmapStream(out));
        e.PrintBarcode(c.system, c.data, static_cast<int>(std::string(c.data).size()));
        e.EndBitmapFile();
        const Picture picture = engine_test::DecodeBmp(out.str());
        const BarRows bars = FindBars(picture);
        EXPECT_EQ(FirstInk(bars.row), c.fixed - c.halves * width / 2);
        EXPECT_EQ(e.GetPrintSettings(), before);
        EXPECT_EQ(e.WriteColumn(), 40u);  // back at the left margin
    }
}

TEST(EngineBarcode, WiderThanTheBand) {
    struct Case {
        std::string data;  // Code 39
        int moduleWidth;
        bool printed;
    } cases[] = {
        {"RESAMPLED TO 576 DOTS", 2, true},   // about 600 dots: 96 %, resampled to the band
        {std::string(29, 'K'), 2, false},  // about 800 dots: 72 %
        {std::string(45, 'K'), 1, false},  // one-dot modules are never resampled
    };
    for (const Case& c : cases) {
        const long width = static_cast<long>(ModuleCount(4, c.data)) * c.moduleWidth;
        SCOPED_TRACE(std::to_string(width) + " dots");
        ASSERT_GT(width, 576);
        Rig rig;
        Engine& e = *rig.engine;
        // Settings that the symbol's own set-up changes, to see them restored.
        e.SetLineSpacing(40);
        e.SetCharacterSpacing(3);
        e.SelectFont(2);
        e.SetEmphasized(true);
        e.EnableAutoLineWrap();
        e.SetBarcodeWidth(static_cast<unsigned>(c.moduleWidth));
        const PrintSettings before = e.GetPrintSettings();
        const uint32_t row = e.WriteRow();
        std::ostringstream out;
        EXPECT_TRUE(e.BeginBitmapStream(out));
        e.PrintBarcode(4, c.data.data(), static_cast<int>(c.data.size()));
        e.EndBitmapFile();
        const Picture p = engine_test::DecodeBmp(out.str());
        EXPECT_EQ(e.GetPrintSettings(), before);
        if (!c.printed) {
            EXPECT_EQ(e.WriteRow(), row);
            EXPECT_EQ(FindBars(p).end, 0u);
            continue;
        }
        const BarRows bars = FindBars(p);
        EXPECT_EQ(bars.end - bars.first, 80u);
        EXPECT_EQ(FirstInk(bars.row), 0);  // the whole band
        EXPECT_GE(static_cast<long>(bars.row.find_last_of('#')), 573);
        // Read by zbarimg; ZXingReader takes no Code 39 whose modules are
        // one or two dots wide by turns.
        if (HaveZbar()) {
            EXPECT_EQ(Zbar(WithBorder(p, 24, 2)), "CODE-39:" + c.data + "\n");
        }
    }
}

// An engine that keeps what it is asked to draw.
struct DrawingEngine : Engine {
    using Engine::Engine;
    void DrawGlyph(const GlyphImage& g) override {
        drawn.push_back(g);
        Engine::DrawGlyph(g);
    }
    std::vector<GlyphImage> drawn;
};

TEST(EngineBarcode, BarsAreDrawnInChunksOfSixteenRows) {
    struct Case {
        unsigned height;
        std::vector<int> chunks;
    } cases[] = {{80, {16, 16, 16, 16, 16}}, {40, {16, 16, 8}}, {16, {16}}, {4, {4}}};
    const std::string data = "1234";
    const int modules = ModuleCount(4, data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        test_support::RecordingDriver device(engine_test::Metrics());
        DrawingEngine e(&device, nullptr);
        e.SetHRIPosition(0);
        e.SetBarcodeHeight(c.height);
        const uint32_t row = e.WriteRow();
        e.PrintBarcode(4, data.data(), static_cast<int>(data.size()));
        std::vector<int> chunks;
        for (const GlyphImage& g : e.drawn) {
            EXPECT_EQ(g.width, static_cast<uint32_t>(modules));
            EXPECT_EQ(g.rows, 1u);
            EXPECT_EQ(g.multipliers & 15, 1);  // two dots a module
            chunks.push_back((g.multipliers >> 4) + 1);
        }
        EXPECT_EQ(chunks, c.chunks);
        EXPECT_EQ(e.WriteRow() - row, c.height);
    }
}

TEST(EngineBarcode, TextTooWideForItsShareIsLeftOut) {
    // Code 39 "AB" at two dots a module: an area of 88 dots for the four
    // characters "*AB*", 22 a share; the text needs its cell width less one.
    struct Case {
        int style;  // bar-code text style: font slot 1, width multiplier
        bool drawn;
    } cases[] = {{1, true}, {1 | 0x100, true}, {1 | 0x200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Rig rig;
        rig.engine->SetBarcodeTextStyle(c.style);
        const Picture p = rig.Render(GsK(4, "AB"));
        const BarRows bars = FindBars(p);
        EXPECT_EQ(InkIn(p, bars.end, p.rows.size(), 0, p.width), c.drawn);
        EXPECT_EQ(p.rows.size() > bars.end, c.drawn);  // no text line fed either
    }
}

TEST(EngineBarcode, PendingTextIsPrintedFirst) {
    Rig rig;
    const Picture p = rig.Render("ABC" + TextAt(0) + GsK(4, "AB") + "DEF\n");
    const BarRows bars = FindBars(p);
    ASSERT_EQ(bars.end - bars.first, 80u);
    EXPECT_TRUE(InkIn(p, 0, bars.first, 0, 40));            // ABC above the bars
    EXPECT_TRUE(InkIn(p, bars.end, p.rows.size(), 0, 40));  // DEF below, at the left margin
}

}  // namespace engine_barcode_test
