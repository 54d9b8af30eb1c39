#include "korax/printer/barcode/StandardBarCodePrinter.hpp"

#include "korax/printer/Driver.hpp"
#include "korax/printer/image/RasterImage.hpp"

namespace Palvo::Printer {

bool StandardBarCodePrinter::Print() {
    const int count = symbol_.moduleCount;
    long width = static_cast<long>(count) * moduleWidth;
    const long printable = device_.GetPrintableWidth();
    if (width <= 0) return false;
    if (width > printable) {
        // Squeezed to the paper only when it keeps at least 80 % of its width.
        if (moduleWidth < 2 || printable * 100 / width < 80) return false;
        width = printable;
    }
    RasterImage row(static_cast<std::uint32_t>(count), 1);
    for (int i = 0; i < count; ++i)
        if (symbol_.Module(i)) row.SetDot(static_cast<std::uint32_t>(i), 0);
    row.Scale(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height / 2));
    device_.PrintRaster(2, row, 1);
    return true;
}

}  // namespace Palvo::Printer
