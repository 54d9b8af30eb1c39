// The model types of detection and of the MODELO setting.
#pragma once

#include <string_view>

namespace PALVO_KORAX {

inline constexpr int TipoDesconhecido = 0;
inline constexpr int TipoVX462 = 1;
inline constexpr int TipoVX693 = 2;
inline constexpr int TipoVX478 = 3;
inline constexpr int TipoKestra = 4;
inline constexpr int TipoVX4780 = 5;
inline constexpr int TipoTalma = 6;
// Types 0 to 31 take part in detection.
inline constexpr int TiposDeteccao = 32;

// The model type of a model name as the printer reports it: the first of
// "462", "693", "4780", "478", "KESTRA", "TALMA" found anywhere in the name,
// upper-cased; 0 when none is. The name is raw device bytes and may hold
// zero bytes, which do not end it.
[[nodiscard]] int TipoModelo(std::string_view nome);

}  // namespace PALVO_KORAX
