// The one-dimensional bar codes. The input's front holds the system number
// (a signed byte, so systems outside 0-8 come up too) and the values given
// to the drivers' bar-code setters (module width, bar height, alignment,
// text position, wide ratio, text style, text font), each whole from its
// bytes, so that the setters see values inside and far outside the ranges
// they keep; the rest is the data. The symbol is encoded, printed as a
// raster through a driver with that driver's settings, and drawn into an
// engine's band with the engine's, as GS k does. Both printers print only
// what the encoder accepts, each prints exactly when its check said it
// would, and the engine's print settings are the same afterwards, whether
// the symbol was drawn or refused.
#include <memory>
#include <string>

#include "fuzz/FuzzTarget.hpp"
#include "fuzz/NullPortPrinter.hpp"
#include "korax/printer/barcode/BarCodeGenerator.hpp"
#include "korax/printer/barcode/StandardBarCodePrinter.hpp"
#include "korax/printer/barcode/VirtualBarCodePrinter.hpp"
#include "korax/printer/engine/Engine.hpp"

namespace {

using namespace Palvo::Printer;

struct Ajustes {
    unsigned moduleWidth;
    unsigned height;
    int alignment;
    int textPosition;
    int wideRatio;
    int textStyle;
    int textFont;
};

void Aplicar(Driver& driver, const Ajustes& a) {
    driver.SetBarcodeWidth(a.moduleWidth);
    driver.SetBarcodeHeight(a.height);
    driver.SetBarcodeAlignment(a.alignment);
    driver.SetHRIPosition(a.textPosition);
    driver.SetBarcodeWideRatio(a.wideRatio);
    driver.SetBarcodeTextStyle(a.textStyle);
    driver.SelectHRIFont(a.textFont);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const int system = static_cast<std::int8_t>(input.Byte());
    Ajustes ajustes{};
    ajustes.moduleWidth = input.Byte();
    ajustes.height = input.Word();
    ajustes.alignment = static_cast<std::int8_t>(input.Byte());
    ajustes.textPosition = static_cast<std::int8_t>(input.Byte());
    ajustes.wideRatio = static_cast<std::int8_t>(input.Byte());
    ajustes.textStyle = static_cast<std::int32_t>(input.DoubleWord());
    ajustes.textFont = static_cast<std::int8_t>(input.Byte());
    const std::string_view text = input.Rest();
    const auto length = static_cast<unsigned>(text.size());

    fuzz::NullPortPrinter driver;
    Aplicar(driver, ajustes);
    BarCodeSymbol symbol;
    const bool encoded = EncodeBarCode(system, driver.GetBarCodePrintSettings(), text, symbol);
    fuzz::Require(symbol.moduleCount >= 0, "a module count is never negative");
    const BarCodeCheck rasterCheck = driver.CheckBarcode(system, text.data(), static_cast<int>(length));
    StandardBarCodePrinter raster(driver);
    const bool rasterPrinted = raster.Generate(system, &driver.GetBarCodePrintSettings(), text.data(), length);
    fuzz::Require(!rasterPrinted || encoded, "the raster printer prints only what encodes");
    fuzz::Require(rasterPrinted == (rasterCheck == BarCodeCheck::kPrints), "the raster printer does what its check says");
    fuzz::Require(encoded || rasterCheck == BarCodeCheck::kRefused, "data that does not encode is refused");

    auto printer = std::make_unique<TEngine<fuzz::NullPortPrinter>>(nullptr);
    Engine& engine = *printer;
    Aplicar(engine, ajustes);
    const PrintSettings before = engine.GetPrintSettings();
    const bool encodedHere = EncodeBarCode(system, engine.GetBarCodePrintSettings(), text, symbol);
    const BarCodeCheck bandCheck = engine.CheckBarcode(system, text.data(), static_cast<int>(length));
    fuzz::Require(engine.GetPrintSettings() == before, "the engine's check changes nothing");
    VirtualBarCodePrinter band(engine);
    const bool bandPrinted = band.Generate(system, &engine.GetBarCodePrintSettings(), text.data(), length);
    fuzz::Require(!bandPrinted || encodedHere, "the engine prints only what encodes");
    fuzz::Require(bandPrinted == (bandCheck == BarCodeCheck::kPrints), "the engine does what its check says");
    fuzz::Require(engine.GetPrintSettings() == before, "the engine's print settings are restored");
    (void)engine.WaitUntilDrained(0);  // result dropped: lets the rows go before the engine ends; nothing checked on them
    return 0;
}
