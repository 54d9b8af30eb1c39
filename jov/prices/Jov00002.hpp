#pragma once
// The price data module TdtmRetornaPreco and its entry ObterPreco: the
// selling price of one product for one sale. It finds the price table that
// applies (the client's by branch, the client's, the store's, the branch's,
// or the branch's general table valid today), reads the product's price in
// it, applies the price of the day (weekday, holiday, hour, consumer type),
// checks the sale hours and whether the product is blocked in the store,
// and writes the price into a one-row result table.
//
// Every date and time the lookup compares (today, tomorrow, the moment of
// the sale hours, the validity of day prices) comes from the module's
// clock, read once per lookup, and reaches the server as a bound value: the
// server's own clock decides nothing.

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "jov/prices/ConsultasPreco.hpp"
#include "jov/database/XDb.hpp"
#include "platform/component/Component.hpp"
#include "platform/component/DateTime.hpp"
#include "platform/component/Variant.hpp"
#include "platform/data/ClientDataSet.hpp"

namespace jov {

class TXSqlStorage;

// The statuses of a lookup that found no price to write.
inline constexpr std::string_view kPrecoNaoCadastrado = "PRECNCAD";
inline constexpr std::string_view kTabelaNaoCadastrada = "TABENCAD";
inline constexpr std::string_view kSemVigenciaCliente = "DTCLI";
inline constexpr std::string_view kSemVigenciaParametro = "DTPAR";
inline constexpr std::string_view kSemVigenciaLoja = "DTLOJ";
inline constexpr std::string_view kPrecoZero = "PRECZERO";
inline constexpr std::string_view kForaDoHorario = "FORAHORA";
// The statuses of a lookup that wrote its row.
inline constexpr std::string_view kPrecoOk = "OK";
inline constexpr std::string_view kProdutoBloqueado = "BLOQUEADO";

// Whether a status is one of the codes above; any other status is the text
// of an error that stopped the lookup.
[[nodiscard]] bool StatusDePreco(std::string_view status);

// The row of the result table.
struct LinhaPreco {
  double vrPreco = 0, vrDesconto = 0, vrAcrescimo = 0, vrPrecoClie = 0;
  std::string idPrecVaria, idPercValor, idAcreDesc;
  double vrPrecoDia = 0;
};

struct RespostaPreco {
  std::string status;               // a status above, or the text of an error
  std::optional<LinhaPreco> linha;  // with "OK" and "BLOQUEADO" only
};

class TdtmRetornaPreco : public platform::component::Component {
 public:
  explicit TdtmRetornaPreco(Component* owner);
  ~TdtmRetornaPreco() override;

  [[nodiscard]] TXConnection& Conexao() const { return *netRetornaPreco_; }
  [[nodiscard]] TXQuery& Consulta(ConsultaPreco c) const { return *consultas_[static_cast<std::size_t>(c)]; }

  // The clock of the lookup; the local time unless a test sets another.
  std::function<platform::component::DateTime()> Relogio = platform::component::Now;

  // The lookup over its arguments, by position: branch, client, product,
  // store, consumer, the time as "HHMM", the combination flag ("S"), the
  // use-client flag (a boolean; true when absent or not one) and the price
  // column ("C..." or "D..."). Never raises: an error becomes the status.
  [[nodiscard]] RespostaPreco Obter(std::span<const platform::component::Variant> argumentos);

 private:
  TXConnection* netRetornaPreco_ = nullptr;
  std::array<TXQuery*, kConsultasPreco> consultas_{};
};

// The module of the library, made on the first call and never freed.
[[nodiscard]] TdtmRetornaPreco& ModuloRetornaPreco();
// The same once it was made; nullptr before.
[[nodiscard]] TdtmRetornaPreco* ModuloRetornaPrecoCriado();

// The lookup of the library's module. With a price found (status "OK" or
// "BLOQUEADO") the result table is made anew with the fields VRPRECO,
// VRDESCONTO, VRACRESCIMO, VRPRECOCLIE, IDPRECVARIA, IDPERCVALOR,
// IDACREDESC, VRPRECODIA and holds the price's one row; otherwise it is
// left as it was. The amounts are exact decimals of the lookup's numbers.
void ObterPreco(std::span<const platform::component::Variant> argumentos, platform::data::ClientDataSet& resultado,
                std::string& status);
// The same over a given module.
void ObterPreco(TdtmRetornaPreco& modulo, std::span<const platform::component::Variant> argumentos,
                platform::data::ClientDataSet& resultado, std::string& status);

}  // namespace jov
