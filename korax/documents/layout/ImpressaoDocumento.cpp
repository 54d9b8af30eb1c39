// The line model: regions, line ends, word wrap, the field printer, gaps,
// rules, the mode reset and free text.
#include "korax/documents/layout/ImpressaoDocumento.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "korax/base/Texto.hpp"
#include "korax/documents/format/DadoFormatado.hpp"
#include "korax/documents/format/FluxoImpressora.hpp"
#include "korax/printer/Driver.hpp"

namespace Palvo::DocumentoFiscal {

using Printer::operator<<;

namespace {

[[nodiscard]] bool Branco(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Line spacing of the mode reset on a Talma printer.
constexpr unsigned kEntrelinhaTalma = 24;
// The library's code-page number of ISO 8859-1.
constexpr int kPaginaLatin1 = 25;
// Cut flags: the first cut feed, then a partial cut.
constexpr int kCorteParcial = 9;

}  // namespace

ImpressaoDocumento::ImpressaoDocumento(const ModeloDocumento& modelo,
                                       const ParametrosImpressao& parametros)
    : ModeloDocumento(modelo), ParametrosImpressao(parametros) {
    AbrirRegiaoColuna(0, 0, static_cast<unsigned>(LarguraUtil()), 0, {});
    const char* comandos = Impressora().commandSetText;
    modeloPadrao = comandos != nullptr && std::strcmp(comandos, kConjuntoComandosTalma) == 0 ? 0 : 1;
}

ImpressaoDocumento::~ImpressaoDocumento() = default;

int ImpressaoDocumento::LarguraCaractere() const { return Impressora().GetFontMetrics(fonte).width; }

// --- Regions -------------------------------------------------------------------

int ImpressaoDocumento::LarguraUtil() {
    const int p = Impressora().GetPrintableWidth();
    const int cw = LarguraCaractere();
    return cw > 0 ? p - p % cw : p;
}

void ImpressaoDocumento::AbrirRegiaoColuna(unsigned x, unsigned alturaInicial, unsigned largura,
                                           unsigned limite, Acao aoEncher) {
    const int impressao = Impressora().GetPrintableWidth();
    const unsigned p = impressao > 0 ? static_cast<unsigned>(impressao) : 0u;
    if (x > p) return;
    if (largura > p - x) largura = p - x;
    const int cw = LarguraCaractere();
    if (cw > 0 && largura < static_cast<unsigned>(cw)) return;
    limiteAltura = limite;
    xColuna = x;
    larguraColuna = largura;
    cursorLinha = 0;
    alturaUsada = alturaInicial;
    regiaoSuspensa = false;
    Impressora().SetLeftMargin(static_cast<int>(x));
    aoEncherRegiao = std::move(aoEncher);
}

void ImpressaoDocumento::IniciarColunaInteira() {
    AbrirRegiaoColuna(0, 0, static_cast<unsigned>(LarguraUtil()), 0, {});
}

void ImpressaoDocumento::AjustarInicioColuna(unsigned x) {
    // Unsigned arithmetic: moving the edge right shrinks width and cursor alike.
    const unsigned d = xColuna - x;
    larguraColuna += d;
    cursorLinha += d;
    xColuna = x;
    Impressora().SetLeftMargin(static_cast<int>(x));
}

void ImpressaoDocumento::FinalizarLinha() {
    Impressora().FeedLines(1);
    cursorLinha = 0;
    if (aoFinalizarLinha) aoFinalizarLinha();
    if (modeloPadrao == 0) Impressora().SetAbsolutePosition(Impressora().GetLeftMargin());
    if (limiteAltura != 0) {
        alturaUsada += static_cast<unsigned>(Impressora().GetCharacterHeight());
        VerificarFimRegiao();
    }
}

void ImpressaoDocumento::FinalizarLinhaPendente() {
    if (cursorLinha != 0) FinalizarLinha();
}

void ImpressaoDocumento::VerificarFimRegiao() {
    if (regiaoSuspensa || alturaUsada <= limiteAltura) return;
    Acao aoEncher = aoEncherRegiao;
    // The line end below would run this check again for the same region
    // and call the callback twice; the region is closed once.
    regiaoSuspensa = true;
    FinalizarLinhaPendente();
    IniciarColunaInteira();
    regiaoSuspensa = false;
    if (modeloPadrao == 0) Impressora().SetAbsolutePosition(static_cast<int>(xColuna));
    if (aoEncher) aoEncher();
}

// --- Word wrap ------------------------------------------------------------------

bool ImpressaoDocumento::CaracterQuebra(char c) {
    return c == '-' || c == '.' || c == '/' || c == ':' || c == ';' || c == '|';
}

void ImpressaoDocumento::ImprimirQuebrandoLinhas(const std::string& texto) {
    const int largura = Impressora().GetCharacterWidth();
    const unsigned c = largura > 0 ? static_cast<unsigned>(largura) : 0u;
    if (texto.empty()) return;
    // A column that holds no character of this size holds none of the text.
    if (larguraColuna < c) return Impressora().Drop(Misc::Descarte::TextoMaisLargoQueAColuna);
    const std::size_t n = texto.size();
    std::size_t inicio = 0;
    while (inicio < n) {
        unsigned x = cursorLinha;
        std::size_t quebra = std::string::npos;
        std::size_t fim = inicio;
        bool finalizar = false;  // cut by the width or ended at a line feed
        for (std::size_t i = inicio;; ++i) {
            x += c;
            if (i > inicio && (Branco(texto[i - 1]) || CaracterQuebra(texto[i - 1]))) quebra = i;
            const bool ultimo = i + 1 == n;
            const bool cabe = x <= larguraColuna;
            if (cabe && texto[i] != '\n' && !ultimo) continue;
            if (Branco(texto[i])) {
                fim = i + 1;
                finalizar = texto[i] == '\n' || (!cabe && !ultimo);
            } else if (!ultimo || !cabe) {
                fim = quebra != std::string::npos ? quebra : i;
                finalizar = true;
            } else {
                fim = n;
            }
            break;
        }
        std::size_t fimImpresso = fim;
        while (fimImpresso > inicio && Branco(texto[fimImpresso - 1])) --fimImpresso;
        if (fimImpresso > inicio) {
            Impressora() << texto.substr(inicio, fimImpresso - inicio);
            cursorLinha += static_cast<unsigned>(fimImpresso - inicio) * c;
        }
        inicio = fim;
        while (inicio < n && Branco(texto[inicio])) ++inicio;
        if (finalizar && cursorLinha != 0) FinalizarLinha();
    }
}

// --- Fields ----------------------------------------------------------------------

void ImpressaoDocumento::ImprimirCampo(const std::string& valor, int flags,
                                       const std::string& separadorPedido,
                                       const std::string& rotulo) {
    const int largura = Impressora().GetCharacterWidth();
    const unsigned c = largura > 0 ? static_cast<unsigned>(largura) : 0u;
    const std::string& separador = cursorLinha != 0 ? separadorPedido : std::string();
    const bool omitir = (flags & Campo::kOmitirVazio) != 0 && Misc::Aparar(valor).empty();
    if (!omitir) {
        const unsigned vw = static_cast<unsigned>(valor.size()) * c;
        const unsigned fw = static_cast<unsigned>(separador.size() + rotulo.size()) * c + vw;
        if (cursorLinha + fw <= larguraColuna) {
            const bool direita = (flags & Campo::kDireita) != 0 ||
                                 ((flags & Campo::kDireitaSePendente) != 0 && cursorLinha != 0);
            if (direita)
                Impressora().SetAbsolutePosition(static_cast<int>(xColuna + larguraColuna - fw));
            Impressora() << separador << rotulo << valor;
            // A field at the right edge ends where the region does: the cursor
            // goes there, so that a later field on the line is not reckoned
            // into the gap it left and printed over it or past the line's end.
            cursorLinha = direita ? larguraColuna : cursorLinha + fw;
        } else {
            FinalizarLinhaPendente();
            ImprimirQuebrandoLinhas(rotulo);
            // So that the value does not touch the label.
            if (!Misc::Aparar(rotulo).empty()) ManterBrancosFinais(rotulo);
            if (cursorLinha + vw > larguraColuna &&
                ((flags & Campo::kValorNovaLinha) != 0 ||
                 ((flags & Campo::kValorNovaLinhaSeCabe) != 0 && vw <= larguraColuna)))
                FinalizarLinhaPendente();
            if ((flags & Campo::kDireita) != 0 && vw <= larguraColuna)
                Impressora().SetAbsolutePosition(static_cast<int>(xColuna + larguraColuna - vw));
            ImprimirQuebrandoLinhas(valor);
        }
    }
    if ((flags & (Campo::kFinalizar | Campo::kDireita)) != 0) FinalizarLinhaPendente();
}

void ImpressaoDocumento::ImprimirCampoFormatado(const DadoFormatado& valor, int flags,
                                                const std::string& separador,
                                                const std::string& rotulo) {
    ImprimirCampo(valor.Formatar(), flags, separador, rotulo);
}

void ImpressaoDocumento::ImprimirCampoTexto(const std::string& texto, int flags,
                                            const std::string& separador,
                                            const std::string& rotulo) {
    ImprimirCampo(texto, flags, separador, rotulo);
}

void ImpressaoDocumento::ImprimirRotuloValor(const std::string& rotulo, const std::string& valor) {
    FinalizarLinhaPendente();
    ImprimirCampo(rotulo, Campo::kOmitirVazio, {}, {});
    ImprimirValorDireita(valor);
}

void ImpressaoDocumento::ImprimirValorDireita(const std::string& valor) {
    ImprimirCampo(valor, Campo::kDireita | Campo::kOmitirVazio | Campo::kFinalizar, " ", {});
}

// --- Gaps and rules ----------------------------------------------------------------

void ImpressaoDocumento::AvancarSeparacao() {
    const unsigned g = static_cast<unsigned>(Impressora().GetResolution() * 0.4 / 25.4);
    if (modeloPadrao == 1) {
        Impressora().FeedDots(g);
        alturaUsada += g;
        VerificarFimRegiao();
    } else {
        FinalizarLinhaPendente();
        const std::vector<unsigned char> branco(g / 2, 0);
        Impressora().PrintRasterImage(2, 1, g / 2, branco.data());
    }
    cursorLinha = 0;
}

void ImpressaoDocumento::AvancarMeiaLinha() {
    if (modeloPadrao == 1) {
        const unsigned h = static_cast<unsigned>(Impressora().GetCharacterHeight()) / 2;
        Impressora().FeedDots(h);
        alturaUsada += h;
        VerificarFimRegiao();
    } else {
        FinalizarLinhaPendente();
    }
}

void ImpressaoDocumento::AvancarLinhaVazia() {
    AvancarMeiaLinha();
    if (modeloPadrao == 0) FinalizarLinha();
}

void ImpressaoDocumento::ImprimirLinha(unsigned de, unsigned ate) {
    AvancarSeparacao();
    Impressora().PrintHorizontalLine(de, ate, 2);
    AvancarSeparacao();
}

void ImpressaoDocumento::ImprimirSeparador() {
    AvancarSeparacao();
    ImprimirLinha(0, static_cast<unsigned>(LarguraUtil()));
    AvancarSeparacao();
}

void ImpressaoDocumento::ImprimirSeparadorValor() {
    const int u = LarguraUtil();
    const int inicio = u - 15 * LarguraCaractere();
    AvancarSeparacao();
    ImprimirLinha(inicio > 0 ? static_cast<unsigned>(inicio) : 0u, static_cast<unsigned>(u));
    AvancarSeparacao();
}

// --- Modes and free text ----------------------------------------------------------

void ImpressaoDocumento::RestaurarModos() {
    Printer::Driver& p = Impressora();
    p.SelectFont(fonte);
    p.SetEmphasized(false);
    p.SetJustification(0);
    p.SetUnderline(false);
    p.SetCharacterSize(0, 0);
    p.SetLineSpacing(modeloPadrao == 1 ? static_cast<unsigned>(p.GetFontHeight())
                                       : kEntrelinhaTalma);
}

ImpressaoDocumento::EstadoAnterior ImpressaoDocumento::IniciarImpressao(const Emitente& emitente) {
    Printer::Driver& p = Impressora();
    // A logo that cannot print, even above the issuer's block, fails the
    // printout before its first byte.
    VerificarLogotipo(*this);
    const EstadoAnterior anterior{p.GetCodePage(), p.GetCurrentFont()};
    (void)p.SetCodePage(kPaginaLatin1);  // result dropped: the ISO 8859-1 page is in every model's table
    RestaurarModos();
    ImprimirCabecalho(emitente, *this);
    return anterior;
}

void ImpressaoDocumento::ConcluirImpressao(const EstadoAnterior& anterior) {
    Printer::Driver& p = Impressora();
    if ((opcoes & Opcao::kSemCorte) == 0) p.Cut(kCorteParcial);
    (void)p.SetCodePage(anterior.paginaCodigo);  // result dropped: the page the printer had
    p.SelectFont(anterior.fonte);
}

void ImpressaoDocumento::ManterBrancosFinais(const std::string& texto) {
    const int largura = Impressora().GetCharacterWidth();
    const unsigned c = largura > 0 ? static_cast<unsigned>(largura) : 0u;
    std::size_t brancos = 0;
    while (brancos < texto.size() && Branco(texto[texto.size() - 1 - brancos])) ++brancos;
    if (brancos == 0 || cursorLinha == 0 || c == 0 || cursorLinha >= larguraColuna) return;
    // As many as the line has room for: where not all of them fit, what
    // follows on the line still keeps a blank from the text before it.
    brancos = std::min<std::size_t>(brancos, (larguraColuna - cursorLinha) / c);
    if (brancos == 0) return;
    Impressora() << std::string(brancos, ' ');
    cursorLinha += static_cast<unsigned>(brancos) * c;
}

void ImpressaoDocumento::ImprimirTexto(const std::string& texto) {
    // The filter hands the text over in pieces, one for each run between
    // two tags: "Normal <b>negrito</b>" keeps its blank before the tag.
    if (filtroTexto)
        filtroTexto(texto, SaidaTexto{[this](const std::string& pedaco) {
                                          ImprimirQuebrandoLinhas(pedaco);
                                          ManterBrancosFinais(pedaco);
                                      },
                                      [this] {
                                          const bool emCurso = cursorLinha != 0;
                                          FinalizarLinhaPendente();
                                          return emCurso;
                                      }});
    else
        ImprimirQuebrandoLinhas(texto);
    RestaurarModos();
}

std::string ImpressaoDocumento::ConverterQuebrasLinha(std::string texto) const {
    (void)Misc::SubstituirTodos(texto, "<br/>", "\n", 0, 0, Misc::kSemLimite);  // result dropped: a count, not a failure
    (void)Misc::SubstituirTodos(texto, "<br />", "\n", 0, 0, Misc::kSemLimite);  // result dropped: a count, not a failure
    if ((opcoes & Opcao::kPipeNovaLinha) != 0)
        (void)Misc::SubstituirTodos(texto, "|", "\n", 0, 0, Misc::kSemLimite);  // result dropped: a count, not a failure
    return texto;
}

// --- Values the printouts give ---------------------------------------------------

A2 ImpressaoDocumento::SomaValoresItens(const DadosVenda& venda) {
    A2 soma;
    for (int i = 0; i < venda.quantidadeItens; ++i) soma = soma.SomaVerificada(ValorItem(i));
    return soma;
}

A2 ImpressaoDocumento::ValorItem(int) { return {}; }
A2 ImpressaoDocumento::ValorTotal() { return {}; }
A2 ImpressaoDocumento::ValorTotalItens() { return {}; }

}  // namespace Palvo::DocumentoFiscal
