#pragma once
// The statements of the price lookup's data module, one row per query of its
// form. A row with a store name has a text per server kind (Oracle, SQL
// Server, PostgreSQL in the store's third slot); a row without one runs its
// single text on every server. Every value is a bound parameter; the only
// text ever added to a statement is the fixed condition of a price column
// (CondicaoColunaItem, CondicaoColunaDia), added to the WHERE (ComCondicao).
// Where rows of overlapping validity can both match, the statement orders
// them so that the one that starts last comes first.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "jov/prices/RegrasPreco.hpp"

namespace jov {

enum class ConsultaPreco : std::uint8_t {
  TbPrecClienFilial, ExistePrecoCli, TabePrecLoja, ParaVend, TabeVend, TabeVendGer, ItemPreco, ItemPrecoGer,
  ItemPrecoDia, ItemPrecoDiaGer, TipoConsumidor, Feriado, PrecDifProdComb, PesqProdBlq,
};
inline constexpr std::size_t kConsultasPreco = static_cast<std::size_t>(ConsultaPreco::PesqProdBlq) + 1;

struct TextoConsultaPreco {
  ConsultaPreco consulta;
  std::string_view nome;     // the query's component name
  std::string_view store;    // its SQL store, "" when it has none
  std::string_view oracle;   // the form's text when there is no store
  std::string_view mssql;
  std::string_view outro;
};

[[nodiscard]] std::span<const TextoConsultaPreco> TextosConsultasPreco();
[[nodiscard]] const TextoConsultaPreco& TextoDe(ConsultaPreco consulta);

// The statement with a condition added to its WHERE: at its end, or before
// its ORDER BY when it has one.
[[nodiscard]] std::string ComCondicao(std::string_view texto, std::string_view condicao);

// " AND VRPRECITEMCMD > 0" (or DLV), for an item price query; "" for none.
[[nodiscard]] std::string CondicaoColunaItem(ColunaPreco coluna);
// " AND VRPRECODIACMD > 0 AND IDTPMODCMD = 'S'" (or DLV); "" for none.
[[nodiscard]] std::string CondicaoColunaDia(ColunaPreco coluna);

}  // namespace jov
