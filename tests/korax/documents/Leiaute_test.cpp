// The receipt layout engine through the recording driver: regions, word
// wrap, the field printer, gaps, the parameters and templates, the item
// table and the header, key and total blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "korax/documents/layout/ImpressaoDocumento.hpp"
#include "tests/korax/documents/Papel.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace Leiaute_test {

using namespace Palvo::DocumentoFiscal;
using test_support::RecordingDriver;
using test_support::RecordingMetrics;
using Linhas = std::vector<std::string>;

// A printout without sections of its own; the item values are the values
// computed from quantity and unit price.
class Impressao : public ImpressaoDocumento {
public:
    using ImpressaoDocumento::ImpressaoDocumento;
    // Empty, so nothing prints on its own; each test calls the layout methods it checks one by
    // one.
    void Imprimir() override {}
    // Returns a zero amount while no sale is attached, otherwise ValorProduto of item i of that
    // sale; tests whose printout shows item values set venda first.
    A2 ValorItem(int i) override { return venda ? venda->itens.Consultar(i).ValorProduto() : A2{}; }
    // Not owned: it points at a DadosVenda local to the test, which must outlive every call that
    // reaches ValorItem.
    const DadosVenda* venda = nullptr;
};

// The parameters every layout test shares: no logo file, the given Opcao bits and the recording
// driver as printer. The constructor itself sends SelectFont and SetPaperWidth, so tests that
// compare calls clear the driver after building a printout.
ParametrosImpressao Parametros(RecordingDriver& driver, int opcoes = 0) {
    ParametrosImpressao p(ParametrosCabecalho("", 24, 128, 0), "R$", opcoes, 1, 1, 80, 0, 0, 0,
                          &driver);
    return p;
}

// Metrics for a driver of the given printable width and character width in dots; 576 and 12 give
// the 48 columns most cases assume.
RecordingMetrics Metricas(int largura, int fonte) {
    RecordingMetrics m;
    m.printableWidth = largura;
    m.fontWidth = fonte;
    return m;
}

// The paper as text lines, rebuilt from the recorded calls with the character width the driver
// reports when this is called.
Linhas Papel(const RecordingDriver& d) { return test_support::Imprimido(d, d.GetCharacterWidth()).Linhas(); }

// --- Parameters and templates ---------------------------------------------------

TEST(ParametrosCabecalho, LimitesDosAjustes) {
    // Each case pairs the three constructor inputs with the field values expected after the limits
    // apply: columns below 24 are raised to 24, a brightness above 255 falls back to 128, and a
    // size of 301 becomes 0 while -1 is kept.
    struct Caso {
        int colunas;
        unsigned brilho;
        int tamanho;
        int colunasEsperadas;
        unsigned brilhoEsperado;
        int tamanhoEsperado;
    } casos[] = {
        {20, 255, 300, 24, 255, 300},
        {40, 256, 301, 40, 128, 0},
        {24, 15, 0, 24, 15, 0},
        {23, 0xFFFFFFFFu, -1, 24, 128, -1},
    };
    // Every case also checks that the logo file name passes through unchanged; the streamed input
    // names the failing case.
    for (const Caso& c : casos) {
        ParametrosCabecalho p("logo.bmp", c.colunas, c.brilho, c.tamanho);
        EXPECT_EQ(p.colunasTexto, c.colunasEsperadas) << c.colunas;
        EXPECT_EQ(p.limiarBrilho, c.brilhoEsperado) << c.brilho;
        EXPECT_EQ(p.tamanhoLogotipo, c.tamanhoEsperado) << c.tamanho;
        EXPECT_EQ(p.arquivoLogotipo, "logo.bmp");
    }
}

TEST(ParametrosImpressao, SelecionaAFonteEAjustaALarguraDoPapel) {
    // The printable width is the paper width less 8 mm, truncated to dots: 80 mm gives 72 mm and
    // 575 dots, 56 mm gives 48 mm and 383 dots. Only below 32 characters of the font is it raised,
    // so 383 becomes 384 for 12-dot characters but stays 383 for 9-dot ones.
    struct Caso {
        int papelMm, resolucao, fonte, esperado;
    } casos[] = {
        {80, 203, 12, 575},  // 72 x 203 / 25.4 = 575.4
        {56, 203, 12, 384},  // 383.6 is below 32 characters of 12 dots
        {56, 203, 9, 383},
        {58, 180, 12, 384},  // 354.3 raised to 32 x 12
    };
    for (const Caso& c : casos) {
        RecordingDriver d(Metricas(576, c.fonte));
        d.SetResolution(c.resolucao);
        // The fourth argument, 2, is the font that SelectFont receives; these two calls are the
        // only top-level calls the constructor makes.
        ParametrosImpressao p(ParametrosCabecalho(), "R$", 0, 2, 3, c.papelMm, 0, 0, 0, &d);
        EXPECT_EQ(d.TopLevelNames(), (std::vector<std::string>{"SelectFont", "SetPaperWidth"}));
        EXPECT_EQ(d.Find("SelectFont")->args[0], 2);
        EXPECT_EQ(d.Find("SetPaperWidth")->args[0], c.esperado) << c.papelMm << " mm";
    }
}

