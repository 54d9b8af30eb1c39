// The character references of element texts.
#pragma once

#include <string>
#include <string_view>

namespace XML {

// "&#65;", "&#x41;", the five named entities; any other '&' drops the text
// up to the next ';' (the ';' is kept); a '&' with no ';' after it is kept.
// A reference to a character beyond Latin-1 is one '?'.
std::string DecodeEntities(std::string_view text);

// '&' and '<' always; '"' in attribute values, '>' in other texts.
std::string EncodeEntities(std::string_view text, bool inAttribute);

}  // namespace XML
