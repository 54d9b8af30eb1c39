// The engine's command interpreter fed a raw byte stream, as a printer
// object's writes reach it. The first byte chooses how the stream is cut
// into writes (0: one write; n: writes of n bytes, so that commands and data
// blocks span writes) and the second the paper width; the rest is the
// stream. The engine has no raster thread: it sends its rows on this thread
// to a model without a port, and the input ends by draining it, as the
// export frame does after every call.
#include <memory>

#include "fuzz/FuzzTarget.hpp"
#include "fuzz/NullPortPrinter.hpp"
#include "korax/printer/engine/Engine.hpp"
#include "korax/printer/fonts/EngineFont.hpp"

namespace {

// The widths the settings give (58 mm and 80 mm paper on each model), and
// one the engine refuses.
constexpr int kPaperWidths[] = {512, 576, 384, 432, 100};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::size_t piece = input.Byte();
    const int paperWidth = input.Pick(kPaperWidths);
    const std::string_view stream = input.Rest();

    // User-defined glyphs belong to the fonts, not to one engine.
    Palvo::Printer::Fonts::ClearUserGlyphs();
    auto printer = std::make_unique<Palvo::Printer::TEngine<fuzz::NullPortPrinter>>(nullptr);
    Palvo::Printer::Engine& engine = *printer;
    engine.SetPaperWidth(paperWidth);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t n = piece == 0 ? stream.size() : std::min(piece, stream.size() - at);
        engine.Interpret(bytes + at, static_cast<unsigned>(n));
        at += n;
    }
    engine.WaitUntilDrained(0);
    fuzz::Require(engine.IsIdle(), "a drained engine without a device is idle");
    printer.reset();
    Palvo::Printer::Fonts::ClearUserGlyphs();
    return 0;
}