// A null printer is refused by the constructor with a std::exception whose text is checked word
// for word; FAIL catches the case where construction returns.
TEST(ParametrosImpressao, ImpressoraNulaFalhaAntesDeTudo) {
    try {
        ParametrosImpressao p(ParametrosCabecalho(), "R$", 0, 0, 0, 80, 0, 0, 0, nullptr);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "construtor ParametrosImpressao(), ponteiro nulo!");
    }
}

// Pins the fixed texts of the three templates and the DANFE column headings that the item table
// tests print; the CFe sale template has every heading empty, which is why its table prints no
// heading row in VendaSemItensImprimeSoOCabecalho.
TEST(ModeloDocumento, OsTresModelos) {
    EXPECT_EQ(ModeloCFeVenda.titulo, "CUPOM FISCAL ELETR\xD4" "NICO");
    EXPECT_EQ(ModeloCFeVenda.subtitulo, "SAT");
    EXPECT_EQ(ModeloCFeVenda.opcoesLeiaute, 0x6D);
    EXPECT_EQ(ModeloCFeCancelamento.subtitulo, "SAT CANCELAMENTO");
    EXPECT_EQ(ModeloCFeCancelamento.opcoesLeiaute, 0);
    EXPECT_EQ(ModeloDANFE.opcoesLeiaute, 0x80);
    for (const std::string& c : ModeloCFeVenda.cabecalhosColunas) EXPECT_TRUE(c.empty());
    EXPECT_EQ(ModeloDANFE.cabecalhosColunas[1], "C\xF3" "digo");
    EXPECT_EQ(ModeloDANFE.cabecalhosColunas[2], "Descri\xE7\xE3" "o");
    EXPECT_EQ(ModeloDANFE.cabecalhosColunas[6], "");
    EXPECT_EQ(ModeloDANFE.cabecalhosColunas[7], "Vl Total");
    EXPECT_EQ(NomeAplicativoConsulta(), "De olho na nota");
    EXPECT_TRUE(UrlConsultaNFCe().empty());
}

// --- Regions ---------------------------------------------------------------------------

TEST(ImpressaoDocumento, ConstrutorAbreARegiaoInteiraEEscolheOModelo) {
    // 580 dots at 12 a character hold 48 whole characters, so the column is cut to 576 dots.
    RecordingDriver d(Metricas(580, 12));
    Impressao i(ModeloDANFE, Parametros(d));
    EXPECT_EQ(i.xColuna, 0u);
    EXPECT_EQ(i.larguraColuna, 576u);  // whole characters
    EXPECT_EQ(i.modeloPadrao, 1);
    // The reported command set decides modeloPadrao: 1 with the driver's default, 0 once it
    // reports this one.
    d.SetCommandSet("Palvo Talma");
    Impressao talma(ModeloDANFE, Parametros(d));
    EXPECT_EQ(talma.modeloPadrao, 0);
}

TEST(ImpressaoDocumento, PedidosDeRegiaoForaDaLarguraSaoIgnorados) {
    RecordingDriver d(Metricas(576, 12));
    Impressao i(ModeloDANFE, Parametros(d));
    // A region inside the paper moves the column start and sets its width.
    i.AbrirRegiaoColuna(100, 0, 200, 0, {});
    EXPECT_EQ(i.xColuna, 100u);
    i.AbrirRegiaoColuna(577, 0, 10, 0, {});  // beyond the paper
    i.AbrirRegiaoColuna(570, 0, 100, 0, {});  // cut to 6 dots, narrower than a character
    EXPECT_EQ(i.xColuna, 100u);
    EXPECT_EQ(i.larguraColuna, 200u);
    // 500 plus 200 passes 576, so the width is cut to 76 dots; that still holds six 12-dot
    // characters, so unlike the 6-dot case the request is kept.
    i.AbrirRegiaoColuna(500, 0, 200, 0, {});
    EXPECT_EQ(i.larguraColuna, 76u);
}

// --- Word wrap ------------------------------------------------------------------------

