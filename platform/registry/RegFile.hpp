#pragma once
// The REGEDIT4 text form of a hive: what a registry editor of Windows writes
// when it exports keys in its "REGEDIT4" (single-byte) format, so such an
// export loads unchanged.
//
//   REGEDIT4
//   [HKEY_LOCAL_MACHINE\Software\Maker]
//   "Text"="C:\\Dir\\"          REG_SZ; \\ and \" are the only escapes
//   "Number"=dword:0000000a     REG_DWORD
//   "Bytes"=hex:01,02,ff        REG_BINARY; lines may end in "\" and go on
//   "Other"=hex(7):61,00,00     any other type number, in hexadecimal
//   @="default"                 the key's unnamed value
//   "Gone"=-                    removes a value;  [-KEY] removes a key
//   ; comment
//
// Lines end in CR LF or LF. Keys and values keep the order of the file.

#include <string>
#include <string_view>

#include "platform/registry/Hive.hpp"

namespace platform::registry {

// Throws RegistryError "Arquivo de registro inválido na linha N" on the first line
// that is not one of the forms above, and "Não é um arquivo REGEDIT4" when the
// first line that is not empty is not the header.
[[nodiscard]] Hive ParseRegFile(std::string_view text);

// The file form of a hive: the header, then every key with its values, CR LF
// line ends. ParseRegFile(FormatRegFile(h)) == h.
[[nodiscard]] std::string FormatRegFile(const Hive& hive);

}  // namespace platform::registry
