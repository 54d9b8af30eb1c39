// The QR code with text at its right, and the header with the logo at its
// left: page mode, the column beside the picture, the state left behind.
#include <gtest/gtest.h>

#include <string>

#include "korax/printer/QRCodeRaster.hpp"
#include "tests/korax/services/ServicosTeste.hpp"

using namespace PALVO_KORAX;

namespace {

class ServicoQRCodeTest : public teste::ServicosTest {};

TEST_F(ServicoQRCodeTest, TextBesideTheQRCodeBreaksAtTheColumnWidth)
{
    ASSERT_EQ(contexto->tamanhoModuloQR, 3);  // TAMANHO_QRCODE's default
    // Version 1 (21 modules) at 3 dots a module.
    const int larguraQR = 63;
    const int coluna = (576 - larguraQR - 8) / 12;  // 42 characters
    const std::string texto = std::string(50, 'x');
    EXPECT_EQ(contexto->ImprimirQRCodeTextoDireita("ABC", texto.c_str()), ResultadoInterno::Sucesso);
    EXPECT_EQ(Chamadas(), "SelectPageMode() FeedDots(8) PrintRaster(0,63,63,0) FeedDots(8) SetPagePosition(0,5) "
                          "SetLeftMargin(71) PrintText(\"" +
                              std::string(static_cast<std::size_t>(coluna), 'x') + "\") FeedLines(1) PrintText(\"" +
                              std::string(50 - static_cast<std::size_t>(coluna), 'x') +
                              "\") FeedLines(1) PrintPageData() SetLeftMargin(0)");
    EXPECT_EQ(contexto->deslocamentoTexto, 0);
    EXPECT_EQ(contexto->larguraPendente, 0);
    (void)larguraQR;  // result dropped: used only to size the case

    if (::access("/usr/bin/ZXingReader", X_OK) == 0) {
        const auto* qr = impressora->Find("PrintRasterImage");
        ASSERT_NE(qr, nullptr);
        teste::EscreverRaster(Arquivo("qr.bmp"), qr->bytes, static_cast<int>(qr->args[1]),
                              static_cast<int>(qr->args[2]));
        EXPECT_EQ(teste::Decodificar(Arquivo("qr.bmp"), "QRCode"), "ABC");
    }
}

TEST_F(ServicoQRCodeTest, MarkupIsInterpretedInsideTheColumn)
{
    contexto->tamanhoModuloQR = 4;
    EXPECT_EQ(contexto->ImprimirQRCodeTextoDireita("https://sat.exemplo.br/consulta", "<b>Total</b><l>R$ 10,00"),
              ResultadoInterno::Sucesso);
    // 31 bytes fit version 2 (25 modules) at level L; 4 dots a module.
    EXPECT_EQ(Chamadas(), "SelectPageMode() FeedDots(8) PrintRaster(0,100,100,0) FeedDots(8) SetPagePosition(0,5) "
                          "SetLeftMargin(108) SetEmphasized(1) PrintText(\"Total\") SetEmphasized(0) FeedLines(1) "
                          "PrintText(\"R$ 10,00\") FeedLines(1) PrintPageData() SetLeftMargin(0)");
}

TEST_F(ServicoQRCodeTest, TheHeaderTagPrintsTheLogoAndTheTextBesideIt)
{
    teste::Escrever(Arquivo("logo.bmp"), test_support::OneBitBmp(40, 16, [](int x, int y) { return (x + y) % 3 == 0; }));
    teste::Escrever(Arquivo("texto.bmp"), "nao e imagem");
    contexto->configuracao.cabecalho = "LOJA";
    const std::string longo(45, 'y');
    struct Caso {
        std::string logo;
        std::string texto;
        std::string chamadas;
    } casos[] = {
        // The logo takes its width and one character: (576 - 52) / 12 = 43 columns.
        {Arquivo("logo.bmp"), "<cabecalho>" + longo + "</cabecalho>",
         "SetJustification(0) SelectPageMode() PrintRaster(0,40,16,-1) SetPagePosition(0,0) SetLeftMargin(52) "
         "PrintText(\"" + longo.substr(0, 43) + "\") FeedLines(1) PrintText(\"yy\") FeedLines(1) PrintPageData() "
         "SetLeftMargin(0) SetJustification(0)"},
        // An empty content prints the CABECALHO setting.
        {Arquivo("logo.bmp"), "<cabecalho></cabecalho>",
         "SetJustification(0) SelectPageMode() PrintRaster(0,40,16,-1) SetPagePosition(0,0) SetLeftMargin(52) "
         "PrintText(\"LOJA\") FeedLines(1) PrintPageData() SetLeftMargin(0) SetJustification(0)"},
        // No loadable logo: from the left edge, still in page mode.
        {"", "<cabecalho><b>A</b></cabecalho>",
         "SetJustification(0) SelectPageMode() SetEmphasized(1) PrintText(\"A\") SetEmphasized(0) FeedLines(1) "
         "PrintPageData() SetLeftMargin(0) SetJustification(0)"},
        {Arquivo("texto.bmp"), "<cabecalho>B</cabecalho>",
         "SetJustification(0) SelectPageMode() PrintText(\"B\") FeedLines(1) PrintPageData() SetLeftMargin(0) "
         "SetJustification(0)"},
        // The raw content holds tags as they are, for the header to interpret.
        {"", "a<cabecalho>x<tb>y</cabecalho>b",
         "PrintText(\"a\") SetJustification(0) SelectPageMode() PrintText(\"x\") PrintText(\"y\") "
         "FeedLines(1) PrintPageData() SetLeftMargin(0) SetJustification(0) PrintText(\"b\") FeedLines(1)"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        impressora->Clear();
        contexto->configuracao.perfilAtivo.arquivoImagemLogomarca = caso.logo;
        contexto->InterpretarMarcacao(caso.texto.data(), caso.texto.size());
        EXPECT_EQ(Chamadas(), caso.chamadas);
        EXPECT_EQ(contexto->deslocamentoTexto, 0);
    }
}

}  // namespace
