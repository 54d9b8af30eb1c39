#pragma once
// The fields of the report records: every record is its two-character type
// and fixed-width fields with no separator, each built by one of the rules
// below. The writers of every report share them (U1, A2 and the others
// build on them as Z1 to Z9 and W1 to W5 do).
//
// A text field follows its rule and never grows past its width. A number
// either fits its width or fails the report: ErroCampo, and no file, rather
// than a record that is longer than its layout or carries a sign where the
// layout has digits.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "jov/base/Rotinas.hpp"  // Maiusculas, a text rule of the records too
#include "platform/component/DateTime.hpp"
#include "platform/component/Variant.hpp"

namespace jov {

// A value that cannot be written in its field, or a record that does not
// have its width. Its message is a fixed text with the field and the value.
class ErroCampo : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ----------------------------------------------------------- text rules

// The text followed by N blanks, cut to its first N characters.
[[nodiscard]] std::string AlinharEsquerda(std::string_view texto, std::size_t n);
// The first N characters of the text; blanks in front of a shorter one.
[[nodiscard]] std::string AlinharDireita(std::string_view texto, std::size_t n);
// Every ".", "/" and "-" removed.
[[nodiscard]] std::string RemoverMascara(std::string_view texto);
// The first "," removed; when there is none, the first "."; when there is
// neither, "00" appended ("12,50" is "1250", "7" is "700").
[[nodiscard]] std::string ValorEmCentavos(std::string_view texto);

// --------------------------------------------------------- number rules

// A value formatted with one of the float patterns ("#.00",
// "000000000000.00" and so on; FloatText.hpp), from its exact digits when
// it has them (NUMERIC columns, integers, texts), halves away from zero.
// NULL formats as 0. ConvertError for a text that is no number.
[[nodiscard]] std::string FormatarNumero(std::string_view padrao, const platform::component::Variant& valor);

// An amount field: the value formatted with the pattern, then
// ValorEmCentavos, then zeros in front up to `largura`. ErroCampo when the
// value is negative or has more digits than the field.
[[nodiscard]] std::string CampoValor(std::string_view campo, std::string_view padrao, const platform::component::Variant& valor,
                       std::size_t largura);

// A number kept as text (a tax number, a requisition number), under the
// zero-filled rule: digits get zeros in front up to `largura`; a value that
// fits keeps its characters as stored, zeros in front of it; one that is
// wider is written without its mask when its digits then fit. ErroCampo
// otherwise.
[[nodiscard]] std::string CampoNumero(std::string_view campo, std::string_view texto, std::size_t largura);

// A customer's tax number (CPF or CNPJ) in the one form that all the forms
// a shop stores it in share: without its mask ('.', '/', '-'), its blanks
// and its leading zeros, its letters (the alphanumeric CNPJ's, capitals by
// its rule) in capitals. "111.444.777-35", "00011144477735" and
// "11144477735 " are all "11144477735"; "12.abc.345/01de-35" is
// "12ABC34501DE35". The sales query compares its
// column in the same form (SqlRelatorios.hpp), so the two must change
// together.
[[nodiscard]] std::string NumeroInscricao(std::string_view texto);

// A customer's tax number field: NumeroInscricao under CampoNumero's rule,
// so every stored form of one number is written alike.
[[nodiscard]] std::string CampoInscricao(std::string_view campo, std::string_view texto, std::size_t largura);

// A count, zeros in front up to `largura`; ErroCampo when it has more digits.
[[nodiscard]] std::string CampoContagem(std::string_view campo, std::size_t contagem, std::size_t largura);

// ----------------------------------------------------------------- dates

[[nodiscard]] std::string DataAAAAMMDD(platform::component::DateTime data);  // "20260131"
// A date the record must hold, "yyyymmdd". ErroCampo "Campo CAMPO do
// registro REGISTRO vazio no banco de dados" when the database left it
// empty (NULL, or a blank text), rather than a date of the calendar's
// origin.
[[nodiscard]] std::string CampoData(std::string_view registro, std::string_view campo, const platform::component::Variant& valor);
[[nodiscard]] std::string HoraHHMMSS(platform::component::DateTime hora);    // "235959"

// ---------------------------------------------------------------- records

// The record itself when it has exactly its layout's width, else ErroCampo.
[[nodiscard]] std::string ConferirRegistro(std::string registro, std::size_t largura);

}  // namespace jov
