// The markup interpreter: text in, driver calls and error lines out.
#include "korax/services/Marcacao.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "korax/documents/layout/ParametrosImpressao.hpp"
#include "tests/korax/services/ServicosTeste.hpp"

using namespace PALVO_KORAX;

namespace {

// A printer line of 10 characters (126 dots, 12 per character, 6 left over)
// and the default settings: UTF8, automatic line breaks and automatic enter.
class MarcacaoTest : public teste::ServicosTest {
protected:
    void SetUp() override
    {
        ServicosTest::SetUp();
        NovoContexto({.printableWidth = 126});
    }
    // The calls and the standard error stream of one interpretation.
    std::pair<std::string, std::string> Interpretar(const std::string& texto)
    {
        impressora->Clear();
        ::testing::internal::CaptureStderr();
        contexto->InterpretarMarcacao(texto.data(), texto.size());
        const std::string erros = ::testing::internal::GetCapturedStderr();
        return {Chamadas(), erros};
    }
};

struct Caso {
    const char* texto;
    const char* chamadas;
    const char* erros;
};

TEST_F(MarcacaoTest, TagsBecomeDriverCallsAndRefusalsGoToStandardError)
{
    const std::string longo65(65, 'A');
    const std::string code39Longo = "<code39>" + longo65 + "</code39>";
    const std::string erroCode39 =
        "Erro tag '<code39>" + longo65 + "</code39>': Excede a extensão máxima suportada (64 bytes).\n";
    const Caso casos[] = {
        // 0: pair tags act at both ends; the last line is ended.
        {"x<b>y</b>z",
         "PrintText(\"x\") SetEmphasized(1) PrintText(\"y\") SetEmphasized(0) PrintText(\"z\") FeedLines(1)", ""},
        {"<c>x</c>", "SelectFont(1) PrintText(\"x\") SelectFont(4) FeedLines(1)", ""},
        {"<s>x</s>", "SetUnderline(1) PrintText(\"x\") SetUnderline(0) FeedLines(1)", ""},
        {"<e>x</e>", "DoubleWidth() PrintText(\"x\") HalveWidth() FeedLines(1)", ""},
        {"<da>x</da>", "DoubleHeight() PrintText(\"x\") HalveHeight() FeedLines(1)", ""},
        // 5
        {"<xl>x</xl>", "SetCharacterSize(1,1) PrintText(\"x\") SetCharacterSize(0,0) FeedLines(1)", ""},
        // FONTE_PADRAO of the 80 mm profile is 9: font 1.
        {"<n>x</n>", "SelectFont(1) SetCharacterSize(0,0) PrintText(\"x\") FeedLines(1)", ""},
        {"ab<ce>c</ce>d",
         "PrintText(\"ab\") FeedLines(1) SetJustification(1) PrintText(\"c\") FeedLines(1) SetJustification(0) "
         "PrintText(\"d\") FeedLines(1)",
         ""},
        {"<ad></ad>", "SetJustification(2) SetJustification(0)", ""},
        {"ab<l>cd", "PrintText(\"ab\") FeedLines(1) PrintText(\"cd\") FeedLines(1)", ""},
        // 10: unknown tags and capitals are text.
        {"<abc>", "PrintText(\"<abc>\") FeedLines(1)", ""},
        {"<B>x</B>", "PrintText(\"<B>x</B>\") FeedLines(1)", ""},
        {"a<b", "PrintText(\"a<b\") FeedLines(1)", ""},
        // A closing tag standing alone is dropped.
        {"abc</l>def", "PrintText(\"abc\") PrintText(\"def\") FeedLines(1)", ""},
        // An unclosed content tag prints its content as text.
        {"a<tb>xy", "PrintText(\"a\") PrintText(\"xy\") FeedLines(1)", ""},
        // 15: the header tag without its end ends everything, no enter.
        {"x<cabecalho>yz<b>", "PrintText(\"x\")", ""},
        {"a<gui>ignorado</gui>", "PrintText(\"a\") Cut(9)", ""},
        {"<tb>x</tb>", "PrintText(\"\\tx\") FeedLines(1)", ""},
        // An inner pair tag acts at once; the content keeps it as text.
        {"<tb>a<b>b</tb>", "PrintText(\"a\") SetEmphasized(1) PrintText(\"\\ta<b>b\") FeedLines(1)", ""},
        // The closing tag chooses the action.
        {"<tb>x</gui>", "Cut(9)", ""},
        // 20
        {"<mg>10</mg>", "", ""},
        {"<sp>3</sp>", "PrintText(\"   \") FeedLines(1)", ""},
        {"<sl>3</sl>", "FeedLines(3)", ""},
        {"<sl>0</sl>", "", "Erro tag '<sl>0</sl>': Valor abaixo do mínimo (1).\n"},
        {"<sl>1a</sl>", "", "Erro tag '<sl>': Caracter não numérico: 'a', posição: 2.\n"},
        // 25: a number past 32 bits is refused, not wrapped round to 1.
        {"<sl>4294967297</sl>", "", "Erro tag '<sl>4294967297</sl>': Valor acima do máximo (255).\n"},
        {"<sl></sl>", "", "Erro tag: '<sl>': Conteúdo vazio.\n"},
        {"<cespl>61</cespl>", "SetLineSpacing(30)", ""},
        {"<cespl>0</cespl>", "SetLineSpacing(0)", ""},
        {"<altbarras>80</altbarras>", "SetBarcodeHeight(80)", ""},
        // 30
        {"<largbarras>6</largbarras>", "SetBarcodeWidth(6)", ""},
        {"<largbarras>7</largbarras>", "", "Erro tag '<largbarras>7</largbarras>': Valor acima do máximo (6).\n"},
        // Bar codes: the system and the content reach the driver.
        {"<upc-a>03600029145</upc-a>", "PrintBarcodeString(0,\"03600029145\")", ""},
        {"<ean13>789123456789</ean13>", "PrintBarcodeString(2,\"789123456789\")", ""},
        {"<ean13>12345</ean13>", "",
         "Erro tag '<ean13>12345</ean13>': Não possue a extensão mínima requerida (12 bytes).\n"},
        // 35
        {"<ean13>78912345678901</ean13>", "",
         "Erro tag '<ean13>78912345678901</ean13>': Excede a extensão máxima suportada (13 bytes).\n"},
        {"<ean8>1234567</ean8>", "PrintBarcodeString(3,\"1234567\")", ""},
        {"<ean8>123456x</ean8>", "", "Erro tag '<ean8>': Caracter não numérico: 'x', posição: 7.\n"},
        {"<code39>AB-12</code39>", "PrintBarcodeString(4,\"AB-12\")", ""},
        {code39Longo.c_str(), "", erroCode39.c_str()},
        // 40
        {"<code93>x</code93>", "PrintBarcodeString(7,\"x\")", ""},
        {"<codabar>A123B</codabar>", "PrintBarcodeString(6,\"A123B\")", ""},
        {"<code128>Ab1</code128>", "PrintBarcodeString(8,\"Ab1\")", ""},
        {"<code128></code128>", "", "Erro tag: '<code128>': Conteúdo vazio.\n"},
        {"<i2of5>1234</i2of5>", "PrintBarcodeString(5,\"1234\")", ""},
        // 45
        {"<i2of5>123</i2of5>", "", "Erro tag '<i2of5>': Requer número par de dígitos.\n"},
        {"<qrcode>ABC</qrcode>", "StoreQRData(\"ABC\") PrintStoredQRCode()", ""},
        {"<qrcode></qrcode>", "", "Erro tag: '<qrcode>': Conteúdo vazio.\n"},
        // The row fills its line, which the end of the text ends.
        {"<tc>=</tc>", "PrintTextStream(\"==========\") FeedLines(1)", ""},
        {"<tc>==</tc>", "", "Erro tag '<tc>==</tc>': Excede a extensão máxima suportada (1 bytes).\n"},
        // 50: a bar code ends the pending line's width, so no enter follows.
        {"ab<ean8>1234567</ean8>", "PrintText(\"ab\") PrintBarcodeString(3,\"1234567\")", ""},
        {"ab<tc>-</tc>", "PrintText(\"ab\") FeedLines(1) PrintTextStream(\"----------\") FeedLines(1)", ""},
        // A text after the row starts the next line.
        {"<tc>-</tc>cd", "PrintTextStream(\"----------\") FeedLines(1) PrintText(\"cd\") FeedLines(1)", ""},
        // 203 dpi: 0.4 mm is 3 dots, 0.5 mm 3 dots; 126 dots hold 10 characters of 12.
        {"<ln></ln>", "FeedDots(3) PrintHorizontalLine(0,120,2) FeedDots(3)", ""},
        // At one dot a module on the 126 dots of the paper: what fits prints,
        // one symbol character more is refused with a word.
        {"<largbarras>1</largbarras><code39>ABCDEFG</code39>",
         "SetBarcodeWidth(1) PrintBarcodeString(4,\"ABCDEFG\")", ""},
        {"<largbarras>1</largbarras><code39>ABCDEFGH</code39>", "SetBarcodeWidth(1)",
         "Erro tag '<code39>': O código de barras excede a largura do papel.\n"},
        {"<largbarras>1</largbarras><code128>12345678</code128>",
         "SetBarcodeWidth(1) PrintBarcodeString(8,\"12345678\")", ""},
        {"<largbarras>1</largbarras><code128>123456789</code128>", "SetBarcodeWidth(1)",
         "Erro tag '<code128>': O código de barras excede a largura do papel.\n"},
        {"<largbarras>1</largbarras><ean13>789123456789</ean13>",
         "SetBarcodeWidth(1) PrintBarcodeString(2,\"789123456789\")", ""},
        {"<largbarras>2</largbarras><ean13>789123456789</ean13>", "SetBarcodeWidth(2)",
         "Erro tag '<ean13>': O código de barras excede a largura do papel.\n"},
    };
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(::testing::Message() << "caso " << i << ": " << casos[i].texto);
        contexto->larguraPendente = 0;
        // Bar codes at one dot a module, whatever an earlier case set: every
        // symbol of the table but the refused ones fits the 126 dots.
        impressora->SetBarcodeWidth(1);
        const auto [chamadas, erros] = Interpretar(casos[i].texto);
        EXPECT_EQ(chamadas, casos[i].chamadas);
        EXPECT_EQ(erros, casos[i].erros);
    }
}

