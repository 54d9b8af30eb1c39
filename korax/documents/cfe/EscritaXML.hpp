// Building blocks of the XML that the CF-e classes write for a SAT device.
#pragma once

#include <string>

#include "korax/documents/model/ElementosDocumento.hpp"
#include "korax/documents/model/ImpostosItem.hpp"
#include "korax/documents/xml/Xml.hpp"

namespace Palvo::CFe::Escrita {

// Appends an element with the text to pai and returns it, for the groups
// that take children of their own.
[[nodiscard]] XML::_Node* Filho(XML::_Node& pai, std::string nome, std::string texto = std::string());
// Appends a leaf element with the text, the number or the amount to pai.
void Acrescentar(XML::_Node& pai, std::string nome, std::string texto = std::string());
void Acrescentar(XML::_Node& pai, std::string nome, int valor);
template <class T, int N>
void Acrescentar(XML::_Node& pai, std::string nome, const DocumentoFiscal::Acumulador<T, N>& valor) {
    Acrescentar(pai, std::move(nome), valor.Texto());
}
// Only when the text is not empty or the amount not zero.
void FilhoSePreenchido(XML::_Node& pai, std::string nome, const std::string& texto);
template <class T, int N>
void FilhoSePreenchido(XML::_Node& pai, std::string nome, const DocumentoFiscal::Acumulador<T, N>& valor) {
    if (!valor.EhZero()) Acrescentar(pai, std::move(nome), valor);
}
// A character field: the character, or an empty text when none was given.
[[nodiscard]] std::string TextoCaractere(int c);

// The declaration "xml" with version and encoding, as the first node. Both
// documents are written as UTF-8 and say so: the encoding read from a
// document is kept when it names UTF-8 (in any case of letters), any other
// gives "utf-8"; a version that is not "1." and digits gives "1.0".
void Declaracao(XML::Document& documento, const DocumentoFiscal::VersaoXML& versao);

// The ICMS, PIS/COFINS and ST groups under imposto, by their CST.
void EscreverICMS(XML::_Node& imposto, const DocumentoFiscal::GrupoICMS& icms);
void EscreverPISCOFINS(XML::_Node& imposto, const char* palavra, const DocumentoFiscal::GrupoPIS& grupo);

}  // namespace Palvo::CFe::Escrita
