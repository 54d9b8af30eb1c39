/*
 * Prints each operand by writing it to a Misc::FluxoClassico and handing that stream to the
 * printer. This way every overload shares one output path.
 */
#include "korax/documents/format/FluxoImpressora.hpp"

#include "korax/base/FluxoClassico.hpp"

namespace Palvo::Printer {

namespace {

template <class T>
[[nodiscard]] Driver& Imprimir(Driver& impressora, const T& operando) {
    Misc::FluxoClassico fluxo;
    fluxo << operando;
    return impressora.PrintTextStream(fluxo);
}

}  // namespace

Driver& operator<<(Driver& impressora, const char* texto) {
    // A null pointer prints as an empty text instead of being streamed.
    return Imprimir(impressora, texto ? texto : "");
}

Driver& operator<<(Driver& impressora, std::string texto) { return Imprimir(impressora, texto); }

Driver& operator<<(Driver& impressora, char caractere) { return Imprimir(impressora, caractere); }

Driver& operator<<(Driver& impressora, const DadoFormatado& valor) {
    return Imprimir(impressora, valor.Formatar());
}

}  // namespace Palvo::Printer
