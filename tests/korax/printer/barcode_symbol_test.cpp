// One-dimensional bar-code encoders: texts and check values by table, and
// every symbology rendered to an image and read back by an independent
// decoder (ZXingReader).
#include <gtest/gtest.h>
#include <string>

#include "korax/printer/barcode/BarCodeGenerator.hpp"
#include "korax/printer/image/RasterImage.hpp"
#include "tests/korax/printer/SymbolReader.hpp"

namespace barcode_symbol_test {

using Palvo::Printer::BarCodePrintSettings;
using Palvo::Printer::BarCodeSymbol;
using Palvo::Printer::EncodeBarCode;

std::string Bits(const BarCodeSymbol& s, int from, int count) {
    std::string out;
    for (int i = from; i < from + count; ++i) out += s.Module(i) ? '1' : '0';
    return out;
}

BarCodeSymbol Encode(int system, std::string_view data, BarCodePrintSettings settings = BarCodePrintSettings::Defaults()) {
    BarCodeSymbol s;
    EXPECT_TRUE(EncodeBarCode(system, settings, data, s)) << "system " << system;
    return s;
}

// The module row repeated over 20 rows, read back by ZXingReader (3 dots a
// module, 10 modules of quiet zone).
std::string Decode(const BarCodeSymbol& s, const char* format) {
    Palvo::Printer::RasterImage image(static_cast<std::uint32_t>(s.moduleCount), 20);
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (int m = 0; m < s.moduleCount; ++m)
            if (s.Module(m)) image.SetDot(static_cast<std::uint32_t>(m), y);
    return raster_test::Decode(image, format, 3, 10).value_or("");
}

std::string Values(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

TEST(BarCodeSymbols, DecodeWithAnIndependentReader) {
    struct Case {
        int system;
        std::string data;
        const char* format;
        std::string decoded;
    } cases[] = {
        {2, "789100031550", "EAN-13", "7891000315507"},   // check digit 7 computed
        {2, "7891000315507", "EAN-13", "7891000315507"},
        {0, "01234567890", "UPC-A", "012345678905"},
        {3, "1234567", "EAN-8", "12345670"},
        {1, "1234567", "EAN-8", "12345670"},             // UPC-E is built like EAN-8
        {4, "CODE 39-$/+%.", "Code39", "CODE 39-$/+%."},
        {5, "123456", "ITF", "123456"},
        {5, "1234567", "ITF", "12345678"},                // completed by 28 mod 10
        {6, "A40156B", "Codabar", "40156"},              // the reader drops start and stop
        {6, "123", "Codabar", "123"},
        {6, "C$-:/.+D", "Codabar", "$-:/.+"},
        {7, "CODE93 TEST", "Code93", "CODE93 TEST"},
        {7, "Hello, World!", "Code93", "Hello, World!"},  // shifted pairs
        {7, "ABCDEFGHIJKLMNOP", "Code93", "ABCDEFGHIJKLMNOP"},  // K weights restart after 15
        {8, Values({105, 12, 34}), "Code128", "1234"},
        {8, Values({12, 34, 56}), "Code128", "123456"},
        {8, Values({104, 'K' - 32, 'o' - 32, 'r' - 32, 'a' - 32, 'x' - 32}), "Code128", "Korax"},
        {8, Values({103, 'A' - 32, 98, 'b' - 32, 'C' - 32}), "Code128", "AbC"},
        {8, Values({104, 'a' - 32, 99, 12, 34, 100, 'z' - 32}), "Code128", "a1234z"},
    };
    for (const Case& c : cases) {
        const BarCodeSymbol s = Encode(c.system, c.data);
        EXPECT_EQ(Decode(s, c.format), c.decoded) << "system " << c.system << " data " << c.data;
    }
}

TEST(BarCodeSymbols, Code39WideRatioAndFullAscii) {
    BarCodePrintSettings three = BarCodePrintSettings::Defaults();
    three.wideRatio = 1;
    const BarCodeSymbol narrow = Encode(4, "A");
    const BarCodeSymbol wide = Encode(4, "A", three);
    EXPECT_EQ(narrow.moduleCount, 3 * 13);  // *, A, * with their gaps
    EXPECT_EQ(wide.moduleCount, 3 * 16);
    EXPECT_EQ(Decode(wide, "Code39"), "A");

    // 'a' is the pair +A, '`' is %W: two characters each, gap included.
    EXPECT_EQ(Encode(4, "a").moduleCount, 4 * 13);
    EXPECT_EQ(Bits(Encode(4, "a"), 13, 26), Bits(Encode(4, "+A"), 13, 26));
    EXPECT_EQ(Bits(Encode(4, "`"), 13, 26), Bits(Encode(4, "%W"), 13, 26));
    EXPECT_EQ(Encode(4, std::string("a\x01!b", 4)).text, "*a!b*");  // bytes below 32 not shown
}

TEST(BarCodeSymbols, TextsAndCheckValues) {
    EXPECT_EQ(Encode(2, "789100031550").text, "7891000315507");
    EXPECT_EQ(Encode(0, "012345678901").text, "012345678901");  // a wrong check digit is kept
    EXPECT_EQ(Encode(5, "123").text, "123");                    // the added 6 is not shown
    EXPECT_EQ(Encode(5, "123").moduleCount, 4 + 2 * 14 + 4);
    EXPECT_EQ(Encode(6, "A123B").text, "123");
    EXPECT_EQ(Encode(7, std::string("a\tb", 3)).text, "a b");
    EXPECT_EQ(Encode(8, Values({103, 'A' - 32, 70, 98, 70})).text, "Af");  // 70 only when shifted in set A

    // 105 12 34: check (105 + 12 + 2 * 34) mod 103 = 82, with or without the start value.
    const BarCodeSymbol withStart = Encode(8, Values({105, 12, 34}));
    const BarCodeSymbol without = Encode(8, Values({12, 34}));
    EXPECT_EQ(withStart.text, "1234");
    EXPECT_EQ(without.text, "1234");
    EXPECT_EQ(Bits(withStart, 0, withStart.moduleCount), Bits(without, 0, without.moduleCount));
    const BarCodeSymbol check82 = Encode(8, Values({105, 82}));  // the pattern of value 82 after 105
    EXPECT_EQ(Bits(withStart, 33, 11), Bits(check82, 11, 11));
    EXPECT_EQ(withStart.moduleCount, 11 * 5 + 2);
}

TEST(BarCodeSymbols, UpcEanLayout) {
    const BarCodeSymbol ean13 = Encode(2, "7891000315507");
    EXPECT_EQ(ean13.moduleCount, 95);
    EXPECT_EQ(Bits(ean13, 0, 3), "101");
    EXPECT_EQ(Bits(ean13, 45, 5), "01010");
    EXPECT_EQ(Bits(ean13, 92, 3), "101");
    EXPECT_EQ(Encode(3, "12345670").moduleCount, 67);
}

TEST(BarCodeSymbols, RefusedData) {
    struct Case {
        int system;
        std::string data;
    } cases[] = {
        {0, "1234567890"},   {0, "1234567890123"}, {0, "12345678901a"}, {1, "123456"},
        {2, "12345678901"},  {3, "123456789"},     {4, "\x80"},          {4, std::string(199, 'A')},
        {5, "12a"},          {6, "12A3"},          {6, "X123"},          {6, "12?3"},
        {7, std::string(201, 'A')}, {7, std::string(101, 'a')},  // 202 characters
        {7, "\xC3"},         {8, Values({50, 120})}, {8, Values({104, 106})}, {8, std::string(129, '\x01')},
        {9, "1"},            {-1, "1"},            {4, ""},
    };
    for (const Case& c : cases) {
        BarCodeSymbol s;
        EXPECT_FALSE(EncodeBarCode(c.system, BarCodePrintSettings::Defaults(), c.data, s))
            << "system " << c.system << " data length " << c.data.size();
    }
    BarCodeSymbol s;
    EXPECT_TRUE(EncodeBarCode(4, BarCodePrintSettings::Defaults(), std::string(198, 'A') + "\x01", s) == false);
    EXPECT_TRUE(EncodeBarCode(4, BarCodePrintSettings::Defaults(), std::string(198, 'A'), s));
}

TEST(BarCodeSymbols, OverlongSymbolIsCutAt8192Modules) {
    // Bytes below 32 do not count against Code 39's limit of 198; each is a
    // pair of 2 x 13 modules, so 400 of them go past the cut.
    const BarCodeSymbol s = Encode(4, std::string(400, '\x01'));
    EXPECT_EQ(s.moduleCount, BarCodeSymbol::kMaxModules);
}

struct RecordingGenerator : Palvo::Printer::BarCodeGenerator {
    int printed = 0;
    mutable Misc::RegistroDescartes drops;
    bool Print() override { return ++printed, true; }
    Palvo::Printer::BarCodeCheck Room() const override { return Palvo::Printer::BarCodeCheck::kPrints; }
    void Drop(Misc::Descarte why) const override { drops.Registrar(why); }
};

TEST(BarCodeGenerator, SettingsDefaultAndRefusalsDoNotPrint) {
    RecordingGenerator g;
    EXPECT_TRUE(g.Generate(2, nullptr, "789100031550", 12));
    EXPECT_EQ(g.Settings(), BarCodePrintSettings::Defaults());
    BarCodePrintSettings custom{3, 120, 0, 1, 1, 2};
    EXPECT_TRUE(g.Generate(4, &custom, "AB", 2));
    EXPECT_EQ(g.Settings(), custom);
    EXPECT_FALSE(g.Generate(4, &custom, "AB", 0));
    EXPECT_FALSE(g.Generate(12, nullptr, "1", 1));
    EXPECT_FALSE(g.Generate(5, nullptr, "1x", 2));
    EXPECT_EQ(g.printed, 2);
    // Each refusal is the printer's drop.
    EXPECT_EQ(g.drops.Vezes(Misc::Descarte::CodigoBarrasRecusado), 3u);

    g.AppendModules(0xA000, 3);  // the three highest bits, most significant first
    EXPECT_EQ(g.ModuleCount(), 3);
    EXPECT_EQ(Bits(g.Symbol(), 0, 3), "101");
}

}  // namespace barcode_symbol_test
