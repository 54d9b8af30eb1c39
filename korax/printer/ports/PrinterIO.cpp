#include "korax/printer/ports/PrinterIO.hpp"

#include <chrono>
#include <cstdint>
#include <thread>

namespace Palvo::Printer {

unsigned IO::Write(const void* data, unsigned length)
{
    if (IsClosed())
        return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    unsigned total = 0;
    for (int attempt = 0; attempt < kWriteAttempts && total < length; ++attempt) {
        total += UART::UART::Write(bytes + total, length - total);
        if (total < length)
            std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
        if (IsClosed())
            break;
    }
    return total;
}

}  // namespace Palvo::Printer
