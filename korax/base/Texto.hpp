#pragma once
// Small text operations shared by the library and the fiscal documents.
// Every byte is taken as unsigned; case rules are ASCII, never the locale's.

#include <cstdint>
#include <string>
#include <string_view>

namespace Misc {

// Only a to z change; bytes from 0x80 up are left as they are.
[[nodiscard]] std::string Maiusculas(const std::string& texto);

// True when the two texts are equal once both are upper-cased.
[[nodiscard]] bool IguaisSemCaixa(std::string_view a, std::string_view b);

// Without the leading and trailing bytes 0x00 to 0x20.
[[nodiscard]] std::string Aparar(const std::string& texto);
[[nodiscard]] std::string_view Aparar(std::string_view texto);

inline constexpr unsigned kSemLimite = 0xFFFFFFFFu;

// Replaces every `de` in `texto` by `para`, scanning left to right and going
// on right after each inserted text, while the match starts before `limite`
// (kSemLimite: no limit; the limit follows the text as it grows or shrinks).
// The two int arguments are not read. Returns the count; an empty `de`
// replaces nothing.
[[nodiscard]] int SubstituirTodos(std::string& texto, const std::string& de, const std::string& para, int,
                    int, unsigned limite);

// Overwrites every byte of a secret with zeros (a write the compiler keeps),
// then empties the text.
void ApagarTexto(std::string& texto);

// Two lower-case hexadecimal digits per byte, high nibble first.
[[nodiscard]] std::string TextoHexadecimal(const std::string& bytes);
[[nodiscard]] std::string HexaByte(unsigned char byte);

}  // namespace Misc
