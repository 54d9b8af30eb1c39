#pragma once
// Converters between UTF-8 and the text of the printer's ISO 8859-1 page:
// Latin-1, whose bytes 0x80 to 0x9F (C1 controls, no character on paper)
// hold on this page the 27 characters Windows-1252 puts there (€ ‚ ƒ „ … †
// ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ). It is the page the fiscal
// printouts select and that texts in UTF-8 print with.

#include <cstdint>
#include <string>

namespace Misc {

// The character of each byte 0x80 to 0x9F on the page (Windows-1252, as
// python3's cp1252 codec has it); 0 for the five bytes that hold none.
inline constexpr std::uint16_t kPaginaLatin1Extras[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

// The page's byte for a Unicode character: itself up to U+00FF but the C1
// controls U+0080 to U+009F, which are a blank; the byte 0x80 to 0x9F that
// holds it on the page; "?" for any other.
[[nodiscard]] char CaractereDaPagina(std::uint32_t caractere);

// Where `caractere` is a combining mark (U+0300 grave, U+0301 acute, U+0302
// circumflex, U+0303 tilde, U+0308 diaeresis, U+030A ring, U+030C caron,
// U+0327 cedilla) that, after the ASCII letter texto ends with, makes a
// letter the page holds, replaces that letter with it and answers true:
// decomposed text (NFD, as some systems store it) prints as the composed.
// False, texto unchanged, otherwise.
[[nodiscard]] bool ComporComMarca(std::string& texto, std::uint32_t caractere);

// UTF-8 to the page. Two-byte sequences with a lead byte 0xC1 to 0xC3
// become their single byte (0xC2 0xA0..0xBF gives 0xA0..0xBF, 0xC3
// 0x80..0xBF gives 0xC0..0xFF; 0xC1 xx wraps round as it always did), but
// the C1 controls U+0080 to U+009F, which are blanks like the other control
// characters; a well-formed sequence of a character the page holds at 0x80
// to 0x9F becomes that byte; a combining mark composes with the letter
// before it where the page holds the two as one (ComporComMarca); of any
// other character, one "?"; every other
// byte is copied as it is, so single-byte text (Latin-1, Windows-1252)
// passes unchanged.
[[nodiscard]] std::string Utf8ParaLatin1(const std::string& texto);

// The page to UTF-8: a byte 0x80 to 0x9F that holds a character becomes
// that character's UTF-8; every other byte from 0x80 up its two-byte
// sequence (the Latin-1 reading).
[[nodiscard]] std::string Latin1ParaUtf8(const std::string& texto);

}  // namespace Misc
