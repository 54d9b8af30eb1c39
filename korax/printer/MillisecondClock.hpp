#pragma once

#include <cstdint>

// Milliseconds of the system's monotonic clock. Every time-out and idle time
// of the printer layer (port budgets, transactions, the raster thread's idle
// rules) is measured with it; the origin is arbitrary, only differences count.
std::int64_t MillisecondClock();
