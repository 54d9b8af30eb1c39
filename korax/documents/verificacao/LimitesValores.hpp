// The bound every sale read from XML is held to before anything of it is
// printed: the amounts of a document come from outside, and a printout that
// added them up past what an amount holds would print a wrong total as a
// good one.
#pragma once

#include <array>

#include "korax/documents/amounts/Acumulador.hpp"
#include "korax/documents/model/DadosDocumentoFiscal.hpp"
#include "korax/documents/model/DadosVenda.hpp"

namespace Palvo::DocumentoFiscal {

// Every amount of the sale that a printout or a check adds to or takes from
// another (each item's value as read and as computed, its charges,
// discounts, shares, freight, insurance and taxes, the document total, the
// subtotal adjustments and the charges of the ICMS total), all added up,
// fits an A2. Every read amount is at least
// zero, so then every sum and difference of them that takes each at most
// once fits too, in whatever order it is made, and the printouts' sums
// cannot overflow once the sale has passed. Throws ValorForaDoLimite.
void VerificarLimitesValores(const DadosVendaDocumentoFiscalEletronico& venda, const DadosDocumentoFiscal& cabecalho,
                             const std::array<A2, DadosVenda::MaximoItens>& valoresItens);

}  // namespace Palvo::DocumentoFiscal
