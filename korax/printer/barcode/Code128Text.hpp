#pragma once
// The shortest run of Code 128 symbol values (start value first) that
// encodes a text: code set C for pairs of digits, code set B for every
// other character, switching where that saves values.

#include <optional>
#include <string>
#include <string_view>

namespace Palvo::Printer {

// The values for EncodeCode128, or nullopt when the text is empty or holds
// a byte outside code set B (32 to 126 as ASCII; control bytes, DEL and
// bytes from 128 up).
[[nodiscard]] std::optional<std::string> Code128Values(std::string_view text);

}  // namespace Palvo::Printer
