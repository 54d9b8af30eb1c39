/*
 * Prints a bar code as a scaled raster row through the device, without going through the engine's
 * band. Room and Print both rest on DrawnWidth, so a symbol that Room reports as too wide is the
 * same one that Print drops. Print sets one dot per module, scales the row to DrawnWidth and half
 * the bar height, and sends it with PrintRaster.
 */
#include "korax/printer/barcode/StandardBarCodePrinter.hpp"

#include "korax/printer/Driver.hpp"
#include "korax/printer/image/RasterImage.hpp"

namespace Palvo::Printer {

long StandardBarCodePrinter::DrawnWidth() const {
    const long width = static_cast<long>(symbol_.moduleCount) * moduleWidth;
    const long printable = device_.GetPrintableWidth();
    if (width <= 0) return 0;
    if (width <= printable) return width;
    // Example: 300 modules at 2 dots make 600; a printable width of 512 keeps 512 * 100 / 600 = 85
    // %, so 512 is drawn, while 450 keeps 75 % and gives 0.
    return moduleWidth < 2 || printable * 100 / width < 80 ? 0 : printable;
}

BarCodeCheck StandardBarCodePrinter::Room() const {
    if (symbol_.moduleCount <= 0 || moduleWidth == 0) return BarCodeCheck::kRefused;
    return DrawnWidth() > 0 ? BarCodeCheck::kPrints : BarCodeCheck::kTooWide;
}

void StandardBarCodePrinter::Drop(Misc::Descarte why) const { device_.Drop(why); }

bool StandardBarCodePrinter::Print() {
    const int count = symbol_.moduleCount;
    const long width = DrawnWidth();
    if (width <= 0) {
        Drop(Misc::Descarte::CodigoBarrasMaisLargoQueOPapel);
        return false;
    }
    RasterImage row(static_cast<std::uint32_t>(count), 1);
    for (int i = 0; i < count; ++i)
        if (symbol_.Module(i)) row.SetDot(static_cast<std::uint32_t>(i), 0);
    row.Scale(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height / 2));
    device_.PrintRaster(2, row, 1);
    return true;
}

}  // namespace Palvo::Printer