// What the document's layout is handed: each literal piece, and FimLinha
// where a line in progress is ended (the collector has always one).
constexpr const char* FimLinha = "<fim de linha>";
Palvo::DocumentoFiscal::SaidaTexto Coletar(std::vector<std::string>& trechos)
{
    return {[&trechos](const std::string& trecho) { trechos.push_back(trecho); },
            [&trechos] {
                trechos.push_back(FimLinha);
                return true;
            }};
}

TEST_F(MarcacaoTest, TheSinkReceivesEveryRunEvenEmptyOnes)
{
    std::vector<std::string> trechos;
    const std::string texto = "a<b></b>c";
    contexto->InterpretarMarcacao(texto.data(), texto.size(), [&](const char* t, unsigned n) {
        trechos.emplace_back(t, n);
    });
    EXPECT_EQ(trechos, (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(Chamadas(), "SetEmphasized(1) SetEmphasized(0)");

    trechos.clear();
    FiltrarTextoComMarcacao(*contexto, "<s>sub</s>linha", Coletar(trechos));
    EXPECT_EQ(trechos, (std::vector<std::string>{"", "sub", "linha"}));
}

// A fiscal document's own text: its formatting tags act, every other tag is
// printed as the text it is.
TEST_F(MarcacaoTest, InADocumentsTextOnlyFormattingTagsAct)
{
    teste::Escrever(Arquivo("logo.bmp"), test_support::OneBitBmp(16, 8, [](unsigned x, unsigned) { return x % 2 == 0; }));
    const std::string imagem = "<ibmp>" + Arquivo("logo.bmp") + "</ibmp>";
    const struct {
        std::string texto;
        std::vector<std::string> trechos;
        const char* chamadas;
    } casos[] = {
        // The tags that take a line of their own end the document's line
        // in progress, and print what they print through its layout.
        {"<b>a</b><ce>b</ce>", {"", "a", "", FimLinha, "b", FimLinha, ""},
         "SetEmphasized(1) SetEmphasized(0) SetJustification(1) SetJustification(0)"},
        {"x<l>y<sp>2</sp>", {"x", FimLinha, "y", "  ", ""}, ""},
        {"x<tc>=</tc>y", {"x", FimLinha, std::string(10, '='), FimLinha, "y"}, ""},
        {"x<tb>t</tb><sl>2</sl>", {"x", "\tt", "", FimLinha, ""}, "FeedLines(1)"},
        {"<gui></gui>", {"<gui></gui>"}, ""},
        {imagem, {imagem}, ""},
        {"<qrcode>https://outro.exemplo</qrcode>", {"<qrcode>https://outro.exemplo</qrcode>"}, ""},
        {"<ean13>789100031550</ean13>", {"<ean13>789100031550</ean13>"}, ""},
        {"<cabecalho>LOJA</cabecalho>fim", {"<cabecalho>LOJA</cabecalho>fim"}, ""},
        {"<altbarras>80</altbarras><largbarras>3</largbarras>",
         {"<altbarras>80</altbarras><largbarras>3</largbarras>"}, ""},
        {"<dt></dt>", {"<dt></dt>"}, ""},
        // A closing tag that may not act cannot choose its action for a
        // content a formatting tag opened: the content stays text.
        {"<tb>x</gui>", {"", "x</gui>"}, ""},
    };
    contexto->configuracao.enterAutomatico = false;
    for (const auto& caso : casos) {
        impressora->Clear();
        std::vector<std::string> trechos;
        FiltrarTextoComMarcacao(*contexto, caso.texto, Coletar(trechos));
        EXPECT_EQ(trechos, caso.trechos) << caso.texto;
        EXPECT_EQ(Chamadas(), caso.chamadas) << caso.texto;
    }
}

TEST_F(MarcacaoTest, NothingIsReadPastTheGivenLength)
{
    // Exactly sized buffers, no terminator: the sanitizer build sees any
    // read past them.
    struct CasoLimite {
        std::string bytes;
        std::size_t tamanho;
        const char* chamadas;
    } casos[] = {
        {"x<b>", 3, "PrintText(\"x<b\") FeedLines(1)"},
        {"x</b>", 4, "PrintText(\"x</b\") FeedLines(1)"},
        {"<qrcode>AB</qrcode>", 18, "PrintText(\"AB</qrcode\") FeedLines(1)"},
        // The closing tag of the raw content lies past the length: the
        // interpretation ends there.
        {"a<cabecalho>b</cabecalho>", 15, "PrintText(\"a\")"},
        {"ab<", 3, "PrintText(\"ab<\") FeedLines(1)"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.bytes);
        impressora->Clear();
        contexto->larguraPendente = 0;
        std::vector<char> exato(caso.bytes.begin(), caso.bytes.begin() + static_cast<long>(caso.tamanho));
        contexto->InterpretarMarcacao(exato.data(), exato.size());
        EXPECT_EQ(Chamadas(), caso.chamadas);
    }
}

TEST_F(MarcacaoTest, WithoutAutomaticEnterThePendingLineStays)
{
    contexto->configuracao.enterAutomatico = false;
    EXPECT_EQ(Interpretar("abc").first, "PrintText(\"abc\")");
    EXPECT_EQ(contexto->larguraPendente, 36);
    // The repeated character's row is a line of its own: the pending line
    // ends before it, or the row would run past the paper's edge.
    EXPECT_EQ(Interpretar("<tc>*</tc>").first, "FeedLines(1) PrintTextStream(\"**********\")");
    EXPECT_EQ(contexto->larguraPendente, 126);
}

TEST_F(MarcacaoTest, DateAndTimeArePrintedAsText)
{
    NovoContexto();
    const auto [chamadas, erros] = Interpretar("<dt>x</dt> <hr></hr>");
    // Every digit read as 9: the date and the time keep only their shape.
    std::string forma = chamadas;
    for (char& c : forma)
        if (c >= '0' && c <= '9')
            c = '9';
    EXPECT_EQ(forma, R"(PrintText("99/99/9999") PrintText(" ") PrintText("99:99:99") FeedLines(9))") << chamadas;
    EXPECT_TRUE(chamadas.ends_with("FeedLines(1)")) << chamadas;
    EXPECT_EQ(erros, "");
}

TEST_F(MarcacaoTest, ARepeatedCharacterNeedsAFontWithWidth)
{
    NovoContexto({.printableWidth = 126, .fontWidth = 0});
    EXPECT_EQ(Interpretar("<tc>=</tc><ln></ln>").first, "FeedDots(3) PrintHorizontalLine(0,126,2) FeedDots(3)");
}

TEST_F(MarcacaoTest, ContentTagsPrintAnImageFile)
{
    teste::Escrever(Arquivo("logo.bmp"), test_support::OneBitBmp(40, 10, [](int x, int) { return x < 20; }));
    const auto [chamadas, erros] = Interpretar("ab<ibmp>" + Arquivo("logo.bmp") + "</ibmp><ibmp>nada.bmp</ibmp>");
    EXPECT_EQ(chamadas, "PrintText(\"ab\") PrintRaster(0,40,10,-1)");
    EXPECT_EQ(contexto->larguraPendente, 0);
    EXPECT_EQ(erros, "");
}

TEST_F(MarcacaoTest, BarCodesAndSymbolsInMarkupDecodeToTheirContent)
{
    if (::access("/usr/bin/ZXingReader", X_OK) != 0)
        GTEST_SKIP() << "ZXingReader is not installed";
    NovoContexto();
    struct Simbolo {
        const char* texto;
        const char* formato;
        const char* lido;
    } simbolos[] = {
        {"<qrcode>https://exemplo.br/?p=1|2</qrcode>", "QRCode", "https://exemplo.br/?p=1|2"},
        {"<pdf>CUPOM 123 R$ 4,50</pdf>", "PDF417", "CUPOM 123 R$ 4,50"},
    };
    for (const auto& simbolo : simbolos) {
        SCOPED_TRACE(simbolo.texto);
        impressora->Clear();
        contexto->InterpretarMarcacao(simbolo.texto, std::strlen(simbolo.texto));
        const auto* raster = impressora->Find("PrintRasterImage");
        ASSERT_NE(raster, nullptr) << Chamadas();
        const std::string imagem = Arquivo("simbolo.bmp");
        teste::EscreverRaster(imagem, raster->bytes, static_cast<int>(raster->args[1]),
                              static_cast<int>(raster->args[2]));
        EXPECT_EQ(teste::Decodificar(imagem, simbolo.formato), simbolo.lido);
    }
}

TEST_F(MarcacaoTest, AHeaderSettingHoldingTheHeaderTagDoesNotCallItself)
{
    contexto->configuracao.cabecalho = "<cabecalho></cabecalho>LOJA";
    const auto [chamadas, erros] = Interpretar("<cabecalho></cabecalho>");
    EXPECT_EQ(chamadas,
              "SetJustification(0) SelectPageMode() PrintText(\"LOJA\") FeedLines(1) PrintPageData() SetLeftMargin(0) "
              "SetJustification(0)");
    EXPECT_FALSE(contexto->imprimindoCabecalho);
}

TEST(RegrasTag, TheTableHoldsEveryTagOnceWithOneKindOfAction)
{
    std::vector<std::string_view> nomes;
    for (const DescritorTag& tag : TabelaTags()) {
        SCOPED_TRACE(tag.nome);
        for (std::string_view anterior : nomes)
            EXPECT_NE(anterior, tag.nome);
        nomes.push_back(tag.nome);
        const bool abertura = tag.aoAbrir != nullptr;
        const bool conteudo = tag.aoTexto != nullptr || tag.aoNumero != nullptr;
        EXPECT_NE(abertura, conteudo);
        if (tag.aoFechar != nullptr) {
            EXPECT_TRUE(abertura);
        }
    }
    EXPECT_EQ(TabelaTags()[28].nome, "cabecalho");
    EXPECT_TRUE(TabelaTags()[28].regras.bruto);
}

TEST(RegrasTag, DecimalValuesSaturate)
{
    EXPECT_EQ(ValorDecimal(""), 0u);
    EXPECT_EQ(ValorDecimal("0255"), 255u);
    EXPECT_EQ(ValorDecimal("4294967294"), 4294967294u);
    EXPECT_EQ(ValorDecimal("4294967297"), RegrasTag::SemMaximo);
    EXPECT_EQ(ValorDecimal(std::string(400, '9')), RegrasTag::SemMaximo);
}

}  // namespace
