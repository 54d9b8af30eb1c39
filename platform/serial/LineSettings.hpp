#pragma once

#include <termios.h>

namespace platform::serial {

// Line settings of a serial device, with the classic port codes:
// stopBits 2 means two stop bits (anything else one); parity 0 none, 1 odd,
// 2 even, 3 mark, 4 space; flowControl 0 none, 1 XON/XOFF, 2 RTS/CTS.
struct LineSettings {
    int baudRate = 115200;
    int dataBits = 8;
    int stopBits = 1;
    int parity = 0;
    int flowControl = 0;
};

// The raw terminal settings for a device whose current settings are
// `current`: no echo, no canonical input, no output processing, no character
// translation; CLOCAL and CREAD on; reads return at once (VMIN 0, VTIME 0).
// The input parity check (INPCK) is kept as the device had it. A baud rate
// the system has no code for keeps the device's current speed.
[[nodiscard]] termios RawSettings(const termios& current, const LineSettings& settings);

// The system speed code of a baud rate; B0 when there is none.
[[nodiscard]] speed_t SpeedCode(int baudRate);

}  // namespace platform::serial
