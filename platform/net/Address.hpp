#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::net {

// A dotted IPv4 address: exactly four decimal numbers from 0 to 255 of one
// to three digits, separated by dots ("192.168.000.020" is 192.168.0.20).
// The address in network byte order, or nothing. No name is resolved.
[[nodiscard]] std::optional<std::uint32_t> ParseDottedIPv4(std::string_view text);

// A port text read as a decimal number after optional blanks and a sign,
// up to the first other character, as atoi reads it ("" and "x" are 0).
// Nothing when the value is outside 0 to 65535.
[[nodiscard]] std::optional<std::uint16_t> ParsePort(std::string_view text);

}  // namespace platform::net
