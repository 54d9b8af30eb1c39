/*
 * Writes modules into the symbol's bit row from the top of a 16-bit pattern, and splits longer
 * runs into pieces of at most 16.
 */
#include "korax/printer/barcode/BarCodeSymbol.hpp"

namespace Palvo::Printer {

void BarCodeSymbol::AppendModules(std::uint16_t pattern, int n) {
    for (int k = 0; k < n; ++k, ++moduleCount) {
        const bool bar = (pattern >> (15 - k)) & 1;
        if (bar && moduleCount < kMaxModules)
            modules[static_cast<std::size_t>(moduleCount) / 8] |=
                static_cast<std::uint8_t>(1u << (moduleCount % 8));
    }
    // The count keeps rising past the cap inside the loop; clamping here keeps moduleCount a valid
    // bound for Module.
    if (moduleCount > kMaxModules) moduleCount = kMaxModules;
}

void BarCodeSymbol::AppendRun(bool bar, int count) {
    while (count > 0) {
        const int n = count < 16 ? count : 16;
        AppendModules(bar ? 0xFFFF : 0x0000, n);
        count -= n;
    }
}

}  // namespace Palvo::Printer
