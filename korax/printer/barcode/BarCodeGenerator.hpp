#pragma once
// Palvo::Printer::BarCodeGenerator: turns a bar-code system (0-8, the
// systems of GS k) and its data into a row of modules, then hands it to the
// printer that derives from it (Print): the raster printer over any Driver,
// or the engine printer that draws into the band.
//
//   system  GS k m  symbology   data accepted
//   0       65      UPC-A       11 or 12 digits
//   1       66      UPC-E       7 or 8 digits (built like EAN-8)
//   2       67      EAN-13      12 or 13 digits
//   3       68      EAN-8       7 or 8 digits
//   4       69      CODE39      bytes 0-127, at most 198 of 32 and above
//   5       70      ITF         digits
//   6       71      CODABAR     its set; a letter only first or last
//   7       72      CODE93      bytes 0-127, at most 200 bytes and characters
//   8       73      CODE128     at most 128 symbol values 0-105

#include <string_view>

#include "korax/base/Descarte.hpp"
#include "korax/printer/BarCodePrintSettings.hpp"
#include "korax/printer/barcode/BarCodeSymbol.hpp"

namespace Palvo::Printer {

enum class BarCodeSystem : int {
    UpcA = 0, UpcE, Ean13, Ean8, Code39, Itf, Codabar, Code93, Code128,
};
inline constexpr int kBarCodeSystems = 9;

class BarCodeGenerator : public BarCodePrintSettings {
public:
    BarCodeGenerator() : BarCodePrintSettings(BarCodePrintSettings::Defaults()) {}
    virtual ~BarCodeGenerator() = default;
    BarCodeGenerator(const BarCodeGenerator&) = delete;
    BarCodeGenerator& operator=(const BarCodeGenerator&) = delete;

    // Copies the settings (the defaults when null), clears the modules and
    // encodes; false for no data, a system outside 0-8 or data the system
    // refuses (each a drop of the printer's), otherwise the result of Print.
    [[nodiscard]] bool Generate(int system, const BarCodePrintSettings* settings, const char* data, unsigned length);
    // The same encoding and the printer's own room decision, with nothing
    // drawn and the device left as it was.
    [[nodiscard]] BarCodeCheck Check(int system, const BarCodePrintSettings* settings, const char* data, unsigned length);

    // Appends the n highest bits of pattern, most significant first.
    void AppendModules(std::uint16_t pattern, int n) { symbol_.AppendModules(pattern, n); }

    [[nodiscard]] int System() const { return system_; }
    [[nodiscard]] int ModuleCount() const { return symbol_.moduleCount; }
    [[nodiscard]] const BarCodeSymbol& Symbol() const { return symbol_; }
    [[nodiscard]] const BarCodePrintSettings& Settings() const { return *this; }

protected:
    // Draws the encoded symbol; false, after recording the drop through
    // Drop, when it does not fit.
    [[nodiscard]] virtual bool Print() = 0;
    // What Print would do with the encoded symbol: kPrints, kTooWide, or
    // kRefused for settings it cannot draw with.
    [[nodiscard]] virtual BarCodeCheck Room() const = 0;
    // Records, in the list of the printer drawn on, a symbol left off.
    virtual void Drop(Misc::Descarte why) const = 0;

    BarCodeSymbol symbol_;
    int system_ = 0;
    int x_ = 0;  // left edge of the symbol, set by the printer
};

// Encodes without printing; false as Generate would refuse.
[[nodiscard]] bool EncodeBarCode(int system, const BarCodePrintSettings& settings, std::string_view data,
                   BarCodeSymbol& symbol);

}  // namespace Palvo::Printer
