#pragma once
// How a one-dimensional bar code is drawn. The layout (12 bytes) is the one
// of words 12 to 14 of the engine's print settings, which embed it.

#include <cstdint>

namespace Palvo::Printer {

struct BarCodePrintSettings {
    std::uint8_t moduleWidth = 0;   // dots per narrow module, 1 to 6
    std::uint16_t height = 0;       // bar height in dots, 4 to 1023
    std::uint8_t alignment = 0;
    std::uint8_t textPosition = 0;  // bit 0 text above, bit 1 text below
    std::uint8_t wideRatio = 0;     // 0: wide = 2 narrow, 1: wide = 3 narrow
    std::int32_t textStyle = 0;     // bits 0-2 text font; 8-11, 12-15 size multipliers - 1

    // The settings used when none are given.
    [[nodiscard]] static constexpr BarCodePrintSettings Defaults() { return {2, 80, 1, 2, 0, 1}; }

    [[nodiscard]] bool operator==(const BarCodePrintSettings&) const = default;
};

static_assert(sizeof(BarCodePrintSettings) == 12, "embedded in the engine's print settings");

// What a printer would do with a symbol: print it, refuse it for want of
// room on the paper, or refuse it otherwise (data the system does not take,
// a module width the printer cannot draw).
enum class BarCodeCheck { kPrints, kTooWide, kRefused };

// A bar code with its settings, for Driver::PrintBarcodeWithSettings.
struct BarcodeRequest {
    int system = 0;             // 0 to 8 (UPC-A ... CODE128)
    const char* data = nullptr; // borrowed
    int length = 0;
    int justification = 0;
    int moduleWidth = 0;
    int height = 0;
    int leftMargin = 0;
    int textPosition = 0;
    int textFont = 0;
};

}  // namespace Palvo::Printer
