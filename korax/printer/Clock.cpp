/*
 * Supplies the real-time clock behind Clock::System and the shared handle behind
 * EngineClock::System. SystemClock reads MillisecondClock, sleeps the calling thread, passes
 * device waits straight to the port's own wait, and waits on the condition's native variable. Both
 * objects are built once into static storage.
 */
#include "korax/printer/Clock.hpp"

#include <new>
#include <thread>

#include "korax/printer/MillisecondClock.hpp"

namespace Palvo::Printer {

namespace {

class SystemClock final : public Clock {
public:
    [[nodiscard]] std::int64_t Now() override { return MillisecondClock(); }
    void Sleep(std::int64_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    [[nodiscard]] bool AwaitDevice(std::string_view, bool, std::int64_t milliseconds, DeviceWait wait) override {
        // The line and direction are ignored: a real clock keeps no count of who waits.
        return wait(milliseconds);
    }
    [[nodiscard]] bool WaitFor(ClockCondition& condition, std::unique_lock<std::mutex>& lock, std::int64_t milliseconds,
                 FunctionRef<bool()> done) override {
        // The predicate is checked again on each wake-up, so a spurious wake does not end the wait
        // early; the result is done's value when the wait ends.
        return Native(condition).wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return done(); });
    }
};

}  // namespace

// Neither is ever destroyed: the raster thread of a library being unloaded
// may still wait after the exit handlers have begun.
Clock& Clock::System() {
    alignas(SystemClock) static unsigned char storage[sizeof(SystemClock)];
    // Placement new registers no destructor, so the object outlives the exit handlers.
    static Clock* const clock = new (storage) SystemClock;
    return *clock;
}

const EngineClock& EngineClock::System() {
    alignas(EngineClock) static unsigned char storage[sizeof(EngineClock)];
    static const EngineClock* const handle = new (storage) EngineClock;
    return *handle;
}

}  // namespace Palvo::Printer
