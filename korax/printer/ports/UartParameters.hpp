#pragma once

#include <cstdint>
#include <string>

namespace UART {

// Communication time-outs in milliseconds, with the meaning of the classic
// serial-port time-outs. A read interval of -1 means that a read returns at
// once with what has arrived. A write may take up to
// writeMultiplier * length + writeConstant milliseconds; both 0 means no limit.
struct Timeouts {
    std::int64_t readInterval = -1;
    std::int64_t readMultiplier = 0;
    std::int64_t readConstant = 0;
    std::int64_t writeMultiplier = 2;
    std::int32_t writeConstant = 50;

    [[nodiscard]] friend bool operator==(const Timeouts&, const Timeouts&) = default;
};

// Flow-control choices of Parameters::flowControl.
inline constexpr int kFlowNone = 0;
inline constexpr int kFlowXonXoff = 1;
inline constexpr int kFlowRtsCts = 2;

// Settings shared by every port. A port number is a prefix index times 256
// plus the number after the prefix (see PortName.hpp): 3 is COM3. A serial
// port named by a device path keeps it in devicePath, and every open of the
// port opens that path; empty, the port number names the device. Changes
// take effect at the next open; time-outs also at once when open.
struct Parameters {
    int portNumber = 1;
    std::string devicePath;
    int baudRate = 115200;
    int dataBits = 8;
    int stopBits = 1;     // 1 one stop bit; 2 two stop bits
    int parity = 0;       // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int flowControl = kFlowRtsCts;
    Timeouts timeouts;
};

// The modem lines a port reports: 1 when the line is on, else 0.
struct ModemStatus {
    std::uint8_t dsr = 0;
    std::uint8_t cts = 0;
    std::uint8_t reserved[2] = {0, 0};
};
static_assert(sizeof(ModemStatus) == 4, "the modem status record is four bytes");

}  // namespace UART
