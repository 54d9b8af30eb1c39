/*
 * Retries a serial write until every byte is out, the attempts run out, or the port closes.
 */
#include "korax/printer/ports/PrinterIO.hpp"

#include <cstdint>

namespace Palvo::Printer {

unsigned IO::Write(const void* data, unsigned length)
{
    if (IsClosed())
        return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    unsigned total = 0;
    for (int attempt = 0; attempt < kWriteAttempts && total < length; ++attempt) {
        // Each attempt passes only the bytes after total, so no byte is sent twice.
        total += UART::UART::Write(bytes + total, length - total);
        if (total < length)
            Time().Sleep(kRetryPauseMs);
        if (IsClosed())
            break;
    }
    return total;
}

}  // namespace Palvo::Printer
