#pragma once
// A clock for tests that drive the printer layer without devices: its time
// is a number the test sets or moves, and the layer's own waits move it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>

#include "korax/printer/Clock.hpp"

namespace test_support {

// Now() is `now`. With Moves::kOnSleep a sleep or a wait moves `now` by its
// whole length at once (a device wait looks at the device before and after);
// with Moves::kByTest a sleep really sleeps that long and `now` moves only
// when the test moves it, so that a rule runs when the test says.
class ManualClock final : public Palvo::Printer::Clock {
public:
    enum class Moves { kOnSleep, kByTest };
    explicit ManualClock(Moves moves = Moves::kOnSleep, std::int64_t start = 0) : now(start), moves_(moves) {}

    std::atomic<std::int64_t> now;

    std::int64_t Now() override { return now.load(); }
    void Sleep(std::int64_t milliseconds) override {
        if (moves_ == Moves::kOnSleep)
            now += milliseconds;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    bool AwaitDevice(std::string_view, bool, std::int64_t milliseconds, DeviceWait wait) override {
        if (wait(0)) return true;
        Sleep(milliseconds);
        return wait(0);
    }
    bool WaitFor(Palvo::Printer::ClockCondition&, std::unique_lock<std::mutex>& lock, std::int64_t milliseconds,
                 Palvo::Printer::FunctionRef<bool()> done) override {
        if (done()) return true;
        lock.unlock();
        Sleep(milliseconds);
        lock.lock();
        return done();
    }

private:
    const Moves moves_;
};

}  // namespace test_support
