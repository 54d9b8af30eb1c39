// The CF-e SAT cancellation: read from its XML, or written as the request
// to cancel a sale.
#pragma once

#include <string>

#include "korax/documents/cfe/CupomEletronico.hpp"

namespace Palvo::CFe {

class CupomCancelamento : public CupomEletronico<DadosCupomFiscalCancelamento> {
public:
    // Starts from a new cancellation, then reads chCanc and the cancelled
    // sale's date and time, then the header of the cancellation.
    [[nodiscard]] bool Ler(const XML::_Node& documento) override;
    [[nodiscard]] std::string GerarXML() const override;
};

}  // namespace Palvo::CFe
