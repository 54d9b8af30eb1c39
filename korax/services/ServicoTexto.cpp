// Text files for VX693_iImprimirArquivo: read whole, byte for byte.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/services/CodigosRetorno.hpp"

namespace PALVO_KORAX {

int ContextoBiblioteca::ImprimirArquivoTexto(const char* caminho, EntradaLog& registro, std::string& conteudo)
{
    if (caminho == nullptr)
        return Retornar(registro, Retorno::ParametroInvalido);
    // A folder opens as a stream on this system but reads nothing: it is a
    // file that cannot be opened, not an empty one.
    std::error_code erro;
    std::ifstream arquivo;
    if (!std::filesystem::is_directory(caminho, erro))
        arquivo.open(caminho, std::ios::binary);
    if (!arquivo.is_open()) {
        registro.DefinirNivel(NivelLog::Erro);
        registro.DefinirMensagem("Falha de abertura do arquivo.");
        return Retornar(registro, Retorno::ErroGenerico);
    }
    conteudo.assign(std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>());
    return Retornar(registro, Retorno::Verdadeiro);
}

}  // namespace PALVO_KORAX
