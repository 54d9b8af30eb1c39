// A picture at the left of the paper with text flowing beside it, in the
// printer's page mode: the QR code with text at its right, and the header
// with the logo at its left.
//
// While the text is printed, deslocamentoTexto holds the width the picture
// takes, so that the literal-text sink breaks lines within the column beside
// it. Both are cleared when the service ends, however it ends.

#include <algorithm>
#include <cstring>

#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/printer/QRCodeRaster.hpp"
#include "korax/printer/image/Bitmap.hpp"
#include "korax/services/SaidaTexto.hpp"

namespace PALVO_KORAX {

namespace {

constexpr int AvancoQRCode = 8;       // dots fed above and below the QR code
constexpr int TopoTextoQRCode = 5;    // dots below the page's top where the text starts
constexpr int Brilho = 128;
// The fewest characters a column beside a picture must hold for the text
// to go there; a narrower column would break every word, or hold none, so
// the text goes under the picture instead.
constexpr int ColunasMinimasAoLado = 8;

// The text goes beside a picture that leaves `ocupado` dots of the line
// taken when the rest holds ColunasMinimasAoLado characters.
[[nodiscard]] bool CabeAoLado(const Palvo::Printer::Driver& impressora, long long ocupado)
{
    const long long caractere = std::max(impressora.GetCharacterWidth(), 1);
    return impressora.GetPrintableWidth() - ocupado >= ColunasMinimasAoLado * caractere;
}

// Leaves the context with no column and no pending line.
class ColunaAoLado {
public:
    explicit ColunaAoLado(ContextoBiblioteca& contexto) : contexto(contexto) {}
    ~ColunaAoLado()
    {
        contexto.deslocamentoTexto = 0;
        contexto.larguraPendente = 0;
    }
    ColunaAoLado(const ColunaAoLado&) = delete;
    ColunaAoLado& operator=(const ColunaAoLado&) = delete;

private:
    ContextoBiblioteca& contexto;
};

}  // namespace

ResultadoInterno ContextoBiblioteca::ImprimirQRCodeTextoDireita(const char* dadosQR, const char* texto)
{
    Palvo::Printer::Driver& impressora = *ImpressoraAtual();
    const Palvo::Printer::RasterImage qr = Palvo::Printer::QRCodeToRaster(
        {.model = 1, .data = dadosQR, .moduleSize = tamanhoModuloQR, .errorLevel = 0});
    // A symbol that cannot be printed whole: nothing is printed, the text
    // neither.
    if (qr.IsEmpty() && *dadosQR != '\0')
        return ResultadoInterno::QRCodeNaoGerado;
    if (qr.width > static_cast<unsigned>(std::max(impressora.GetPrintableWidth(), 0)))
        return ResultadoInterno::QRCodeMaisLargoQueOPapel;
    ColunaAoLado coluna(*this);
    impressora.SelectPageMode();
    impressora.FeedDots(AvancoQRCode);
    impressora.PrintRaster(0, qr, 0);
    impressora.FeedDots(AvancoQRCode);
    const long long aoLado = static_cast<long long>(qr.width) + AvancoQRCode;
    if (CabeAoLado(impressora, aoLado)) {
        deslocamentoTexto = static_cast<int>(aoLado);
        impressora.SetPagePosition(0, TopoTextoQRCode);
        impressora.SetLeftMargin(deslocamentoTexto);
    }
    InterpretarMarcacao(texto, std::strlen(texto), SaidaTextoLiteral{*this});
    impressora.PrintPageData();
    impressora.SetLeftMargin(0);
    return ResultadoInterno::Sucesso;
}

void ContextoBiblioteca::ImprimirCabecalho(const char* texto)
{
    // A header inside a header (a CABECALHO setting that holds the header
    // tag) would call itself without end.
    if (imprimindoCabecalho) {
        descartes.Registrar(Misc::Descarte::CabecalhoDentroDoCabecalho, "<cabecalho>");
        return;
    }
    imprimindoCabecalho = true;
    struct Fim {
        bool& marca;
        ~Fim() { marca = false; }
    } fim{imprimindoCabecalho};

    const std::string cabecalho = texto != nullptr ? std::string(texto) : configuracao.cabecalho;
    Palvo::Printer::Driver& impressora = *ImpressoraAtual();
    ColunaAoLado coluna(*this);
    impressora.SetJustification(0);
    impressora.SelectPageMode();
    Bitmap logo;
    if (logo.Load(configuracao.perfilAtivo.arquivoImagemLogomarca.c_str())) {
        // A logo wider than the paper is scaled down to it, as an image file
        // is: cut at the edge, part of it would be lost.
        const bool maisLargo = logo.Width() > static_cast<unsigned>(std::max(impressora.GetPrintableWidth(), 0));
        const Palvo::Printer::RasterImage raster = impressora.ImageToRaster(
            std::move(logo),
            Palvo::Printer::RasterOption::kThresholdOnlyBlackAndWhite | Palvo::Printer::RasterOption::kThreshold |
                (maisLargo ? Palvo::Printer::RasterOption::kScaleToPrintableWidth : 0),
            Brilho);
        impressora.PrintRaster(0, raster, -1);
        const long long aoLado = static_cast<long long>(impressora.GetCharacterWidth()) + raster.width;
        // Beside a logo that leaves too little room, the text goes under it
        // (the page goes on from the logo's foot).
        if (CabeAoLado(impressora, aoLado)) {
            deslocamentoTexto = static_cast<int>(aoLado);
            // Back to the page's top first: the position is absolute (column
            // 0, over the logo); the margin then puts the first line beside
            // it, as it does every later line.
            impressora.SetPagePosition(0, 0);
            impressora.SetLeftMargin(deslocamentoTexto);
        }
    }
    InterpretarMarcacao(cabecalho.data(), cabecalho.size(), SaidaTextoLiteral{*this});
    impressora.PrintPageData();
    impressora.SetLeftMargin(0);
    deslocamentoTexto = 0;
    larguraPendente = 0;
    impressora.SetJustification(0);
}

}  // namespace PALVO_KORAX
