// korax_printer_sim: a VX693 receipt printer on a loopback TCP port or a
// pseudo-terminal that writes what it prints as BMP files. See README.md.

#include "tools/printer_simulator/Simulator.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <getopt.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kName = "korax_printer_sim";

constexpr const char* kUsage =
    "usage: korax_printer_sim [--tcp PORT | --pty DIR/COMn] [--port-file FILE]\n"
    "                         [--output PATTERN] [--pages N] [--seconds S] [--width DOTS]\n"
    "                         [--rate BYTES]\n"
    "  --tcp PORT        listen on 127.0.0.1:PORT (0, the default: a free port)\n"
    "  --pty DIR/COMn    a pseudo-terminal linked as DIR/COMn (KORAX_COM_DIR=DIR, port COMn)\n"
    "  --port-file FILE  once ready, write the TCP port (or the link path) to FILE\n"
    "  --output PATTERN  page file names, %d the page number (default receipt-%d.bmp)\n"
    "  --pages N         stop after N pages\n"
    "  --seconds S       stop after S seconds\n"
    "  --width DOTS      paper width in dots (default 512)\n"
    "  --rate BYTES      read no faster than BYTES per second, as a slow line delivers\n"
    "It stops on SIGINT, SIGTERM or SIGHUP too, and then writes the page in progress.\n";

struct Options {
    printer_sim::SimulatorSettings settings;
    std::string portFile;
    int pages = 0;        // 0: no limit
    double seconds = 0;   // 0: no limit
};

std::mutex outputMutex;

// Lines come both from main and, through the Report callback, from the printer's thread, so the
// mutex keeps them whole; the flush lets a script reading a pipe see each line as soon as it is
// said.
void Say(const std::string& line)
{
    std::lock_guard lock(outputMutex);
    std::printf("%s: %s\n", kName, line.c_str());
    std::fflush(stdout);
}

// Accepts only text that is a base-10 number in full and within [low, high]: "12x", "" or a value
// past the range of long (errno set to ERANGE) all give nullopt.
[[nodiscard]] std::optional<long> WholeNumber(const char* text, long low, long high)
{
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high)
        return std::nullopt;
    return v;
}

// "DIR/COMn" into the folder and n.
[[nodiscard]] bool SplitComPath(const std::string& path, printer_sim::SimulatorSettings& settings)
{
    // Only the part after the last slash is checked. For example, "/tmp/ports/COM3" gives folder
    // "/tmp/ports" and n 3, "COM7" gives folder "." and "/COM2" gives folder "/". "COM0" and "COM"
    // fail.
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0)
        return false;
    const auto n = WholeNumber(name.c_str() + 3, 1, 255);
    if (!n)
        return false;
    settings.comNumber = static_cast<int>(*n);
    settings.comFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return true;
}

// Options into `options`; false after telling what is wrong.
[[nodiscard]] bool Parse(int argc, char** argv, Options& options)
{
    // The ids start at 1, so none equals 0 or the '?' that getopt_long returns for an unknown
    // option, which falls to the default case.
    enum { kTcp = 1, kPty, kPortFile, kOutput, kPages, kSeconds, kWidth, kRate, kHelp };
    static const option kOptions[] = {
        {"tcp", required_argument, nullptr, kTcp},
        {"pty", required_argument, nullptr, kPty},
        {"port-file", required_argument, nullptr, kPortFile},
        {"output", required_argument, nullptr, kOutput},
        {"pages", required_argument, nullptr, kPages},
        {"seconds", required_argument, nullptr, kSeconds},
        {"width", required_argument, nullptr, kWidth},
        {"rate", required_argument, nullptr, kRate},
        {"help", no_argument, nullptr, kHelp},
        {nullptr, 0, nullptr, 0},
    };
    bool tcp = false, pty = false;
    // The empty short-option string leaves long options only.
    for (int c; (c = getopt_long(argc, argv, "", kOptions, nullptr)) != -1;) {
        std::optional<long> n;
        switch (c) {
        case kTcp:
            if (!(n = WholeNumber(optarg, 0, 65535))) {
                std::fprintf(stderr, "%s: --tcp takes a port from 0 to 65535\n", kName);
                return false;
            }
            // A repeated --tcp or --pty overrides the last one; mixing the two is rejected after
            // the loop.
            options.settings.line = printer_sim::SimulatorSettings::Line::Loopback;
            options.settings.port = static_cast<int>(*n);
            tcp = true;
            break;
        case kPty:
            if (!SplitComPath(optarg, options.settings)) {
                std::fprintf(stderr, "%s: --pty takes DIR/COMn, n from 1 to 255\n", kName);
                return false;
            }
            options.settings.line = printer_sim::SimulatorSettings::Line::PseudoTerminal;
            pty = true;
            break;
        case kPortFile:
            options.portFile = optarg;
            break;
        case kOutput:
            options.settings.outputPattern = optarg;
            break;
        case kPages:
            if (!(n = WholeNumber(optarg, 1, 1000000))) {
                std::fprintf(stderr, "%s: --pages takes a count from 1\n", kName);
                return false;
            }
            options.pages = static_cast<int>(*n);
            break;
        case kSeconds: {
            errno = 0;
            char* end = nullptr;
            options.seconds = std::strtod(optarg, &end);
            // !(seconds > 0) also rejects NaN, and the upper bound rejects "inf", which strtod
            // accepts.
            if (errno != 0 || end == optarg || *end != '\0' || !(options.seconds > 0)
                || options.seconds > 1e7) {
                std::fprintf(stderr, "%s: --seconds takes a time above 0\n", kName);
                return false;
            }
            break;
        }
        case kWidth:
            // The upper bound is RasterPage's kMaxWidth, past which dots would be dropped anyway.
            if (!(n = WholeNumber(optarg, 8, printer_sim::RasterPage::kMaxWidth))) {
                std::fprintf(stderr, "%s: --width takes dots from 8 to %u\n", kName,
                             printer_sim::RasterPage::kMaxWidth);
                return false;
            }
            options.settings.paperWidth = static_cast<std::uint32_t>(*n);
            break;
        case kRate:
            if (!(n = WholeNumber(optarg, 1, 100000000))) {
                std::fprintf(stderr, "%s: --rate takes bytes per second from 1 to 100000000\n", kName);
                return false;
            }
            options.settings.bytesPerSecond = static_cast<std::uint32_t>(*n);
            break;
        case kHelp:
            std::fputs(kUsage, stdout);
            // Help exits at once with status 0, without looking at the options after it.
            std::exit(0);
        default:
            std::fputs(kUsage, stderr);
            return false;
        }
    }
    // getopt_long moves non-option arguments to the end, so any left from optind on are stray
    // words.
    if (optind < argc) {
        std::fprintf(stderr, "%s: unexpected argument %s\n", kName, argv[optind]);
        return false;
    }
    if (tcp && pty) {
        std::fprintf(stderr, "%s: --tcp and --pty exclude each other\n", kName);
        return false;
    }
    return true;
}

