// The item rows of a sale as a table of texts, and the table printer that
// chooses between the one-line and the two-line item layout.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "korax/base/NumeroBrasileiro.hpp"
#include "korax/documents/layout/ImpressaoDocumento.hpp"
#include "korax/printer/Driver.hpp"

namespace Palvo::DocumentoFiscal {

namespace {

// "SEM GTIN": the GTIN of an item that has none.
constexpr const char* kSemGTIN = "SEM GTIN";
constexpr const char* kOitoTabulacoes = "\t\t\t\t\t\t\t\t";
// The widest padding of a column; a longer cell is printed whole.
constexpr std::size_t kMaximoLarguraColuna = 255;
constexpr int kLarguraMinimaDescricao = 18;

[[nodiscard]] int Digitos(int n) {
    int digitos = 0;
    for (; n > 0; n /= 10) ++digitos;
    return digitos;
}

// The whole formatted text, however long its cells are: nothing of a row
// is cut.
[[nodiscard]] std::string Formatar(const char* formato, ...) __attribute__((format(printf, 1, 2)));
[[nodiscard]] std::string Formatar(const char* formato, ...) {
    va_list argumentos;
    va_start(argumentos, formato);
    va_list copia;
    va_copy(copia, argumentos);
    const int n = std::vsnprintf(nullptr, 0, formato, argumentos);
    va_end(argumentos);
    std::string texto;
    if (n > 0) {
        texto.resize(static_cast<std::size_t>(n) + 1);
        // result dropped: sized by the first pass
        (void)std::vsnprintf(texto.data(), texto.size(), formato, copia);
        texto.resize(static_cast<std::size_t>(n));
    }
    va_end(copia);
    return texto;
}

[[nodiscard]] int Largura(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, kMaximoLarguraColuna)); }

// A cell's text onto the rows: a tab or a line feed in it would end the
// cell or the row there and leave a row short of cells, so it goes as a
// blank (the readers already give every text so).
void Celula(std::string& texto, const std::string& celula) {
    for (const char c : celula) texto += c == '\t' || c == '\n' ? ' ' : c;
}

void LinhaDetalhe(std::string& texto, const char* rotulo, const char* sinal, const A2& valor) {
    texto += rotulo;
    texto += kOitoTabulacoes;
    texto += sinal;
    texto += valor.TextoMonetario();
    texto += '\n';
}

}  // namespace

TabelaItens ImpressaoDocumento::ImprimirItens(const DadosVenda& venda) {
    const int digitos = Digitos(venda.quantidadeItens);
    std::string texto;
    for (int i = 0; i < venda.quantidadeItens; ++i) {
        const DadosItem& item = venda.itens.Consultar(i);
        const bool gtin = (opcoes & Opcao::kMostrarEAN) != 0 && !item.cEAN.empty() &&
                          item.cEAN != kSemGTIN;
        const bool fracao = item.qCom.valor % A4::escala != 0;
        char numero[16];
        // result dropped: 16 bytes hold any int
        (void)std::snprintf(numero, sizeof numero, "%0*d", digitos, item.nItem);
        texto += '\t';
        texto += numero;
        texto += '\t';
        Celula(texto, gtin ? item.cEAN : item.cProd);
        texto += '\t';
        Celula(texto, item.xProd);
        texto += '\t';
        texto += Misc::FormatarNumeroBrasileiro(item.qCom.Texto(), fracao ? 3 : 0);
        texto += '\t';
        Celula(texto, item.uCom);
        texto += '\t';
        texto += Misc::FormatarNumeroBrasileiro(item.vUnCom.Texto(), 2);
        texto += '\t';
        texto += item.impostos.vItem12741.TextoMonetario();
        texto += '\t';
        texto += ValorItem(i).TextoMonetario();
        texto += '\n';
        if ((opcoes & Opcao::kInfoAdicionalItem) != 0 && !item.infAdProd.empty()) {
            Celula(texto, item.infAdProd);
            texto += kOitoTabulacoes;
            texto += '\n';
        }
        if ((opcoes & Opcao::kDetalheItem) == 0) continue;
        if (item.vOutro.valor > 0)
            LinhaDetalhe(texto, "Acr\xE9scimo sobre item", "+", item.vOutro);
        if (item.vDesc.valor > 0) LinhaDetalhe(texto, "Desconto sobre item", "-", item.vDesc);
        if ((opcoesLeiaute & Leiaute::kRateioSubtotal) != 0) {
            if (item.vRatAcr.valor > 0)
                LinhaDetalhe(texto, "Rateio de acr\xE9scimo sobre subtotal", "+", item.vRatAcr);
            if (item.vRatDesc.valor > 0)
                LinhaDetalhe(texto, "Rateio de desconto sobre subtotal", "-", item.vRatDesc);
        }
        if ((opcoesLeiaute & Leiaute::kLinhasISSQN) != 0 && item.impostos.ISSQN.vBC.valor != 0) {
            if (item.impostos.ISSQN.vDeducISSQN.valor > 0)
                LinhaDetalhe(texto, "Dedu\xE7\xE3o para ISSQN", "-", item.impostos.ISSQN.vDeducISSQN);
            if (item.impostos.ISSQN.vBC.valor > 0)
                LinhaDetalhe(texto, "Base de c\xE1lculo ISSQN", "", item.impostos.ISSQN.vBC);
        }
    }
    return TabelaItens(texto);
}

