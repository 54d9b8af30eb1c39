// The markup interpreter: one pass over a bounded buffer.
//
// State: the position, the literal run (the bytes just before the position
// not yet handed to the sink) and the start of the open content, if any.
// Every tag test and every search stays inside the `tamanho` bytes given,
// whatever follows them in memory.

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/documents/layout/ParametrosImpressao.hpp"
#include "korax/services/Marcacao.hpp"
#include "korax/services/SaidaTexto.hpp"

namespace PALVO_KORAX {

namespace {

enum class Forma { Abertura, Fechamento };

struct TagEncontrada {
    const DescritorTag* tag;
    Forma forma;
    std::size_t comprimento;  // bytes of the tag itself, brackets included
};

// "<name>" or "</name>" at the start of `resto`; the first active tag of
// the table whose either form matches.
[[nodiscard]] std::optional<TagEncontrada> ReconhecerTag(std::string_view resto, TagsAtivas ativas)
{
    for (const DescritorTag& tag : TabelaTags()) {
        if (ativas == TagsAtivas::Formatacao && !tag.formatacao)
            continue;
        const std::size_t n = tag.nome.size();
        if (resto.size() >= n + 2 && resto.substr(1, n) == tag.nome && resto[n + 1] == '>')
            return TagEncontrada{&tag, Forma::Abertura, n + 2};
        if (resto.size() >= n + 3 && resto[1] == '/' && resto.substr(2, n) == tag.nome && resto[n + 2] == '>')
            return TagEncontrada{&tag, Forma::Fechamento, n + 3};
    }
    return std::nullopt;
}

// No content is open.
constexpr std::size_t SemConteudo = std::string_view::npos;

// "<name>", as a drop names the tag.
[[nodiscard]] std::string NomeEntreSinais(std::string_view nome)
{
    std::string texto = "<";
    texto.append(nome);
    texto += '>';
    return texto;
}

[[nodiscard]] std::string Fechamento(std::string_view nome)
{
    std::string texto = "</";
    texto.append(nome);
    texto += '>';
    return texto;
}

}  // namespace

void ContextoBiblioteca::InterpretarMarcacao(const char* texto, std::size_t tamanho)
{
    InterpretarMarcacao(texto, tamanho, SaidaTextoLiteral{*this});
}

void ContextoBiblioteca::InterpretarMarcacao(const char* texto, std::size_t tamanho,
                                             const std::function<void(const char*, unsigned)>& saida,
                                             TagsAtivas ativas)
{
    if (texto == nullptr)
        return;
    const std::string_view bytes(texto, tamanho);
    std::size_t posicao = 0;
    std::size_t literal = 0;  // bytes of the literal run, ending at posicao
    std::size_t inicioConteudo = SemConteudo;

    auto entregarLiteral = [&] {
        saida(bytes.data() + posicao - literal, static_cast<unsigned>(literal));
        literal = 0;
    };

    while (posicao < bytes.size()) {
        const std::optional<TagEncontrada> achada =
            bytes[posicao] == '<' ? ReconhecerTag(bytes.substr(posicao), ativas) : std::nullopt;
        if (!achada) {
            ++literal;
            ++posicao;
            continue;
        }
        const DescritorTag& tag = *achada->tag;
        if (achada->forma == Forma::Abertura) {
            entregarLiteral();
            posicao += achada->comprimento;
            if (tag.aoAbrir != nullptr) {
                tag.aoAbrir(*this);
                continue;
            }
            inicioConteudo = posicao;
            if (tag.regras.bruto) {
                // The content runs verbatim up to the closing tag; without
                // one, nothing after the opening tag is printed.
                const std::size_t fim = bytes.find(Fechamento(tag.nome), posicao);
                if (fim == std::string_view::npos) {
                    descartes.Registrar(Misc::Descarte::MarcacaoSemFechamento, NomeEntreSinais(tag.nome));
                    return;
                }
                literal = fim - posicao;
                posicao = fim;
            }
            continue;
        }

        if (tag.aoFechar != nullptr) {
            entregarLiteral();
            tag.aoFechar(*this);
        } else if (inicioConteudo != SemConteudo) {
            // The literal run held the content: it is not printed. The
            // closing tag chooses the action, whatever tag opened it.
            const std::string conteudo(bytes.substr(inicioConteudo, posicao - inicioConteudo));
            literal = 0;
            if (tag.Validar(conteudo)) {
                if (tag.aoTexto != nullptr)
                    tag.aoTexto(*this, conteudo);
                if (tag.aoNumero != nullptr)
                    tag.aoNumero(*this, static_cast<int>(ValorDecimal(conteudo)));
            } else {
                descartes.Registrar(Misc::Descarte::ConteudoMarcacaoRecusado, NomeEntreSinais(tag.nome));
            }
        } else {
            entregarLiteral();
        }
        inicioConteudo = SemConteudo;
        posicao += achada->comprimento;
    }
    entregarLiteral();
    if (configuracao.enterAutomatico)
        FinalizarLinhaPendente();
}

void FiltrarTextoComMarcacao(ContextoBiblioteca& contexto, const std::string& texto,
                             const Palvo::DocumentoFiscal::SaidaTexto& saida)
{
    // The tags that print text or end lines do so through the document's
    // layout for as long as its text is interpreted.
    const Palvo::DocumentoFiscal::SaidaTexto* anterior = contexto.saidaFiscal;
    contexto.saidaFiscal = &saida;
    struct Restaurar {
        ContextoBiblioteca& contexto;
        const Palvo::DocumentoFiscal::SaidaTexto* anterior;
        ~Restaurar() { contexto.saidaFiscal = anterior; }
    } restaurar{contexto, anterior};
    contexto.InterpretarMarcacao(
        texto.data(), texto.size(),
        [&](const char* trecho, unsigned tamanho) { saida(std::string(trecho, tamanho)); },
        TagsAtivas::Formatacao);
}

}  // namespace PALVO_KORAX
