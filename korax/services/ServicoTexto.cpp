// Text files for VX693_iImprimirArquivo: read whole, byte for byte.

#include <string>

#include "korax/base/LeituraArquivo.hpp"
#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/services/CodigosRetorno.hpp"

namespace PALVO_KORAX {

int ContextoBiblioteca::ImprimirArquivoTexto(const char* caminho, EntradaLog& registro, std::string& conteudo)
{
    if (caminho == nullptr)
        return Retornar(registro, Retorno::ParametroInvalido);
    // Only a regular file is a text file: a folder, a FIFO without a writer
    // or a device like /dev/zero is a file that cannot be opened (the call
    // holds the API lock; it must neither wait for ever nor read without end).
    if (!Misc::LerArquivoInteiro(caminho, conteudo)) {
        registro.DefinirNivel(NivelLog::Erro);
        registro.DefinirMensagem("Falha de abertura do arquivo.");
        return Retornar(registro, Retorno::ErroGenerico);
    }
    return Retornar(registro, Retorno::Verdadeiro);
}

}  // namespace PALVO_KORAX