TEST(ImprimirQuebrandoLinhas, Casos) {
    // Each case gives the text, the region's width in 12-dot columns, the lines expected and the
    // characters left on the unfinished last line. The cases break after a hyphen, slash, colon or
    // blank, cut a word with no break point at the column width, and print no line for an empty
    // one.
    struct Caso {
        const char* texto;
        unsigned colunas;
        Linhas papel;
        unsigned pendente;  // characters left pending on the line
    } casos[] = {
        {"ABCDE-FGHI JKLMN", 8, {"ABCDE-", "FGHI", "JKLMN"}, 5},
        {"ABCDE-FGHI JKLMN", 12, {"ABCDE-FGHI", "JKLMN"}, 5},
        {"A\n\nB", 20, {"A", "B"}, 1},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 20, {"ABCDEFGHIJKLMNOPQRST", "UVWXYZ0123"}, 10},
        {"ABC   \n", 20, {"ABC"}, 0},
        {"um/dois:tres", 5, {"um/", "dois:", "tres"}, 4},
        {"ABCDEFGH ", 8, {"ABCDEFGH"}, 8},
    };
    for (const Caso& c : casos) {
        RecordingDriver d(Metricas(576, 12));
        Impressao i(ModeloDANFE, Parametros(d));
        // The region starts at dot 0 and is c.colunas characters wide; with 8 columns "ABCDE-FGHI"
        // breaks after the hyphen.
        i.AbrirRegiaoColuna(0, 0, c.colunas * 12, 0, {});
        i.ImprimirQuebrandoLinhas(c.texto);
        EXPECT_EQ(Papel(d), c.papel) << c.texto << " in " << c.colunas;
        // cursorLinha counts dots, so the pending characters are multiplied by 12: "JKLMN" leaves
        // 5 x 12 = 60.
        EXPECT_EQ(i.cursorLinha, c.pendente * 12) << c.texto;
        // No printed text may end in a blank: a blank at a break or at the end is dropped rather
        // than sent to the driver.
        for (const std::string& t : test_support::Textos(d))
            EXPECT_NE(t.back(), ' ') << "trailing blank printed: " << c.texto;
    }
}

TEST(ImprimirQuebrandoLinhas, TextoPendenteSegueComOProximoCampo) {
    RecordingDriver d(Metricas(576, 12));
    Impressao i(ModeloDANFE, Parametros(d));
    // "Rua A" stays pending instead of ending a line, so the field's separator ", " joins it on
    // the same line.
    i.ImprimirQuebrandoLinhas("Rua A");
    // Ending the field with kFinalizar closes the line, which brings the cursor back to 0.
    i.ImprimirCampo("123", Campo::kFinalizar, ", ", "");
    EXPECT_EQ(Papel(d), (Linhas{"Rua A, 123"}));
    EXPECT_EQ(i.cursorLinha, 0u);
}

// --- Field printer -----------------------------------------------------------------

TEST(ImprimirCampo, Casos) {
    // Each case leaves some text pending and then prints one field. They cover a blank value that
    // prints nothing yet still ends a pending line, a separator only between texts on one line,
    // values pushed to the right edge of the 48 columns, and fields that do not fit the rest of
    // the line.
    struct Caso {
        const char* antes;  // text pending before the field
        const char* valor;
        int flags;
        const char* separador;
        const char* rotulo;
        Linhas papel;
    } casos[] = {
        {"", "   ", 0x03, " ", "CNPJ: ", {}},
        {"ABC", "   ", 0x03, " ", "CNPJ: ", {"ABC"}},  // nothing, but the line ends
        {"ABC", "XYZ", 0x00, " - ", "", {"ABC - XYZ"}},
        {"", "XYZ", 0x00, " - ", "L: ", {"L: XYZ"}},  // no separator at a line start
        {"ABC", "XYZ", 0x04, " ", "", {"ABC                                          XYZ"}},
        {"", "XYZ", 0x04, " ", "", {"XYZ"}},
        {"", "9,99", 0x13, " ", "", {"                                            9,99"}},
        // Does not fit: the separator is dropped and the field starts a line.
        {"0123456789012345678901234567890123456789", "ABCDEFGHIJ", 0x00, " - ", "",
         {"0123456789012345678901234567890123456789", "ABCDEFGHIJ"}},
        {"0123456789012345678901234567890123456789", "ABCDEFGHIJ", 0x13, " ", "",
         {"0123456789012345678901234567890123456789", "                                      ABCDEFGHIJ"}},
        // The label fits the rest of the line, the value only a new one.
        {"0123456789012345678901234567890123456", "ABCDEFGHIJ", 0x08, " ", "Lbl: ",
         {"0123456789012345678901234567890123456", "Lbl: ABCDEFGHIJ"}},
        {"0123456789012345678901234567890123456789", "ABCDEFGHIJ", 0x08, " ",
         "A label that fills most of the line now: ",
         {"0123456789012345678901234567890123456789", "A label that fills most of the line now:",
          "ABCDEFGHIJ"}},
    };
    for (const Caso& c : casos) {
        RecordingDriver d(Metricas(576, 12));
        Impressao i(ModeloDANFE, Parametros(d));
        // An empty "antes" leaves the line empty, so the field starts it.
        i.ImprimirQuebrandoLinhas(c.antes);
        i.ImprimirCampo(c.valor, c.flags, c.separador, c.rotulo);
        EXPECT_EQ(Papel(d), c.papel) << c.antes << "|" << c.valor << " flags " << c.flags;
    }
}

