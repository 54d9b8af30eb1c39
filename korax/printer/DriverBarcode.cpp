// The driver base's one-dimensional bar code: drawn in software and printed
// as a raster image. The Esc/POS drivers send GS k instead, and the engine
// draws into its band.

#include "korax/printer/Driver.hpp"
#include "korax/printer/barcode/StandardBarCodePrinter.hpp"

namespace Palvo::Printer {

void Driver::PrintBarcode(int system, const char* data, int length) {
    if (data == nullptr || length <= 0) return;
    StandardBarCodePrinter printer(*this);
    printer.Generate(system, &barcodeSettings, data, static_cast<unsigned>(length));
}

BarCodeCheck Driver::CheckBarcode(int system, const char* data, int length) {
    if (data == nullptr || length <= 0) return BarCodeCheck::kRefused;
    StandardBarCodePrinter printer(*this);
    return printer.Check(system, &barcodeSettings, data, static_cast<unsigned>(length));
}

}  // namespace Palvo::Printer
