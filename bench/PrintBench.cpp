// Rows 5 and 7: the library as a point-of-sale program uses it, loaded
// with dlopen in a folder of its own with a "CONVERSOR.ini" that points it
// at the benchmark's printer (PrinterProcess, in a child process):
//
//   kx_bench_print LIBRARY latency                       row 7, VX693 on loopback TCP
//   kx_bench_print LIBRARY lines RATE                    row 7, 20 lines on a paced TCP line
//   kx_bench_print LIBRARY receipt MODEL LINE RATE N     row 5, a 100-item CF-e SAT extract
//
// MODEL is VX693, VX478 or VX462; LINE tcp or serial; RATE bytes per
// second, 0 for an unpaced line. Each result is one line "name value" on
// the standard output; "unavailable why" when the export cannot do it.
#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchFolder.hpp"
#include "bench/CfeDocument.hpp"
#include "bench/Measures.hpp"
#include "bench/PrinterProcess.hpp"
#include "korax/korax.h"

namespace {

using kx_bench::CutSeen;
using kx_bench::Median;
using kx_bench::NowNs;
using kx_bench::PrinterLine;
using kx_bench::PrinterModel;
using kx_bench::PrinterProcess;

constexpr int kCutWaitMs = 120000;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Say(const char* name, double value)
{
    std::printf("%s %.6g\n", name, value);
    std::fflush(stdout);
}

// The exports the benchmarks call, from the loaded library.
struct Exports {
    void* handle = nullptr;
    decltype(&VX693_iImprimirTexto) imprimirTexto = nullptr;
    decltype(&VX693_rConsultaStatusImpressora) consultaStatus = nullptr;
    decltype(&VX693_iImprimirXMLString) imprimirXmlString = nullptr;

