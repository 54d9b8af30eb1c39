#pragma once

#include <iosfwd>
#include <string_view>

// The codec between port names and port numbers. A port number is the index
// of a name prefix times 256 plus the number written after the prefix:
// "COM3" is 3, "ttyS1" is 8 * 256 + 1 = 2049, "lp2" is 12 * 256 + 2.

// Prefix of each index; an empty row has no prefix.
inline constexpr std::string_view kPortNamePrefixes[16] = {
    "COM",     //  0
    "", "", "", "", "", "", "",  // 1 - 7
    "ttyS",    //  8
    "tty",     //  9
    "ttyACM",  // 10
    "usb",     // 11
    "lp",      // 12
    "", "", "",  // 13 - 15
};

// 0 for a null or empty name. A name that starts with a decimal digit gives
// the value of its leading digits. Otherwise a leading "/dev/" is skipped and
// the first prefix (in index order) that the name starts with and that is
// followed directly by a digit gives index * 256 + the value of those digits;
// no such prefix gives 0. The comparison is case-sensitive. Values too large
// for an int saturate, so they never name a port that can be opened.
[[nodiscard]] int PortNameToNumber(const char* name);

// A port name that is a device path: neither null nor empty, and starting
// neither with "COM" nor with a decimal digit (those name a port number).
[[nodiscard]] bool IsDevicePath(const char* name);

// Writes the prefix of row number / 256 (when the row exists and is not
// empty) followed by number mod 256 in decimal; 0 is written as "0".
void WritePortName(std::ostream& out, int number);
