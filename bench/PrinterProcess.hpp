#pragma once
// The printer of the print benchmarks, in a child process of its own, so
// that the host's CPU time is the library's alone: a fake VX693, VX478 or
// VX462 on a loopback TCP port or a pseudo-terminal, optionally on a line
// of a given byte rate, that reports each cut when the cut's last byte has
// arrived.
//
// Fork it before anything starts a thread (before the library is loaded).


#include <sys/types.h>

#include <cstdint>
#include <string>

namespace kx_bench {

enum class PrinterModel { VX693, VX478, VX462 };
enum class PrinterLine { Loopback, PseudoTerminal };

// One cut seen by the printer. Times are CLOCK_MONOTONIC nanoseconds, the
// clock of std::chrono::steady_clock, shared by both processes.
struct CutSeen {
    std::int64_t atNs = 0;          // the piece holding the cut's last byte arrived
    std::uint64_t bytes = 0;        // bytes received so far, the cut included
    std::int64_t rowsDoneNs = 0;    // the last piece before the cut's own piece
    std::uint64_t cutPieceBytes = 0;  // size of the piece that held the cut
    // When the line began to carry the first byte after the cut before
    // (the piece's arrival less its time on a paced line).
    std::int64_t firstByteNs = 0;
};

class PrinterProcess {
public:
    // comFolder: the folder of the COM3 link (pseudo-terminal only).
    // bytesPerSecond 0: as fast as the host writes. Throws
    // std::runtime_error when the child cannot be started or is not ready.
    PrinterProcess(PrinterModel model, PrinterLine line, std::uint32_t bytesPerSecond,
                   const std::string& comFolder);
    PrinterProcess(const PrinterProcess&) = delete;
    PrinterProcess& operator=(const PrinterProcess&) = delete;
    // Ends the child and waits for it.
    ~PrinterProcess();

    int Port() const { return port_; }
    // The line's rate from now on (0: unpaced); false when the child is gone.
    bool SetRate(std::uint32_t bytesPerSecond);
    // The next cut; false when none came within the time.
    bool NextCut(CutSeen& cut, int timeoutMs);

private:
    void Stop();

    pid_t child_ = -1;
    int events_ = -1;   // reads the child's reports
    int control_ = -1;  // closed to stop the child
    int port_ = 0;
};

}  // namespace kx_bench
