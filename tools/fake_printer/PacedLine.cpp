#include "tools/fake_printer/PacedLine.hpp"

#include <algorithm>

namespace fake_printer {

PacedLine::Clock::time_point PacedLine::Carry(std::size_t bytes, std::uint32_t bytesPerSecond,
                                              Clock::time_point readAt, bool queued)
{
    const Clock::time_point start = !started_ ? readAt : queued ? free_ : std::max(readAt, free_);
    free_ = start + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(static_cast<double>(bytes) / bytesPerSecond));
    started_ = true;
    return free_;
}

}  // namespace fake_printer
