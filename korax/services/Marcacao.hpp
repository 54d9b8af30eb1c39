// The text markup: tags between angle brackets that the interpreter turns
// into printer operations.
//
// "<name>" opens a tag and "</name>" closes it. A pair tag acts at both; a
// content tag acts at its closing tag on the bytes between; a number tag is a
// content tag whose content is checked as a decimal number; the raw tag
// ("cabecalho") takes everything up to its closing tag verbatim. Unknown tags
// are printed as text.
#pragma once

#include <array>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "korax/context/ContextoBiblioteca.hpp"

namespace Palvo::DocumentoFiscal {
struct SaidaTexto;
}

namespace PALVO_KORAX {

// What a tag's content must be.
struct RegrasTag {
    int numerico = 0;                // 1: digits only, and the value is checked
    unsigned tamanhoMinimo = 0;      // bytes; 0: none
    unsigned tamanhoMaximo = 0;      // bytes; 0 or SemMaximo: none
    unsigned valorMinimo = 0;
    unsigned valorMaximo = 0;
    bool bruto = false;              // the content is taken raw up to the closing tag

    static constexpr unsigned SemMaximo = 0xFFFFFFFFu;
};

// One tag of the table. A tag has an opening action (with or without a
// closing one) or a content action; a null pointer is no action.
struct DescritorTag {
    RegrasTag regras;
    std::string_view nome;
    void (*aoAbrir)(ContextoBiblioteca&) = nullptr;
    void (*aoFechar)(ContextoBiblioteca&) = nullptr;
    void (*aoTexto)(ContextoBiblioteca&, const std::string&) = nullptr;
    void (*aoNumero)(ContextoBiblioteca&, int) = nullptr;
    // The tag only changes how text looks or where it goes; these are the
    // tags that act inside a fiscal document's own texts.
    bool formatacao = false;

    // The content check; a refusal writes one line to `erros` and returns
    // false.
    [[nodiscard]] bool Validar(std::string_view conteudo, std::ostream& erros) const;
    // The check with the refusals on the standard error stream.
    [[nodiscard]] bool Validar(std::string_view conteudo) const;
};

inline constexpr std::size_t QuantidadeTags = 34;

// The tags, in the order they are tried.
[[nodiscard]] const std::array<DescritorTag, QuantidadeTags>& TabelaTags();

// The decimal value of a content of digits, held at SemMaximo when it is
// larger (so that an overlong number is refused, never wrapped).
[[nodiscard]] unsigned ValorDecimal(std::string_view digitos);

// The text filter of the fiscal printouts: interprets the text, handing each
// literal run to `saida` as a text while the tags act on the printer; a tag
// that prints text (a tab, blanks, a row) prints it through `saida` too, and
// one that starts a line of its own (an alignment, a row, a line feed, a
// rule) ends the line of the document's layout through it. The text comes
// from the document, so only the formatting tags act: no tag of a fiscal
// document reads a file, prints a picture or a symbol, cuts the paper or
// changes a setting of the printer.
void FiltrarTextoComMarcacao(ContextoBiblioteca& contexto, const std::string& texto,
                             const Palvo::DocumentoFiscal::SaidaTexto& saida) REQUIRES(contexto.mutexApi);

}  // namespace PALVO_KORAX