// A field placed at the right edge uses the line to its end: the next one,
// however short, starts a line of its own instead of being reckoned into
// the gap before it (where it would print over it or past the line's end).
TEST(ImprimirCampo, DepoisDeUmCampoNaBordaDireitaOProximoComecaUmaLinha) {
    RecordingDriver d(Metricas(576, 12));
    Impressao i(ModeloDANFE, Parametros(d));
    // "CNPJ: " plus 18 characters take 24 columns and the I.E. field 21, so three blanks place the
    // second field at the right edge of the 48.
    i.ImprimirCampo("11.111.111/0001-91", 0x02, " ", "CNPJ: ");
    i.ImprimirCampo("111.111.111.111", 0x06, " ", "I.E.: ");
    i.ImprimirCampo("1.234.567", 0x06, " ", "I.M.: ");
    // Ends the last field's line so that it reaches the paper before it is read.
    i.FinalizarLinhaPendente();
    EXPECT_EQ(Papel(d), (Linhas{"CNPJ: 11.111.111/0001-91   I.E.: 111.111.111.111", "I.M.: 1.234.567"}));
}

TEST(ImprimirCampo, RotuloValorNaBordaDireita) {
    RecordingDriver d(Metricas(576, 12));
    Impressao i(ModeloDANFE, Parametros(d));
    // "Dinheiro" (8) and "50,00" (5) are joined by 35 blanks to fill 48 columns; with an empty
    // label the value still goes to the right edge.
    i.ImprimirRotuloValor("Dinheiro", "50,00");
    i.ImprimirRotuloValor("", "1,00");
    EXPECT_EQ(Papel(d), (Linhas{"Dinheiro                                   50,00",
                                "                                            1,00"}));
}

TEST(ConverterQuebrasLinha, BrEBarraVertical) {
    RecordingDriver d;
    Impressao semPipe(ModeloDANFE, Parametros(d));
    Impressao comPipe(ModeloDANFE, Parametros(d, Opcao::kPipeNovaLinha));
    // Both "<br/>" and "<br />" become line feeds; the bar becomes one only when kPipeNovaLinha is
    // among the options.
    EXPECT_EQ(semPipe.ConverterQuebrasLinha("a<br/>b<br />c|d"), "a\nb\nc|d");
    EXPECT_EQ(comPipe.ConverterQuebrasLinha("a<br/>b<br />c|d"), "a\nb\nc\nd");
}

// --- Gaps, rules and modes ------------------------------------------------------------

TEST(Separadores, ChamadasDoDriver) {
    RecordingDriver d(Metricas(576, 12));
    Impressao i(ModeloDANFE, Parametros(d));
    // Drops the constructor's calls, so only the separator's own calls are compared.
    d.Clear();
    i.ImprimirSeparadorValor();
    // 0.4 mm at 203 dpi is 3 dots; the rule spans the last 15 characters.
    std::vector<std::string> esperado = {"FeedDots(3)", "FeedDots(3)", "PrintHorizontalLine(396,576,2)",
                                         "FeedDots(3)", "FeedDots(3)"};
    // Only feeds and rules are kept; any other calls between them are left out of the comparison.
    std::vector<std::string> chamadas;
    for (const auto& c : d.TopLevel())
        if (c.name == "FeedDots" || c.name == "PrintHorizontalLine") chamadas.push_back(c.ToString());
    EXPECT_EQ(chamadas, esperado);

    // Under this command set the rule is drawn as a raster image, not with PrintHorizontalLine;
    // the pending "x" is fed out before it, giving exactly one FeedLines and a cursor back at 0.
    d.SetCommandSet("Palvo Talma");
    Impressao talma(ModeloDANFE, Parametros(d));
    d.Clear();
    talma.ImprimirQuebrandoLinhas("x");
    talma.ImprimirLinha(0, 100);
    ASSERT_NE(d.Find("PrintRasterImage"), nullptr);
    EXPECT_EQ(d.Find("PrintRasterImage")->ToString(), "PrintRasterImage(2,1,1;1 bytes)");
    EXPECT_EQ(d.Count("FeedLines"), 1u);  // the pending line ends first
    EXPECT_EQ(talma.cursorLinha, 0u);
}

