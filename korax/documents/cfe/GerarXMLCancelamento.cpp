// The request to cancel a CF-e, as a SAT device takes it.
#include "korax/base/CodificacaoTexto.hpp"
#include "korax/documents/cfe/CupomCancelamento.hpp"
#include "korax/documents/cfe/EscritaXML.hpp"

namespace Palvo::CFe {

using namespace Escrita;

std::string CupomCancelamento::GerarXML() const {
    XML::Document documento;
    Declaracao(documento, versaoXML);
    XML::_Node* canc = Filho(documento, "CFeCanc");
    XML::_Node* inf = Filho(*canc, "infCFe");
    inf->Append(std::make_unique<XML::Attribute>("chCanc", Id));
    XML::_Node* ide = Filho(*inf, "ide");
    Filho(*ide, "CNPJ", CNPJ);
    Filho(*ide, "signAC", signAC);
    Filho(*ide, "numeroCaixa", numeroCaixa);
    Filho(*inf, "emit");
    Filho(*inf, "dest");
    Filho(*inf, "total");
    // Latin-1 texts, written as the UTF-8 its declaration names.
    return documento.Write(0, Misc::Latin1ParaUtf8);
}

}  // namespace Palvo::CFe
