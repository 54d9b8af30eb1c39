/*
 * Normalises the header settings and builds the print parameters, configuring the printer as a
 * side effect. The constructor rejects a null printer and selects the font. It then sets a paper
 * width derived from millimetres, so the minimum width is based on the character width read after
 * that font is selected.
 */
#include "korax/documents/layout/ParametrosImpressao.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "korax/printer/Driver.hpp"

namespace Palvo::DocumentoFiscal {

namespace {
constexpr int kColunasMinimas = 24;
constexpr unsigned kBrilhoMaximo = 255;
constexpr unsigned kBrilhoPadrao = 128;
constexpr int kTamanhoMaximo = 300;
constexpr int kMargensMm = 8;
constexpr int kCaracteresMinimos = 32;
}  // namespace

// Examples of the clamping: 10 columns become 24, a brightness of 300 falls back to 128 rather
// than 255, and a size of 350 becomes 0; a negative size passes through unchanged.
ParametrosCabecalho::ParametrosCabecalho(std::string caminho, int colunas, unsigned brilho,
                                         int tamanho)
    : arquivoLogotipo(std::move(caminho)),
      colunasTexto(colunas < kColunasMinimas ? kColunasMinimas : colunas),
      limiarBrilho(brilho <= kBrilhoMaximo ? brilho : kBrilhoPadrao),
      tamanhoLogotipo(tamanho <= kTamanhoMaximo ? tamanho : 0) {}

unsigned ParametrosImpressao::LarguraImprimivel(int larguraPapelMm, int resolucao) {
    // For example, 80 mm paper at 203 dpi gives (80 - 8) * 203 / 25.4 = 575.4, truncated to 575
    // dots; a paper of 8 mm or less gives 0.
    const double largura = static_cast<double>(larguraPapelMm - kMargensMm) * resolucao / 25.4;
    return largura > 0 ? static_cast<unsigned>(largura) : 0u;
}

ParametrosImpressao::ParametrosImpressao(const ParametrosCabecalho& cabecalho_,
                                         const char* simboloMoeda_, int opcoes_, int fonte_,
                                         int fonteTitulo_, int larguraPapelMm,
                                         int centralizarTexto_, int centralizarLogotipo_,
                                         int larguraMinimaDescricao_,
                                         Printer::Driver* impressora_, FiltroTexto filtroTexto_)
    : cabecalho(cabecalho_),
      simboloMoeda(simboloMoeda_ != nullptr ? simboloMoeda_ : ""),
      opcoes(opcoes_),
      fonte(fonte_),
      fonteTitulo(fonteTitulo_),
      centralizarTexto(centralizarTexto_),
      centralizarLogotipo(centralizarLogotipo_),
      larguraMinimaDescricao(larguraMinimaDescricao_),
      impressora(impressora_),
      filtroTexto(std::move(filtroTexto_)) {
    if (impressora == nullptr)
        throw std::runtime_error("construtor ParametrosImpressao(), ponteiro nulo!");
    impressora->SelectFont(fonte);
    const unsigned largura = LarguraImprimivel(larguraPapelMm, impressora->GetResolution());
    // The floor is 32 characters of the selected font: with a 12-dot character that is 384 dots,
    // so a narrower computed width is raised to it.
    const int minima = kCaracteresMinimos * impressora->GetCharacterWidth();
    // A width the printer refuses (under half its own) leaves its own width,
    // which the layout reads (GetPrintableWidth).
    // result dropped: read back as GetPrintableWidth
    (void)impressora->SetPaperWidth(std::max(static_cast<int>(largura), minima));
}

}  // namespace Palvo::DocumentoFiscal
