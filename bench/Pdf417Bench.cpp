// Row 2: our PDF417 encoder against zint on the same text, error level and
// number of columns: to the codewords and the rows of modules (zint cannot
// stop at the codewords; its encoding ends with the module matrix, as ours
// does), and on to the printed bitmap (modules 2 dots wide, rows 6 dots
// high, one value per dot for zint's intermediate buffer).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/ZintSymbol.hpp"
#include "korax/printer/pdf417/Pdf417.hpp"
#include "korax/printer/pdf417/Pdf417Raster.hpp"

namespace {

constexpr int kErrorLevel = 4;
constexpr int kColumns = 10;

// The data of a CF-e SAT's QR code: access key, date and time, total,
// consumer and the 344-character signature, 420 bytes of digits, letters and
// punctuation (text, numeric and byte segments).
const std::string& Data()
{
    static const std::string text =
        "35261211111111000191590000123450000012345671|20261216101530|12.40|12345678909|"
        "Q5DLkpdRijIRGY6YSSNsTWK1TztHL1vD0V1Jc4spo/CEUqICEb9SFy82ym8EhBRZjbh3btsZhF+sjHqEMR159i4agru9x6Ks"
        "epK/q0E2e5xlU5cv3m1woYfgHyOkWDNcSdMsS6bBh2Bpq6s89yJ9Q6qh/J8YHi306ce9Tqb/drKvN2XdE5noRSS32TAWuaQE"
        "Vd7u+TrvXlOQsE3fHR1D5f1saUwQLPSdIv01NF6Ny7jZwjCwv1uNDgGZONJdlTJ6p0ccqnZvuE70aHOI09elpjEO6Cd+orI7"
        "XHHrFCwhFhAcbalc+ZfO5b/+vkyAHS6CYVFCDtYR9Hi5qgdk31v23w==";
    return text;
}

void Pdf417CodewordsOurs(benchmark::State& state)
{
    const std::string& data = Data();
    for (auto _ : state) {
        Pdf417Parameters p;
        p.trace = nullptr;
        p.text = data.c_str();
        p.textLength = static_cast<int>(data.size());
        p.columns = kColumns;
        p.errorLevel = kErrorLevel;
        p.options = Pdf417Option::KeepColumns | Pdf417Option::UseErrorLevel;
        EncodePdf417(p);
        if (p.error != Pdf417Error::None) {
            state.SkipWithError("the encoder refused the text");
            break;
        }
        benchmark::DoNotOptimize(p.bitmap.data());
        state.counters["rows"] = p.rows;
    }
}

bool EncodeZint(benchmark::State& state, zint_symbol& s, const std::string& data, int columns)
{
    ZBarcode_Clear(&s);
    s.option_1 = kErrorLevel;
    s.option_2 = columns;
    if (ZBarcode_Encode(&s, reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()))
        >= ZINT_ERROR) {
        state.SkipWithError(s.errtxt);
        return false;
    }
    return true;
}

void Pdf417CodewordsZint(benchmark::State& state)
{
    const std::string& data = Data();
    kx_bench::ZintSymbol s = kx_bench::NewZintSymbol(BARCODE_PDF417);
    for (auto _ : state) {
        if (!EncodeZint(state, *s, data, kColumns))
            break;
        benchmark::DoNotOptimize(s->encoded_data);
        state.counters["rows"] = s->rows;
    }
}

// The columns that the library's printing path chooses for the text (by
// the aspect ratio 0.5 of rows 3 modules high), so that zint draws the same
// symbol size.
int PrintedColumns()
{
    Pdf417Parameters p;
    p.trace = nullptr;
    p.text = Data().c_str();
    p.errorLevel = kErrorLevel;
    p.options = Pdf417Option::UseErrorLevel;
    EncodePdf417(p);
    return p.columns;
}

// The library's own path, which also writes the segment lines to the
// standard output as the encoder does (the bench script sends it to
// /dev/null).
void Pdf417BitmapOurs(benchmark::State& state)
{
    Palvo::Printer::Pdf417Request request;
    request.text = Data();
    request.errorLevel = kErrorLevel;
    request.options = Pdf417Option::UseErrorLevel;
    request.scale = 2;
    request.rowHeight = 3;
    for (auto _ : state) {
        Palvo::Printer::RasterImage image;
        if (!Palvo::Printer::Pdf417ToRaster(request, image)) {
            state.SkipWithError("the encoder refused the text");
            break;
        }
        benchmark::DoNotOptimize(image);
    }
}

void Pdf417BitmapZint(benchmark::State& state)
{
    const std::string& data = Data();
    const int columns = PrintedColumns();
    kx_bench::ZintSymbol s = kx_bench::NewZintSymbol(BARCODE_PDF417);
    for (auto _ : state) {
        if (!EncodeZint(state, *s, data, columns))
            break;
        s->output_options = OUT_BUFFER_INTERMEDIATE;
        s->scale = 1.0f;  // 2 dots per module
        if (ZBarcode_Buffer(s.get(), 0) >= ZINT_ERROR) {
            state.SkipWithError(s->errtxt);
            break;
        }
        benchmark::DoNotOptimize(s->bitmap);
    }
}

}  // namespace

BENCHMARK(Pdf417CodewordsOurs)->Name("pdf417_codewords/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Pdf417CodewordsZint)->Name("pdf417_codewords/zint")->Unit(benchmark::kMicrosecond);
BENCHMARK(Pdf417BitmapOurs)->Name("pdf417_bitmap/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Pdf417BitmapZint)->Name("pdf417_bitmap/zint")->Unit(benchmark::kMicrosecond);
