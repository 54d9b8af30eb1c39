// Bar codes on the engine. GS k data reaches PrintBarcode after its Code 128
// escapes are parsed (EngineInterpreter.cpp).
//
// Seam for the engine's bar-code printer: it draws the symbol and its text
// into the band with the driver's bar-code settings (GetBarCodePrintSettings),
// through PrintLine, HasRoomFor, DrawGlyph, FeedDots, SetWriteColumn,
// PutCharacter (bit 15 set: a glyph index without the code-page map) and
// LayoutLine. Until it is in place the driver base's rendering serves.
#include "korax/printer/engine/Engine.hpp"

namespace Palvo::Printer {

void Engine::PrintBarcodeText(int system, const std::string& text) {
    PrintBarcode(system, text.data(), static_cast<int>(text.size()));
}

void Engine::PrintBarcode(int system, const char* data, int length) {
    if (!data || length <= 0) return;
    Driver::PrintBarcode(system, data, length);
}

}  // namespace Palvo::Printer
