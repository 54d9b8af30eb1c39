#pragma once
// The one clock of the printer layer. Every time-out of the ports and of the
// requests to a printer, every time rule of the engine (the idle close, the
// link poll, the ring's growth, the drain's limit, the device wait, the
// frame's wait for a print) and every pause of the output and of the raster
// thread are measured and waited on it.
//
// The system clock reads MillisecondClock and really waits. A test puts a
// clock of its own in place (the printer's constructor, Driver::SetClock,
// Engine::SetClock): one that moves its time on whenever nothing else can
// happen ends every wait of a silent or stalled printer at once. So that
// such a clock never moves past a byte still on its way, the ports tell it
// what they move on which line (the path or address they opened), and wait
// for a device through it.
//
// EngineClock is the handle the engine, a driver and its ports share: the
// clock in it can be replaced at any time, and everyone holding the handle
// follows.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "korax/printer/ClockCondition.hpp"
#include "platform/thread/ThreadSafety.hpp"

namespace Palvo::Printer {

// A borrowed callable, called only while the call that got it runs.
template <class Signature>
class FunctionRef;
template <class R, class... Args>
class FunctionRef<R(Args...)> {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>)
    FunctionRef(F&& f)  // NOLINT: converts like a function pointer
        : object_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* o, Args... args) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<Args>(args)...); }) {}
    [[nodiscard]] R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
    void* object_;
    R (*call_)(void*, Args...);
};

class Clock {
public:
    // Waits on the device itself for at most the milliseconds given (0: a
    // look without waiting); whether it is ready (readable, or writable).
    using DeviceWait = FunctionRef<bool(std::int64_t)>;

    virtual ~Clock() = default;

    // Milliseconds; the origin is arbitrary, only differences count.
    [[nodiscard]] virtual std::int64_t Now() = 0;
    virtual void Sleep(std::int64_t milliseconds) = 0;
    // Waits at most `milliseconds` for the device of `line` to be ready
    // (`input`: for bytes from it, else for room to write); whether it is.
    [[nodiscard]] virtual bool AwaitDevice(std::string_view line, bool input, std::int64_t milliseconds, DeviceWait wait) = 0;
    // Waits at most `milliseconds` for `done`, looked at with `lock` held;
    // Notify(condition) by the one who makes it true, after making it true,
    // ends the wait as soon as the clock allows. Whether `done` holds.
    [[nodiscard]] virtual bool WaitFor(ClockCondition& condition, std::unique_lock<std::mutex>& lock,
                                       std::int64_t milliseconds, FunctionRef<bool()> done) = 0;
    // Wakes every thread in WaitFor on `condition`. A clock that moves on
    // when everyone waits counts them as running from here until they wait
    // again, and a wait that is about to begin looks at its `done` again.
    virtual void Notify(ClockCondition& condition) { Native(condition).notify_all(); }
    // Bytes a port wrote to, or read from, the device of `line`.
    virtual void Wrote(std::string_view /*line*/, std::size_t /*bytes*/) {}
    virtual void Read(std::string_view /*line*/, std::size_t /*bytes*/) {}
    // Another thread that waits on this clock from now on (the raster
    // thread, once it serves an engine on it), or no longer. A clock that
    // moves its time on when everyone waits must know a thread before that
    // thread's first wait, or it could move on while the thread works.
    virtual void Enlist(std::thread::id /*thread*/) {}
    virtual void Dismiss(std::thread::id /*thread*/) {}
    // Takes a mutex that its holder may keep across a wait on this clock
    // (the device mutex over a request, the raster thread's over a tick):
    // a clock that moves on when everyone waits counts the taker as waiting
    // (for a moment at a time: it cannot see the holder let go), so that a
    // thread blocked on the mutex does not hold it up.
    virtual void Lock(std::mutex& mutex) { mutex.lock(); }

    // MillisecondClock, and real waits.
    [[nodiscard]] static Clock& System();

protected:
    // The condition variable itself, for a clock's own WaitFor and Notify.
    [[nodiscard]] static std::condition_variable& Native(ClockCondition& condition) { return condition.cv_; }
};

class EngineClock {
public:
    EngineClock() = default;
    EngineClock(const EngineClock&) = delete;
    EngineClock& operator=(const EngineClock&) = delete;

    // Null puts back the system clock. The clock must outlive its use.
    void Set(Clock* clock) { clock_.store(clock ? clock : &Clock::System(), std::memory_order_release); }
    [[nodiscard]] Clock& Get() const { return *clock_.load(std::memory_order_acquire); }

    [[nodiscard]] std::int64_t Now() const { return Get().Now(); }
    void Sleep(std::int64_t milliseconds) const {
        if (milliseconds > 0) Get().Sleep(milliseconds);
    }
    [[nodiscard]] bool AwaitDevice(std::string_view line, bool input, std::int64_t milliseconds, Clock::DeviceWait wait) const {
        return Get().AwaitDevice(line, input, std::max<std::int64_t>(milliseconds, 0), wait);
    }
    void Wrote(std::string_view line, std::size_t bytes) const {
        if (bytes > 0) Get().Wrote(line, bytes);
    }
    void Read(std::string_view line, std::size_t bytes) const {
        if (bytes > 0) Get().Read(line, bytes);
    }

    // Clock::Lock, on an annotated mutex only, so that the analysis sees
    // every mutex taken this way as held (it cannot look into the virtual
    // call that takes it).
    void Lock(platform::Mutex& mutex) const ACQUIRE(mutex) NO_THREAD_SAFETY_ANALYSIS { Get().Lock(mutex.Native()); }

    // Clock::WaitFor and Clock::Notify.
    [[nodiscard]] bool WaitFor(ClockCondition& condition, std::unique_lock<std::mutex>& lock, std::int64_t milliseconds,
                               FunctionRef<bool()> done) const {
        return Get().WaitFor(condition, lock, std::max<std::int64_t>(milliseconds, 0), done);
    }
    void Notify(ClockCondition& condition) const { Get().Notify(condition); }

    // The handle of the system clock, for ports that belong to no driver.
    [[nodiscard]] static const EngineClock& System();

private:
    std::atomic<Clock*> clock_{&Clock::System()};
};

}  // namespace Palvo::Printer
