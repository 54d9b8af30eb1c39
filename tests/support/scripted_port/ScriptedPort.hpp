#pragma once
// The one byte port of the tests that drive a printer without a device: it
// keeps what it takes and what the printer answers in plain members that a
// test sets and reads between the calls of the code under test.

#include "korax/printer/ports/UartBase.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// A UART::Base that runs on the caller's thread and never waits:
// - writes: an open port takes at most `room` bytes a call, and at most the
//   front entry of `writeCounts` while that has entries (each call uses one
//   up); what it takes is appended to `sent` (every link) and `onLink` (the
//   current one). After each plain Write (a query or a command, as opposed to
//   a WriteSome of print data) `answer` is queued on `input`, as a printer
//   answers its queries. With `queriesWhole` only the WriteSome calls are
//   cut: a plain Write goes whole;
// - time, for a test clock that `elapse` moves: each WriteSome costs
//   `writeMs`; each look at Unsent costs `lookMs` and finds `unsent` shorter
//   by `drainPerLook` (a slow device that takes its bytes one look at a
//   time);
// - reads: Read takes from `input`, at most the front entry of `readCounts`
//   while that has entries. ReadAll is the base's (Read, then WaitForInput
//   with the budget left; `onWaitForInput` sees that wait, so a test clock
//   can move by it) unless `readAllInSteps`, where each ReadAll is one step
//   of `steps`: it delivers that step's bytes (an empty step: nothing came)
//   and nothing once the steps are used up, whatever its budget;
// - the link: Open succeeds where `deviceAt` (null: everywhere) says a
//   device answers at the port number, and is recorded in `openedAt`;
//   `dropped` closes the port at its next Read, as a peer that went away is
//   found; Reconnect makes a new link (the bytes after it reach a device
//   that did not get the ones before), and `unsentWhenLost` is what
//   UnsentWhenLost tells of the link it ended;
// - `unsent`: what Unsent reports (bytes taken but not acknowledged);
//   `held`: what Held reports of those (unset: all of them, as the base
//   counts), the bytes not yet on their way to the device;
//   `type`: what GetType reports (0: the base's answer, a serial port).
class ScriptedPort final : public UART::Base {
public:
    explicit ScriptedPort(int portType = 0) : type(portType) {}

    int type;
    bool open = true;
    std::size_t room = SIZE_MAX;
    std::deque<unsigned> writeCounts;
    bool queriesWhole = false;
    std::string sent;
    std::string onLink;
    std::string answer;
    std::string input;
    std::deque<unsigned> readCounts;
    bool readAllInSteps = false;
    std::deque<std::string> steps;
    std::function<void(std::int64_t remainingMs)> onWaitForInput;
    std::function<bool(int portNumber)> deviceAt;
    bool dropped = false;
    std::size_t unsent = 0;
    std::optional<std::size_t> held;
    std::optional<std::size_t> unsentWhenLost;
    std::int64_t writeMs = 0;
    std::size_t drainPerLook = 0;
    std::int64_t lookMs = 0;
    std::function<void(std::int64_t ms)> elapse;

    // What the port was asked for so far.
    std::vector<int> openedAt;  // the port number of each Open
    std::vector<std::string> openedByName;
    int closes = 0;
    int writes = 0;  // Write and WriteSome calls
    int reads = 0;   // Read calls (those of the base's ReadAll too)
    int readAlls = 0;

    // The bytes from now on reach a device that did not get the ones before.
    void Reconnect();

    [[nodiscard]] bool OpenByName(const char* name) override;
    [[nodiscard]] bool Open() override;
    bool Close() override;
    [[nodiscard]] unsigned Write(const void* data, unsigned length) override;
    [[nodiscard]] unsigned WriteSome(const void* data, unsigned length, std::int64_t limitMs) override;
    [[nodiscard]] std::size_t Unsent() override;
    [[nodiscard]] std::size_t Held() override;
    [[nodiscard]] unsigned Read(void* buffer, unsigned length) override;
    [[nodiscard]] unsigned ReadAll(void* buffer, unsigned length, std::int64_t budgetMs) override;
    bool IsClosed() override { return !open; }
    UART::ModemStatus& GetModemStatus(UART::ModemStatus& out) override { return out = {}; }
    int GetType() override { return type != 0 ? type : Base::GetType(); }
    [[nodiscard]] std::optional<std::size_t> UnsentWhenLost(std::uint64_t link) const override {
        return lostLink_ && link == *lostLink_ ? unsentWhenLost : std::nullopt;
    }

protected:
    void WaitForInput(std::int64_t remainingMs) override;

private:
    std::optional<std::uint64_t> lostLink_;  // the link Reconnect ended last
    unsigned Take(const void* data, unsigned length, bool cut);
    void Elapse(std::int64_t ms);
};

}  // namespace test_support
