/*
 * Reads a CF-e cancellation. The cancellation's own fields come from CFeCanc/infCFe first, then
 * LerCabecalhoCFe reads the shared header, all over records reset to their defaults.
 */
#include "korax/documents/cfe/CupomCancelamento.hpp"

#include "korax/documents/leitura/Conversoes.hpp"

namespace Palvo::CFe {

using namespace DocumentoFiscal::Leitura;

bool CupomCancelamento::Ler(const XML::_Node& documento) {
    Dados() = DadosCupomFiscalCancelamento();
    Cabecalho() = DadosCupomFiscalEletronico();
    // Resetting the header cleared versaoXML, so the new-document values are set again; the
    // declaration read in LerCabecalhoCFe may then replace them.
    IniciarVersaoXML(versaoXML);

    const XML::_Node* inf = InfCFeCancelamento(documento);
    DadosCupomFiscalCancelamento& cancelamento = Dados();
    LerTexto(inf->GetAttribute("chCanc"), cancelamento.chCanc);
    LerTexto(inf->Child("dEmi"), cancelamento.dEmi);
    LerTexto(inf->Child("hEmi"), cancelamento.hEmi);

    LerCabecalhoCFe(documento, *this);
    return true;
}

}  // namespace Palvo::CFe
