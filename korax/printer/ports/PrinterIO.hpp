#pragma once

#include "korax/printer/ports/Uart.hpp"

namespace Palvo::Printer {

// A serial port whose write keeps trying: up to kWriteAttempts writes of the
// bytes not yet written, with a pause of kRetryPauseMs after each one that
// leaves bytes behind. Used by the serial VX693.
class IO : public UART::UART {
public:
    static constexpr int kWriteAttempts = 8;
    static constexpr int kRetryPauseMs = 5;

    using UART::UART::UART;

    // The total written; stops early when everything went or when the port
    // is found closed after an attempt.
    [[nodiscard]] unsigned Write(const void* data, unsigned length) override;
};

}  // namespace Palvo::Printer
