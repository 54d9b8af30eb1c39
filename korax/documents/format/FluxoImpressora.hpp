// Stream operators that send a text, a character or a formatted value to a
// printer through Driver::PrintTextStream; each returns the printer so that
// outputs chain. The text goes to the printer as it is, past any line
// breaking of the caller.
#pragma once

#include <string>
#include <type_traits>

#include "korax/documents/format/DadoFormatado.hpp"
#include "korax/printer/Driver.hpp"

namespace Palvo::Printer {

Driver& operator<<(Driver& impressora, const char* texto);
Driver& operator<<(Driver& impressora, std::string texto);
Driver& operator<<(Driver& impressora, char caractere);
// A number is no character: through the char overload 27 would go out as
// ESC. Numbers are printed as formatted values or texts.
template <class T>
    requires std::is_arithmetic_v<T> && (!std::is_same_v<T, char>)
Driver& operator<<(Driver& impressora, T valor) = delete;
// The display form of the value (Formatar).
Driver& operator<<(Driver& impressora, const DadoFormatado& valor);

}  // namespace Palvo::Printer
