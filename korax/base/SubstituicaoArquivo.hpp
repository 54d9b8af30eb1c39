#pragma once
// Replacing a file's contents so that a failure leaves the old file whole.

#include <string>
#include <string_view>

namespace Misc {

// Writes `conteudo` to a new file in the same folder as `caminho` (the folder
// of the link's target when `caminho` is a symbolic link), with the old
// file's permission bits, flushes it to the disk and renames it over the old
// one. False, with the old file untouched and no new file left behind, when
// any step fails.
bool SubstituirArquivo(const std::string& caminho, std::string_view conteudo);

}  // namespace Misc
