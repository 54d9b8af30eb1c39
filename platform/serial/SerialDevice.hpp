#pragma once

#include "platform/serial/LineSettings.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::serial {

struct ModemLines {
    bool dsr = false;
    bool cts = false;
};

// An open serial device. Destroying it puts back the terminal settings the
// device had when it was opened, releases the exclusive hold and closes it.
class Device {
public:
    virtual ~Device() = default;

    // Applies raw mode with the given line settings; DTR is lowered, and RTS
    // too unless RTS/CTS flow control drives it. False when the settings
    // could not be applied.
    [[nodiscard]] virtual bool Configure(const LineSettings& settings) = 0;
    // Writes as much as the device takes within limitMs milliseconds
    // (limitMs < 0: no limit); the count written.
    [[nodiscard]] virtual std::size_t Write(const void* data, std::size_t length, std::int64_t limitMs) = 0;
    // Reads what has arrived, never waiting; the count read.
    [[nodiscard]] virtual std::size_t Read(void* buffer, std::size_t length) = 0;
    // Bytes waiting in the input queue.
    [[nodiscard]] virtual std::size_t Pending() = 0;
    // Bytes written that still wait in the output queue, not yet sent down
    // the line; 0 when the device cannot tell (a pseudo-terminal).
    [[nodiscard]] virtual std::size_t Queued() = 0;
    // Waits at most timeoutMs for input; true when some is waiting.
    [[nodiscard]] virtual bool WaitReadable(std::int64_t timeoutMs) = 0;
    // Waits at most timeoutMs for room to write; true when there is some
    // (or the device has gone away, which the next write tells).
    [[nodiscard]] virtual bool WaitWritable(std::int64_t timeoutMs) = 0;
    // DSR and CTS; both off when the device cannot tell (a pseudo-terminal).
    [[nodiscard]] virtual ModemLines Modem() = 0;
    // True once the device has gone away (the line was hung up, the device
    // removed): nothing written reaches it any more, and only opening the
    // path again can find it back.
    [[nodiscard]] virtual bool HungUp() = 0;
};

// Opens serial devices by path. The system opener is the only one in
// production; tests hand their own to the ports to inject faults.
class Opener {
public:
    virtual ~Opener() = default;
    // Null when the path names no terminal character device, the device is
    // held by someone else, or it cannot be opened.
    [[nodiscard]] virtual std::unique_ptr<Device> Open(const std::string& path) = 0;
};

// Opens terminal character devices only, with O_NOCTTY and non-blocking
// I/O, and holds them exclusively (flock and TIOCEXCL). A path that names a
// regular file, a directory, a FIFO or a character device that is not a
// terminal is refused before anything is written to it.
[[nodiscard]] Opener& SystemOpener();

}  // namespace platform::serial
