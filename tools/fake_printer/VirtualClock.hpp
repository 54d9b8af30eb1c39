#pragma once
// A clock for tests of the printer layer against fake printers, on which a
// silent, slow or stalled printer costs its time-outs in milliseconds.
//
// Its time flows with the system's only while a thread known to the clock
// works on its own (it left a wait because what it waited for came, or has
// not waited yet); while every known thread waits, or was woken by a jump
// and has not waited again, the time stands, so that how late the system
// runs a thread or a printer (a loaded machine) costs no time on the clock,
// and a printer's moments and a port's time-outs keep their order. Nor
// does a thread at work elsewhere (the raster thread between its waits)
// let a late system move the order: the time stands while a fake printer
// is at work (between its Unpark and its Park), so that it answers at the
// moment it meant to; flowing, it reaches the earliest moment someone waits
// for and stands there until that one has looked; and a port whose time-out
// came while an answer its printer wrote before it is still in the kernel
// waits for that answer. It jumps forward whenever nothing can happen before
// the next moment someone waits for:
// - every thread known to the clock is inside one of its waits: a sleep, a
//   wait for a device, a wait on a condition variable, WaitUntil. A thread
//   is known from its first wait on the clock, or from Enlist (a thread that
//   another one starts must be enlisted before it starts working, or the
//   clock could move on while it works); the thread that made the clock is
//   known from the start. A thread in WaitFor whose condition is notified
//   (Notify) works from that moment, while the system has not run it yet
//   and while it takes the condition's mutex back, until it waits again; a
//   notification between its look at what it waits for and its wait makes
//   it look again instead. A known thread busy elsewhere (computing, blocked
//   on a mutex, waiting on something the clock does not see) holds the time
//   to the system's pace, so nothing that thread does is skipped;
// - every fake printer on the clock is parked (Park): it has done all it
//   would do now and waits for input, for a moment of its own, or for
//   nothing;
// - nothing is on its way: what the ports wrote to a line that a parked
//   printer reads, it has read (Wrote, DeviceRead); what a printer wrote to
//   a line that a port waits on, the port has read (DeviceWrote, Read); no
//   port waits for room on a line its printer reads (the room is coming), nor
//   waits at all on a line whose printer hung up (the end is coming). The
//   kernel passes bytes through a pseudo-terminal or a socket later than the
//   write returns; without these counts a jump could pass over an answer on
//   its way.
// The jump goes to the earliest of the moments waited for, so no wait ends
// later than it would have, and each one looks again at what it waits for
// when it ends.
//
// Lines are named as the ports name them (UART::Base::Line): the device
// path they opened, or "host:port<local port" for a TCP connection; a fake
// printer claims the names of its line (Claim) and, on TCP, the address its
// new connections come to (ClaimPrefix).
//
// Thread safety: every member may be called from any thread. The clock must
// outlive every thread's use of it and every printer built on it.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "korax/printer/Clock.hpp"
#include "korax/printer/ClockCondition.hpp"

namespace fake_printer {

class VirtualClock final : public Palvo::Printer::Clock {
public:
    // The moment nothing waits for.
    static constexpr std::int64_t kNever = INT64_MAX;

    VirtualClock();
    ~VirtualClock() override;
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    // --- Clock --------------------------------------------------------
    [[nodiscard]] std::int64_t Now() override;
    void Sleep(std::int64_t milliseconds) override;
    [[nodiscard]] bool AwaitDevice(std::string_view line, bool input, std::int64_t milliseconds, DeviceWait wait) override;
    [[nodiscard]] bool WaitFor(Palvo::Printer::ClockCondition& condition, std::unique_lock<std::mutex>& lock,
                               std::int64_t milliseconds, Palvo::Printer::FunctionRef<bool()> done) override;
    void Notify(Palvo::Printer::ClockCondition& condition) override;
    void Wrote(std::string_view line, std::size_t bytes) override;
    void Read(std::string_view line, std::size_t bytes) override;
    void Enlist(std::thread::id thread) override;
    void Dismiss(std::thread::id thread) override;
    void Lock(std::mutex& mutex) override;

    // Microseconds, the unit of the printers' own moments. Reading the time
    // makes no thread known.
    [[nodiscard]] std::int64_t NowMicros();
    // Waits at most `milliseconds` for `done` (looked at without any lock
    // of the clock's), as a thread of the test: the way a test waits for a
    // printer on this clock. Whether `done` holds.
    [[nodiscard]] bool WaitUntil(const std::function<bool()>& done, std::int64_t milliseconds);
    // How far the clock has jumped so far (ms): a test may check that its
    // waits cost no real time.
    [[nodiscard]] std::int64_t Skipped();

    // --- The fake printers' side --------------------------------------
    // A fake printer on the clock. `wake` is called (under no lock of the
    // printer's) when a jump reaches the moment it is parked for.
    class Device;
    [[nodiscard]] std::unique_ptr<Device> AddDevice(std::function<void()> wake);

