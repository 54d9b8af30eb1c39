#pragma once
// A whole file read into a text, byte for byte.

#include <string>

namespace Misc {

// The bytes of the regular file into `conteudo` (left as it was on
// failure); false when the path names no regular file (a folder, a FIFO, a
// device such as /dev/zero: none is ever opened for a wait or read without
// end), the file cannot be opened, or a read fails.
bool LerArquivoInteiro(const char* caminho, std::string& conteudo);

}  // namespace Misc
