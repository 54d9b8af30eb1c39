/*
 * Default port behaviour: WriteAll and ReadAll repeat the derived Write and Read against the
 * port's clock, and the other methods answer as a port that cannot tell more.
 */
#include "korax/printer/ports/UartBase.hpp"

namespace UART {

unsigned Base::WriteAll(const void* data, unsigned length, std::int64_t budgetMs)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::int64_t start = Time().Now();
    unsigned moved = 0;
    while (moved < length) {
        // The budget is checked only after each write, so any nonzero length gets at least one
        // try.
        moved += Write(bytes + moved, length - moved);
        if (Time().Now() - start > budgetMs)
            break;
    }
    return moved;
}

unsigned Base::ReadAll(void* buffer, unsigned length, std::int64_t budgetMs)
{
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    const std::int64_t start = Time().Now();
    unsigned moved = 0;
    while (moved < length) {
        const unsigned got = Read(bytes + moved, length - moved);
        moved += got;
        const std::int64_t elapsed = Time().Now() - start;
        if (elapsed > budgetMs)
            break;
        // Elapsed is at most budgetMs here, so the wait is at least 1 ms: with budget 100 and 100
        // elapsed it waits 1 ms, then 101 > 100 ends the loop.
        if (got == 0)
            WaitForInput(budgetMs - elapsed + 1);
    }
    return moved;
}

unsigned Base::WriteSome(const void* data, unsigned length, std::int64_t)
{
    return length == 0 ? 0 : Write(data, length);
}

std::size_t Base::Unsent()
{
    return 0;
}

std::size_t Base::Held()
{
    return Unsent();
}

std::optional<std::size_t> Base::UnsentWhenLost(std::uint64_t) const
{
    return std::nullopt;
}

bool Base::IsOpen()
{
    return !IsClosed();
}

void Base::Flush() {}

bool Base::SetTimeouts(const Timeouts& t)
{
    timeouts = t;
    return true;
}

Timeouts Base::GetTimeouts()
{
    return timeouts;
}

int Base::GetType()
{
    return kTypeSerial;
}

void Base::WaitForInput(std::int64_t) {}

}  // namespace UART
