// One item of a sale (XML "det").
#pragma once

#include <cstdint>
#include <string>

#include "korax/documents/amounts/Acumulador.hpp"
#include "korax/documents/model/ImpostosItem.hpp"

namespace Palvo::DocumentoFiscal {

struct DadosItem {
    std::string cProd;
    std::string cEAN;
    std::string xProd;
    A3 vUnCom;  // unit price, to three decimals as printed
    // The decimals of the document's unit price past vUnCom's three, in
    // units of 10^-10 (0 to 9,999,999): an NFC-e gives prices to ten
    // decimals, and the item's value is computed from the whole price.
    std::int64_t vUnComResto = 0;
    std::string uCom;
    char indRegra = 'A';  // item value: 'A' rounds half to even, 'T' truncates
    ImpostosItem impostos;
    int nItem = 0;
    A4 qCom;      // quantity
    A2 vOutro;    // other charges
    A2 vDesc;     // item discount
    A2 vRatAcr;   // share of the subtotal surcharge
    A2 vRatDesc;  // share of the subtotal discount
    std::string infAdProd;
    A2 vFrete;  // the item's freight (NFC-e)
    A2 vSeg;    // the item's insurance (NFC-e)

    // The decimals of a unit price that vUnComResto holds.
    static constexpr int DecimaisPreco = 10;

    // qCom x the whole unit price (vUnCom and vUnComResto, 14 decimals)
    // brought to 2 decimals under indRegra; ValorForaDoLimite when an A2
    // cannot hold it.
    [[nodiscard]] A2 ValorProduto() const;
    // ValorProduto + vOutro - vDesc + vRatAcr - vRatDesc, the item's net
    // value, and the same without the subtotal shares; checked as
    // ValorProduto is. Freight and insurance are the document's, not in it.
    [[nodiscard]] A2 ValorLiquido() const;
    [[nodiscard]] A2 ValorSemRateio() const;
    // The same from a value of the item given (the document's vProd).
    [[nodiscard]] A2 ValorLiquido(const A2& valor) const;
    [[nodiscard]] A2 ValorSemRateio(const A2& valor) const;
};

}  // namespace Palvo::DocumentoFiscal
