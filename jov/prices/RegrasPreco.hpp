#pragma once
// The arithmetic of the price lookup, apart from the database: cents
// adjustment, the sale-hours window, the weekday code, the price column of
// the ninth argument and the day-price adjustment of a price and of the
// client price. Every rule here is a plain function of its arguments.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/component/DateTime.hpp"

namespace jov {

// The value cut to its second decimal, as the general 15-digit text shows
// it; a cut that leaves "9999" right after the second decimal adds one cent
// (takes one away from a negative value). Values below 0.001 in magnitude
// are 0. AjustarCentavos(12.349999999) is 12.35, AjustarCentavos(12.347)
// is 12.34.
[[nodiscard]] double AjustarCentavos(double valor);

// Whether the moment lies outside the product's sale hours "HHMM" to
// "HHMM", both ends included to the second (1800 still takes 18:00:00, not
// 18:00:30). An end before the start is a window that crosses midnight:
// 2200 to 0200 takes 23:00 and 01:00 alike. Blank hours (either of them)
// never refuse. ConvertError "'X' não é um horário de venda válido" for a text that
// is not four digits of a time of day.
[[nodiscard]] bool ForaDoHorario(std::string_view inicio, std::string_view fim, platform::component::DateTime agora);

// 1 (Sunday) to 7 (Saturday).
[[nodiscard]] int DiaDaSemana(platform::component::DateTime data);

// The price column that the ninth argument selects: CMD (table orders) for
// a text beginning with "C", DLV (delivery) for one beginning with "D",
// none otherwise. Only the column's fixed suffix ever reaches a statement,
// never the argument itself.
enum class ColunaPreco : std::uint8_t { Nenhuma, CMD, DLV };
[[nodiscard]] ColunaPreco ColunaDoArgumento(std::string_view argumento);
// "CMD", "DLV", or "" for none.
[[nodiscard]] std::string_view SufixoDe(ColunaPreco coluna);

// A day price as its row gives it.
struct PrecoDia {
  std::string tipoValor;     // IDPERVALORPR: "V" an amount, otherwise a percentage
  std::string acreDesc;      // IDDESCACREPR: "A" a surcharge, otherwise a discount
  std::string visualCupom;   // IDVISUACUPOM: "N" folded into the price, otherwise shown apart
  double valor = 0;          // VRPRECODIA (or its column's value)
};

// What the lookup returns beside the price: number texts with the decimal
// comma, "0" when nothing applies.
struct PrecoCalculado {
  std::string preco;               // the status of a price found: the price as a number text
  std::string precoCliente = "0";  // VRPRECOCLIE
  std::string desconto = "0";
  std::string acrescimo = "0";
};

// The day price applied to the item's price `preco` and client price
// `precoCliente`. With `ajustarPreco` false (a combination product in a
// branch that keeps combinations at their own price) the price stays as it
// is, and only the client price follows the day price.
[[nodiscard]] PrecoCalculado AplicarPrecoDia(double preco, double precoCliente, const PrecoDia& dia, bool ajustarPreco);

}  // namespace jov
