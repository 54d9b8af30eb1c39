#pragma once
// The product list of the registration file (its P2 records): the products
// the branch sells, from the catalogue its sale parameters choose, each
// with its price from the price lookup and its tax, into the report data
// module's table cdsProdutosRev.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/component/Variant.hpp"

namespace jov {

class TdtmJOV;
class PacoteDados;

// A product's tax: its code, type and rate; empty texts and no rate when
// the product has none.
struct AliquotaProduto {
  std::string codigo, tipo;
  platform::component::Variant aliquota = platform::component::Variant::Null();  // Null when there is none
};

// The data packet of the branch's catalogue: the catalogue of product
// models when the branch uses them; otherwise every product of the highest
// level, the products of its market segment, of its point-of-sale group,
// or of both, as the branch has a segment and a group. An error gives its
// translated text in place of the data.
[[nodiscard]] PacoteDados ConsultarProdutos(TdtmJOV& m, std::string_view CdFilial);
// A store, a tax or a price that the product list could not read; its
// message names what and carries the database's error text.
class ErroListaProdutos : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The store of the cash register; empty when it has none. ErroListaProdutos
// when its query fails.
[[nodiscard]] std::string ConsultarLojaCaixa(TdtmJOV& m, std::string_view CdFilial, std::string_view CdCaixa);
// The first tax row of the product in the branch. Raises what the query
// raises.
[[nodiscard]] AliquotaProduto ConsultarAliquota(TdtmJOV& m, std::string_view CdFilial, std::string_view CdProduto);

// Fills cdsProdutosRev anew. Raises when the catalogue cannot be read, and
// ErroListaProdutos when the store, a product's tax or its price cannot be
// read: a list made without them would give every product the branch's
// prices, or no tax. Only a query that ran and found nothing leaves the
// store empty, the tax empty ("N" in the record), the price 0 (a product
// without a price for the sale).
// Every product is priced at one moment of the report module's clock.
void MontarProdutosComPreco(TdtmJOV& m, std::string_view CdFilial, std::string_view CdCaixa);

}  // namespace jov
