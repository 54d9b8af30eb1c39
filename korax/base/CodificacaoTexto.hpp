#pragma once
// Converters between UTF-8 and ISO 8859-1 (Latin-1) text.

#include <string>

namespace Misc {

// Two-byte UTF-8 sequences with a lead byte 0xC1 to 0xC3 become their single
// Latin-1 byte (0xC2 0xA0..0xBF gives 0xA0..0xBF, 0xC3 0x80..0xBF gives
// 0xC0..0xFF); every other well-formed sequence (a character Latin-1 lacks)
// becomes one "?"; every other byte is copied as it is, so Latin-1 text
// passes unchanged.
std::string Utf8ParaLatin1(const std::string& texto);

// Every byte from 0x80 up becomes its two-byte UTF-8 sequence.
std::string Latin1ParaUtf8(const std::string& texto);

}  // namespace Misc
