#pragma once
// The one clock and sleeper of the engine's time rules: the idle close, the
// link poll, the ring's growth, the limit of a drain, the device wait and
// every pause and bounded wait of the output. MillisecondClock and a real
// sleep unless a test puts its own in place; a test sleeper that moves its
// clock makes every rule run on that clock without waiting.
//
// A wait that something can end early (rows rendered, the output caught
// up, the device took bytes) is a condition-variable wait on the real
// sleeper; with a test sleeper it becomes that sleep, the lock released
// meanwhile, and the condition is looked at again after it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "korax/printer/MillisecondClock.hpp"

namespace Palvo::Printer {

class EngineClock {
public:
    using NowFunction = std::int64_t (*)();
    using SleepFunction = void (*)(std::int64_t milliseconds);

    static void RealSleep(std::int64_t milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    std::int64_t Now() const { return now_.load(std::memory_order_acquire)(); }
    void Sleep(std::int64_t milliseconds) const {
        if (milliseconds > 0) sleep_.load(std::memory_order_acquire)(milliseconds);
    }
    // Waits at most `milliseconds` for `done`, with `lock` held around each
    // look at it; whether it holds.
    template <class Lock, class Done>
    bool WaitFor(std::condition_variable& cv, Lock& lock, std::int64_t milliseconds, Done done) const {
        const SleepFunction sleep = sleep_.load(std::memory_order_acquire);
        if (sleep == &RealSleep) return cv.wait_for(lock, std::chrono::milliseconds(milliseconds), done);
        if (done()) return true;
        lock.unlock();
        Sleep(milliseconds);
        lock.lock();
        return done();
    }

    // Null puts back the real clock or sleeper.
    void Set(NowFunction now, SleepFunction sleep) {
        now_.store(now ? now : &MillisecondClock, std::memory_order_release);
        sleep_.store(sleep ? sleep : &RealSleep, std::memory_order_release);
    }

private:
    std::atomic<NowFunction> now_{&MillisecondClock};
    std::atomic<SleepFunction> sleep_{&RealSleep};
};

}  // namespace Palvo::Printer
