// Palvo::CFe::ImpressaoCFeSaida: the extract of a CF-e SAT sale, read from
// the sale's XML and printed section by section.
#pragma once

#include <string>

#include "korax/documents/cfe/CupomFiscalEletronico.hpp"
#include "korax/documents/printouts/ImpressaoCFe.hpp"

namespace Palvo::CFe {

class ImpressaoCFeSaida : public ImpressaoCFe {
public:
    explicit ImpressaoCFeSaida(const DocumentoFiscal::ParametrosImpressao& parametros);

    // Reads the text into the sale; with option 0x400 checks its totals
    // (std::runtime_error on the first mismatch, before anything is
    // printed); then prints. A text not read whole throws
    // ConteudoNaoImpresso first. Exceptions pass to the caller.
    void ImprimirXML(const std::string& xml);

    void Imprimir() override;
    [[nodiscard]] DocumentoFiscal::A2 ValorItem(int posicao) override;
    [[nodiscard]] DocumentoFiscal::A2 ValorTotal() override;
    [[nodiscard]] DocumentoFiscal::A2 ValorTotalItens() override;

    void MarcarTributosItem();
    void ImprimirItensTotais();
    void ImprimirResumoTotais();
    void ImprimirPagamentos();
    [[nodiscard]] bool ImprimirObservacoesContribuinte();
    [[nodiscard]] bool ImprimirTributosLei12741();

    CupomFiscalEletronico documento;
};

}  // namespace Palvo::CFe
