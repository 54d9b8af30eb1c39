// The CF-e SAT document classes' common part: a data record D, the reading
// interface and the CF-e header, read from either a sale ("CFe") or a
// cancellation ("CFeCanc").
#pragma once

#include <string>

#include "korax/documents/leitura/InterfaceXML.hpp"
#include "korax/documents/model/DadosDocumentoFiscal.hpp"

namespace Palvo::CFe {

// Reads the CF-e header of the document (declaration, infCFe attributes,
// ide, emit, dest, entrega, vCFe, infCpl, obsFisco, signature) into
// cabecalho; a missing element leaves its field as it was. The issuer's UF
// is then taken from the state code.
void LerCabecalhoCFe(const XML::_Node& documento, DadosCupomFiscalEletronico& cabecalho);

// The information element of a CF-e sale ("CFe/infCFe") and of a
// cancellation ("CFeCanc/infCFe"); the null node when there is none.
[[nodiscard]] const XML::_Node* InfCFeVenda(const XML::_Node& documento);
[[nodiscard]] const XML::_Node* InfCFeCancelamento(const XML::_Node& documento);

// The version and encoding of a new document's XML declaration.
void IniciarVersaoXML(DocumentoFiscal::VersaoXML& versao);

template <class D>
class CupomEletronico : public D,
                        public DocumentoFiscal::InterfaceXML,
                        public DadosCupomFiscalEletronico {
public:
    CupomEletronico() { IniciarVersaoXML(versaoXML); }
    CupomEletronico(const CupomEletronico&) = default;
    CupomEletronico& operator=(const CupomEletronico&) = default;
    virtual ~CupomEletronico() = default;

    [[nodiscard]] bool Ler(const XML::_Node& documento) override {
        LerCabecalhoCFe(documento, *this);
        return true;
    }

    // The XML a SAT device takes: sale data or a cancellation request.
    [[nodiscard]] virtual std::string GerarXML() const = 0;

    [[nodiscard]] DadosCupomFiscalEletronico& Cabecalho() { return *this; }
    [[nodiscard]] const DadosCupomFiscalEletronico& Cabecalho() const { return *this; }
    [[nodiscard]] D& Dados() { return *this; }
    [[nodiscard]] const D& Dados() const { return *this; }
};

}  // namespace Palvo::CFe
