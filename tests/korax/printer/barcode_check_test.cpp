// The bar-code check: what each printer answers without drawing is what it
// then does, over a generated table of symbologies, lengths, module widths,
// alignments and margins around the paper's width; the check itself leaves
// the device as it was.
#include <gtest/gtest.h>

#include <string>

#include "korax/printer/barcode/StandardBarCodePrinter.hpp"
#include "korax/printer/barcode/VirtualBarCodePrinter.hpp"
#include "tests/korax/printer/EngineRig.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace barcode_check_test {

using Palvo::Printer::BarCodeCheck;
using Palvo::Printer::BarCodePrintSettings;
using Palvo::Printer::Engine;
using Palvo::Printer::PrintSettings;

// Data of n symbol characters for the system: letters for Code 39 and
// Code 93, symbol values 10..89 for Code 128, digits for UPC-A and EAN-13.
std::string Data(int system, int n) {
    std::string data;
    for (int i = 0; i < n; ++i) {
        switch (system) {
        // Values 10 + 7i mod 80 stay within 10..89; i = 12 gives 10 + 84 % 80 = 14.
        case 8: data += static_cast<char>(10 + (7 * i) % 80); break;
        case 0:
        case 2: data += static_cast<char>('0' + i % 10); break;
        default: data += static_cast<char>('A' + i % 26); break;
        }
    }
    return data;
}

struct Symbol {
    int system;
    int minimum, maximum;  // lengths tried
};
// Systems 0 and 2 try only lengths 11 to 12 and 12 to 13; the others run from 1 to 48 or 64
// characters.
constexpr Symbol kSymbols[] = {{4, 1, 48}, {7, 1, 64}, {8, 1, 64}, {0, 11, 12}, {2, 12, 13}};

// Every combination gets a fresh rig, so earlier drawing cannot change a later answer; printed and
// tooWide count how often each answer came.
TEST(BarCodeCheck, TheEngineDoesWhatItsCheckAnswers) {
    int printed = 0, tooWide = 0;
    for (const Symbol& s : kSymbols) {
        for (int n = s.minimum; n <= s.maximum; ++n) {
            const std::string data = Data(s.system, n);
            for (int module = 1; module <= 6; ++module) {
                for (int alignment = 0; alignment <= 2; ++alignment) {
                    for (int margin : {0, 40}) {
                        SCOPED_TRACE("system " + std::to_string(s.system) + " length " + std::to_string(n) +
                                     " module " + std::to_string(module) + " alignment " +
                                     std::to_string(alignment) + " margin " + std::to_string(margin));
                        engine_test::Rig rig;
                        Engine& e = *rig.engine;
                        e.SetLeftMargin(margin);
                        e.SetBarcodeWidth(static_cast<unsigned>(module));
                        e.SetBarcodeAlignment(alignment);
                        // Settings and write row are taken before the check so the asserts below
                        // can prove it changed neither.
                        const PrintSettings before = e.GetPrintSettings();
                        const std::uint32_t row = e.WriteRow();
                        const BarCodeCheck answer = e.CheckBarcode(s.system, data.data(), n);
                        ASSERT_EQ(e.GetPrintSettings(), before);
                        ASSERT_EQ(e.WriteRow(), row);
                        // All data here is valid for its system, so the only answers allowed are
                        // prints or too wide.
                        ASSERT_NE(answer, BarCodeCheck::kRefused);
                        Palvo::Printer::VirtualBarCodePrinter printer(e);
                        const bool drawn = printer.Generate(s.system, &e.GetBarCodePrintSettings(), data.data(),
                                                            static_cast<unsigned>(n));
                        // Drawing must succeed exactly when the check answered kPrints, and the
                        // write row must move only then.
                        ASSERT_EQ(drawn, answer == BarCodeCheck::kPrints);
                        ASSERT_EQ(e.WriteRow() != row, drawn);
                        (drawn ? printed : tooWide) += 1;
                    }
                }
            }
        }
    }
    // Both answers occur in the table.
    EXPECT_GT(printed, 0);
    // Requiring both counts to be positive shows the table reaches both sides of the width limit.
    EXPECT_GT(tooWide, 0);
}

// Module 0 leaves the driver's own width in place. Checking must record no PrintRaster, and
// printing afterwards must record one only when the answer was kPrints.
TEST(BarCodeCheck, TheRasterPrinterDoesWhatItsCheckAnswers) {
    for (const Symbol& s : kSymbols) {
        for (int n = s.minimum; n <= s.maximum; ++n) {
            const std::string data = Data(s.system, n);
            for (int module = 0; module <= 6; ++module) {
                for (int paper : {384, 512, 576}) {
                    SCOPED_TRACE("system " + std::to_string(s.system) + " length " + std::to_string(n) +
                                 " module " + std::to_string(module) + " paper " + std::to_string(paper));
                    test_support::RecordingDriver driver;
                    driver.SetPrintableWidth(paper);
                    if (module > 0) driver.SetBarcodeWidth(static_cast<unsigned>(module));
                    driver.SetBarcodeHeight(40);
                    const BarCodeCheck answer = driver.CheckBarcode(s.system, data.data(), n);
                    ASSERT_EQ(driver.Count("PrintRaster"), 0u);
                    driver.PrintBarcode(s.system, data.data(), n);
                    ASSERT_EQ(driver.Count("PrintRaster") == 1, answer == BarCodeCheck::kPrints);
                }
            }
        }
    }
}

// Invalid data, including an empty string and system 9, must get kRefused from both the engine and
// the driver, not a width answer.
TEST(BarCodeCheck, DataTheSystemRefusesIsNotTakenForWidth) {
    engine_test::Rig rig;
    test_support::RecordingDriver driver;
    driver.SetBarcodeWidth(2);
    const struct {
        int system;
        std::string data;
    } cases[] = {
        {2, "12345"}, {0, "0360002914x"}, {4, "\x80"}, {8, std::string("\x32\x78", 2)}, {9, "1"}, {4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const int n = static_cast<int>(c.data.size());
        EXPECT_EQ(rig.engine->CheckBarcode(c.system, c.data.data(), n), BarCodeCheck::kRefused);
        EXPECT_EQ(driver.CheckBarcode(c.system, c.data.data(), n), BarCodeCheck::kRefused);
    }
}

}  // namespace barcode_check_test
