#pragma once
// A connection string fit to be shown: every password in it replaced by
// "***". A deciphered connection string is a secret; nothing of the library
// logs or shows one except through this.

#include <string>
#include <string_view>

namespace jov {

// Masks the value of every "Password" and "PWD" item (key without regard to
// case, blanks around it allowed, the value running to the next ";" or, when
// it starts with a quote or "{", to the closing one), and the password of
// the Oracle logon form "user/password@source" (a text without ";" whose
// first "/" has no "=" before it).
[[nodiscard]] std::string MascararSenhaConexao(std::string_view conexao);

}  // namespace jov
