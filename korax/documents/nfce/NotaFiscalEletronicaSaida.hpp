// The NFC-e sale read for the DANFE.
#pragma once

#include <array>
#include <string>

#include "korax/documents/model/DadosVenda.hpp"
#include "korax/documents/nfce/NotaFiscalEletronica.hpp"

namespace Palvo::NFCe {

class NotaFiscalEletronicaSaida
    : public NotaFiscalEletronica<DocumentoFiscal::DadosVendaDocumentoFiscalEletronico> {
public:
    // Whether the NFC-e had a "pag/detPag" element.
    bool possuiDetPag = false;
    // The value of each item as read, by item position.
    std::array<DocumentoFiscal::A2, DocumentoFiscal::DadosVenda::MaximoItens> valoresItens{};

    // CarregarTexto of the text into a local document.
    [[nodiscard]] virtual bool Carregar(const std::string& texto);

    // Starts from a new sale, then reads the header, the items (at most
    // MaximoItens), the totals and the payments. Without
    // "total/ICMSTot/vNF" the total is the items' net total. An amount its
    // type cannot hold, or a sale whose amounts together an A2 cannot hold
    // (VerificarLimitesValores), throws ValorForaDoLimite.
    [[nodiscard]] bool Ler(const XML::_Node& documento) override;
};

}  // namespace Palvo::NFCe
