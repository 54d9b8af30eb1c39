// The driver base's one-dimensional bar code: drawn in software and printed
// as a raster image. The Esc/POS drivers send GS k instead, and the engine
// draws into its band.

#include "korax/printer/Driver.hpp"
#include "korax/printer/barcode/StandardBarCodePrinter.hpp"

namespace Palvo::Printer {

void Driver::PrintBarcode(int system, const char* data, int length) {
    StandardBarCodePrinter printer(*this);
    // result dropped: a symbol left off (no data, data the system refuses, too wide) is
    // recorded by the printer.
    (void)printer.Generate(system, &barcodeSettings, data, length > 0 ? static_cast<unsigned>(length) : 0u);
}

BarCodeCheck Driver::CheckBarcode(int system, const char* data, int length) {
    if (data == nullptr || length <= 0) return BarCodeCheck::kRefused;
    StandardBarCodePrinter printer(*this);
    return printer.Check(system, &barcodeSettings, data, static_cast<unsigned>(length));
}

}  // namespace Palvo::Printer
