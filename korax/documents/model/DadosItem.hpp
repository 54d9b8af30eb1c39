// One item of a sale (XML "det").
#pragma once

#include <string>

#include "korax/documents/amounts/Acumulador.hpp"
#include "korax/documents/model/ImpostosItem.hpp"

namespace Palvo::DocumentoFiscal {

struct DadosItem {
    std::string cProd;
    std::string cEAN;
    std::string xProd;
    A3 vUnCom;  // unit price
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

    // qCom x vUnCom (7 decimals) brought to 2 decimals under indRegra;
    // ValorForaDoLimite when an A2 cannot hold it.
    A2 ValorProduto() const;
    // ValorProduto + vOutro - vDesc + vRatAcr - vRatDesc, the item's net
    // value, and the same without the subtotal shares; checked as
    // ValorProduto is.
    A2 ValorLiquido() const;
    A2 ValorSemRateio() const;
};

}  // namespace Palvo::DocumentoFiscal
