#pragma once
// The installation's cipher key, kept out of the library and the source
// tree: a small file readable by its owner alone (root or the user the host
// runs as), at $JOV_KEY_FILE when that is set, else at the path fixed when
// the library was built (CMake setting JOV_KEY_FILE, default
// /etc/jov/cipher.key). Its lines:
//
//   # any comment
//   offset=7
//   scrambled=3b985ce8...      the scrambled key text in hexadecimal
//
// The values are those of the installation's existing stored strings; a new
// installation chooses its own (the key text is 255 characters long).

#include <stdexcept>
#include <string>

#include "jov/configuration/criptografa.hpp"

namespace jov {

class ErroChaveCifra : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// $JOV_KEY_FILE, or the path fixed at build time.
[[nodiscard]] std::string CaminhoChaveCifra();

// Reads and checks the key file. Raises ErroChaveCifra with one of the fixed
// texts: the file is missing or unreadable; it is not a regular file; others
// than its owner may read or write it; its owner is neither root nor this
// process's user; a line is malformed or the key is empty.
[[nodiscard]] ChaveCifra LerChaveCifra(const std::string& caminho);
[[nodiscard]] ChaveCifra LerChaveCifra();

// The file text for a key (what the key-making tool writes).
[[nodiscard]] std::string FormatarChaveCifra(const ChaveCifra& chave);

}  // namespace jov
