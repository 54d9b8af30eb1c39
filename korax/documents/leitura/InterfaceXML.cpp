#include "korax/documents/leitura/InterfaceXML.hpp"

#include "korax/base/CodificacaoTexto.hpp"

namespace Palvo::DocumentoFiscal {

bool InterfaceXML::CarregarArquivo(const std::string& caminho, XML::Document* documento) {
    XML::Document local;
    XML::Document& alvo = documento ? *documento : local;
    if (!alvo.LoadFile(caminho, Misc::Utf8ParaLatin1)) return false;
    return Ler(alvo);
}

bool InterfaceXML::CarregarTexto(const std::string& texto, XML::Document* documento) {
    XML::Document local;
    XML::Document& alvo = documento ? *documento : local;
    alvo.LoadText(texto, Misc::Utf8ParaLatin1);
    return Ler(alvo);
}

}  // namespace Palvo::DocumentoFiscal
