#pragma once

#include <cstdint>

// Milliseconds of the system's monotonic clock. Every time-out of the ports
// and transactions is measured with it, and the engine's time rules with the
// engine's own clock (EngineClock), which reads this one unless a test sets
// its own; the origin is arbitrary, only differences count.
std::int64_t MillisecondClock();

// Tests only: the source MillisecondClock reads from now on (null: the
// system's monotonic clock again), so that a port's or a transaction's
// time-out can be measured on a clock the test moves (an engine's rules take
// theirs from Engine::SetClock). Returns the source it replaces.
using MillisecondClockSource = std::int64_t (*)();
MillisecondClockSource SetMillisecondClockSource(MillisecondClockSource source);
