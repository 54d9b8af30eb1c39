// The parameters of one fiscal printout: logo and header width, fonts,
// option bits, the printer and an optional text filter.
#pragma once

#include <functional>
#include <string>

namespace Palvo::Printer {
class Driver;
}

namespace Palvo::DocumentoFiscal {

// Bits of ParametrosImpressao::opcoes.
namespace Opcao {
inline constexpr int kForcarQuebraLinha = 0x0002;   // always the two-line item layout
inline constexpr int kTruncarDescricao = 0x0010;    // descriptions cut to their column
inline constexpr int kSemCorte = 0x0100;            // no paper cut at the end
inline constexpr int kPipeNovaLinha = 0x0200;       // "|" in a free text starts a line
inline constexpr int kVerificarCalculos = 0x0400;   // totals checked before printing
inline constexpr int kLeiautePadraoNFCe = 0x0800;   // QR code below the blocks
inline constexpr int kMostrarEAN = 0x1000;          // the code column shows the GTIN
inline constexpr int kInfoAdicionalItem = 0x2000;   // item additional information rows
inline constexpr int kDetalheItem = 0x4000;         // item surcharge and discount rows
inline constexpr int kSemObservacoesContribuinte = 0x8000;
}  // namespace Opcao

struct ParametrosCabecalho {
    std::string arquivoLogotipo;  // BMP file; empty for none
    int colunasTexto = 24;        // characters beside a logo, at least 24
    unsigned limiarBrilho = 128;  // 15..255, or 128
    int tamanhoLogotipo = 0;      // percent, 0..300 (10..100 scale the logo)

    ParametrosCabecalho() = default;
    // Columns below 24 become 24, a brightness above 255 becomes 128, a size
    // above 300 becomes 0.
    ParametrosCabecalho(std::string caminho, int colunas, unsigned brilho, int tamanho);
};

// Where a text filter hands on what it finds: the literal pieces, to the
// printout's own line layout, and the end of the line in progress, which a
// tag asks for where what it prints takes a line of its own (an alignment,
// a row of a repeated character, a line feed), so that the layout and the
// printer's line never part.
struct SaidaTexto {
    std::function<void(const std::string&)> texto;
    // Ends the line in progress; false when no line was in progress.
    std::function<bool()> finalizarLinha;

    void operator()(const std::string& pedaco) const { texto(pedaco); }
};
// A text filter: called with a text and the sink.
using FiltroTexto = std::function<void(const std::string&, const SaidaTexto&)>;

struct ParametrosImpressao {
    ParametrosCabecalho cabecalho;
    const char* simboloMoeda = "";  // borrowed; outlives the printout
    int opcoes = 0;
    int fonte = 0;
    int fonteTitulo = 0;
    int centralizarTexto = 0;
    int centralizarLogotipo = 0;
    int larguraMinimaDescricao = 0;
    Printer::Driver* impressora = nullptr;  // not owned
    FiltroTexto filtroTexto;

    // Copies the values (not the paper width, in millimetres), then selects
    // the font on the printer and sets its paper width: (paper - 8) mm at
    // the printer's resolution, at least 32 characters of the font.
    // std::runtime_error "construtor ParametrosImpressao(), ponteiro nulo!"
    // for a null printer, before the printer is touched.
    ParametrosImpressao(const ParametrosCabecalho& cabecalho, const char* simboloMoeda, int opcoes,
                        int fonte, int fonteTitulo, int larguraPapelMm, int centralizarTexto,
                        int centralizarLogotipo, int larguraMinimaDescricao,
                        Printer::Driver* impressora, FiltroTexto filtroTexto = {});

    // Printable width in dots for a paper width in millimetres at a resolution.
    [[nodiscard]] static unsigned LarguraImprimivel(int larguraPapelMm, int resolucao);
};

}  // namespace Palvo::DocumentoFiscal
