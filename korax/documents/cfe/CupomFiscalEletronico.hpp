// The CF-e SAT sale: read from its XML, or written as the sale data sent
// to a SAT device.
#pragma once

#include <array>
#include <string>

#include "korax/documents/cfe/CupomEletronico.hpp"
#include "korax/documents/model/DadosVenda.hpp"

namespace Palvo::CFe {

class CupomFiscalEletronico : public CupomEletronico<DocumentoFiscal::DadosVendaDocumentoFiscalEletronico> {
public:
    // The value of each item as read ("prod/vProd", else computed from
    // quantity and unit price), by item position.
    std::array<DocumentoFiscal::A2, DocumentoFiscal::DadosVenda::MaximoItens> valoresItens{};

    // Starts from a new sale, then reads the header, the items (at most
    // MaximoItens; further "det" elements are not read), the totals and the
    // payments. Without "total/vCFe" the total is the items' net total.
    // An amount its type cannot hold, or a sale whose amounts together an
    // A2 cannot hold (VerificarLimitesValores), throws ValorForaDoLimite.
    [[nodiscard]] bool Ler(const XML::_Node& documento) override;
    [[nodiscard]] std::string GerarXML() const override;
};

}  // namespace Palvo::CFe
