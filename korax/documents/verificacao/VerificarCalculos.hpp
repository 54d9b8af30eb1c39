// The totals check run before a fiscal document is printed, when the print
// options ask for it.
#pragma once

#include "korax/documents/model/DadosDocumentoFiscal.hpp"
#include "korax/documents/model/DadosVenda.hpp"
#include "korax/documents/xml/Node.hpp"

namespace Palvo::DocumentoFiscal {

// Compares the document total with the items' net total, runs
// venda.Validar, then compares each item's "prod/vProd" and "prod/vItem"
// under "CFe/infCFe/det" of documento with the values computed from the
// item. Throws std::runtime_error with a Latin-1 message ending in a line
// feed on the first mismatch.
void VerificarCalculosCFe(const XML::_Node& documento, const DadosVenda& venda,
                          const DadosDocumentoFiscal& cabecalho);

}  // namespace Palvo::DocumentoFiscal
