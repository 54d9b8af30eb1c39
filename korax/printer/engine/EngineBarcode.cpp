// Bar codes on the engine: GS k data reaches PrintBarcode after its Code 128
// escapes are parsed (EngineInterpreter.cpp); the symbol and its text are
// drawn into the band with the engine's own bar-code settings.
#include "korax/printer/barcode/VirtualBarCodePrinter.hpp"
#include "korax/printer/engine/Engine.hpp"

namespace Palvo::Printer {

void Engine::PrintBarcodeText(int system, const std::string& text) {
    PrintBarcode(system, text.data(), static_cast<int>(text.size()));
}

void Engine::PrintBarcode(int system, const char* data, int length) {
    VirtualBarCodePrinter printer(*this);
    // result dropped: a symbol left off (no data, data the system refuses, too wide) is
    // recorded by the printer.
    (void)printer.Generate(system, &barcodeSettings, data, length > 0 ? static_cast<unsigned>(length) : 0u);
}

BarCodeCheck Engine::CheckBarcode(int system, const char* data, int length) {
    if (!data || length <= 0) return BarCodeCheck::kRefused;
    VirtualBarCodePrinter printer(*this);
    return printer.Check(system, &barcodeSettings, data, static_cast<unsigned>(length));
}

}  // namespace Palvo::Printer
