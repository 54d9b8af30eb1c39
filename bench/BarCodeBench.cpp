// Row 3: our one-dimensional encoders against zint, data to modules: an
// EAN-13 of 12 digits (the check digit computed) and the CODE128 bar code
// of a CF-e access key, 44 digits in code set C as the extract prints it.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "bench/ZintSymbol.hpp"
#include "korax/printer/barcode/BarCodeGenerator.hpp"

namespace {

constexpr std::string_view kEan13 = "789100031550";
constexpr std::string_view kAccessKey = "35261211111111000191590000123450000012345671";

// What the extract hands the generator: the start of code set C, then the
// key as digit pairs, one symbol value each.
std::string AccessKeyValues()
{
    std::string values(1, static_cast<char>(105));
    for (std::size_t i = 0; i + 1 < kAccessKey.size(); i += 2)
        values += static_cast<char>((kAccessKey[i] - '0') * 10 + (kAccessKey[i + 1] - '0'));
    return values;
}

void EncodeOurs(benchmark::State& state, Palvo::Printer::BarCodeSystem system, std::string_view data)
{
    const Palvo::Printer::BarCodePrintSettings settings = Palvo::Printer::BarCodePrintSettings::Defaults();
    Palvo::Printer::BarCodeSymbol symbol;
    for (auto _ : state) {
        if (!Palvo::Printer::EncodeBarCode(static_cast<int>(system), settings, data, symbol)) {
            state.SkipWithError("the encoder refused the data");
            break;
        }
        benchmark::DoNotOptimize(symbol.modules.data());
    }
    state.counters["modules"] = symbol.moduleCount;
}

void EncodeZint(benchmark::State& state, int symbology, std::string_view data)
{
    kx_bench::ZintSymbol s = kx_bench::NewZintSymbol(symbology);
    for (auto _ : state) {
        ZBarcode_Clear(s.get());
        if (ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.data()),
                            static_cast<int>(data.size()))
            >= ZINT_ERROR) {
            state.SkipWithError(s->errtxt);
            break;
        }
        benchmark::DoNotOptimize(s->encoded_data);
    }
    state.counters["modules"] = s->width;
}

void Ean13Ours(benchmark::State& state) { EncodeOurs(state, Palvo::Printer::BarCodeSystem::Ean13, kEan13); }
void Ean13Zint(benchmark::State& state) { EncodeZint(state, BARCODE_EANX, kEan13); }
void Code128Ours(benchmark::State& state)
{
    static const std::string values = AccessKeyValues();
    EncodeOurs(state, Palvo::Printer::BarCodeSystem::Code128, values);
}
void Code128Zint(benchmark::State& state) { EncodeZint(state, BARCODE_CODE128, kAccessKey); }

}  // namespace

BENCHMARK(Ean13Ours)->Name("ean13/ours");
BENCHMARK(Ean13Zint)->Name("ean13/zint");
BENCHMARK(Code128Ours)->Name("code128/ours");
BENCHMARK(Code128Zint)->Name("code128/zint");
