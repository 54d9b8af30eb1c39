/*
 * Holds the failure text of each place that drops content, and keeps the per-call tally that turns
 * those drops into one message. The table Textos is read by the enumeration's value used as an
 * index. Two compile-time checks keep that valid: there is one row per place, and the rows are in
 * order. RegistroDescartes keeps one Item per place, in the order the places first dropped.
 * Registrar counts repeats, Vezes reads a count, and Mensagem joins every item into the failure
 * text the export returns.
 */
#include "korax/base/Descarte.hpp"

#include <algorithm>

#include "korax/base/TextoLog.hpp"

namespace Misc {

namespace {

// The row's place is kept only so that NaOrdem can check its position; TextoDescarte looks up the
// row by index alone.
struct LinhaDescarte {
    Descarte local;
    std::string_view texto;
};

// One row per place, in the enumeration's order (checked below).
constexpr LinhaDescarte Textos[] = {
    {Descarte::ConteudoMarcacaoRecusado, "conteúdo de marcação recusado"},
    {Descarte::MarcacaoSemFechamento, "texto após uma marcação sem fechamento"},
    {Descarte::ImagemMarcacaoIlegivel, "imagem de marcação que não pôde ser lida"},
    {Descarte::CabecalhoDentroDoCabecalho, "cabeçalho dentro do cabeçalho"},
    {Descarte::CodigoBarrasMaisLargoQueOPapel, "código de barras mais largo que o papel"},
    {Descarte::CodigoBarrasDigitosImpares, "código Interleaved 2 of 5 com número ímpar de dígitos"},
    {Descarte::QRCodeAlemDaCapacidade, "QR Code com mais dados do que cabem nele"},
    {Descarte::PDF417AlemDaCapacidade, "código PDF417 com mais dados do que cabem nele"},
    {Descarte::PDF417MaisLargoQueOPapel, "código PDF417 mais largo que o papel"},
    {Descarte::RepeticaoSemLargura, "linha de caractere repetido numa fonte sem largura"},
    {Descarte::PaginaPDFIlegivel, "página de PDF que deixou de se ler"},
    {Descarte::TextoMaisLargoQueAColuna, "texto numa coluna mais estreita que um caractere"},
    {Descarte::TextoFormatadoCortado, "texto formatado além de 4094 caracteres"},
    {Descarte::ImagemCortadaNaLargura, "parte de imagem além da largura do papel"},
    {Descarte::ReguaMaisGrossaQueOQuadro, "linhas de régua além do quadro de 2048 bytes"},
    {Descarte::CodigoBarrasNaoEnviado, "código de barras de um tamanho que o comando não leva"},
    {Descarte::QRCodeNaoEnviado, "QR Code de um tamanho que o comando não leva"},
    {Descarte::ImagemNaoEnviada, "imagem num modo que o comando não leva"},
    {Descarte::PulsoGavetaNaoEnviado, "pulso da gaveta, que a impressora não recebeu"},
    {Descarte::CaractereAlemDaLinha, "caracteres além do fim da linha"},
    {Descarte::LinhaSemEspaco, "linha de texto sem espaço na faixa de impressão"},
    {Descarte::ImagemMaisLargaQueOPapel, "imagem mais larga que o papel"},
    {Descarte::ImagemAlemDaBorda, "parte de imagem além da borda direita do papel"},
    {Descarte::ImagemSemEspaco, "linhas de imagem sem espaço na faixa de impressão"},
    {Descarte::AvancoSemEspaco, "avanço de papel sem espaço na faixa de impressão"},
    {Descarte::GraficoColunasRecusado, "gráfico de colunas fora da faixa de impressão"},
    {Descarte::ImagemGuardadaRecusada, "imagem guardada maior do que a impressora guarda"},
    {Descarte::ImagemGuardadaAusente, "imagem guardada que não foi definida"},
    {Descarte::ComandoQRRecusado, "comando de QR Code de um tamanho inválido"},
    {Descarte::CodigoBarrasRecusado, "código de barras com dados que o sistema não aceita"},
    {Descarte::CodigoBarrasSemEspaco, "barras de código de barras sem espaço na faixa de impressão"},
    {Descarte::TextoCodigoBarrasOmitido, "texto legível de código de barras que não cabe junto às barras"},
    {Descarte::LinhasNaoEnviadasNaTrocaDeLargura, "linhas que não saíram antes da troca da largura do papel"},
};
// Fails the build when the number of rows and QuantidadeDescartes differ, so a row can be neither
// missing nor extra.
static_assert(std::size(Textos) == QuantidadeDescartes, "a text for every place");

// Checks at compile time that each row's place equals its index. For example, row 3 must be
// CabecalhoDentroDoCabecalho, the enumeration's fourth value.
[[nodiscard]] constexpr bool NaOrdem()
{
    for (std::size_t i = 0; i < std::size(Textos); ++i)
        if (static_cast<std::size_t>(Textos[i].local) != i)
            return false;
    return true;
}
static_assert(NaOrdem(), "rows in the enumeration's order");

}  // namespace

// A value outside the table, such as one cast from a bad integer, gives an empty view instead of
// reading past the end.
std::string_view TextoDescarte(Descarte local)
{
    const auto i = static_cast<std::size_t>(local);
    return i < std::size(Textos) ? Textos[i].texto : std::string_view();
}

void RegistroDescartes::Registrar(Descarte local, std::string_view detalhe)
{
    // This is a linear search over at most one item per place, which means at most
    // QuantidadeDescartes items.
    const auto item = std::find_if(itens.begin(), itens.end(), [&](const Item& i) { return i.local == local; });
    if (item != itens.end()) {
        // A repeated place only counts up: the detail of its first drop is kept, and any later
        // detail is ignored.
        ++item->vezes;
        return;
    }
    // The detail is copied into a std::string because the caller's view may not outlive the call.
    itens.push_back({local, 1, std::string(detalhe)});
}

std::size_t RegistroDescartes::Vezes(Descarte local) const
{
    const auto item = std::find_if(itens.begin(), itens.end(), [&](const Item& i) { return i.local == local; });
    // A place that was never recorded counts 0.
    return item != itens.end() ? item->vezes : 0;
}

std::string RegistroDescartes::Mensagem() const
{
    // With no drops the message is empty, never a bare "Impressão incompleta: .".
    if (itens.empty())
        return {};
    std::string mensagem = "Impressão incompleta: ";
    // The separator starts empty so that the first item has no leading "; ".
    const char* separador = "";
    for (const Item& item : itens) {
        mensagem += separador;
        mensagem += TextoDescarte(item.local);
        if (!item.detalhe.empty())
            mensagem += ": " + TextoEscapado(item.detalhe);
        if (item.vezes > 1)
            mensagem += " (" + std::to_string(item.vezes) + " vezes)";
        separador = "; ";
    }
    // For example, TextoFormatadoCortado once with no detail, then ImagemMaisLargaQueOPapel three
    // times, gives "Impressão incompleta: texto formatado além de 4094 caracteres; imagem mais
    // larga que o papel (3 vezes).".
    return mensagem + ".";
}

}  // namespace Misc