void ImpressaoDocumento::ImprimirTabela(const DadosVenda& venda) {
    using namespace ColunaItem;
    Printer::Driver& p = Impressora();
    p.SetJustification(0);
    TabelaItens t = ImprimirItens(venda);

    const bool cabecalho = !cabecalhosColunas[1].empty();
    if (cabecalho) {
        t.InserirLinha(0, {"", cabecalhosColunas[0], cabecalhosColunas[1], cabecalhosColunas[2],
                           "", "", "", "", ""});
        p.SetEmphasized((opcoesLeiaute & Leiaute::kCabecalhoNegrito) != 0);
    }

    const bool colunaNumero = (opcoesLeiaute & Leiaute::kColunaNumero) != 0;
    const bool colunaTributos = (opcoesLeiaute & Leiaute::kColunaTributos) != 0;
    int n = colunaNumero ? Largura(t.LarguraColuna(kNumero)) + 1 : 0;
    int x = colunaTributos ? Largura(t.LarguraColuna(kTributos)) + 3 : 0;
    const int codigo = Largura(t.LarguraColuna(kCodigo));
    int unidade = Largura(t.LarguraColuna(kUnidade));
    int preco = Largura(t.LarguraColuna(kPrecoUnitario));
    int total = Largura(t.LarguraColuna(kValor));
    const int quantidade = Largura(t.LarguraColuna(kQuantidade));
    const int outras = quantidade + total + preco + unidade + codigo + n + x + 6;

    if (larguraMinimaDescricao < kLarguraMinimaDescricao)
        larguraMinimaDescricao = kLarguraMinimaDescricao;
    const int larguraFonte = p.GetFontWidth();
    const int L = larguraFonte > 0 ? p.dotsPerLine / larguraFonte : 0;

    const bool duasLinhas = (opcoes & Opcao::kForcarQuebraLinha) != 0 ||
                            larguraMinimaDescricao + outras >= L;
    if (cabecalho) {
        t.Celula(0, kQuantidade) = cabecalhosColunas[3];
        t.Celula(0, kUnidade) = cabecalhosColunas[4];
        t.Celula(0, kPrecoUnitario) = cabecalhosColunas[5];
        t.Celula(0, kValor) = cabecalhosColunas[7];
    }
    int d;
    if (duasLinhas) {
        unidade = std::max(unidade, Largura(cabecalhosColunas[4].size()));
        preco = std::max(preco, Largura(cabecalhosColunas[5].size()));
        x = std::max(x, Largura(cabecalhosColunas[6].size()));
        total = std::max(total, Largura(cabecalhosColunas[7].size()));
        d = L - codigo - n - 1;
        if (d < larguraMinimaDescricao) opcoes &= ~Opcao::kTruncarDescricao;
    } else {
        d = L - outras;
    }
    const unsigned descricao = d > 0 ? static_cast<unsigned>(d) : 0u;

    const int larguraCaractere = p.GetCharacterWidth();
    const unsigned c = larguraCaractere > 0 ? static_cast<unsigned>(larguraCaractere) : 0u;
    const unsigned un = static_cast<unsigned>(n);
    const unsigned uc = static_cast<unsigned>(codigo);
    for (std::size_t r = 0; r < t.Linhas(); ++r) {
        if (!t.Ler(r, kRotulo).empty()) {
            ImprimirCampo(t.Ler(r, kRotulo), Campo::kOmitirVazio, {}, {});
            ImprimirCampo(t.Ler(r, kValor), Campo::kDireita | Campo::kValorNovaLinha | Campo::kFinalizar,
                          " ", {});
            continue;
        }
        if (colunaNumero) p.PrintFormatted("%-*s ", n - 1, t.Ler(r, kNumero).c_str());
        AbrirRegiaoColuna(c * un, 0, c * descricao + c * (uc + 1), 0, {});
        const std::string textoCodigo = Formatar("%-*s ", codigo, t.Ler(r, kCodigo).c_str());
        const bool codigoCabe = cursorLinha + static_cast<unsigned>(textoCodigo.size()) * c <= larguraColuna;
        ImprimirCampoTexto(textoCodigo, Campo::kOmitirVazio, {}, {});
        // A code that wrapped lost the blank at the end of its text: the
        // description must not run into it.
        if (!codigoCabe) ManterBrancosFinais(textoCodigo);
        // The description's own column, where the line has room for one;
        // a code as wide as the line leaves none, and the description
        // goes on after the code's last piece.
        const unsigned inicioDescricao = c * un + c * (uc + 1);
        if ((!duasLinhas || (opcoesLeiaute & Leiaute::kDescricaoSobCodigo) == 0) &&
            inicioDescricao + c <= static_cast<unsigned>(LarguraUtil()))
            AjustarInicioColuna(inicioDescricao);
        std::string textoDescricao = t.Ler(r, kDescricao);
        if ((opcoes & Opcao::kTruncarDescricao) != 0 && textoDescricao.size() > descricao)
            textoDescricao.resize(descricao);
        ImprimirQuebrandoLinhas(textoDescricao);
        if (duasLinhas)
            AjustarInicioColuna(0);
        else
            IniciarColunaInteira();
        std::string valor = Formatar("%s %-*s %*s", t.Ler(r, kQuantidade).c_str(), unidade,
                                     t.Ler(r, kUnidade).c_str(), preco,
                                     t.Ler(r, kPrecoUnitario).c_str());
        if (colunaTributos) valor += Formatar(" (%*s)", x - 3, t.Ler(r, kTributos).c_str());
        valor += Formatar("  %*s", total, t.Ler(r, kValor).c_str());
        const int flags = Campo::kDireita | Campo::kValorNovaLinha | Campo::kFinalizar;
        // A value text wider than the line would wrap at the points of its
        // numbers: it loses its padding, and where it is still too wide the
        // item's value goes on a line of its own, whole.
        const std::size_t porLinha = c > 0 ? larguraColuna / c : 0;
        if (valor.size() > porLinha) {
            std::string frente = t.Ler(r, kQuantidade) + " " + t.Ler(r, kUnidade) + " " + t.Ler(r, kPrecoUnitario);
            if (colunaTributos) frente += " (" + t.Ler(r, kTributos) + ")";
            const std::string& item = t.Ler(r, kValor);
            if (frente.size() + 1 + item.size() <= porLinha) {
                ImprimirCampoTexto(frente + " " + item, flags, " ", {});
            } else {
                ImprimirCampoTexto(frente, flags, " ", {});
                ImprimirCampoTexto(item, flags, " ", {});
            }
        } else {
            ImprimirCampoTexto(valor, flags, " ", {});
        }
        IniciarColunaInteira();
        p.SetEmphasized(false);
    }
}

}  // namespace Palvo::DocumentoFiscal
