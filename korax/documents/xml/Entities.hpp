// The character references of element texts.
#pragma once

#include <string>
#include <string_view>

namespace XML {

// "&#65;", "&#x41;", the five named entities; any other '&' drops the text
// up to the next ';' (the ';' is kept); a '&' with no ';' after it is kept.
// A reference names a Unicode character and becomes its byte on the
// printer's page as Misc::CaractereDaPagina gives it: a C1 control a blank,
// a character the page holds at 0x80 to 0x9F that byte, any other beyond
// Latin-1 one '?'.
[[nodiscard]] std::string DecodeEntities(std::string_view text);

// '&' and '<' always; '"' in attribute values, '>' in other texts.
[[nodiscard]] std::string EncodeEntities(std::string_view text, bool inAttribute);

}  // namespace XML
