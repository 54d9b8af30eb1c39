/*
 * Parses XML text or a file, converting UTF-8 to Latin-1, and hands the tree to the subclass's Ler
 * only when parsing succeeded.
 */
#include "korax/documents/leitura/InterfaceXML.hpp"

#include "korax/base/CodificacaoTexto.hpp"
#include "korax/documents/model/ConteudoNaoImpresso.hpp"

namespace Palvo::DocumentoFiscal {

bool InterfaceXML::CarregarArquivo(const std::string& caminho, XML::Document* documento) {
    XML::Document local;
    // Without a caller's document the tree lives in local and is discarded once Ler returns.
    XML::Document& alvo = documento ? *documento : local;
    if (!alvo.LoadFile(caminho, Misc::Utf8ParaLatin1)) return false;
    return Ler(alvo);
}

bool InterfaceXML::CarregarTexto(const std::string& texto, XML::Document* documento) {
    XML::Document local;
    XML::Document& alvo = documento ? *documento : local;
    if (!alvo.LoadText(texto, Misc::Utf8ParaLatin1)) return false;
    return Ler(alvo);
}

void InterfaceXML::CarregarTextoInteiro(const std::string& texto, XML::Document* documento) {
    // Any false, from the parse or from Ler, becomes this exception.
    if (!CarregarTexto(texto, documento))
        throw ConteudoNaoImpresso("O documento XML est\xE1 malformado ou incompleto e n\xE3o foi lido inteiro.\n");
}

}  // namespace Palvo::DocumentoFiscal
