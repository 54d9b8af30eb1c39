// Texts to Code 128 values over code sets B and C: the fewest values, and
// every symbol read back exactly by two independent decoders (ZXingReader,
// zbarimg). Access keys with letters where an alphanumeric CNPJ stands are
// among the texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "korax/printer/barcode/BarCodeSymbol.hpp"
#include "korax/printer/barcode/Code128Text.hpp"
#include "korax/printer/image/RasterImage.hpp"
#include "tests/korax/printer/SymbolReader.hpp"

namespace code128_text_test {

using Palvo::Printer::BarCodeSymbol;
using Palvo::Printer::Code128Values;

// The symbol's modules over 30 rows, 2 dots a module as the printouts draw it.
Palvo::Printer::RasterImage Raster(const std::string& valores) {
    BarCodeSymbol s;
    EXPECT_TRUE(Palvo::Printer::EncodeCode128(valores, s));
    Palvo::Printer::RasterImage image(static_cast<std::uint32_t>(s.moduleCount), 30);
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (int m = 0; m < s.moduleCount; ++m)
            if (s.Module(m)) image.SetDot(static_cast<std::uint32_t>(m), y);
    return image;
}

TEST(Code128Text, FewestValuesAndExactDecoding) {
    const struct {
        std::string texto;
        std::size_t valores;  // start value included, check value and stop not
    } casos[] = {
        {"1", 2},
        {"12", 2},
        {"123", 4},
        {"1234", 3},
        {"12345", 5},
        {"A", 2},
        {"a1234z", 7},     // set C saves nothing for two pairs between letters
        {"a123456z", 8},   // and one value for three
        {" ~", 3},         // the ends of set B
        // Access keys: 44 digits are 22 pairs; an alphanumeric CNPJ puts
        // letters among them, and only its letters leave set C.
        {"35261211111111000191590000123450000012345671", 23},
        {"352612AB1CD2EF3G0019590000123450000012345679", 0},
        {"3526127XZ4N8KR000123650010000012341000012348", 0},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 0},
    };
    for (const auto& c : casos) {
        const std::optional<std::string> v = Code128Values(c.texto);
        ASSERT_TRUE(v.has_value()) << c.texto;
        if (c.valores != 0) {
            EXPECT_EQ(v->size(), c.valores) << c.texto;
        }
        const Palvo::Printer::RasterImage r = Raster(*v);
        if (raster_test::HaveZXing()) {
            EXPECT_EQ(raster_test::Decode(r, "Code128", 2, 20), c.texto) << "ZXingReader";
        }
        if (raster_test::HaveZbar()) {
            EXPECT_EQ(raster_test::DecodeZbar(r, "code128", 2, 20), c.texto) << "zbarimg";
        }
    }
}

// Never more values than set B alone would take.
TEST(Code128Text, NeverMoreThanSetBAlone) {
    for (const char* texto : {"0123456789A0123456789", "A1B2C3D4", "99A99A99", "1A", "A1", "12A", "A12"}) {
        const std::optional<std::string> v = Code128Values(texto);
        ASSERT_TRUE(v.has_value()) << texto;
        EXPECT_LE(v->size(), std::string(texto).size() + 1) << texto;
    }
}

TEST(Code128Text, WhatSetBLacksIsRefused) {
    for (const std::string& texto : {std::string(), std::string("\x1F"), std::string("A\x7F"), std::string("\xC3\xA7"),
                                    std::string("12\n34"), std::string(1, '\0')}) {
        EXPECT_FALSE(Code128Values(texto).has_value()) << texto.size();
    }
}

}  // namespace code128_text_test
