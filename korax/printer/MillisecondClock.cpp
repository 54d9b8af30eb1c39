#include "korax/printer/MillisecondClock.hpp"

#include <atomic>
#include <ctime>

namespace {

std::int64_t MonotonicMilliseconds()
{
    timespec now{};
    // CLOCK_MONOTONIC never fails on Linux for a valid pointer.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Constant-initialised, so that it is in force before any static object of
// the library asks for the time.
constinit std::atomic<MillisecondClockSource> source{&MonotonicMilliseconds};

}  // namespace

std::int64_t MillisecondClock()
{
    return source.load(std::memory_order_acquire)();
}

MillisecondClockSource SetMillisecondClockSource(MillisecondClockSource replacement)
{
    return source.exchange(replacement ? replacement : &MonotonicMilliseconds, std::memory_order_acq_rel);
}
