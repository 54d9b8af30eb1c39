// Palvo::CFe::ImpressaoCFeCanc: the extract of a CF-e SAT cancellation, with
// the block of the cancelled sale and the block of the cancellation.
#pragma once

#include <string>

#include "korax/documents/cfe/CupomCancelamento.hpp"
#include "korax/documents/printouts/ImpressaoCFe.hpp"

namespace Palvo::CFe {

class ImpressaoCFeCanc : public ImpressaoCFe {
public:
    explicit ImpressaoCFeCanc(const DocumentoFiscal::ParametrosImpressao& parametros);

    // Reads the text into the cancellation and prints it; no totals check. A
    // text not read whole throws ConteudoNaoImpresso before anything prints.
    void ImprimirXML(const std::string& xml);

    void Imprimir() override;
    [[nodiscard]] DocumentoFiscal::A2 ValorTotal() override;

    // The QR text of the cancelled sale.
    [[nodiscard]] std::string TextoQRCodeVenda();
    void ImprimirTotalCancelado();

    CupomCancelamento documento;
};

}  // namespace Palvo::CFe
