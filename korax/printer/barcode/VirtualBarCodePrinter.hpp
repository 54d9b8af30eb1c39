#pragma once
// The bar code drawn into the engine's band: the module row in chunks of at
// most 16 rows, the human-readable text above and/or below it, and for
// UPC/EAN the guard bars lengthened into the text. The engine's print
// settings are saved first and restored afterwards, also when the symbol is
// refused because it does not fit the band.

#include "korax/printer/barcode/BarCodeGenerator.hpp"

namespace Palvo::Printer {

class Engine;

class VirtualBarCodePrinter final : public BarCodeGenerator {
public:
    static constexpr int kChunkRows = 16;
    static constexpr int kTextAbove = 1;  // bits of the text position
    static constexpr int kTextBelow = 2;

    explicit VirtualBarCodePrinter(Engine& engine) : engine_(engine) {}

    // Resamples the module row to newCount modules: new module i is old
    // module i * old count / new count.
    void FitToWidth(int newCount);

protected:
    [[nodiscard]] bool Print() override;
    [[nodiscard]] BarCodeCheck Room() const override;
    void Drop(Misc::Descarte why) const override;

private:
    // Where the symbol goes in the band: whether it fits, its left edge, and
    // whether its modules are resampled to the band's width at one dot.
    struct Placement {
        bool drawable = false;  // a module width the drawing holds
        bool fits = false;
        bool resample = false;
        long x = 0;
    };
    [[nodiscard]] Placement Place() const;

    // The text above (kTextAbove) or below (kTextBelow) the bars.
    void DrawText(int where);
    // The start, centre and end guards of UPC/EAN drawn down (below) or up
    // (above) into the text line.
    void DrawGuardExtension(int where, int heightMultiplier, int fontSlot);

    Engine& engine_;
    int encodedCount_ = 0;  // module count before any resampling
};

}  // namespace Palvo::Printer
