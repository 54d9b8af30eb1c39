#pragma once

#include "korax/printer/ports/UartBase.hpp"

#include <memory>
#include <string>

namespace platform::serial {
class Device;
class Opener;
}  // namespace platform::serial

namespace UART {

// A serial port: a terminal device in raw mode with the line settings of its
// Parameters. Closed after construction and after Close; deleting an open
// port closes it, which puts back the terminal settings the device had.
//
// Port number n (1 to 99) is the device of "COMn" ($KORAX_COM_DIR/COMn, else
// /dev/ttyS{n-1}). Only terminal character devices are opened, exclusively;
// anything else leaves the port closed.
//
// A device found gone (hung up, removed) while writing or reading closes the
// port; opening it again starts a new link (UART::Base::Link), as does
// opening another device path.
class UART : public Base {
public:
    UART();
    // A port whose devices come from `opener` (which must outlive it).
    explicit UART(platform::serial::Opener& opener);
    ~UART() override;

    // A null name opens the port as Open does. A name that starts with "COM"
    // or a digit sets the port number from its first word (and forgets a
    // device path) and opens that port. Any other name is a device path,
    // kept in devicePath. An open port is closed first.
    [[nodiscard]] bool OpenByName(const char* name) override;
    // Opens the device path when one is set (every later open, after a fault
    // or an idle close, opens it again); else port number 1 to 99, and false
    // for any other number.
    [[nodiscard]] bool Open() override;
    [[nodiscard]] bool Close() override;
    // One write of the whole length within the write time-outs
    // (writeMultiplier * length + writeConstant ms; both 0: no limit).
    [[nodiscard]] unsigned Write(const void* data, unsigned length) override;
    // What the device takes within limitMs (no write time-outs apply).
    [[nodiscard]] unsigned WriteSome(const void* data, unsigned length, std::int64_t limitMs) override;
    // What the line's output queue still holds: bytes that a device going
    // away now would never get.
    [[nodiscard]] std::size_t Unsent() override;
    // What has arrived, up to length; never waits.
    [[nodiscard]] unsigned Read(void* buffer, unsigned length) override;
    [[nodiscard]] bool IsClosed() override;
    [[nodiscard]] ModemStatus& GetModemStatus(ModemStatus& out) override;
    [[nodiscard]] bool SetTimeouts(const Timeouts& timeouts) override;

protected:
    void WaitForInput(std::int64_t remainingMs) override;

private:
    [[nodiscard]] bool OpenPath(const char* path);
    [[nodiscard]] std::int64_t WriteLimitMs(unsigned length) const;
    // Writes what the device takes within limitMs, waiting for room
    // through the clock; the count written.
    [[nodiscard]] unsigned Send(const void* data, unsigned length, std::int64_t limitMs);
    // After a write or read that moved less than asked: a device that has
    // gone away is let go, and the next open starts a new link.
    void CheckDevice();

    platform::serial::Opener& opener_;
    std::unique_ptr<platform::serial::Device> device_;
    std::string openedPath_;  // the device path of the current link
    bool lost_ = true;        // no link yet, or its device went away
};

}  // namespace UART
