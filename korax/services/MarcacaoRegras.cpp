// The content check of a tag. Every refusal is one line on the error
// stream (UTF-8 text), never in the log.

#include <iostream>
#include <ostream>

#include "korax/base/FluxoClassico.hpp"
#include "korax/services/Marcacao.hpp"

namespace PALVO_KORAX {

namespace {

// "Erro tag '<name>content</name"; the reason follows.
void InicioMensagem(std::ostream& erros, std::string_view nome, std::string_view conteudo)
{
    // The head stops before the closing '>', so each caller continues it with ">': " and the
    // reason.
    erros << "Erro tag '<" << nome << ">" << conteudo << "</" << nome;
}

[[nodiscard]] bool Digito(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

unsigned ValorDecimal(std::string_view digitos)
{
    // The sum is kept in 64 bits, so one more digit cannot wrap before the bound check. For
    // example, "4294967296" reaches the bound on its last digit and yields SemMaximo.
    unsigned long long valor = 0;
    for (char c : digitos) {
        valor = valor * 10 + static_cast<unsigned>(c - '0');
        if (valor >= RegrasTag::SemMaximo)
            return RegrasTag::SemMaximo;
    }
    return static_cast<unsigned>(valor);
}

bool DescritorTag::Validar(std::string_view conteudo, std::ostream& erros) const
{
    // An empty content under a one-byte minimum gets its own message, without the content head.
    if (regras.tamanhoMinimo == 1 && conteudo.empty()) {
        erros << "Erro tag: '<" << nome << ">': Conteúdo vazio." << std::endl;
        return false;
    }
    if (regras.tamanhoMinimo != 0 && conteudo.size() < regras.tamanhoMinimo) {
        InicioMensagem(erros, nome, conteudo);
        erros << ">': Não possue a extensão mínima requerida (" << regras.tamanhoMinimo << " bytes)."
              << std::endl;
        return false;
    }
    // A maximum of 0 or SemMaximo sets no limit. This is how Bytes(1, 0) leaves "pdf" and "qrcode"
    // unbounded.
    if (regras.tamanhoMaximo != 0 && regras.tamanhoMaximo != RegrasTag::SemMaximo &&
        conteudo.size() > regras.tamanhoMaximo) {
        InicioMensagem(erros, nome, conteudo);
        erros << ">': Excede a extensão máxima suportada (" << regras.tamanhoMaximo << " bytes)."
              << std::endl;
        return false;
    }
    // Tags that are not numeric pass once their size fits.
    if (regras.numerico != 1)
        return true;
    for (std::size_t i = 0; i < conteudo.size(); ++i) {
        if (!Digito(conteudo[i])) {
            // The position is counted from 1. For example, "12a" reports 'a' at position 3.
            erros << "Erro tag '<" << nome << ">': Caracter não numérico: '" << conteudo[i]
                  << "', posição: " << i + 1 << "." << std::endl;
            return false;
        }
    }
    // Only digits reach this point. An overlong number is held at SemMaximo, so it fails any
    // valorMaximo below that.
    const unsigned valor = ValorDecimal(conteudo);
    if (valor < regras.valorMinimo) {
        InicioMensagem(erros, nome, conteudo);
        erros << ">': Valor abaixo do mínimo (" << regras.valorMinimo << ")." << std::endl;
        return false;
    }
    if (valor > regras.valorMaximo) {
        InicioMensagem(erros, nome, conteudo);
        erros << ">': Valor acima do máximo (" << regras.valorMaximo << ")." << std::endl;
        return false;
    }
    return true;
}

bool DescritorTag::Validar(std::string_view conteudo) const
{
    // Formatted apart and handed over as text: standard error's numbers
    // would take whatever locale the host gave that stream.
    Misc::FluxoClassico erros;
    // The refusal line is formatted in full first, then written to standard error in one piece.
    const bool valido = Validar(conteudo, erros);
    std::cerr << erros.str() << std::flush;
    return valido;
}

}  // namespace PALVO_KORAX