TEST(RestaurarModos, ConformeOModelo) {
    RecordingDriver d(Metricas(576, 12));
    Impressao i(ModeloDANFE, Parametros(d));
    d.Clear();
    // Sends the six mode calls in this order; the line spacing follows the font height the driver
    // reports.
    i.RestaurarModos();
    EXPECT_EQ(d.TopLevelNames(), (std::vector<std::string>{"SelectFont", "SetEmphasized", "SetJustification",
                                                           "SetUnderline", "SetCharacterSize",
                                                           "SetLineSpacing"}));
    EXPECT_EQ(d.Find("SetLineSpacing")->args[0], 24);  // the font height
    // The second argument, 30, is what the next RestaurarModos sends as the line spacing.
    d.SetFontSize(12, 30);
    d.Clear();
    i.RestaurarModos();
    EXPECT_EQ(d.Find("SetLineSpacing")->args[0], 30);
}

TEST(ImprimirTexto, PassaPeloFiltro) {
    RecordingDriver d(Metricas(576, 12));
    ParametrosImpressao p = Parametros(d);
    std::vector<std::string> vistos;
    // The filter gets each text before the driver does and prints through the output callback it
    // is handed; here it records the text and wraps it in brackets.
    p.filtroTexto = [&](const std::string& texto, const SaidaTexto& saida) {
        vistos.push_back(texto);
        saida("[" + texto + "]");
    };
    Impressao i(ModeloDANFE, p);
    i.ImprimirTexto("abc");
    EXPECT_EQ(vistos, Linhas{"abc"});
    EXPECT_EQ(Papel(d), Linhas{"[abc]"});
    // The last top-level call is SetLineSpacing, the same call that ends RestaurarModos.
    EXPECT_EQ(d.TopLevelNames().back(), "SetLineSpacing");
}

TEST(VerificarFimRegiao, RegiaoComLimiteReabreAColunaInteiraUmaVez) {
    RecordingDriver d(Metricas(576, 12));
    Impressao i(ModeloDANFE, Parametros(d));
    int chamadas = 0;
    // A region on the right half, 288 dots or 24 blanks in, bounded by the fourth argument, 30.
    // The first two lines print inside it, then the callback runs once, the column reopens at full
    // width and the third line starts at dot 0.
    i.AbrirRegiaoColuna(288, 0, 288, 30, [&] { ++chamadas; });
    i.ImprimirQuebrandoLinhas("linha um\nlinha dois\nlinha tres");
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(i.xColuna, 0u);
    EXPECT_EQ(i.larguraColuna, 576u);
    EXPECT_EQ(Papel(d), (Linhas{"                        linha um", "                        linha dois",
                                "linha tres"}));
}

// --- Item table ---------------------------------------------------------------------

struct Item {
    // Texts of one item as they go into DadosItem; quantity and price are decimal strings with a
    // point, read by A4 and A3.
    const char* codigo;
    const char* descricao;
    const char* quantidade;
    const char* unidade;
    const char* preco;
};

// Fills items 0 to n-1 in the given order, numbering nItem from 1, and sets quantidadeItens to n;
// items past n are left untouched.
void Preencher(DadosVenda& v, std::initializer_list<Item> itens) {
    int n = 0;
    for (const Item& i : itens) {
        DadosItem& item = v.itens.Item(n);
        item.nItem = n + 1;
        item.cProd = i.codigo;
        item.xProd = i.descricao;
        item.qCom = A4(i.quantidade);
        item.uCom = i.unidade;
        item.vUnCom = A3(i.preco);
        ++n;
    }
    v.quantidadeItens = n;
}

