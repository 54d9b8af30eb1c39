// The payment lines of a fiscal printout and its change line.
#pragma once

#include <vector>

#include "korax/documents/amounts/Acumulador.hpp"
#include "korax/documents/model/DadosVenda.hpp"

namespace Palvo::DocumentoFiscal {

struct PagamentosImpressos {
    std::vector<A2> valores;  // one per payment of the sale, in its order
    A2 troco;
};

// Every payment of the sale with its own amount, zero amounts included, and
// the change: the document's vTroco when it gives one; otherwise what was
// paid beyond aPagar, the amount paid being the payments' sum or the host's
// valorPago when that is more. The host's part beyond the payments is what
// was tendered in cash: it goes into the first cash line (code 1), else the
// last line with an amount, else the last line. So the lines less the
// change are the amount to pay wherever the document's payments are, and
// a sale without payments gets no change but its document's.
// ValorForaDoLimite when a sum cannot be held.
[[nodiscard]] PagamentosImpressos CalcularPagamentos(const DadosVendaDocumentoFiscalEletronico& venda, const A2& aPagar,
                                       const A2& valorPago);

}  // namespace Palvo::DocumentoFiscal
