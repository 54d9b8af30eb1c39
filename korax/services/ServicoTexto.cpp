// Text files for VX693_iImprimirArquivo: read whole, byte for byte.

#include <limits>
#include <string>

#include "korax/base/TextoLog.hpp"
#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/services/CodigosRetorno.hpp"
#include "platform/file/RegularFile.hpp"

namespace PALVO_KORAX {

CodigoExportacao ContextoBiblioteca::ImprimirArquivoTexto(const char* caminho, EntradaLog& registro, std::string& conteudo)
{
    if (caminho == nullptr)
        return RecusarParametro(registro, 1, MensagemPonteiroNulo());
    // Only a regular file is a text file: a folder, a FIFO without a writer
    // or a device like /dev/zero is a file that cannot be opened (the call
    // holds the API lock; it must neither wait for ever nor read without end).
    platform::file::WholeFile lido = platform::file::ReadWholeFile(caminho, std::numeric_limits<std::size_t>::max());
    if (!lido.Ok()) {
        registro.DefinirNivel(NivelLog::Erro);
        registro.DefinirMensagem("Falha de abertura do arquivo.");
        return Retornar(registro, Retorno::ErroGenerico);
    }
    conteudo = std::move(lido.text);
    return Retornar(registro, Retorno::Verdadeiro);
}

}  // namespace PALVO_KORAX
