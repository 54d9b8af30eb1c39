#pragma once

#include <cstdint>

// Milliseconds of the system's monotonic clock. Every time-out and idle time
// of the printer layer (port budgets, transactions, the raster thread's idle
// rules) is measured with it; the origin is arbitrary, only differences count.
std::int64_t MillisecondClock();

// Tests only: the source MillisecondClock reads from now on (null: the
// system's monotonic clock again), so that a time-out can be measured on a
// clock the test moves. Returns the source it replaces.
using MillisecondClockSource = std::int64_t (*)();
MillisecondClockSource SetMillisecondClockSource(MillisecondClockSource source);
