#pragma once
// The two enumerations whose words "CONVERSOR.ini" uses, with their tables.

#include <string>
#include <string_view>

namespace PALVO_KORAX {

enum class MetodoComunicacao : int { USB = 0, SERIAL = 1, ETHERNET = 2 };

// The value is the code page number that the printer's code-page command
// receives, except UTF8: texts are UTF-8, converted to Latin-1 before
// printing, and the printer is set to ISO 8859-1 (25).
enum class ConjuntoCaracteres : int {
  PC437 = 0,
  PC850 = 1,
  PC860 = 2,
  WPC1252 = 6,
  ISO8859_1 = 25,
  UTF8 = 256,
};

// The word written for a value; "" for a value without a word.
[[nodiscard]] std::string PalavraDe(MetodoComunicacao valor);
[[nodiscard]] std::string PalavraDe(ConjuntoCaracteres valor);

// The first word of the text (up to the first blank), upper-cased, against
// the written words; USB (0) when it is none of them.
[[nodiscard]] MetodoComunicacao LerMetodoComunicacao(std::string_view texto);
// The whole text, upper-cased, against the words read; PC437 (0) when it is
// none of them.
[[nodiscard]] ConjuntoCaracteres LerConjuntoCaracteres(std::string_view texto);

}  // namespace PALVO_KORAX
