#pragma once
// The row of modules of one one-dimensional bar code and the text shown
// with it. Module i is bit (i mod 8) of byte i / 8; 1 is a bar. Modules past
// kMaxModules are not recorded, so an over-long symbol is cut there.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "korax/printer/BarCodePrintSettings.hpp"

namespace Palvo::Printer {

struct BarCodeSymbol {
    static constexpr int kBufferBytes = 1024;
    static constexpr int kMaxModules = kBufferBytes * 8;

    std::array<std::uint8_t, kBufferBytes> modules{};
    int moduleCount = 0;   // modules appended, at most kMaxModules recorded
    std::string data;      // the encoder's copy of the data (UPC/EAN: with the check digit)
    std::string text;      // the human-readable text

    // Appends the n highest bits of pattern, most significant first.
    void AppendModules(std::uint16_t pattern, int n);
    // Appends the n lowest bits of value, most significant first (n <= 16).
    void AppendBits(unsigned value, int n) {
        AppendModules(static_cast<std::uint16_t>(value << (16 - n)), n);
    }
    // Appends count modules of one colour.
    void AppendRun(bool bar, int count);
    [[nodiscard]] bool Module(int i) const {
        return i >= 0 && i < kMaxModules && (modules[static_cast<std::size_t>(i) / 8] >> (i % 8)) & 1;
    }
    void Clear() { *this = BarCodeSymbol{}; }
};

// One encoder per symbology; each returns false for data it refuses.
[[nodiscard]] bool EncodeUpcEan(int system, std::string_view data, BarCodeSymbol& symbol);
[[nodiscard]] bool EncodeCode39(std::string_view data, const BarCodePrintSettings& settings, BarCodeSymbol& symbol);
[[nodiscard]] bool EncodeInterleaved2of5(std::string_view data, BarCodeSymbol& symbol);
[[nodiscard]] bool EncodeCodabar(std::string_view data, BarCodeSymbol& symbol);
[[nodiscard]] bool EncodeCode93(std::string_view data, BarCodeSymbol& symbol);
[[nodiscard]] bool EncodeCode128(std::string_view data, BarCodeSymbol& symbol);

}  // namespace Palvo::Printer
