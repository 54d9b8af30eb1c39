// The NFC-e document classes' common part: a data record D, the reading
// interface and the NFC-e header, read with or without the processing
// envelope "nfeProc".
#pragma once

#include "korax/documents/leitura/InterfaceXML.hpp"
#include "korax/documents/model/DadosDocumentoFiscal.hpp"

namespace Palvo::NFCe {

// Reads the NFC-e header of the document (declaration, Id, ide, emit, dest
// and its address, vNF, infCpl, obsFisco, QR-code supplement, signature,
// authorisation protocol) into cabecalho; a missing element leaves its
// field as it was. dEmi and hEmi are cut from dhEmi; the issuer's UF is
// taken from the state code. A second protocol, or one whose status, key,
// number or reason is given twice, throws ConteudoNaoImpresso.
void LerCabecalhoNFCe(const XML::_Node& documento, DadosNotaFiscalEletronica& cabecalho);

// The information element infNFe of the first root that exists of
// "nfeProc/NFe", "NFe", "nfeProc/NFeCanc", "NFeCanc"; the null node when
// there is none.
[[nodiscard]] const XML::_Node* InfNFe(const XML::_Node& documento);

template <class D>
class NotaFiscalEletronica : public D,
                             public DocumentoFiscal::InterfaceXML,
                             public DadosNotaFiscalEletronica {
public:
    NotaFiscalEletronica() {
        versaoXML.version = "1.0";
        versaoXML.encoding = "utf-8";
    }
    NotaFiscalEletronica(const NotaFiscalEletronica&) = default;
    NotaFiscalEletronica& operator=(const NotaFiscalEletronica&) = default;
    virtual ~NotaFiscalEletronica() = default;

    [[nodiscard]] bool Ler(const XML::_Node& documento) override {
        LerCabecalhoNFCe(documento, *this);
        return true;
    }

    [[nodiscard]] DadosNotaFiscalEletronica& Cabecalho() { return *this; }
    [[nodiscard]] const DadosNotaFiscalEletronica& Cabecalho() const { return *this; }
    [[nodiscard]] D& Dados() { return *this; }
    [[nodiscard]] const D& Dados() const { return *this; }
};

}  // namespace Palvo::NFCe
