#pragma once
// A whole file read into a text, byte for byte.

#include <string>

namespace Misc {

// The file's bytes into `conteudo`; false when it cannot be opened or a read
// fails.
bool LerArquivoInteiro(const char* caminho, std::string& conteudo);

}  // namespace Misc
