/*
 * Strict parsers for dotted IPv4 text and for port text, each returning nothing on bad or
 * out-of-range input.
 */
#include "platform/net/Address.hpp"

#include <arpa/inet.h>

namespace platform::net {

std::optional<std::uint32_t> ParseDottedIPv4(std::string_view text)
{
    std::uint32_t value = 0;
    std::size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.')
                return std::nullopt;
            ++at;
        }
        unsigned number = 0;
        std::size_t digits = 0;
        // Reading stops after a fourth digit, so "1234" is rejected below and number never
        // overflows.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
            number = number * 10 + static_cast<unsigned>(text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || digits > 3 || number > 255)
            return std::nullopt;
        value = value << 8 | number;
    }
    if (at != text.size())
        return std::nullopt;
    return htonl(value);
}

std::optional<std::uint16_t> ParsePort(std::string_view text)
{
    std::size_t at = 0;
    // Skips blanks as isspace does in the C locale: space, and tab through carriage return.
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // Checked per digit, so value never passes 655359; "65536" fails here.
        if (value > 65535)
            return std::nullopt;
    }
    // "-0" reads as 0, so only a nonzero negative fails.
    if (negative && value != 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace platform::net
