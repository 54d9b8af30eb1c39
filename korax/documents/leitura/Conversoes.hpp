// Field setters of the XML readers: each looks at one node and sets its
// field only when the node exists (an element or an attribute), so a missing
// node leaves the field as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "korax/documents/amounts/Acumulador.hpp"
#include "korax/documents/xml/Node.hpp"

namespace Palvo::DocumentoFiscal::Leitura {

// The leading integer of a text as atoi reads it (blanks, a sign, digits;
// 0 without digits), held at the limits of int instead of overflowing.
[[nodiscard]] int InteiroDoTexto(const std::string& texto);
// The same as a 64-bit integer, held at the limits of long long.
[[nodiscard]] long long Inteiro64DoTexto(const std::string& texto);
// The digits of the text in order as one decimal number ("0.07" is 7); the
// number wraps modulo 2^32 on absurdly long texts.
[[nodiscard]] int VersaoDoTexto(const std::string& texto);

// The text with its control bytes (every byte below 0x20) made blanks. The
// texts of a document are printed, and such a byte would reach the printer
// as a command of its own (a cut, the drawer, a reset). Tab, line feed and
// carriage return are blanks too: the layouts end cells at a tab and rows
// and lines at a line feed, so a document's text must hold neither. DEL and
// the bytes 0x80 to 0x9F that are no character of the printer's page are
// blanks as well.
[[nodiscard]] std::string SemBytesControle(std::string texto);

inline void LerTexto(const XML::_Node* no, std::string& campo) {
    if (!no->IsNull()) campo = SemBytesControle(no->Value());
}

inline void LerInteiro(const XML::_Node* no, int& campo) {
    if (!no->IsNull()) campo = InteiroDoTexto(no->Value());
}

inline void LerVersao(const XML::_Node* no, int& campo) {
    if (!no->IsNull()) campo = VersaoDoTexto(no->Value());
}

// The text of a numeric field without the XML blanks at its ends (space,
// tab, line feed, carriage return), as the XML Schema number types read it.
[[nodiscard]] std::string_view SemBrancosXML(std::string_view texto);

// The decimals de + 1 to ate of a decimal text read by the amount rule (the
// scan stops at the first character that is neither a digit nor the first
// point), as a number of ate - de digits: "1.2345" gives 5000000 for 3 and
// 10. 0 for a text without them.
[[nodiscard]] std::int64_t DecimaisAlem(std::string_view texto, int de, int ate);

// The message of a value that its field cannot hold: the element's name and
// its text, control bytes made blanks.
[[noreturn]] void ValorNaoCabe(const XML::_Node& no, std::string_view texto);

// Whether the text is a decimal number the amount rule reads whole: digits
// with at most one point among or around them, or nothing at all (an empty
// element, an amount of 0). Extra decimals are a number still; the rule
// cuts them.
[[nodiscard]] bool NumeroDecimal(std::string_view texto);

// The message of a text that is no decimal number (ValorInvalido).
[[noreturn]] void ValorNaoNumerico(const XML::_Node& no, std::string_view texto);

// The amount in the text of an existing node: its text without its XML
// blanks read by the amount rule; ValorInvalido when that text is no
// decimal number, ValorForaDoLimite when the amount's type cannot hold it.
// Every amount the readers and the checks take from a document is read
// here.
template <class T, int N>
[[nodiscard]] Acumulador<T, N> ValorDoNo(const XML::_Node& no) {
    const std::string_view texto = SemBrancosXML(no.Value());
    if (!NumeroDecimal(texto)) ValorNaoNumerico(no, texto);
    const std::optional<Acumulador<T, N>> valor = Acumulador<T, N>::LerSeCouber(texto);
    if (!valor) ValorNaoCabe(no, texto);
    return *valor;
}

template <class T, int N>
void LerValor(const XML::_Node* no, Acumulador<T, N>& campo) {
    if (!no->IsNull()) campo = ValorDoNo<T, N>(*no);
}

// The first character of a non-empty text; an empty one changes nothing.
template <class C>
void LerCaractere(const XML::_Node* no, C& campo) {
    if (!no->IsNull() && !no->Value().empty()) campo = static_cast<C>(no->Value()[0]);
}

}  // namespace Palvo::DocumentoFiscal::Leitura
