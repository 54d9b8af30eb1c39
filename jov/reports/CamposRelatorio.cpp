/*
 * Builds the fixed-width fields of the report records from database values and texts, with no
 * state of its own, so the rules can be called in any order. Texts are padded or cut. Amounts
 * become digit strings with no sign. Tax numbers are brought to one form, and dates and times
 * become digits. The numeric rules throw the ErroCampo that NaoCabe builds whenever the result is
 * not all digits or is wider than its field.
 */
#include "jov/reports/CamposRelatorio.hpp"

#include <algorithm>
#include <cstdio>

#include "jov/base/Rotinas.hpp"
#include "platform/component/FloatText.hpp"

namespace jov {

namespace dt = platform::component;

namespace {

// True only for a non-empty run of ASCII digits, so a sign, a blank or an empty result fails it.
[[nodiscard]] bool SoDigitos(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Strips every byte up to the blank, control bytes included, from both ends; the unsigned cast
// keeps bytes of 0x80 and above from counting as blanks.
[[nodiscard]] std::string_view Aparar(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Only builds the exception; each caller throws it, quoting either the digits it produced or the
// text it was given.
[[nodiscard]] ErroCampo NaoCabe(std::string_view campo, std::string_view valor, std::size_t largura) {
  return ErroCampo("Campo " + std::string(campo) + " n\xE3o pode ser gravado em " + std::to_string(largura) +
                   " posi\xE7\xF5" "es: '" + std::string(valor) + "'");
}

// Never cuts: a text as long as the width or longer comes back unchanged, so every caller checks
// the width first.
[[nodiscard]] std::string ZerosNaFrente(std::string_view texto, std::size_t largura) {
  std::string r(largura > texto.size() ? largura - texto.size() : 0, '0');
  r.append(texto);
  return r;
}

}  // namespace

std::string AlinharEsquerda(std::string_view texto, std::size_t n) {
  std::string r(texto.substr(0, n));
  r.resize(n, ' ');
  return r;
}

std::string AlinharDireita(std::string_view texto, std::size_t n) {
  const std::string_view corte = texto.substr(0, n);
  return std::string(n - corte.size(), ' ') + std::string(corte);
}

std::string RemoverMascara(std::string_view texto) {
  std::string r;
  for (char c : texto)
    if (c != '.' && c != '/' && c != '-') r.push_back(c);
  return r;
}

std::string ValorEmCentavos(std::string_view texto) {
  std::string r(texto);
  std::size_t pos = r.find(',');
  if (pos == std::string::npos) pos = r.find('.');
  if (pos == std::string::npos) return r + "00";
  r.erase(pos, 1);
  return r;
}

// NULL and empty values go through the decimal path as the text "0", so they still come out in the
// pattern's own form of zero.
std::string FormatarNumero(std::string_view padrao, const dt::Variant& valor) {
  if (valor.IsNull() || valor.IsEmpty()) return dt::FormatDecimal(padrao, "0");
  // A floating-point column has no digits but its double's.
  if (valor.Type() == dt::VarType::Double) return dt::FormatFloat(padrao, valor.AsDouble());
  return dt::FormatDecimal(padrao, valor.DecimalText());
}

// A negative amount keeps its '-' and so fails SoDigitos. For example, a formatted "12.50" becomes
// "1250", which is "001250" at width 6 and throws at width 3.
std::string CampoValor(std::string_view campo, std::string_view padrao, const dt::Variant& valor, std::size_t largura) {
  const std::string digitos = ValorEmCentavos(FormatarNumero(padrao, valor));
  if (!SoDigitos(digitos) || digitos.size() > largura) throw NaoCabe(campo, digitos, largura);
  return ZerosNaFrente(digitos, largura);
}

// Three tries, narrowest first: PadNumericLeft's result when it already has the width; then the
// trimmed text, padded again if all digits or with zeros in front as is; then without its mask, so
// a trimmed "12.345.678/0001-90" (18 characters) fits 14 as its 14 digits.
std::string CampoNumero(std::string_view campo, std::string_view texto, std::size_t largura) {
  const std::string r = PadNumericLeft(texto, static_cast<int>(largura));
  if (r.size() == largura) return r;
  std::string_view valor = Aparar(r);
  if (valor.size() <= largura) return SoDigitos(valor) ? PadNumericLeft(valor, static_cast<int>(largura)) : ZerosNaFrente(valor, largura);
  const std::string semMascara = RemoverMascara(valor);
  if (semMascara.size() <= largura) return ZerosNaFrente(semMascara, largura);
  throw NaoCabe(campo, texto, largura);
}

// A zero is dropped only while nothing has been kept, so "00.012/3" gives "123" and a text of
// zeros and masks alone gives an empty string; only ASCII a to z are raised.
std::string NumeroInscricao(std::string_view texto) {
  std::string r;
  for (const char c : texto)
    if (c != '.' && c != '/' && c != '-' && c != ' ' && (c != '0' || !r.empty()))
      r.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  return r;
}

// The width is checked on the normalised number, but the error quotes the text as stored.
std::string CampoInscricao(std::string_view campo, std::string_view texto, std::size_t largura) {
  const std::string numero = NumeroInscricao(texto);
  if (numero.size() > largura) throw NaoCabe(campo, texto, largura);
  return CampoNumero(campo, numero, largura);
}

std::string CampoContagem(std::string_view campo, std::size_t contagem, std::size_t largura) {
  const std::string n = std::to_string(contagem);
  if (n.size() > largura) throw NaoCabe(campo, n, largura);
  return ZerosNaFrente(n, largura);
}

std::string DataAAAAMMDD(dt::DateTime data) {
  const dt::DateParts d = dt::DecodeDate(data);
  char buf[16];
  // result dropped: 16 bytes hold any decoded date or time
  (void)std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
  return buf;
}

std::string CampoData(std::string_view registro, std::string_view campo, const dt::Variant& valor) {
  if (valor.IsNull() || valor.IsEmpty() || (valor.Type() == dt::VarType::String && Aparar(valor.AsString()).empty()))
    throw ErroCampo("Campo " + std::string(campo) + " do registro " + std::string(registro) +
                    " vazio no banco de dados");
  return DataAAAAMMDD(valor.AsDateTime());
}

std::string HoraHHMMSS(dt::DateTime hora) {
  const dt::TimeParts t = dt::DecodeTime(hora);
  char buf[16];
  // result dropped: 16 bytes hold any decoded date or time
  (void)std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.hour, t.minute, t.second);
  return buf;
}

// The message names the record by its first two characters, its type.
std::string ConferirRegistro(std::string registro, std::size_t largura) {
  if (registro.size() != largura)
    throw ErroCampo("Registro " + registro.substr(0, 2) + " com " + std::to_string(registro.size()) +
                    " caracteres em vez de " + std::to_string(largura));
  return registro;
}

}  // namespace jov
