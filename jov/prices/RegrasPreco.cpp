#include "jov/prices/RegrasPreco.hpp"

#include <cmath>

#include "jov/base/Rotinas.hpp"
#include "platform/component/ConvertError.hpp"
#include "platform/component/FloatText.hpp"
#include "platform/component/Regional.hpp"

namespace jov {

namespace dt = platform::component;
using dt::FloatToStr;

double AjustarCentavos(double valor) {
  if (std::fabs(valor) < 0.001) return 0;
  const std::string texto = FloatToStr(valor);
  const std::size_t virgula = texto.find(dt::regional::DecimalSeparator);
  // A value of 10^15 or more is written with an exponent and has no cents.
  if (virgula == std::string::npos || texto.find('E') != std::string::npos) return valor;
  const std::size_t corte = std::min(texto.size(), virgula + 3);
  double resultado = dt::StrToFloat(texto.substr(0, corte));
  if (texto.compare(corte, 4, "9999") == 0) resultado += texto.front() == '-' ? -0.01 : 0.01;
  return resultado;
}

namespace {

constexpr int kMsPorMinuto = 60 * 1000;

// "HHMM" as milliseconds since midnight.
[[nodiscard]] int MinutoDoDia(std::string_view hora) {
  std::string_view t = hora;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  auto digito = [&](std::size_t i) { return t[i] >= '0' && t[i] <= '9'; };
  if (t.size() != 4 || !digito(0) || !digito(1) || !digito(2) || !digito(3))
    throw dt::ConvertError("'" + std::string(hora) + "' n\xE3o \xE9 um hor\xE1rio de venda v\xE1lido");
  const int h = (t[0] - '0') * 10 + (t[1] - '0');
  const int m = (t[2] - '0') * 10 + (t[3] - '0');
  if (h > 23 || m > 59) throw dt::ConvertError("'" + std::string(hora) + "' n\xE3o \xE9 um hor\xE1rio de venda v\xE1lido");
  return (h * 60 + m) * kMsPorMinuto;
}

}  // namespace

bool ForaDoHorario(std::string_view inicio, std::string_view fim, dt::DateTime agora) {
  if (IsBlankStr(inicio) || IsBlankStr(fim)) return false;
  const int de = MinutoDoDia(inicio);
  const int ate = MinutoDoDia(fim);
  const dt::TimeParts p = dt::DecodeTime(agora);
  const int t = ((p.hour * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond;
  if (ate >= de) return t < de || t > ate;
  // Across midnight: from the start to the end of the day, and from
  // midnight to the end.
  return t < de && t > ate;
}

int DiaDaSemana(dt::DateTime data) {
  // Day 0 (30/12/1899) was a Saturday.
  const long long dia = static_cast<long long>(std::floor(data.days));
  return static_cast<int>(((dia % 7) + 7 + 6) % 7) + 1;
}

namespace {
struct Coluna {
  ColunaPreco coluna;
  char inicial;  // of the argument that selects it
  std::string_view sufixo;
};
constexpr Coluna kColunas[] = {
    {ColunaPreco::Nenhuma, '\0', ""},
    {ColunaPreco::CMD, 'C', "CMD"},  // the table-order price
    {ColunaPreco::DLV, 'D', "DLV"},  // the delivery price
};
}  // namespace

ColunaPreco ColunaDoArgumento(std::string_view argumento) {
  if (argumento.empty()) return ColunaPreco::Nenhuma;
  for (const Coluna& c : kColunas)
    if (c.inicial != '\0' && argumento.front() == c.inicial) return c.coluna;
  return ColunaPreco::Nenhuma;
}

std::string_view SufixoDe(ColunaPreco coluna) { return kColunas[static_cast<std::size_t>(coluna)].sufixo; }

PrecoCalculado AplicarPrecoDia(double preco, double precoCliente, const PrecoDia& dia, bool ajustarPreco) {
  const bool emValor = dia.tipoValor == "V";
  const bool acrescimo = dia.acreDesc == "A";
  const bool embutido = dia.visualCupom == "N";
  const double sinal = acrescimo ? 1 : -1;
  // An amount applies as it is; a percentage of the value it adjusts,
  // whose cents are adjusted before it is folded in.
  auto ajuste = [&](double base) { return emValor ? dia.valor : base * dia.valor / 100; };
  auto embutir = [&](double base) {
    const double a = ajuste(base);
    return AjustarCentavos(base + sinal * (emValor ? a : AjustarCentavos(a)));
  };

  PrecoCalculado r;
  r.preco = FloatToStr(preco);
  r.precoCliente = FloatToStr(precoCliente);
  std::string& aParte = acrescimo ? r.acrescimo : r.desconto;
  double ajusteDoPreco = 0;  // the adjustment of the price, kept for the client's
  if (ajustarPreco) {
    if (preco == 0) {
      r.preco = "0";
    } else if (embutido) {
      r.preco = FloatToStr(embutir(preco));
    } else {
      ajusteDoPreco = ajuste(preco);
      aParte = FloatToStr(ajusteDoPreco);
      r.preco = FloatToStr(AjustarCentavos(preco));
    }
  }
  if (precoCliente != 0) {
    if (embutido) {
      r.precoCliente = FloatToStr(embutir(precoCliente));
    } else {
      r.precoCliente = FloatToStr(AjustarCentavos(precoCliente));
      if (!emValor) aParte = FloatToStr(AjustarCentavos(ajusteDoPreco + ajuste(precoCliente)));
    }
  }
  return r;
}

}  // namespace jov
