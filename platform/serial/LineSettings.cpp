/*
 * Builds termios settings for a serial line. It starts from the device's current settings and
 * applies cfmakeraw. Then it sets character size, stop bits, parity, flow control, read timing and
 * speed, clearing each group's bits before setting them so nothing of the old setting remains.
 * SpeedCode looks the baud rate up in kSpeeds, and RawSettings changes the speed only when a code
 * is found.
 */
#include "platform/serial/LineSettings.hpp"

namespace platform::serial {

namespace {

struct SpeedRow {
    int baud;
    speed_t code;
};

// Rates of termios(3) and the Linux extensions, in increasing order.
constexpr SpeedRow kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
    {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
    {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000},
    {4000000, B4000000},
};

constexpr unsigned char kXon = 0x11;
constexpr unsigned char kXoff = 0x13;

}  // namespace

speed_t SpeedCode(int baudRate)
{
    for (const SpeedRow& row : kSpeeds)
        if (row.baud == baudRate)
            return row.code;
    // B0 marks "no code"; RawSettings then leaves the speed as it was.
    return B0;
}

termios RawSettings(const termios& current, const LineSettings& s)
{
    termios t = current;
    cfmakeraw(&t);
    // cfmakeraw clears INPCK; this puts back the device's own bit.
    t.c_iflag = (t.c_iflag & ~INPCK) | (current.c_iflag & INPCK);
    t.c_cflag |= CLOCAL | CREAD;

    t.c_cflag &= ~CSIZE;
    switch (s.dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    // Any other count, 9 for instance, gives 8 data bits.
    default: t.c_cflag |= CS8; break;
    }

    t.c_cflag &= ~CSTOPB;
    if (s.stopBits == 2)
        t.c_cflag |= CSTOPB;

    // With PARENB, CMSPAR makes the parity bit fixed: set when PARODD is on (mark, code 3) and
    // clear when it is off (space, code 4).
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (s.parity) {
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
    case 3: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 4: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }

    t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (s.flowControl == 2)
        t.c_cflag |= CRTSCTS;
    if (s.flowControl == 1) {
        t.c_iflag |= IXON | IXOFF;
        t.c_cc[VSTART] = kXon;
        t.c_cc[VSTOP] = kXoff;
    }

    // With both at 0, a read returns at once with whatever has arrived, possibly nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;

    const speed_t speed = SpeedCode(s.baudRate);
    if (speed != B0) {
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
    }
    return t;
}

}  // namespace platform::serial