// Five rows: the two items, the second item's additional information, then its discount and
// surcharge rows, each with its text in the first cell and the signed amount in the last.
TEST(ImprimirItens, TextosDasCelulas) {
    RecordingDriver d;
    Impressao i(ModeloCFeVenda, Parametros(d, Opcao::kDetalheItem | Opcao::kInfoAdicionalItem));
    DadosVenda v;
    Preencher(v, {{"1", "ARROZ", "2.0000", "UN", "8.990"}, {"2", "FEIJAO", "1.5", "KG", "8.995"}});
    // Discount, surcharge share, information and tax amount go on the second item only, so the
    // first item shows 0,00 in the tax cell.
    v.itens.Item(1).vDesc = A2("0.50");
    v.itens.Item(1).vRatAcr = A2("0.10");
    v.itens.Item(1).infAdProd = "lote 7";
    v.itens.Item(1).impostos.vItem12741 = A2("1.2");
    // Attached so ValorItem can compute the totals: 2 x 8.990 = 17,98 and 1.5 x 8.995 = 13.4925,
    // printed as 13,49.
    i.venda = &v;
    const TabelaItens t = i.ImprimirItens(v);
    ASSERT_EQ(t.Linhas(), 5u);
    // Quantities print as "2" and "1,500"; the price 8.990 prints as 8,99, while 8.995 keeps its
    // three decimals.
    EXPECT_EQ(t.LinhaEm(0), (TabelaItens::Linha{"", "1", "1", "ARROZ", "2", "UN", "8,99", "0,00", "17,98"}));
    EXPECT_EQ(t.LinhaEm(1), (TabelaItens::Linha{"", "2", "2", "FEIJAO", "1,500", "KG", "8,995", "1,20",
                                                "13,49"}));
    EXPECT_EQ(t.LinhaEm(2), (TabelaItens::Linha{"lote 7", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(t.LinhaEm(3).front(), "Desconto sobre item");
    EXPECT_EQ(t.LinhaEm(3).back(), "-0,50");
    EXPECT_EQ(t.LinhaEm(4).front(), "Rateio de acr\xE9scimo sobre subtotal");
    EXPECT_EQ(t.LinhaEm(4).back(), "+0,10");
}

TEST(ImprimirItens, NumeroComOsDigitosDaQuantidadeECodigoGTIN) {
    RecordingDriver d;
    Impressao i(ModeloCFeVenda, Parametros(d, Opcao::kMostrarEAN));
    DadosVenda v;
    Preencher(v, {{"1", "A", "1", "UN", "1"}});
    // Eleven copies of the first item make twelve, so item numbers take two digits and nItem 3
    // prints as "03".
    for (int n = 1; n < 12; ++n) v.itens.Item(n) = v.itens.Item(0);
    v.quantidadeItens = 12;
    v.itens.Item(0).cEAN = "7891234567895";
    // A GTIN in cEAN replaces the code cell; "SEM GTIN" does not, so the second item keeps its
    // product code "1".
    v.itens.Item(1).cEAN = "SEM GTIN";
    v.itens.Item(0).nItem = 3;
    const TabelaItens t = i.ImprimirItens(v);
    EXPECT_EQ(t.Ler(0, 1), "03");
    EXPECT_EQ(t.Ler(0, 2), "7891234567895");
    EXPECT_EQ(t.Ler(1, 2), "1");
}

TEST(ImprimirTabela, UmaLinhaA48ColunasComCabecalhoEmNegrito) {
    RecordingDriver d(Metricas(576, 12));
    Impressao i(ModeloDANFE, Parametros(d));
    DadosVenda v;
    Preencher(v, {{"7891", "ARROZ", "2", "UN", "8.99"},
                  {"7892", "ARROZ TIPO 1 AGULHINHA LONGO FINO 5KG", "1.5", "KG", "10"}});
    i.venda = &v;
    // The long description wraps inside its own column from column 7, and the numbers go on the
    // last of its lines.
    i.ImprimirTabela(v);
    EXPECT_EQ(Papel(d), (Linhas{
                            "C\xF3" "digo Descri\xE7\xE3" "o       Qtde UN Vl Item  Vl Total",
                            "7891   ARROZ                   2 UN  8,99  17,98",
                            "7892   ARROZ TIPO 1",
                            "       AGULHINHA LONGO",
                            "       FINO 5KG            1,500 KG 10,00  15,00",
                        }));
    // The first SetEmphasized recorded turns emphasis on for the heading row.
    EXPECT_EQ(d.Find("SetEmphasized")->args[0], 1);
}

TEST(ImprimirTabela, LarguraDaImpressoraDecideOLeiaute) {
    // 42 columns: others (qty 5 + total 5 + price 5 + unit 2 + code 4 + 6) + 18 reach the line.
    const char* longa = "ARROZ TIPO 1 AGULHINHA LONGO FINO 5KG";
    const char* muitoLonga = "ARROZ TIPO 1 AGULHINHA LONGO FINO PACOTE DE 5 QUILOS";
    struct Caso {
        int largura, fonte, opcoes;
        const char* descricao;
        Linhas papel;
    } casos[] = {
        // 42 columns: 29 for the other columns and 18 for the description
        // reach the line, so two lines; the description keeps its own column.
        {504, 12, 0, longa,
         {"C\xF3" "digo Descri\xE7\xE3" "o Qtde UN Vl Item  Vl Total",
          "7892   ARROZ TIPO 1 AGULHINHA LONGO FINO",
          "       5KG      1,500 KG   10,00     15,00"}},
        // 64 columns: one line, a description column of 35 characters.
        {576, 9, 0, longa,
         {"C\xF3" "digo Descri\xE7\xE3" "o                       Qtde UN Vl Item  Vl Total",
          "7892   ARROZ TIPO 1 AGULHINHA LONGO FINO",
          "       5KG                                 1,500 KG 10,00  15,00"}},
        // Forced two lines at 48 columns; the description is cut to 41
        // characters (its trailing blank is not printed).
        {576, 12, Opcao::kForcarQuebraLinha | Opcao::kTruncarDescricao, muitoLonga,
         {"C\xF3" "digo Descri\xE7\xE3" "o       Qtde UN Vl Item  Vl Total",
          "7892   ARROZ TIPO 1 AGULHINHA LONGO FINO PACOTE",
          "                      1,500 KG   10,00     15,00"}},
        {576, 12, Opcao::kForcarQuebraLinha, muitoLonga,
         {"C\xF3" "digo Descri\xE7\xE3" "o       Qtde UN Vl Item  Vl Total",
          "7892   ARROZ TIPO 1 AGULHINHA LONGO FINO PACOTE",
          "       DE 5 QUILOS    1,500 KG   10,00     15,00"}},
    };
    for (const Caso& c : casos) {
        // 504 dots at 12 give 42 columns, 576 at 9 give 64 and 576 at 12 give 48.
        RecordingDriver d(Metricas(c.largura, c.fonte));
        Impressao i(ModeloDANFE, Parametros(d, c.opcoes));
        DadosVenda v;
        Preencher(v, {{"7892", c.descricao, "1.5", "KG", "10"}});
        i.venda = &v;
        i.ImprimirTabela(v);
        EXPECT_EQ(Papel(d), c.papel) << c.largura << "/" << c.fonte << " " << c.opcoes;
        // The minimum description width stays 18 whatever the paper or font.
        EXPECT_EQ(i.larguraMinimaDescricao, 18);
    }
}

TEST(ImprimirTabela, VendaSemItensImprimeSoOCabecalho) {
    RecordingDriver d(Metricas(576, 12));
    Impressao i(ModeloDANFE, Parametros(d));
    DadosVenda v;
    // With no items the DANFE prints only its heading row.
    i.ImprimirTabela(v);
    ASSERT_EQ(Papel(d).size(), 1u);
    // Reuses the driver; Clear drops the DANFE's paper and the new constructor's calls, so the CFe
    // template, whose headings are all empty, leaves the paper empty.
    Impressao cfe(ModeloCFeVenda, Parametros(d));
    d.Clear();
    cfe.ImprimirTabela(v);
    EXPECT_TRUE(Papel(d).empty());
}

// --- Header blocks, key and totals ------------------------------------------------

Emitente EmitenteExemplo() {
    // A sample issuer whose numbers are printed with their masks, such as CEP 01001000 as
    // 01001-000.
    Emitente e;
    e.xNome = "MERCADO EXEMPLO LTDA";
    e.xFant = "MERCADO EXEMPLO LTDA";
    e.CNPJ = "11222333000181";
    e.IE = "111111111111";
    e.IM = "1234567";
    e.enderEmit = {"RUA DAS FLORES", "100", "-", "CENTRO", "SAO PAULO", "SP", "01001000"};
    return e;
}

TEST(ImprimirEmitente, Blocos) {
    RecordingDriver d(Metricas(576, 12));
    Impressao i(ModeloCFeVenda, Parametros(d));
    i.ImprimirEmitente(EmitenteExemplo());
    // The last field may still be pending; this ends its line before the paper is read.
    i.FinalizarLinhaPendente();
    // The trade name equals the name and the complement is "-": neither is printed.
    EXPECT_EQ(Papel(d), (Linhas{"MERCADO EXEMPLO LTDA", "RUA DAS FLORES, 100 - CENTRO, SAO PAULO-SP",
                                "CEP: 01001-000", "CNPJ: 11.222.333/0001-81   I.E.: 111.111.111.111",
                                "I.M.: 1.234.567"}));
}

TEST(ImprimirConsumidor, Casos) {
    // The cases fill the name, CPF, CNPJ, a member left empty and the foreign id, in that order; a
    // name without any document prints as not identified.
    struct Caso {
        Destinatario dest;
        Linhas papel;
    } casos[] = {
        {{}, {"CONSUMIDOR N\xC3" "O IDENTIFICADO"}},
        {{"JOSE", "12345678909", "", {}, ""}, {"CONSUMIDOR-CPF: 123.456.789-09 - JOSE"}},
        {{"", "", "11222333000181", {}, ""}, {"CONSUMIDOR-CNPJ: 11.222.333/0001-81"}},
        {{"JOSE", "", "", {}, ""}, {"CONSUMIDOR N\xC3" "O IDENTIFICADO"}},
        {{"JOHN", "", "", {}, "X9"}, {"CONSUMIDOR-ID ESTRANGEIRO: X9 - JOHN"}},
    };
    for (const Caso& c : casos) {
        RecordingDriver d(Metricas(576, 12));
        Impressao i(ModeloDANFE, Parametros(d));
        i.ImprimirConsumidor(c.dest);
        EXPECT_EQ(Papel(d), c.papel);
    }
}

TEST(ImprimirChaveAcesso, GruposDeQuatro) {
    const std::string chave = "35200111222333000181590000000010000000012345";
    {
        // The 44 digits form 11 groups of four: at 48 columns they take two lines, at 64 one.
        RecordingDriver d(Metricas(576, 12));  // 48 characters: two lines
        Impressao i(ModeloDANFE, Parametros(d));
        i.ImprimirChaveAcesso(chave);
        EXPECT_EQ(test_support::Textos(d),
                  (Linhas{"3520 0111 2223 3300 0181", "5900 0000 0010 0000 0001 2345"}));
        EXPECT_EQ(d.Find("SetJustification")->args[0], 1);
    }
    {
        RecordingDriver d(Metricas(576, 9));  // 64 characters: one line
        Impressao i(ModeloDANFE, Parametros(d));
        i.ImprimirChaveAcesso(chave + "12");  // a remainder of two is dropped
        EXPECT_EQ(test_support::Textos(d),
                  (Linhas{"3520 0111 2223 3300 0181 5900 0000 0010 0000 0001 2345"}));
    }
}

TEST(ImprimirCodigoBarras, UmOuDoisSimbolos) {
    const std::string chave = "35200111222333000181590000000010000000012345";
    struct Caso {
        int largura;
        // At 512 dots the key fits one PrintBarcode call, at 511 it is split into two.
        std::vector<long long> tamanhos;
    } casos[] = {{512, {23}}, {511, {12, 12}}};
    for (const Caso& c : casos) {
        RecordingDriver d(Metricas(c.largura, 12));
        Impressao i(ModeloDANFE, Parametros(d));
        i.ImprimirCodigoBarras(chave);
        std::vector<long long> tamanhos;
        for (const auto& call : d.Calls())
            if (call.name == "PrintBarcode") {
                // Collects the second argument of each PrintBarcode call, in order, to compare
                // with the case.
                tamanhos.push_back(call.args[1]);
                EXPECT_EQ(call.args[0], 8);
                EXPECT_EQ(static_cast<unsigned char>(call.bytes[0]), 105u);
            }
        EXPECT_EQ(tamanhos, c.tamanhos) << c.largura;
        EXPECT_EQ(static_cast<unsigned char>(d.Find("PrintBarcode")->bytes[1]), 35u);
        EXPECT_EQ(d.Find("FeedDots")->args[0], 11);  // 1.5 mm at 203 dpi
    }
}

TEST(ImprimirTotal, TotalETroco) {
    // Fixes the total at 1234.5, printed as 1.234,50 with thousands separated by a point.
    class ComTotal : public Impressao {
    public:
        using Impressao::Impressao;
        A2 ValorTotal() override { return A2("1234.5"); }
    };
    RecordingDriver d(Metricas(576, 12));
    ComTotal i(ModeloCFeVenda, Parametros(d));
    i.ImprimirTotal();
    // A zero change prints nothing; only the change of 5 adds a line.
    i.ImprimirTroco(A2());
    i.ImprimirTroco(A2("5"));
    EXPECT_EQ(Papel(d), (Linhas{"Total R$                                1.234,50",
                                "Troco R$                                    5,00"}));
    std::vector<std::string> nomes = d.TopLevelNames();
    // Drops every call before the first DoubleWidth and keeps the next six, so the check starts at
    // the total's own calls.
    nomes.erase(nomes.begin(), std::find(nomes.begin(), nomes.end(), "DoubleWidth"));
    nomes.resize(6);
    EXPECT_EQ(nomes, (std::vector<std::string>{"DoubleWidth", "PrintTextStream", "PrintTextStream",
                                               "HalveWidth", "SetEmphasized", "SetAbsolutePosition"}));
}

}  // namespace Leiaute_test
