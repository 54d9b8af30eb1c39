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
    Acrescentar(*ide, "CNPJ", CNPJ);
    Acrescentar(*ide, "signAC", signAC);
    Acrescentar(*ide, "numeroCaixa", numeroCaixa);
    Acrescentar(*inf, "emit");
    Acrescentar(*inf, "dest");
    Acrescentar(*inf, "total");
    // Latin-1 texts, written as the UTF-8 its declaration names.
    return documento.Write(0, Misc::Latin1ParaUtf8);
}

}  // namespace Palvo::CFe
