#pragma once

#include <cstdint>

// Milliseconds of the system's monotonic clock; the origin is arbitrary,
// only differences count. The system clock of the printer layer
// (Clock::System, Clock.hpp) reads it; every time rule reads that clock.
[[nodiscard]] std::int64_t MillisecondClock();
