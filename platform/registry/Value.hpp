#pragma once
// One named value of a registry key: its type number and its raw data bytes,
// exactly as the Windows registry keeps them (a text value holds its
// terminating NUL, a DWORD four little-endian bytes).

#include <cstdint>
#include <string>

namespace platform::registry {

// Type numbers of the Windows registry; any other number is kept as it is.
enum class ValueType : std::uint32_t {
  None = 0,
  String = 1,        // REG_SZ
  ExpandString = 2,  // REG_EXPAND_SZ
  Binary = 3,        // REG_BINARY
  Dword = 4,         // REG_DWORD (little endian)
  MultiString = 7,   // REG_MULTI_SZ
  Qword = 11,        // REG_QWORD
};

struct Value {
  std::string name;  // empty for the key's default value ("@" in a file)
  std::uint32_t type = 0;
  std::string data;  // raw bytes

  [[nodiscard]] ValueType Type() const { return static_cast<ValueType>(type); }

  [[nodiscard]] static Value Text(std::string name, std::string_view text);
  [[nodiscard]] static Value Integer(std::string name, std::uint32_t number);
};

// ASCII-only case folding: registry names compare without regard to case.
[[nodiscard]] bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace platform::registry
