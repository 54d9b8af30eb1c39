#pragma once
// A VX693 receipt printer that prints into image files.

#include "tools/fake_printer/FakePrinter.hpp"
#include "tools/printer_simulator/OutputPattern.hpp"
#include "tools/printer_simulator/RasterPage.hpp"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace printer_sim {

struct SimulatorSettings {
    enum class Line { Loopback, PseudoTerminal };
    Line line = Line::Loopback;
    int port = 0;            // Loopback: 0 takes a free port
    std::string comFolder;   // PseudoTerminal: linked as comFolder/COM<comNumber>
    int comNumber = 1;
    std::string outputPattern = "receipt-%d.bmp";
    std::uint32_t paperWidth = 512;  // dots per line of a VX693
    unsigned dotsPerInch = 180;
    std::uint32_t bytesPerSecond = 0;  // > 0: reads no faster than a line of this rate
};

// Answers the status queries (ready) and the identification queries as a
// VX693 does, through the fake printer, and prints what it receives with a
// RasterPage: every page ended by a cut is written at once as a BMP named
// by the output pattern (page numbers from 1), its folder made when
// missing; Finish writes the page left unfinished.
//
// Thread safety: the pages are decoded and written on the printer's thread;
// every member may be called from any thread.
class Simulator {
public:
    // Receives the lines worth telling a user: pages written, write errors.
    using Report = std::function<void(const std::string& line)>;

    // Starts listening; throws std::runtime_error when the port or the
    // pseudo-terminal cannot be had, std::invalid_argument for a bad pattern.
    explicit Simulator(const SimulatorSettings& settings, Report report = {});
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    ~Simulator();

    // "127.0.0.1:port", or the link dir/COMn.
    [[nodiscard]] std::string Where() const;
    [[nodiscard]] int Port() const { return port_; }
    [[nodiscard]] const std::string& LinkPath() const { return linkPath_; }
    [[nodiscard]] const std::string& TerminalPath() const { return terminalPath_; }

    // Pages ended so far (by a cut, or by Finish), written or not.
    [[nodiscard]] int Pages() const;
    [[nodiscard]] int WriteErrors() const;
    // The files written, in page order.
    [[nodiscard]] std::vector<std::string> Files() const;
    // False when fewer than `count` pages ended within the time.
    [[nodiscard]] bool WaitForPages(int count, int timeoutMs) const;

    // Stops listening and writes the page in progress, if anything was
    // printed on it. Called again, it does nothing.
    void Finish();

private:
    void Received(int connection, std::string_view bytes);
    void Write(const PageImage& page);  // with mutex_ held

    const SimulatorSettings settings_;
    const OutputPattern pattern_;
    const Report report_;
    std::unique_ptr<fake_printer::FakePrinter> printer_;
    int port_ = 0;
    std::string linkPath_, terminalPath_;

    mutable std::mutex mutex_;
    mutable std::condition_variable written_;
    bool stopping_ = false;
    RasterPage page_;
    int connection_ = 0;
    int pages_ = 0;  // numbers given out, written or not
    int writeErrors_ = 0;
    std::vector<std::string> files_;
};

}  // namespace printer_sim
