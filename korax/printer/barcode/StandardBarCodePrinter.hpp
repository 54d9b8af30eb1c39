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
    [[nodiscard]] bool Print() override;
    [[nodiscard]] BarCodeCheck Room() const override;
    void Drop(Misc::Descarte why) const override;

private:
    // The width the symbol is drawn at: its modules times the module width,
    // squeezed to the printable width when that keeps at least 80 % of it
    // and the module is 2 dots or more; 0 when it does not fit, and also
    // for a module width of 0.
    [[nodiscard]] long DrawnWidth() const;

    Driver& device_;
};

}  // namespace Palvo::Printer
