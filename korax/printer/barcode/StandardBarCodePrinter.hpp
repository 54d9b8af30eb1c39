#pragma once
// The bar code as a raster image through any Driver: the module row is
// scaled to the symbol's width and half the bar height and printed in
// double-height raster mode, centred. No text is printed.

#include "korax/printer/barcode/BarCodeGenerator.hpp"

namespace Palvo::Printer {

class Driver;

class StandardBarCodePrinter final : public BarCodeGenerator {
public:
    explicit StandardBarCodePrinter(Driver& device) : device_(device) {}

protected:
    bool Print() override;

private:
    Driver& device_;
};

}  // namespace Palvo::Printer
