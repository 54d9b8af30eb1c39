#pragma once
// The software house's signing key for the EAD signature of the report
// files, kept out of the library and the source tree: a file readable by
// its owner alone (root or the user the host runs as), at
// $JOV_EAD_KEY_FILE when that is set, else at the path fixed when the
// library was built (CMake setting JOV_EAD_KEY_FILE, default
// /etc/jov/ead.key). Its two lines are the two key texts, each 256
// hexadecimal digits, passed to the signing library as they stand:
//
//   9f3a...(256 digits)
//   01bc...(256 digits)
//
// The key texts never reach a log or a message.

#include <stdexcept>
#include <string>

#include "jov/configuration/ArquivoProtegido.hpp"

namespace jov {

class ErroChaveEAD : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kDigitosChaveEAD = 256;

struct ChaveEAD {
  TextoSecreto primeira, segunda;
};

// $JOV_EAD_KEY_FILE, or the path fixed at build time.
[[nodiscard]] std::string CaminhoChaveEAD();

// Reads and checks the key file. Raises ErroChaveEAD with one of the fixed
// texts, followed by ": " and the path: the file is missing or unreadable;
// it is not a regular file; others than its owner may read or write it; its
// owner is neither root nor this process's user; it is not two lines of 256
// hexadecimal digits.
[[nodiscard]] ChaveEAD LerChaveEAD(const std::string& caminho);

}  // namespace jov
