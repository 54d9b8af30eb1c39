#include "korax/base/LeituraArquivo.hpp"

#include <fstream>
#include <iterator>

namespace Misc {

bool LerArquivoInteiro(const char* caminho, std::string& conteudo)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo)
        return false;
    conteudo.assign(std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>());
    return !arquivo.bad();
}

}  // namespace Misc
