#pragma once

#include "korax/printer/Clock.hpp"
#include "korax/printer/ports/UartParameters.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace UART {

// Port types reported by Base::GetType.
inline constexpr int kTypeSerial = 1;
inline constexpr int kTypeNetwork = 2;

// The byte port through which a printer driver talks to its printer.
//
// Failures are results, never exceptions: a closed port moves 0 bytes, a
// device that cannot be opened leaves the port closed and Open returns false.
// A port is used by one thread at a time; the port classes take no lock.
class Base : public Parameters {
public:
    Base() = default;
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;
    virtual ~Base() = default;

    [[nodiscard]] virtual bool OpenByName(const char* name) = 0;
    [[nodiscard]] virtual bool Open() = 0;
    [[nodiscard]] virtual bool Close() = 0;

    // Writes until every byte went or more than budgetMs have passed since
    // the start; returns the count written. Nothing is tried for length 0.
    [[nodiscard]] virtual unsigned WriteAll(const void* data, unsigned length, std::int64_t budgetMs);
    // One write; the count written (0 when closed).
    [[nodiscard]] virtual unsigned Write(const void* data, unsigned length) = 0;
    // Writes what the port takes within about limitMs, never waiting longer
    // (0: what it takes at once); the count written. A port that finds its
    // device gone closes. The base makes one Write.
    [[nodiscard]] virtual unsigned WriteSome(const void* data, unsigned length, std::int64_t limitMs);
    // Bytes the port took that have not reached the device yet; 0 when the
    // port cannot tell. A port that finds its connection failed closes.
    [[nodiscard]] virtual std::size_t Unsent();
    // Of those, the bytes still held on this side, not yet on their way to
    // the device (a socket's bytes the peer's full window keeps back); the
    // rest are at most what the device's own buffer holds. The base: all
    // of them (Unsent).
    [[nodiscard]] virtual std::size_t Held();
    // Reads until length bytes arrived or more than budgetMs have passed
    // since the start; returns the count read. Nothing is tried for length 0.
    [[nodiscard]] virtual unsigned ReadAll(void* buffer, unsigned length, std::int64_t budgetMs);
    // One read of what has arrived, never waiting; the count read.
    [[nodiscard]] virtual unsigned Read(void* buffer, unsigned length) = 0;

    [[nodiscard]] virtual bool IsClosed() = 0;
    [[nodiscard]] virtual bool IsOpen();
    [[nodiscard]] virtual ModemStatus& GetModemStatus(ModemStatus& out) = 0;
    virtual void Flush();
    [[nodiscard]] virtual bool SetTimeouts(const Timeouts& timeouts);
    [[nodiscard]] virtual Timeouts GetTimeouts();
    [[nodiscard]] virtual int GetType();

    // Changes each time that the bytes written from now on reach a device
    // that did not receive the ones before (a new TCP connection, a serial
    // device opened again after it went away, another device path): what
    // was cut short on the old link is not continued on the new one.
    [[nodiscard]] std::uint64_t Link() const { return link_; }
    // Changes with each open that succeeded (a new connection, the device
    // opened again), also one that continues the link: a peer may keep or
    // throw away what it acknowledged and had not read on the one before.
    [[nodiscard]] std::uint64_t Opened() const { return opened_; }
    // Of the bytes written on `link`, which was lost, those the device had
    // not taken when it went, when the port knows it (a socket knows what its
    // peer acknowledged, also after a reset); nothing when it cannot tell (a
    // serial line's queue goes with its device) or `link` is not the one
    // lost last. What the device took and then threw away (a printer that
    // reset with its buffer full) no port can tell.
    [[nodiscard]] virtual std::optional<std::size_t> UnsentWhenLost(std::uint64_t link) const;

    // The clock of the port's time-outs and waits: the system clock unless
    // its driver shares its own (Driver::Time), which must outlive the port.
    void SetClock(const Palvo::Printer::EngineClock& clock) { clock_ = &clock; }
    [[nodiscard]] const Palvo::Printer::EngineClock& Time() const { return *clock_; }
    // The device the port has open, as the clock knows the line: its path,
    // or the connection's address; empty while closed.
    [[nodiscard]] const std::string& Line() const { return line_; }

protected:
    void NewLink() { ++link_; }
    void NewOpen() { ++opened_; }
    void SetLine(std::string line) { line_ = std::move(line); }

    // Called by ReadAll after a read that brought nothing, with the time left
    // of its budget. A port that can wait for input without spinning (a
    // descriptor it can poll) waits here at most that long, through its
    // clock; the base returns at once, so ReadAll keeps polling.
    virtual void WaitForInput(std::int64_t remainingMs);

private:
    std::uint64_t link_ = 0;
    std::uint64_t opened_ = 0;
    const Palvo::Printer::EngineClock* clock_ = &Palvo::Printer::EngineClock::System();
    std::string line_;
};

}  // namespace UART
