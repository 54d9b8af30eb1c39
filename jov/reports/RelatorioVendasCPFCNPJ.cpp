// The monthly file of a branch's sales per customer tax number: Z1 the
// company, Z2 the software house, Z3 the application, one Z4 per
// customer's tax number with its month's total, Z9 the count of Z4 records.

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "jov/reports/CamposRelatorio.hpp"
#include "jov/reports/Jov00001.hpp"
#include "jov/base/Rotinas.hpp"

namespace jov {

namespace {

namespace dt = platform::component;

// The records' widths, type included.
constexpr std::size_t kZ4 = 2 + 14 + 14 + 8 + 8 + 8 + 6;
constexpr std::size_t kZ9 = 2 + 14 + 14 + 6;

// An exact decimal as an integer of units of 10^-escala.
struct Decimal {
  __int128 unidades = 0;
  int escala = 0;
};

// A canonical decimal text ("-12.345", "7") as a Decimal.
[[nodiscard]] Decimal LerDecimal(std::string_view texto) {
  Decimal d;
  const bool negativo = !texto.empty() && texto.front() == '-';
  if (negativo) texto.remove_prefix(1);
  bool fracao = false;
  for (const char c : texto) {
    if (c == '.') {
      fracao = true;
      continue;
    }
    d.unidades = d.unidades * 10 + (c - '0');
    if (fracao) ++d.escala;
  }
  if (negativo) d.unidades = -d.unidades;
  return d;
}

[[nodiscard]] Decimal NaEscala(Decimal d, int escala) {
  for (; d.escala < escala; ++d.escala) d.unidades *= 10;
  return d;
}

[[nodiscard]] Decimal Somar(Decimal a, Decimal b) {
  const int escala = std::max(a.escala, b.escala);
  a = NaEscala(a, escala);
  b = NaEscala(b, escala);
  return {a.unidades + b.unidades, escala};
}

[[nodiscard]] std::string TextoDecimal(Decimal d) {
  const bool negativo = d.unidades < 0;
  unsigned __int128 n = negativo ? static_cast<unsigned __int128>(-d.unidades) : static_cast<unsigned __int128>(d.unidades);
  std::string digitos;
  do {
    digitos.insert(digitos.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
    n /= 10;
  } while (n != 0);
  if (static_cast<int>(digitos.size()) <= d.escala) digitos.insert(0, static_cast<std::size_t>(d.escala) + 1 - digitos.size(), '0');
  if (d.escala > 0) digitos.insert(digitos.size() - static_cast<std::size_t>(d.escala), 1, '.');
  return (negativo ? "-" : "") + digitos;
}

}  // namespace

namespace {

// The parameters of the sales query, for the routine and the writer.
[[nodiscard]] std::function<void(TXQuery&)> ParametrosVendas(std::string_view CdFilial, std::string_view MesAno,
                                               std::string_view CpfCnpj) {
  return [=](TXQuery& q) {
    q.ParamByName("P_CDFILIAL").SetAsString(std::string(CdFilial));
    q.ParamByName("P_MESANO").SetAsString(std::string(MesAno));
    // Marked in front, as the query marks the stored number, so that a
    // number of no digits ("000", a mask alone) is compared as a text,
    // never as the empty one the server may hold as NULL; an empty request
    // stays empty and finds no one.
    q.ParamByName("P_NRINSCRCONS").SetAsString(CpfCnpj.empty() ? std::string() : "#" + NumeroInscricao(CpfCnpj));
    q.ParamByName("P_TNRINSCRCONS").SetAsString(std::string(CpfCnpj));
  };
}

}  // namespace

PacoteDados TdtmJOV::ConsultarVendasCPFCNPJ(std::string_view CdFilial, std::string_view MesAno, std::string_view CpfCnpj) {
  return Consultar(*adqVendaCPFCNPJ, *dspVendaCPFCNPJ, ParametrosVendas(CdFilial, MesAno, CpfCnpj));
}

bool TdtmJOV::GerarVendasCPFCNPJ(std::string_view CdFilial, std::string_view CpfCnpj, std::string_view MesAno,
                                 std::string_view NomePaf, std::string_view VersaoPaf, std::string_view Diretorio,
                                 std::string_view NomeArquivo) {
  dt::DateTime mes;
  if (!ArgumentosConferidos("VendasCPFCNPJ", [&] { mes = MesDoArgumento("MesAno", MesAno); })) return false;
  return EscreverRelatorio("VendasCPFCNPJ", CdFilial, Diretorio, NomeArquivo, [&](RegistrosRelatorio& r) {
    // Read forward: the query gives one row per customer, every stored form
    // of the number together, in the file's order, and each Z4 is written
    // as its row comes.
    platform::data::DbDataSet& vendas = AbrirAdiante(*adqVendaCPFCNPJ, ParametrosVendas(CdFilial, MesAno, CpfCnpj));
    // One period and one generation time for every Z4 of the file.
    const std::string periodo = DataAAAAMMDD(FirstDayOfMonth(mes)) + DataAAAAMMDD(LastDayOfMonth(mes));
    const dt::DateTime agora = relogio();
    const std::string geracao = DataAAAAMMDD(agora) + HoraHHMMSS(agora);

    r.AdicionarIdentificacao('Z', NomePaf, VersaoPaf);
    std::size_t contagem = 0;
    // The customer of the rows read so far whose Z4 is not yet written: a
    // row whose number is written as the one before it (a server whose own
    // form of the number differs from the writer's) adds to that customer.
    std::optional<std::pair<std::string, Decimal>> pendente;
    auto escrever = [&] {
      if (!pendente) return;
      r.Adicionar("Z4" + pendente->first +
                      CampoValor("TOTAL", "#.00", dt::Variant::Decimal(TextoDecimal(pendente->second)), 14) + periodo +
                      geracao,
                  kZ4);
      ++contagem;
      pendente.reset();
    };
    for (; !vendas.Eof(); vendas.Next()) {
      std::string numero = CampoInscricao("NRINSCRCONS", vendas.FieldByName("NRINSCRCONS").AsString(), 14);
      const dt::Variant& valor = vendas.FieldByName("TOTAL").Value();
      const Decimal total = valor.IsNull() ? Decimal{} : LerDecimal(valor.DecimalText());
      if (pendente && pendente->first == numero) {
        pendente->second = Somar(pendente->second, total);
        continue;
      }
      escrever();
      pendente.emplace(std::move(numero), total);
    }
    escrever();
    vendas.Close();
    r.Adicionar("Z9" + AlinharDireita(kCnpjSoftwareHouse, 14) + std::string(14, ' ') + CampoContagem("Z9", contagem, 6),
                kZ9);
    return true;
  });
}

}  // namespace jov
