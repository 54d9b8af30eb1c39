// The totals check run before a fiscal document is printed, when the print
// options ask for it.
#pragma once

#include <array>

#include "korax/documents/model/DadosDocumentoFiscal.hpp"
#include "korax/documents/model/DadosVenda.hpp"
#include "korax/documents/xml/Node.hpp"

namespace Palvo::DocumentoFiscal {

// Compares the document total with the items' net total, the subtotal's
// surcharge and discount added where the items carry none of their shares
// (so the total lines of the extract go from the items to the total), runs
// venda.Validar, then compares each item's "prod/vProd" and "prod/vItem"
// under "CFe/infCFe/det" of documento with the values computed from the
// item. Throws std::runtime_error with a Latin-1 message ending in a line
// feed on the first mismatch.
void VerificarCalculosCFe(const XML::_Node& documento, const DadosVenda& venda,
                          const DadosDocumentoFiscal& cabecalho);

// The check of an NFC-e: its total against the items' net values from the
// values the document gives them (valoresItens: its vProd, else the value
// computed from the whole unit price), with the freight, insurance and
// other charges of its total, and with or without the relieved ICMS taken
// off (the document says which only in its items); then venda.Validar.
// Throws as VerificarCalculosCFe does.
void VerificarCalculosNFCe(const DadosVendaDocumentoFiscalEletronico& venda,
                           const DadosDocumentoFiscal& cabecalho,
                           const std::array<A2, DadosVenda::MaximoItens>& valoresItens);

}  // namespace Palvo::DocumentoFiscal
