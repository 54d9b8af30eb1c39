#include "tools/fake_printer/PacedLine.hpp"

#include <algorithm>

namespace fake_printer {

std::int64_t PacedLine::Carry(std::size_t bytes, std::uint32_t bytesPerSecond, std::int64_t readAtUs, bool queued)
{
    // Kept in fractions of a microsecond, so that a fast line's pieces do
    // not each lose their rounding.
    const double readAt = static_cast<double>(readAtUs);
    const double start = !started_ ? readAt : queued ? free_ : std::max(readAt, free_);
    free_ = start + static_cast<double>(bytes) * 1e6 / bytesPerSecond;
    started_ = true;
    return static_cast<std::int64_t>(free_);
}

}  // namespace fake_printer