// Written through a temporary file, so that a script waiting for the file
// never reads half of it.
[[nodiscard]] bool WriteReadyFile(const std::string& path, const std::string& text)
{
    // The temporary file sits next to the target, so the rename stays on one file system and
    // replaces the target in a single step.
    const std::string part = path + ".part";
    {
        std::ofstream file(part, std::ios::trunc);
        file << text << '\n';
        file.close();
        // Checked after close, so that a failure to flush the text is also caught.
        if (!file)
            return false;
    }
    return std::rename(part.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    // Usage errors exit with 2 and failures at run time with 1, as in the catch blocks below.
    if (!Parse(argc, argv, options))
        return 2;

    // Blocked before any thread starts, so that only the wait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Threads started later inherit this mask, so the printer's thread never handles these
    // signals, and sigtimedwait below receives them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::optional<printer_sim::Simulator> simulator;
    try {
        // Say doubles as the Report callback, so page and error lines share its format and its
        // lock.
        simulator.emplace(options.settings, Say);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "%s: %s\n", kName, e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", kName, e.what());
        return 1;
    }
    if (options.settings.line == printer_sim::SimulatorSettings::Line::Loopback)
        Say("VX693 listening on " + simulator->Where());
    else
        Say("VX693 on serial line " + simulator->Where() + " (" + simulator->TerminalPath() + ")");
    if (!options.portFile.empty()) {
        const std::string text = options.settings.line == printer_sim::SimulatorSettings::Line::Loopback
                                     ? std::to_string(simulator->Port())
                                     : simulator->LinkPath();
        if (!WriteReadyFile(options.portFile, text)) {
            std::fprintf(stderr, "%s: cannot write %s\n", kName, options.portFile.c_str());
            return 1;
        }
    }

    // A steady clock, so a change of the wall clock neither cuts short nor stretches --seconds.
    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::duration<double>(options.seconds);
    for (;;) {
        // A 20 ms slice bounds how late a reached page count or time limit is noticed.
        const timespec slice{0, 20 * 1000 * 1000};
        // On a timeout or an interruption sigtimedwait returns -1, so only a positive value is a
        // stop signal.
        const int signal = sigtimedwait(&stopSignals, nullptr, &slice);
        if (signal > 0) {
            Say(std::string("stopping on ")
                + (signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP"));
            break;
        }
        // Pages counts every page ended, written or not, so a failed write still counts toward
        // --pages.
        if (options.pages > 0 && simulator->Pages() >= options.pages)
            break;
        if (options.seconds > 0 && std::chrono::steady_clock::now() - start >= limit)
            break;
    }
    // Finish writes the page in progress before the final count is read, so that page is included.
    simulator->Finish();
    Say("stopped after " + std::to_string(simulator->Pages()) + " page(s)");
    // One failed page write is enough to make the exit status 1.
    return simulator->WriteErrors() == 0 ? 0 : 1;
}
