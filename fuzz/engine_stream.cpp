// The engine's command interpreter fed a raw byte stream, as a printer
// object's writes reach it. The first byte chooses how the stream is cut
// into writes (0: one write; n: writes of n bytes, so that commands and data
// blocks span writes) and the second the paper width; the rest is the
// stream. The engine has no raster thread: it sends its rows on this thread
// to a model whose port is a printer with a roll of paper, and the input
// ends by draining it, as the export frame does after every call.
//
// A few bytes may ask for kilometres of paper (a motion unit of an inch and
// the largest relative feed, or a line spacing of that size and a run of
// line feeds), which the engine renders row by row as a printer feeds them.
// The roll bounds that: once it is used up the printer takes nothing more,
// and the engine holds back and drops what does not fit, as it does for a
// printer that stops reading.
//
// After every write and after the drain the band's invariants must hold:
// positions inside the ring, the read position on a row start, the burst's
// end and the cuts in order between it and the write row.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/FuzzTarget.hpp"
#include "fuzz/NullPortPrinter.hpp"
#include "korax/printer/engine/Engine.hpp"
#include "korax/printer/fonts/EngineFont.hpp"
#include "korax/printer/ports/UartBase.hpp"

namespace {

// The widths the settings give (58 mm and 80 mm paper on each model), and
// one the engine refuses.
constexpr int kPaperWidths[] = {512, 576, 384, 432, 100};

// A network printer that takes every byte until its roll is used up, and
// nothing after; it answers only the status request that follows each cut
// (ready), as a printer answers it on reading it.
class PaperRoll : public UART::Base {
public:
    static constexpr std::size_t kBytes = std::size_t{16} << 20;  // about 250,000 rows of 512 dots

    bool UsedUp() const { return taken_ >= kBytes; }
    bool OpenByName(const char*) override { return Open(); }
    bool Open() override {
        open_ = true;
        return true;
    }
    bool Close() override {
        open_ = false;
        return true;
    }
    unsigned Write(const void* data, unsigned length) override {
        if (!open_) return 0;
        const auto n = static_cast<unsigned>(std::min<std::size_t>(length, kBytes - std::min(taken_, kBytes)));
        taken_ += n;
        // The request is written in one call of its own.
        static constexpr std::string_view kStatusRequest{"\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04", 12};
        if (n == length && std::string_view(static_cast<const char*>(data), length) == kStatusRequest) answer_ += "\x12\x12\x12\x12";
        return n;
    }
    unsigned Read(void* buffer, unsigned length) override {
        const auto n = static_cast<unsigned>(std::min<std::size_t>(length, answer_.size()));
        std::copy_n(answer_.data(), n, static_cast<char*>(buffer));
        answer_.erase(0, n);
        return n;
    }
    bool IsClosed() override { return !open_; }
    UART::ModemStatus& GetModemStatus(UART::ModemStatus& out) override { return out = {}; }
    int GetType() override { return UART::kTypeNetwork; }

private:
    bool open_ = true;
    std::size_t taken_ = 0;
    std::string answer_;  // the status bytes not read yet
};

void RequireBand(Palvo::Printer::Engine& engine) {
    const char* fault = engine.BandFault();
    fuzz::Require(fault == nullptr, fault ? fault : "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::size_t piece = input.Byte();
    const int paperWidth = input.Pick(kPaperWidths);
    const std::string_view stream = input.Rest();

    // User-defined glyphs belong to the fonts, not to one engine.
    Palvo::Printer::Fonts::ClearUserGlyphs();
    auto printer = std::make_unique<Palvo::Printer::TEngine<fuzz::NullPortPrinter>>(nullptr);
    PaperRoll roll;
    static_cast<fuzz::NullPortPrinter&>(*printer).port = &roll;
    Palvo::Printer::Engine& engine = *printer;
    (void)engine.SetPaperWidth(paperWidth);  // result dropped: a width it refuses leaves its own: fuzzed either way
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t n = piece == 0 ? stream.size() : std::min(piece, stream.size() - at);
        engine.Interpret(bytes + at, static_cast<unsigned>(n));
        at += n;
        RequireBand(engine);
    }
    (void)engine.WaitUntilDrained(0);  // result dropped: its answer is what the next check reads from IsIdle
    RequireBand(engine);
    fuzz::Require(engine.IsIdle() || roll.UsedUp(), "a drained engine whose printer still takes is idle");
    printer.reset();
    Palvo::Printer::Fonts::ClearUserGlyphs();
    return 0;
}
