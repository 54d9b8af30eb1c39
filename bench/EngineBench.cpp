// Row 4: the engine's rendering speed, markup through to band rows on the
// caller's thread alone: a VX693 without a raster thread whose finished
// rows go to a one-bit image that is thrown away, so the engine sends each
// row out on the same core that renders it (bit reversal and copy, as for a
// printer, without a port).
#include <benchmark/benchmark.h>

#include <streambuf>
#include <ostream>
#include <string>

#include "bench/BenchFolder.hpp"
#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/printer/virtual/VirtualPrinter.hpp"

namespace {

// A stream buffer that counts and drops what it is given.
class CountingSink final : public std::streambuf {
public:
    std::size_t bytes = 0;

protected:
    int overflow(int c) override
    {
        ++bytes;
        return c;
    }
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        bytes += static_cast<std::size_t>(n);
        return n;
    }
};

// A receipt's worth of mixed text: item lines in the normal font, bold,
// centred, expanded and condensed lines, rules, and accented Latin-1.
std::string MixedText()
{
    std::string text =
        "<ce><e><b>PADARIA MODELO</b></e></ce>\n"
        "<ce>Rua das Flores, 100 - Centro - S\xE3o Paulo</ce>\n"
        "<ce>CNPJ 11.222.333/0001-81  IE 111.111.111.111</ce>\n"
        "<tc>-</tc>\n";
    for (int i = 1; i <= 40; ++i) {
        text += std::to_string(i) + " 7891234567895 P\xE3o franc\xEAs kg 3,000 x 3,335   10,01\n";
        if (i % 5 == 0)
            text += "<c>  desconto sobre item " + std::to_string(i) + "                       -0,10</c>\n";
        if (i % 10 == 0)
            text += "<b>Subtotal                                   100,10</b>\n";
    }
    text +=
        "<tc>-</tc>\n"
        "<e><b>TOTAL R$ 412,40</b></e>\n"
        "<ad>Dinheiro  450,00</ad>\n"
        "<ad>Troco      37,60</ad>\n"
        "<ce><c>Tributos aproximados: federais 12,34 estaduais 5,67 (Lei 12.741/2012)</c></ce>\n";
    return text;
}

void EngineRows(benchmark::State& state)
{
    kx_bench::BenchFolder folder("engine");
    PALVO_KORAX::ContextoBiblioteca context("");
    // No raster thread: the engine sends its rows out on this thread.
    Palvo::Printer::VirtualPrinter<Palvo::Printer::VX693> printer(
        nullptr, Palvo::Printer::EnderecoRede{"127.0.0.1", "9"});
    context.impressoraAtual = &printer;
    const std::string text = MixedText();
    const std::size_t rowBytes = printer.GetEngine().BandWidth() / 8;
    std::size_t rows = 0;
    for (auto _ : state) {
        CountingSink sink;
        std::ostream out(&sink);
        if (!printer.BeginBitmapStream(out)) {
            state.SkipWithError("the bitmap stream did not begin");
            break;
        }
        context.InterpretarMarcacao(text.data(), text.size());
        printer.EndBitmapFile();
        rows += (sink.bytes - 62) / rowBytes;  // after the header places and the palette
    }
    context.impressoraAtual = nullptr;
    state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.counters["rows_per_receipt"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(EngineRows)->Name("engine/rows")->Unit(benchmark::kMicrosecond);
