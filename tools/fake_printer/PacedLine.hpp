#pragma once
// The timing of a line of a given byte rate, as the fake printer reads it
// in pieces: a piece takes its length over the rate on the line. It follows
// the piece before back to back when bytes were already waiting as that one
// ended (a line with a queue never pauses between bytes), and it starts when
// it is read when the line had run dry. The printer thread wakes a little
// after each piece has ended; without the first rule every wake-up would
// count as the line standing idle.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace fake_printer {

class PacedLine {
public:
    using Clock = std::chrono::steady_clock;

    // A piece of `bytes` read at `readAt` from a line of `bytesPerSecond`
    // (> 0); `queued`: bytes were waiting when the piece before had arrived.
    // Returns the moment this piece has arrived.
    Clock::time_point Carry(std::size_t bytes, std::uint32_t bytesPerSecond, Clock::time_point readAt,
                            bool queued);
    // The next piece starts when it is read (a new connection).
    void Restart() { started_ = false; }

private:
    Clock::time_point free_{};  // the last piece has arrived then
    bool started_ = false;
};

}  // namespace fake_printer
