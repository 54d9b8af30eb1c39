// The markup actions that take more than one driver call.

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include "korax/base/FluxoClassico.hpp"
#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/documents/layout/ParametrosImpressao.hpp"
#include "korax/printer/pdf417/Pdf417Raster.hpp"

namespace PALVO_KORAX {

namespace {

constexpr double MilimetrosPorPolegada = 25.4;
constexpr double EspacoAntesRegua = 0.4;   // mm
constexpr double EspacoDepoisRegua = 0.5;  // mm
constexpr unsigned EspessuraRegua = 2;     // dots

[[nodiscard]] unsigned PontosDe(int resolucao, double milimetros)
{
    return resolucao > 0 ? static_cast<unsigned>(resolucao * milimetros / MilimetrosPorPolegada) : 0u;
}

}  // namespace

void ContextoBiblioteca::ImprimirTextoMarcacao(const std::string& texto)
{
    if (saidaFiscal != nullptr && saidaFiscal->texto)
        (*saidaFiscal)(texto);
    else
        ImprimirTextoQuebrado(texto.data(), static_cast<unsigned>(texto.size()));
}

bool ContextoBiblioteca::FinalizarLinhaMarcacao()
{
    if (saidaFiscal != nullptr)
        return saidaFiscal->finalizarLinha && saidaFiscal->finalizarLinha();
    const bool emCurso = larguraPendente != 0;
    FinalizarLinhaPendente();
    return emCurso;
}

void ContextoBiblioteca::AcaoTabulacao(const std::string& conteudo)
{
    ImprimirTextoMarcacao("\t" + conteudo);
}

void ContextoBiblioteca::AcaoLinhaHorizontal()
{
    Palvo::Printer::Driver& impressora = *ImpressoraAtual();
    const int resolucao = impressora.GetResolution();
    const int largura = LarguraLinhaTexto();
    const int caractere = impressora.GetCharacterWidth();
    // A whole number of characters wide; a font without width leaves the
    // line's whole width.
    const int fim = caractere > 0 ? largura - largura % caractere : largura;
    // A fiscal document's line layout must know its line has ended: the
    // printer ends it at the rule.
    if (saidaFiscal != nullptr)
        (void)FinalizarLinhaMarcacao();  // result dropped: the rule starts a line of its own either way
    impressora.FeedDots(PontosDe(resolucao, EspacoAntesRegua));
    impressora.PrintHorizontalLine(0, static_cast<unsigned>(fim), EspessuraRegua);
    impressora.FeedDots(PontosDe(resolucao, EspacoDepoisRegua));
}

void ContextoBiblioteca::AcaoPDF417(const std::string& conteudo)
{
    Palvo::Printer::Pdf417Request pedido;
    pedido.text = conteudo;
    pedido.errorLevel = 0;
    pedido.options = 0;
    pedido.scale = 2;
    pedido.rowHeight = 3;
    // A symbol that cannot be made, or that is wider than the paper (the
    // printer would drop it and print only the feeds around it), is refused
    // like a content that breaks a tag's rules: nothing is printed.
    Palvo::Printer::Driver& impressora = *ImpressoraAtual();
    Palvo::Printer::RasterImage simbolo;
    if (!Palvo::Printer::Pdf417ToRaster(pedido, simbolo)) {
        std::cerr << "Erro tag '<pdf>': Os dados excedem a capacidade do código PDF417." << std::endl;
        descartes.Registrar(Misc::Descarte::PDF417AlemDaCapacidade, "<pdf>");
        return;
    }
    if (simbolo.width > static_cast<unsigned>(std::max(impressora.GetPrintableWidth(), 0))) {
        std::cerr << "Erro tag '<pdf>': O código PDF417 excede a largura do papel." << std::endl;
        descartes.Registrar(Misc::Descarte::PDF417MaisLargoQueOPapel, "<pdf>");
        return;
    }
    // Encoded above: the printer's own encoding of the same request fails
    // only as that did, and records what it left out.
    if (!impressora.PrintPdf417(pedido)) {
        std::cerr << "Erro tag '<pdf>': Os dados excedem a capacidade do código PDF417." << std::endl;
        return;
    }
    larguraPendente = 0;
}

void ContextoBiblioteca::AcaoRepetirCaractere(const std::string& conteudo)
{
    if (conteudo.empty())
        return;
    Palvo::Printer::Driver& impressora = *ImpressoraAtual();
    const int largura = LarguraLinhaTexto();
    // The width of a character as it prints, the doubled sizes included: so
    // many fill the line, and one more would fall past its edge.
    const int caractere = impressora.GetCharacterWidth();
    // A font without width would give no bound at all: nothing is printed.
    if (caractere <= 0 || largura <= 0) {
        descartes.Registrar(Misc::Descarte::RepeticaoSemLargura, "<tc>");
        return;
    }
    const std::string linha(static_cast<std::size_t>(largura / caractere), conteudo.front());
    if (saidaFiscal != nullptr) {
        // A line of its own in the document's layout, which then knows its
        // line is full and starts the text after it on the next.
        (void)FinalizarLinhaMarcacao();  // result dropped: the row starts a line whether one was in progress or not
        ImprimirTextoMarcacao(linha);
        (void)FinalizarLinhaMarcacao();  // result dropped: the row's own line, always in progress here
        return;
    }
    // The row fills a line of its own: after a pending line, with or without
    // ENTERAUTOMATICO, it would run past the edge.
    FinalizarLinhaPendente();
    Misc::FluxoClassico fluxo;
    fluxo << linha;
    impressora.PrintTextStream(fluxo);
    // The row fills the line: a text after it starts the next line (the
    // printer would drop it past the edge), and the end of the text ends
    // the row's line.
    larguraPendente = largura;
}

}  // namespace PALVO_KORAX
