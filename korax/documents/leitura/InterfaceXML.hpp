// The reading interface of the fiscal documents: load an XML file or text
// (UTF-8, converted to Latin-1 while parsing) and read it into the
// document's records.
#pragma once

#include <string>

#include "korax/documents/xml/Document.hpp"

namespace Palvo::DocumentoFiscal {

class InterfaceXML {
public:
    // Loads the file into documento (or into a local document when none is
    // given) and reads it. False, with nothing read, when the file cannot be
    // opened or read or its text is malformed: a document read in part
    // would print as far as it was read.
    [[nodiscard]] virtual bool CarregarArquivo(const std::string& caminho, XML::Document* documento = nullptr);
    // Replaces documento's children (or fills a local document) with the
    // parsed text and reads it; false, with nothing read, when the text is
    // malformed (the document keeps what was parsed of it).
    [[nodiscard]] virtual bool CarregarTexto(const std::string& texto, XML::Document* documento = nullptr);
    // CarregarTexto, or ConteudoNaoImpresso naming the malformed document:
    // what a printout reads before it prints.
    void CarregarTextoInteiro(const std::string& texto, XML::Document* documento = nullptr);
    // Reads the parsed document into the records; true.
    [[nodiscard]] virtual bool Ler(const XML::_Node& documento) = 0;

protected:
    InterfaceXML() = default;
    InterfaceXML(const InterfaceXML&) = default;
    InterfaceXML& operator=(const InterfaceXML&) = default;
    ~InterfaceXML() = default;
};

}  // namespace Palvo::DocumentoFiscal
