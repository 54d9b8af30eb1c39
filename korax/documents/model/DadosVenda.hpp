// A sale: subtotal adjustments, items and payments, with the sums over the
// items that the totals checks and the printouts use.
#pragma once

#include <array>

#include "korax/documents/amounts/Acumulador.hpp"
#include "korax/documents/model/ListaItens.hpp"
#include "korax/documents/model/Pagamento.hpp"
#include "korax/documents/model/Totais.hpp"

namespace Palvo::DocumentoFiscal {

class DadosVenda {
public:
    static constexpr int MaximoItens = 1000;
    static constexpr int MaximoPagamentos = 100;

    A2 vAcresSubtot;  // surcharge on the subtotal
    A2 vDescSubtot;   // discount on the subtotal
    ListaItens itens;
    // Items 0 to quantidadeItens - 1 are the sale's items.
    int quantidadeItens = 0;
    std::array<Pagamento, MaximoPagamentos> pagamentos;
    // Payments 0 to quantidadePagamentos - 1 are the sale's, in the
    // document's order; an amount of 0 is a payment like any other (an
    // NFC-e's "sem pagamento" carries 0,00).
    int quantidadePagamentos = 0;

    DadosVenda() { itens.Iniciar(MaximoItens); }

    // Checks the item numbering and the shares of the subtotal surcharge
    // and discount; throws std::runtime_error with a Latin-1 message ending
    // in a line feed on the first mismatch.
    virtual void Validar() const;

    // Sums over the items, read through Consultar (so an item never created
    // among them throws "invalid position"), with the value computed from
    // quantity and unit price; a sum an A2 cannot hold throws
    // ValorForaDoLimite.
    [[nodiscard]] A2 TotalLiquidoItens() const;    // value + vOutro - vDesc + vRatAcr - vRatDesc
    [[nodiscard]] A2 TotalItensSemRateio() const;  // value + vOutro - vDesc
    [[nodiscard]] A2 TotalBrutoItens() const;      // value
    [[nodiscard]] A2 TotalDescontosItens() const;  // vDesc
    [[nodiscard]] A2 TotalOutrosItens() const;     // vOutro
    [[nodiscard]] A2 TotalTributosItens() const;   // impostos.vItem12741

private:
    template <class F>
    [[nodiscard]] A2 Somar(F parcela) const {
        A2 soma;
        for (int i = 0; i < quantidadeItens; ++i) soma = soma.SomaVerificada(parcela(itens.Consultar(i)));
        return soma;
    }
};

class DadosVendaDocumentoFiscalEletronico : public DadosVenda {
public:
    A2 vCFeLei12741;  // approximate taxes of the document
    TotalICMS ICMSTot;
    TotalISSQN ISSQNtot;
    A2 vTroco;  // change
    // The document gives its change (vTroco); without it the change is
    // what was paid beyond the total.
    bool trocoInformado = false;

    // The document's freight and insurance: the total's, or the items'
    // when the total gives none. Checked sums.
    [[nodiscard]] A2 Frete() const;
    [[nodiscard]] A2 Seguro() const;
    // What the total adds besides them, the discounts and the other
    // charges: ICMS-ST with its poverty fund, import duty, IPI and
    // returned IPI. Checked.
    [[nodiscard]] A2 OutrosEncargos() const;
};

}  // namespace Palvo::DocumentoFiscal