    explicit Exports(const char* path)
    {
        handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            throw std::runtime_error(dlerror());
        imprimirTexto = reinterpret_cast<decltype(imprimirTexto)>(dlsym(handle, "VX693_iImprimirTexto"));
        consultaStatus = reinterpret_cast<decltype(consultaStatus)>(dlsym(handle, "VX693_rConsultaStatusImpressora"));
        imprimirXmlString = reinterpret_cast<decltype(imprimirXmlString)>(dlsym(handle, "VX693_iImprimirXMLString"));
        if (!imprimirTexto || !consultaStatus || !imprimirXmlString)
            throw std::runtime_error("the library lacks an export");
    }
    Exports(const Exports&) = delete;
    Exports& operator=(const Exports&) = delete;
    // Unloading ends the session: the printers are closed, the log written.
    ~Exports() { dlclose(handle); }
};

std::string Settings(PrinterModel model, PrinterLine line, int port)
{
    std::string ini = "[SISTEMA]\r\nLOG = 0\r\nPASTA_LOG = ./\r\n[VX693]\r\n";
    if (line == PrinterLine::Loopback)
        return ini + "METODO_DE_COMUNICACAO = ETHERNET\r\nIP_E_PORTA = 127.0.0.1:" + std::to_string(port) + "\r\n";
    const char* name = model == PrinterModel::VX478 ? "VX478" : model == PrinterModel::VX462 ? "VX462" : "VX693";
    return ini + "METODO_DE_COMUNICACAO = SERIAL\r\nPORTA = COM3\r\nMODELO = " + name + "\r\n";
}

// One print measured: from the call to the cut's last byte, the bytes the
// printer received for it, and the call's return.
struct Printed {
    int result = 0;
    double toCutMs = 0;
    double toReturnMs = 0;
    double cutAfterRowsMs = -1;  // when the cut came in a piece of its own
    std::uint64_t bytes = 0;
    // From the call to the line's first byte.
    double toFirstByteMs = 0;
};

template <class Call>
bool Measure(PrinterProcess& printer, std::uint64_t& bytesBefore, Call call, Printed& out)
{
    const std::int64_t start = NowNs();
    out.result = call();
    out.toReturnMs = static_cast<double>(NowNs() - start) / 1e6;
    if (out.result != 1)
        return false;
    CutSeen cut;
    if (!printer.NextCut(cut, kCutWaitMs))
        return false;
    out.toCutMs = static_cast<double>(cut.atNs - start) / 1e6;
    out.bytes = cut.bytes - bytesBefore;
    out.toFirstByteMs = static_cast<double>(cut.firstByteNs - start) / 1e6;
    bytesBefore = cut.bytes;
    if (cut.cutPieceBytes <= 8 && cut.rowsDoneNs > start)
        out.cutAfterRowsMs = static_cast<double>(cut.atNs - cut.rowsDoneNs) / 1e6;
    return true;
}

// The time the line stood idle between the print's first byte and its
// cut's last: what the call took beyond its start and the line's own time.
double IdleMs(const Printed& p, std::uint32_t rate)
{
    return rate == 0 ? 0 : p.toCutMs - p.toFirstByteMs - static_cast<double>(p.bytes) * 1000.0 / rate;
}

int Latency(const char* library)
{
    PrinterProcess printer(PrinterModel::VX693, PrinterLine::Loopback, 0, {});
    kx_bench::BenchFolder folder("latency");
    folder.Write("CONVERSOR.ini", Settings(PrinterModel::VX693, PrinterLine::Loopback, printer.Port()));
    Exports korax(library);
    static const char kLine[] = "Bom dia! Uma linha de teste.\n<gui></gui>";
    std::uint64_t bytes = 0;
    std::vector<double> status, returned, toCut, cutAfterRows;
    for (int i = 0; i < 43; ++i) {
        char answer[KORAX_TAMANHO_SAIDA] = "";
        const std::int64_t start = NowNs();
        if (korax.consultaStatus(1, 0, answer) != 1) {
            std::printf("unavailable VX693_rConsultaStatusImpressora did not return 1\n");
            return 0;
        }
        const double statusMs = static_cast<double>(NowNs() - start) / 1e6;
        Printed p;
        if (!Measure(printer, bytes, [&] { return korax.imprimirTexto(kLine, 0); }, p)) {
            std::printf("unavailable VX693_iImprimirTexto returned %d or its cut did not come\n", p.result);
            return 0;
        }
        if (i < 3)
            continue;  // the first calls connect and identify the printer
        status.push_back(statusMs);
        returned.push_back(p.toReturnMs);
        toCut.push_back(p.toCutMs);
        if (p.cutAfterRowsMs >= 0)
            cutAfterRows.push_back(p.cutAfterRowsMs);
    }
    Say("status_return_ms", Median(status));
    Say("line_return_ms", Median(returned));
    Say("line_cut_ms", Median(toCut));
    if (!cutAfterRows.empty())
        Say("line_cut_after_rows_ms", Median(cutAfterRows));
    return 0;
}

// The print of `lines` text lines and a cut on a paced network printer:
// the time from the call to the cut's last byte over the line's time for
// the bytes it carried.
int Lines(const char* library, std::uint32_t rate)
{
    PrinterProcess printer(PrinterModel::VX693, PrinterLine::Loopback, rate, {});
    kx_bench::BenchFolder folder("lines");
    folder.Write("CONVERSOR.ini", Settings(PrinterModel::VX693, PrinterLine::Loopback, printer.Port()));
    Exports korax(library);
    std::string text;
    for (int i = 1; i <= 20; ++i)
        text += "Linha " + std::to_string(i) + ": 7891234567895 Pao frances kg 3,000 x 3,335 10,01\n";
    text += "<gui></gui>";
    std::uint64_t bytes = 0;
    std::vector<double> ratios, toFirstByte, idle;
    for (int i = 0; i < 12; ++i) {
        Printed p;
        if (!Measure(printer, bytes, [&] { return korax.imprimirTexto(text.c_str(), 0); }, p)) {
            std::printf("unavailable VX693_iImprimirTexto returned %d or its cut did not come\n", p.result);
            return 0;
        }
        if (i >= 2) {
            ratios.push_back(p.toCutMs / (static_cast<double>(p.bytes) * 1000.0 / rate));
            toFirstByte.push_back(p.toFirstByteMs);
            idle.push_back(IdleMs(p, rate));
        }
    }
    Say("ratio", Median(ratios));
    Say("first_byte_ms", Median(toFirstByte));
    Say("idle_ms", Median(idle));
    return 0;
}

int Receipt(const char* library, PrinterModel model, PrinterLine line, std::uint32_t rate, int count)
{
    kx_bench::BenchFolder folder("receipt");
    if (line == PrinterLine::PseudoTerminal)
        setenv("KORAX_COM_DIR", folder.Path().c_str(), 1);
    // The first receipt finds and identifies the printer on an unpaced line:
    // a serial port's close waits until its output has gone, a pseudo-
    // terminal's does not, and at 9,600 B/s the identification's status query
    // would wait 427 ms behind the 4,096 bytes that prime the port, past the
    // models' 100 ms. The receipts measured go over the paced line.
    PrinterProcess printer(model, line, 0, folder.Path().string());
    folder.Write("CONVERSOR.ini", Settings(model, line, printer.Port()));
    Exports korax(library);
    const std::string xml = kx_bench::CfeSale(100);
    auto print = [&] { return korax.imprimirXmlString(xml.c_str(), "", "", 0, "", "", 0, 0); };
    std::uint64_t bytes = 0;
    Printed first;
    if (!Measure(printer, bytes, print, first)) {
        std::printf("unavailable VX693_iImprimirXMLString returned %d or its cut did not come\n", first.result);
        return 0;
    }
    if (rate > 0 && !printer.SetRate(rate))
        throw std::runtime_error("the printer process has gone");
    std::vector<double> ratios, toCut, toFirstByte, idle;
    std::uint64_t receiptBytes = 0;
    const double cpuStart = CpuSeconds();
    for (int i = 0; i < count; ++i) {
        Printed p;
        if (!Measure(printer, bytes, print, p)) {
            std::printf("unavailable VX693_iImprimirXMLString returned %d or its cut did not come\n", p.result);
            return 0;
        }
        toCut.push_back(p.toCutMs);
        receiptBytes = p.bytes;
        toFirstByte.push_back(p.toFirstByteMs);
        idle.push_back(IdleMs(p, rate));
        if (rate > 0)
            ratios.push_back(p.toCutMs / (static_cast<double>(p.bytes) * 1000.0 / rate));
    }
    Say("cpu_ms", (CpuSeconds() - cpuStart) * 1000.0 / count);
    Say("to_cut_ms", Median(toCut));
    Say("bytes", static_cast<double>(receiptBytes));
    if (rate > 0) {
        Say("ratio", Median(ratios));
        Say("first_byte_ms", Median(toFirstByte));
        Say("idle_ms", Median(idle));
    }
    return 0;
}

PrinterModel ModelNamed(const std::string& name)
{
    if (name == "VX693")
        return PrinterModel::VX693;
    if (name == "VX478")
        return PrinterModel::VX478;
    if (name == "VX462")
        return PrinterModel::VX462;
    throw std::invalid_argument("unknown model " + name);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const std::string mode = argc > 2 ? argv[2] : "";
        if (mode == "latency" && argc == 3)
            return Latency(argv[1]);
        if (mode == "lines" && argc == 4)
            return Lines(argv[1], static_cast<std::uint32_t>(std::stoul(argv[3])));
        if (mode == "receipt" && argc == 7) {
            const std::string line = argv[4];
            if (line != "tcp" && line != "serial")
                throw std::invalid_argument("the line is tcp or serial");
            return Receipt(argv[1], ModelNamed(argv[3]), line == "tcp" ? PrinterLine::Loopback : PrinterLine::PseudoTerminal,
                           static_cast<std::uint32_t>(std::stoul(argv[5])), std::stoi(argv[6]));
        }
        std::fprintf(stderr,
                     "usage: kx_bench_print LIBRARY latency\n"
                     "       kx_bench_print LIBRARY lines RATE\n"
                     "       kx_bench_print LIBRARY receipt VX693|VX478|VX462 tcp|serial RATE COUNT\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kx_bench_print: %s\n", e.what());
        return 1;
    }
}