    // What a thread that touched the clock holds, so that it leaves the
    // clock when it ends (or finds the clock gone).
    struct Token;

private:
    struct Line {
        std::uint64_t hostOut = 0;   // the ports wrote
        std::uint64_t deviceIn = 0;  // the printer read
        std::uint64_t deviceOut = 0; // the printer wrote
        std::uint64_t hostIn = 0;    // the ports read
        int readers = 0;             // ports waiting for input on it now
        int writers = 0;             // ports waiting for room on it now
        bool hungUp = false;         // its printer hung up on it
    };
    struct DeviceState;
    struct Participant {
        bool waiting = false;
        // Works on its own: the time flows. Neither this nor waiting: woken
        // by a jump (or told to look again) and looking, which costs no time.
        bool working = true;
        std::int64_t deadline = kNever;  // us
        bool leavesAtExit = false;       // its thread holds the token
        std::condition_variable* cv = nullptr;  // WaitFor's, notified on a jump
    };

    [[nodiscard]] std::int64_t NowLocked() const;
    // Mutex held. The earliest moment someone waits for (a thread in its
    // wait or deciding on its end, a parked printer): the time flows up to
    // it and stands there until its owner has looked.
    [[nodiscard]] std::int64_t Limit() const;
    // Mutex held: a printer is at work (not parked), and the time stands.
    [[nodiscard]] bool Held() const;
    // Mutex held: after anything that changes who works, who is held or the
    // limit, the time goes on from where it stands now.
    void Retime();
    // Mutex held: the participant works on its own from now on, or not;
    // Resume: the calling thread's wait is over (it got what it waited for,
    // or its moment came) and it works.
    void Work(Participant& p, bool working);
    void Resume();
    // Mutex held. Makes the calling thread known (unless it was dismissed),
    // so that it leaves the clock when it ends; then it is waiting until
    // `deadline` (us), or no longer. False when a jump it made woke it at
    // once: it looks again without waiting.
    [[nodiscard]] bool Enter(std::int64_t deadline, std::condition_variable* cv = nullptr);
    void Leave();
    void Forget(std::thread::id thread);
    void TryJump();  // mutex held
    // Mutex held: every waiting thread is woken and counts as working until
    // it waits again.
    void Stir();
    [[nodiscard]] bool Quiet() const;
    // The line a name stands for (a claimed alias is its printer's line).
    [[nodiscard]] std::string Key(std::string_view name) const;
    [[nodiscard]] Line& LineOf(std::string_view name);
    [[nodiscard]] const std::string& Canonical(std::string_view name) const;
    [[nodiscard]] const DeviceState* Owner(const std::string& line) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool flowing_ = false;  // someone works and no printer is at work
    std::int64_t offset_ = 0;  // us added to the system's time while it flows
    std::int64_t standing_ = 0;  // the time (us) while it stands; never less while it flows
    std::int64_t limit_ = kNever;  // Limit() as of the last Retime
    int working_ = 0;  // participants that work on their own
    std::int64_t skipped_ = 0;
    std::map<std::thread::id, Participant> participants_;
    // Notify's count per condition variable: a WaitFor notified after its
    // look at `done` does not wait.
    std::map<const std::condition_variable*, std::uint64_t> notifications_;
    std::vector<std::thread::id> dismissed_;  // their waits count for nothing
    std::vector<DeviceState*> devices_;
    std::map<std::string, Line, std::less<>> lines_;
    std::map<std::string, std::string, std::less<>> aliases_;
    std::shared_ptr<Token> token_;

};

class VirtualClock::Device {
public:
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The name of the line the printer reads and writes (a pseudo-terminal's
    // terminal path, a TCP connection's "address<peer port"), and another
    // name the ports may open it by (a pseudo-terminal's link), which from
    // now on stands for this line.
    void Claim(const std::string& line, const std::string& alias = {});
    // TCP: connections come to this address ("host:port"); the lines named
    // after it that no printer claimed yet are connections it has not taken.
    void ClaimPrefix(const std::string& address);
    // The printer lost its line (it hung up, went away, came back on a new
    // one): what was on its way on it counts as arrived.
    void Settle(const std::string& line);
    // Bytes the printer read from, or wrote to, a line.
    void DeviceRead(const std::string& line, std::size_t bytes);
    void DeviceWrote(const std::string& line, std::size_t bytes);

    // The printer has done all it would do now, and waits: for input on
    // `reading` (empty: it reads nothing now), for a new connection
    // (`accepting`), or until `until` (us; kNever: no moment). Unpark when
    // it takes up work again, before it does anything (which also ends a
    // Poke: it is looking now).
    void Park(const std::string& reading, bool accepting, std::int64_t until);
    void Unpark();
    // Something the printer must look at came (a new setting, the stop),
    // and it is told so (its own wake-up): it counts as working until it
    // has looked, so its next Park, which it may have decided on before,
    // is not taken.
    void Poke();

private:
    friend class VirtualClock;
    Device(VirtualClock& clock, DeviceState* state) : clock_(clock), state_(state) {}
    VirtualClock& clock_;
    DeviceState* state_;
};

}  // namespace fake_printer
