#include "korax/printer/MillisecondClock.hpp"

#include <ctime>

std::int64_t MillisecondClock()
{
    timespec now{};
    // CLOCK_MONOTONIC never fails on Linux for a valid pointer.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
