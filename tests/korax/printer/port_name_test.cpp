#include "korax/printer/ports/PortName.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

namespace port_name_test {

struct NameCase {
    const char* name;
    int number;
};

// Names and the numbers they stand for; the first rows are the documented
// examples of the codec, the rest its edges.
constexpr NameCase kNames[] = {
    {"COM3", 3},
    {"7", 7},
    {"/dev/ttyS1", 2049},
    {"ttyACM0", 2560},   // "tty" is tried first but is not followed by a digit
    {"LPT1", 0},         // no prefix, and the comparison is case-sensitive
    {"com3", 0},
    {"tty5", 2309},
    {"ttyS", 0},         // prefix without digits
    {"COM", 0},
    {"", 0},
    {"COM12", 12},
    {"COM5 rest", 5},
    {"12abc", 12},
    {"usb3", 11 * 256 + 3},
    {"lp2", 0x0C02},
    {"/dev/lp0", 0x0C00},
    {"/dev/COM4", 4},
    {"/dev/", 0},
    {"99999999999999", INT_MAX},
    {"COM99999999999999", INT_MAX},
};

TEST(PortNameToNumber, Table)
{
    for (const NameCase& c : kNames)
        EXPECT_EQ(PortNameToNumber(c.name), c.number) << "name \"" << c.name << '"';
}

TEST(PortNameToNumber, NullNameIsZero)
{
    EXPECT_EQ(PortNameToNumber(nullptr), 0);
}

struct WriteCase {
    int number;
    const char* text;
};

constexpr WriteCase kWrites[] = {
    {0, "0"},
    {3, "COM3"},
    {99, "COM99"},
    {2049, "ttyS1"},
    {0x0C02, "lp2"},
    {2560, "ttyACM0"},
    {5 * 256 + 3, "3"},      // empty row: the number alone
    {16 * 256 + 1, "1"},     // no such row
    {256, "0"},              // empty row 1, number 0
};

TEST(WritePortName, Table)
{
    for (const WriteCase& c : kWrites) {
        std::ostringstream out;
        WritePortName(out, c.number);
        EXPECT_EQ(out.str(), c.text) << "number " << c.number;
    }
}

TEST(PortName, NamesOfEveryPrefixReadBack)
{
    for (int row = 0; row < 16; ++row) {
        if (kPortNamePrefixes[row].empty())
            continue;
        for (int n : {1, 9, 255}) {
            std::ostringstream out;
            WritePortName(out, row * 256 + n);
            EXPECT_EQ(PortNameToNumber(out.str().c_str()), row * 256 + n) << out.str();
        }
    }
}

// A device path is any name that names no port number: neither "COM..."
// nor one starting with a digit.
TEST(IsDevicePath, Table)
{
    const struct {
        const char* name;
        bool path;
    } cases[] = {
        {"/dev/ttyUSB0", true}, {"/dev/ttyS0", true}, {"ttyACM0", true}, {"LPT1", true},
        {"COM3", false},        {"COM", false},       {"3", false},       {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDevicePath(c.name), c.path) << (c.name ? c.name : "null");
}

}  // namespace port_name_test
