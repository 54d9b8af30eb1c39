/*
 * Maps a bar-code system number to its encoder and runs the generator's two entry points. The
 * table of capture-less lambdas gives every encoder the same signature, and only the four UPC/EAN
 * entries pass the system on. Generate and Check prepare the same way, copying the settings into
 * the generator's own base, recording the system and resetting x_; Generate then reports a refusal
 * through Drop or draws through Print, while Check returns kRefused or the printer's Room verdict.
 */
#include "korax/printer/barcode/BarCodeGenerator.hpp"

namespace Palvo::Printer {
namespace {

using Encoder = bool (*)(int system, const BarCodePrintSettings&, std::string_view, BarCodeSymbol&);

// Indexed by BarCodeSystem.
constexpr Encoder kEncoders[kBarCodeSystems] = {
    /* UPC-A   */ [](int s, const BarCodePrintSettings&, std::string_view d, BarCodeSymbol& o) { return EncodeUpcEan(s, d, o); },
    /* UPC-E   */ [](int s, const BarCodePrintSettings&, std::string_view d, BarCodeSymbol& o) { return EncodeUpcEan(s, d, o); },
    /* EAN-13  */ [](int s, const BarCodePrintSettings&, std::string_view d, BarCodeSymbol& o) { return EncodeUpcEan(s, d, o); },
    /* EAN-8   */ [](int s, const BarCodePrintSettings&, std::string_view d, BarCodeSymbol& o) { return EncodeUpcEan(s, d, o); },
    /* CODE39  */ [](int, const BarCodePrintSettings& p, std::string_view d, BarCodeSymbol& o) { return EncodeCode39(d, p, o); },
    /* ITF     */ [](int, const BarCodePrintSettings&, std::string_view d, BarCodeSymbol& o) { return EncodeInterleaved2of5(d, o); },
    /* CODABAR */ [](int, const BarCodePrintSettings&, std::string_view d, BarCodeSymbol& o) { return EncodeCodabar(d, o); },
    /* CODE93  */ [](int, const BarCodePrintSettings&, std::string_view d, BarCodeSymbol& o) { return EncodeCode93(d, o); },
    /* CODE128 */ [](int, const BarCodePrintSettings&, std::string_view d, BarCodeSymbol& o) { return EncodeCode128(d, o); },
};

}  // namespace

bool EncodeBarCode(int system, const BarCodePrintSettings& settings, std::string_view data,
                   BarCodeSymbol& symbol) {
    // Cleared first, so a refusal on this path leaves no modules from an earlier symbol.
    symbol.Clear();
    if (data.empty() || system < 0 || system >= kBarCodeSystems) return false;
    // The system is 0 to 8 here, so the index stays inside kEncoders.
    return kEncoders[system](system, settings, data, symbol);
}

bool BarCodeGenerator::Generate(int system, const BarCodePrintSettings* settings, const char* data,
                                unsigned length) {
    // Assigning through the base-class reference replaces only the BarCodePrintSettings part; the
    // encoder is then given *this and sees these settings.
    static_cast<BarCodePrintSettings&>(*this) = settings ? *settings : BarCodePrintSettings::Defaults();
    system_ = system;
    x_ = 0;
    if (!data || length == 0 || !EncodeBarCode(system, *this, std::string_view(data, length), symbol_)) {
        // For null or empty data EncodeBarCode is never called, so this clear is what empties the
        // symbol in those cases.
        symbol_.Clear();
        Drop(Misc::Descarte::CodigoBarrasRecusado);
        return false;
    }
    return Print();
}

BarCodeCheck BarCodeGenerator::Check(int system, const BarCodePrintSettings* settings, const char* data,
                                     unsigned length) {
    static_cast<BarCodePrintSettings&>(*this) = settings ? *settings : BarCodePrintSettings::Defaults();
    system_ = system;
    x_ = 0;
    if (!data || length == 0 || !EncodeBarCode(system, *this, std::string_view(data, length), symbol_)) {
        symbol_.Clear();
        return BarCodeCheck::kRefused;
    }
    return Room();
}

}  // namespace Palvo::Printer
