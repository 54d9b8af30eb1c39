/*
 * Converts port names to numbers (prefix index times 256 plus the trailing decimal) and back,
 * using kPortNamePrefixes.
 */
#include "korax/printer/ports/PortName.hpp"

#include <climits>
#include <ostream>

namespace {

[[nodiscard]] bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The value of the decimal digits at the start of text, saturated at INT_MAX.
[[nodiscard]] int LeadingValue(std::string_view text)
{
    long long value = 0;
    for (char c : text) {
        if (!IsDigit(c))
            break;
        value = value * 10 + (c - '0');
        // Checked after every digit, so the value stays below 10 * INT_MAX + 9 and the long long
        // cannot overflow.
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

}  // namespace

int PortNameToNumber(const char* name)
{
    if (name == nullptr || *name == '\0')
        return 0;
    std::string_view text(name);
    if (IsDigit(text.front()))
        return LeadingValue(text);
    if (text.starts_with("/dev/"))
        text.remove_prefix(5);
    for (int index = 0; index < 16; ++index) {
        const std::string_view prefix = kPortNamePrefixes[index];
        // For "ttyACM0", "tty" fails because 'A' follows it, then "ttyACM" matches with '0' after
        // it, giving 10 * 256 + 0 = 2560.
        if (prefix.empty() || !text.starts_with(prefix) || text.size() == prefix.size()
            || !IsDigit(text[prefix.size()]))
            continue;
        // Row 15 plus a saturated value would pass INT_MAX, hence the long long and the clamp.
        const long long number = index * 256LL + LeadingValue(text.substr(prefix.size()));
        return number > INT_MAX ? INT_MAX : static_cast<int>(number);
    }
    return 0;
}

bool IsDevicePath(const char* name)
{
    if (name == nullptr || *name == '\0')
        return false;
    const std::string_view text(name);
    return !text.starts_with("COM") && !IsDigit(text.front());
}

void WritePortName(std::ostream& out, int number)
{
    const int row = number / 256;
    // The number != 0 test writes 0 as "0", not "COM0".
    if (number != 0 && row >= 0 && row < 16)
        out << kPortNamePrefixes[row];
    out << number % 256;
}
