// The sink of literal text: every piece of text that the library prints
// outside the fiscal documents passes here.
//
// A chunk is converted to the printer's character set and cut into lines no
// wider than the paper (less the column a picture takes at the left). The
// last piece of a chunk stays on a pending line, whose width larguraPendente
// keeps, so that text after a tag, or in the next exported call, continues
// the same line.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "korax/base/CodificacaoTexto.hpp"
#include "korax/context/ContextoBiblioteca.hpp"

namespace PALVO_KORAX {

namespace {

constexpr unsigned char AvancoLinha = '\n';

[[nodiscard]] bool Alfanumerico(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Bytes from 0x80 up (accented letters in ISO 8859-1) never break a word.
[[nodiscard]] bool QuebraPalavra(unsigned char c)
{
    return c != AvancoLinha && c < 0x80 && !Alfanumerico(c);
}

}  // namespace

void ContextoBiblioteca::ImprimirTextoQuebrado(const char* texto, unsigned tamanho)
{
    if (texto == nullptr)
        return;
    std::string convertido;
    std::string_view bytes(texto, tamanho);
    if (configuracao.conjuntoCaracteres == ConjuntoCaracteres::UTF8) {
        convertido = Misc::Utf8ParaLatin1(std::string(bytes));
        bytes = convertido;
    }

    Palvo::Printer::Driver& impressora = *ImpressoraAtual();
    const int largura = impressora.GetCharacterWidth();
    const bool quebraAutomatica = configuracao.quebraLinhaAutomatica;

    // Sends the bytes [inicio, fim) of the current line; an empty piece
    // prints nothing.
    auto enviar = [&](std::size_t inicio, std::size_t fim) {
        if (fim > inicio)
            impressora.PrintText(std::string(bytes.substr(inicio, fim - inicio)));
    };

    constexpr std::size_t Nenhuma = std::string_view::npos;
    std::size_t inicioLinha = 0;
    std::size_t ultimaQuebra = Nenhuma;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const auto c = static_cast<unsigned char>(bytes[k]);
        // Held at the largest int: a long text without line breaks must not
        // wrap the width round.
        larguraPendente = static_cast<int>(
            std::min<std::int64_t>(std::int64_t{larguraPendente} + largura, std::numeric_limits<int>::max()));

        // The line ends after position fimLinha - 1; fimLinha == k + 1 when c
        // itself ends it, k when the line ends just before c.
        std::size_t fimLinha = Nenhuma;
        const auto limite = static_cast<unsigned>(LarguraLinhaTexto());
        if (quebraAutomatica && static_cast<unsigned>(larguraPendente) > limite) {
            if (c == AvancoLinha)
                fimLinha = k + 1;
            else if (ultimaQuebra != Nenhuma && ultimaQuebra > inicioLinha)
                fimLinha = ultimaQuebra + 1;
            else if (k == inicioLinha && larguraPendente == largura)
                fimLinha = k + 1;  // alone on its line, and still too wide: it goes alone
            else
                fimLinha = k;  // c opens the next line (at a chunk's first byte: ends the pending one)
        } else if (c == AvancoLinha) {
            fimLinha = k + 1;
        }

        if (fimLinha != Nenhuma) {
            enviar(inicioLinha, fimLinha);
            // The bytes after the end, up to c, move to the next line.
            larguraPendente = static_cast<int>(k + 1 - fimLinha) * largura;
            inicioLinha = fimLinha;
            ultimaQuebra = Nenhuma;
            // A line feed inside the piece moves the printer on by itself.
            if (c != AvancoLinha)
                impressora.FeedLines(1);
        }
        if (QuebraPalavra(c))
            ultimaQuebra = k;
    }
    enviar(inicioLinha, bytes.size());
}

int ContextoBiblioteca::LarguraLinhaTexto()
{
    return std::max(ImpressoraAtual()->GetPrintableWidth() - deslocamentoTexto, 0);
}

void ContextoBiblioteca::FinalizarLinhaPendente()
{
    if (larguraPendente == 0)
        return;
    ImpressoraAtual()->FeedLines(1);
    larguraPendente = 0;
}

}  // namespace PALVO_KORAX
