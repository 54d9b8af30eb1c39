#pragma once
// The timing of a line of a given byte rate, as the fake printer reads it
// in pieces: a piece takes its length over the rate on the line. It follows
// the piece before back to back when bytes were already waiting as that one
// ended (a line with a queue never pauses between bytes), and it starts when
// it is read when the line had run dry. The printer thread wakes a little
// after each piece has ended; without the first rule every wake-up would
// count as the line standing idle.

#include <cstddef>
#include <cstdint>

namespace fake_printer {

class PacedLine {
public:
    // A piece of `bytes` read at `readAtUs` (microseconds) from a line of
    // `bytesPerSecond` (> 0); `queued`: bytes were waiting when the piece
    // before had arrived. Returns the moment this piece has arrived (us).
    [[nodiscard]] std::int64_t Carry(std::size_t bytes, std::uint32_t bytesPerSecond, std::int64_t readAtUs, bool queued);
    // The next piece starts when it is read (a new connection).
    void Restart() { started_ = false; }

private:
    double free_ = 0;  // us: the last piece has arrived then
    bool started_ = false;
};

}  // namespace fake_printer
