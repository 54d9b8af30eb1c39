// The one-dimensional bar codes. The input's front holds the system number
// (a signed byte, so systems outside 0-8 come up too) and the print
// settings, each field whole from its bytes (module width, bar height,
// alignment, text position, wide ratio, text style); the rest is the data.
// The symbol is encoded, printed as a raster through a driver and drawn
// into an engine's band; both printers print only what the encoder accepts,
// and the engine's print settings are the same afterwards, whether the
// symbol was drawn or refused.
#include <memory>
#include <string>

#include "fuzz/FuzzTarget.hpp"
#include "fuzz/NullPortPrinter.hpp"
#include "korax/printer/barcode/BarCodeGenerator.hpp"
#include "korax/printer/barcode/StandardBarCodePrinter.hpp"
#include "korax/printer/barcode/VirtualBarCodePrinter.hpp"
#include "korax/printer/engine/Engine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Palvo::Printer;
    fuzz::Input input(data, size);
    const int system = static_cast<std::int8_t>(input.Byte());
    BarCodePrintSettings settings;
    settings.moduleWidth = input.Byte();
    settings.height = input.Word();
    settings.alignment = input.Byte();
    settings.textPosition = input.Byte();
    settings.wideRatio = input.Byte();
    settings.textStyle = static_cast<std::int32_t>(input.DoubleWord());
    const std::string_view text = input.Rest();
    const auto length = static_cast<unsigned>(text.size());

    BarCodeSymbol symbol;
    const bool encoded = EncodeBarCode(system, settings, text, symbol);
    fuzz::Require(symbol.moduleCount >= 0, "a module count is never negative");

    fuzz::NullPortPrinter driver;
    StandardBarCodePrinter raster(driver);
    fuzz::Require(!raster.Generate(system, &settings, text.data(), length) || encoded,
                  "the raster printer prints only what encodes");

    auto printer = std::make_unique<TEngine<fuzz::NullPortPrinter>>(nullptr);
    Engine& engine = *printer;
    const PrintSettings before = engine.GetPrintSettings();
    VirtualBarCodePrinter band(engine);
    fuzz::Require(!band.Generate(system, &settings, text.data(), length) || encoded,
                  "the engine prints only what encodes");
    fuzz::Require(engine.GetPrintSettings() == before, "the engine's print settings are restored");
    engine.WaitUntilDrained(0);
    return 0;
}
