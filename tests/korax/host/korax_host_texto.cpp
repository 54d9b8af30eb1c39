// A host that loads the library with dlopen and prints text, markup and the
// QR code with text beside it on the fake printer over loopback TCP. The
// raster the printer receives is read back and its lines of ink compared
// with pages printed as references in the same session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/korax/host/HostImpressora.hpp"
#include "tests/support/picture/PictureBmp.hpp"

namespace {

using Linhas = std::vector<std::vector<bool>>;

// A run of rows with ink, between white rows: one line of text, a rule, a
// picture.
struct Faixa {
    Linhas linhas;
    std::size_t primeiraLinha = 0;   // of the page
    std::size_t primeiraColuna = 0;  // of any ink in the run
};

std::vector<Faixa> Faixas(const raster_test::Stream& pagina, std::size_t deColuna = 0)
{
    std::vector<Faixa> faixas;
    bool dentro = false;
    for (std::size_t y = 0; y < pagina.rows.size(); ++y) {
        const std::vector<bool>& linha = pagina.rows[y];
        std::size_t primeira = linha.size();
        for (std::size_t x = deColuna; x < linha.size(); ++x)
            if (linha[x]) {
                primeira = x;
                break;
            }
        if (primeira == linha.size()) {
            dentro = false;
            continue;
        }
        if (!dentro)
            faixas.push_back({{}, y, primeira});
        dentro = true;
        faixas.back().linhas.push_back(linha);
        faixas.back().primeiraColuna = std::min(faixas.back().primeiraColuna, primeira);
    }
    return faixas;
}

// The same rows of dots; on a difference, where it is (not the rows
// themselves: they are hundreds of dots wide).
::testing::AssertionResult MesmasLinhas(const Linhas& a, const Linhas& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " rows against " << b.size();
    for (std::size_t y = 0; y < a.size(); ++y)
        if (a[y] != b[y])
            return ::testing::AssertionFailure() << "row " << y << " differs";
    return ::testing::AssertionSuccess();
}

class HostTexto : public host_teste::HostImpressora {
protected:
    // Prints the text with a cut after it and returns the page the printer
    // received up to that cut; the call answers `resultado` (0 when part of
    // the text is refused: the rest prints, and the call says it failed).
    raster_test::Stream Imprimir(const std::string& texto, int resultado = 1)
    {
        const std::string comCorte = texto + "<gui></gui>";
        EXPECT_EQ(EXPORT(VX693_iImprimirTexto)(comCorte.c_str(), 0), resultado) << texto;
        return Pagina();
    }
    // Without what came after the cut.
    raster_test::Stream Pagina()
    {
        raster_test::Stream pagina = PaginaAteOCorte();
        pagina.rows.resize(pagina.cutsAfterRow.empty() ? pagina.rows.size() : pagina.cutsAfterRow.front());
        return pagina;
    }

};

// The row of a repeated character fills the line: the text after it on
// the same line of the markup starts the next line instead of being lost
// past the paper's edge.
TEST_F(HostTexto, TextAfterARowOfRepeatedCharactersStartsANewLine)
{
    Conectar();
    const std::vector<Faixa> depois = Faixas(Imprimir("after tc\n"));
    const std::vector<Faixa> proxima = Faixas(Imprimir("next\n"));
    ASSERT_EQ(depois.size(), 1u);
    ASSERT_EQ(proxima.size(), 1u);

    const std::vector<Faixa> faixas = Faixas(Imprimir("<tc>#</tc>after tc\nnext\n"));
    ASSERT_EQ(faixas.size(), 3u);
    EXPECT_TRUE(MesmasLinhas(faixas[1].linhas, depois[0].linhas));
    EXPECT_TRUE(MesmasLinhas(faixas[2].linhas, proxima[0].linhas));

    // A row that ends a call's text ends its line: the next call's text is
    // not printed past the edge either.
    EXPECT_EQ(EXPORT(VX693_iImprimirTexto)("<tc>#</tc>", 0), 1);
    const std::vector<Faixa> seguinte = Faixas(Imprimir("after tc\n"));
    ASSERT_EQ(seguinte.size(), 2u);
    EXPECT_TRUE(MesmasLinhas(seguinte[0].linhas, faixas[0].linhas));
    EXPECT_TRUE(MesmasLinhas(seguinte[1].linhas, depois[0].linhas));
}

// With a logo, every line of the header text stands beside it, the first
// one too.
TEST_F(HostTexto, EveryHeaderLineStandsBesideTheLogo)
{
    constexpr unsigned largura = 96, altura = 160;
    test_support::WriteFile((pasta / "logo.bmp").string(),
                            test_support::OneBitBmp(largura, altura, [](unsigned, unsigned) { return true; }));
    Conectar("[BOBINA_56MM]\r\n   ARQUIVO_IMAGEM_LOGOMARCA = logo.bmp\r\n"
             "[BOBINA_80MM]\r\n   ARQUIVO_IMAGEM_LOGOMARCA = logo.bmp\r\n");
    const raster_test::Stream pagina = Imprimir("<cabecalho>AB\nCD\nEF</cabecalho>");
    // The logo at the left, from the first row.
    ASSERT_GE(pagina.rows.size(), altura);
    for (unsigned y = 0; y < altura; ++y)
        for (unsigned x = 0; x < largura; ++x)
            ASSERT_TRUE(pagina.rows[y][x]) << x << "," << y;
    // Right of it, three lines of text, all within the logo's height.
    const std::vector<Faixa> texto = Faixas(pagina, largura);
    ASSERT_EQ(texto.size(), 3u);
    for (const Faixa& f : texto) {
        EXPECT_GT(f.primeiraColuna, largura);
        EXPECT_LE(f.primeiraLinha + f.linhas.size(), altura);
    }
}

// Data that no QR code can hold: the export says so and prints nothing,
// the text beside it neither; the tag writes its refusal and prints
// nothing.
TEST_F(HostTexto, QRCodeDataThatDoesNotFitIsRefused)
{
    Conectar();
    const std::vector<Faixa> referencia = Faixas(Imprimir("x\n"));
    const std::string dados(5000, 'A');

    EXPECT_EQ(EXPORT(VX693_iImprimeQRCode_TextoDireita)(dados.c_str(), "texto ao lado"), 0);
    EXPECT_EQ(Faixas(Imprimir("x\n")).size(), referencia.size());

    ::testing::internal::CaptureStderr();
    const raster_test::Stream pagina = Imprimir("<qrcode>" + dados + "</qrcode>x\n", 0);
    const std::string erros = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(erros, "Erro tag '<qrcode>': Os dados excedem a capacidade do QR Code.\n");
    const std::vector<Faixa> faixas = Faixas(pagina);
    ASSERT_EQ(faixas.size(), 1u);
    EXPECT_TRUE(MesmasLinhas(faixas[0].linhas, referencia[0].linhas));

    // Data that fits still prints its symbol and its text.
    EXPECT_EQ(EXPORT(VX693_iImprimeQRCode_TextoDireita)("ABC", "texto ao lado"), 1);
    EXPECT_GE(Faixas(Imprimir("")).size(), 1u);

    Descarregar();
    // A level-3 record: "*Falha" after its time.
    const std::string fim = "N\xC3\xA3o foi poss\xC3\xADvel gerar o QR Code. Retorno = 0 (FALSE). ";
    std::istringstream log(host_teste::Ler(pasta / "log.txt"));
    std::string registro;
    for (std::string linha; std::getline(log, linha);)
        if (linha.size() > fim.size() && linha.compare(linha.size() - fim.size(), fim.size(), fim) == 0)
            registro = linha;
    ASSERT_FALSE(registro.empty());
    EXPECT_EQ(registro.substr(24, 11), " *Falha    ") << registro;
}

// A PDF417 symbol wider than the paper (12 data columns and more on the
// 512 dots of the VX693), or data that no symbol holds: the tag writes its
// refusal and prints nothing, not even the feeds around a symbol.
TEST_F(HostTexto, PDF417ThatDoesNotFitThePaperIsRefused)
{
    Conectar();
    const raster_test::Stream referencia = Imprimir("x\n");
    struct Caso {
        std::string dados;
        const char* erro;
    } casos[] = {
        {std::string(1000, 'A'), "Erro tag '<pdf>': O c\xC3\xB3" "digo PDF417 excede a largura do papel.\n"},
        {std::string(700, '\x01'), "Erro tag '<pdf>': O c\xC3\xB3" "digo PDF417 excede a largura do papel.\n"},
        {std::string(5421, 'A'), "Erro tag '<pdf>': Os dados excedem a capacidade do c\xC3\xB3" "digo PDF417.\n"},
    };
    for (const Caso& c : casos) {
        ::testing::internal::CaptureStderr();
        const raster_test::Stream pagina = Imprimir("<pdf>" + c.dados + "</pdf>x\n", 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.erro) << c.dados.size();
        EXPECT_TRUE(MesmasLinhas(pagina.rows, referencia.rows)) << c.dados.size();
    }
    // What fits prints without a word.
    ::testing::internal::CaptureStderr();
    const raster_test::Stream simbolo = Imprimir("<pdf>" + std::string(300, 'A') + "</pdf>");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Faixas(simbolo).size(), 1u);
}

// One-dimensional bar codes on the 512 dots of the VX693, at the default
// module of 2 dots (a symbol up to 25 % wider is squeezed to the paper):
// the longest content that fits prints, one character more writes the tag's
// refusal and prints nothing, as PDF417 and QR codes that do not fit.
TEST_F(HostTexto, OneDimensionalBarCodesThatDoNotFitThePaperAreRefused)
{
    Conectar();
    const raster_test::Stream referencia = Imprimir("x\n");
    std::string valores;  // Code 128 symbol values 10, 11, ... (code set C)
    for (int i = 0; i < 26; ++i)
        valores += static_cast<char>(10 + i);
    struct Caso {
        const char* tag;
        std::string cabe;  // the longest that fits
        std::string passa;  // one symbol character more
    } casos[] = {
        {"code39", std::string(22, 'K'), std::string(23, 'K')},
        {"code93", std::string(31, 'K'), std::string(32, 'K')},
        {"code128", valores.substr(0, 25), valores},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tag);
        const std::string abre = std::string("<") + c.tag + ">", fecha = std::string("</") + c.tag + ">";
        ::testing::internal::CaptureStderr();
        const raster_test::Stream simbolo = Imprimir(abre + c.cabe + fecha);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_GE(Faixas(simbolo).size(), 1u);

        ::testing::internal::CaptureStderr();
        const raster_test::Stream pagina = Imprimir(abre + c.passa + fecha + "x\n", 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "Erro tag '<" + std::string(c.tag) + ">': O c\xC3\xB3" "digo de barras excede a largura do papel.\n");
        EXPECT_TRUE(MesmasLinhas(pagina.rows, referencia.rows));
    }
}

}  // namespace

namespace {

// A printer that stops reading for 30 s (its cover opened) early in a text
// of 1,500 lines: the print answers 1 while the printer is still stalled,
// after waiting no longer than the 10 s wait of its frame (a second after
// the printer last took a byte, the rows it does not take are kept in a
// longer band), a status call meanwhile waits no longer than its own 2.5 s
// and that wait, and once the printer reads again the page it receives is
// the page printed without the stall, row for row. What a call waits is the
// time the clock skipped for it: the time its work takes on a loaded machine
// is not the test's to judge.
TEST_F(HostTexto, ALongTextThroughAStallArrivesWholeAndItsCallsEndOnTime)
{
    // The printer reads for a while before it stops, and the window and the
    // library's send buffer take bytes a while after: the second of the
    // frame counts from the last byte the line took.
    constexpr long margem = 3000;
    std::string texto;
    for (int i = 0; i < 1500; ++i)
        texto += "Linha " + std::to_string(i) + " de um texto longo\n";
    // A printer's small receive window: what the line takes after the
    // printer stops reading is what the window and the library's send
    // buffer hold, not whatever the loopback's buffers grow to.
    fake_printer::Behaviour janela;
    janela.receiveBuffer = 4096;
    Conectar("", janela);
    const raster_test::Stream referencia = Imprimir(texto);
    ASSERT_GT(referencia.rows.size(), 30000u);  // four bands and more

    fake_printer::Behaviour parada = janela;
    parada.stallMs = 30000;
    parada.stallAfterBytes = 48 * 1024;
    impressora->SetBehaviour(parada);
    const std::string comCorte = texto + "<gui></gui>";
    auto inicio = relogio.Skipped();
    EXPECT_EQ(EXPORT(VX693_iImprimirTexto)(comCorte.c_str(), 0), 1);
    EXPECT_LE(relogio.Skipped() - inicio, 1000 + 10000 + margem);

    ASSERT_TRUE(impressora->Stalling()) << "the stall ended before the status call";
    char saida[KORAX_TAMANHO_SAIDA];
    inicio = relogio.Skipped();
    EXPORT(VX693_rConsultaStatusImpressora)(1, 1, saida);
    EXPECT_LE(relogio.Skipped() - inicio, 2500 + 10000 + margem);

    ASSERT_TRUE(impressora->WaitForStallEnd(1, 60000));
    const raster_test::Stream pagina = Pagina();
    EXPECT_TRUE(MesmasLinhas(pagina.rows, referencia.rows));
}

}  // namespace

namespace {

// Under the default UTF-8 character set a text prints through the printer's
// ISO 8859-1 page: a Latin-1 letter given in UTF-8 as itself, the characters
// the page holds at 0x80 to 0x9F (those of Windows-1252: euro, trade mark,
// ellipsis, typographic quotes and dashes) as those bytes, a C1 control as a
// blank, and each character no page holds as one "?"; bytes that are no
// UTF-8 (a host that sends Latin-1) keep their meaning.
TEST_F(HostTexto, CharactersLatin1LacksPrintAsOneQuestionMarkEach)
{
    Conectar();
    struct Caso {
        const char* nome;
        std::string texto;
        std::string igualA;
    };
    const Caso casos[] = {
        {"euro, trade mark, ellipsis, quotes, dashes", "\xE2\x82\xAC\xE2\x84\xA2\xE2\x80\xA6\xE2\x80\x9C"
                                                        "x\xE2\x80\x9D\xE2\x80\x93\xE2\x80\x94\n",
         "\x80\x99\x85\x93x\x94\x96\x97\n"},
        {"a CJK letter, an arrow", "\xE4\xB8\xAD\xE2\x86\x92\n", "??\n"},
        {"C1 controls", "a\xC2\x85" "b\xC2\x9B" "c\n", "a b c\n"},
        {"a Latin-1 letter in UTF-8", "a\xC3\xA7" "a\n", "a\xE7" "a\n"},
        {"Latin-1 bytes", "a\xE7" "a\n", "a\xE7" "a\n"},
    };
    for (const Caso& c : casos) {
        const raster_test::Stream esperado = Imprimir(c.igualA);
        const raster_test::Stream pagina = Imprimir(c.texto);
        EXPECT_FALSE(Faixas(pagina).empty()) << c.nome;
        EXPECT_TRUE(MesmasLinhas(pagina.rows, esperado.rows)) << c.nome;
    }
    // The page's own glyphs, not question marks.
    EXPECT_FALSE(MesmasLinhas(Imprimir("\xE2\x82\xAC\xE2\x80\x9C\n").rows, Imprimir("??\n").rows));
}

}  // namespace

namespace {

std::string SaidaDe(const std::string& comando)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(comando.c_str(), "r"), ::pclose);
    std::string saida;
    if (!pipe)
        return saida;
    char bloco[4096];
    for (std::size_t n; (n = std::fread(bloco, 1, sizeof bloco, pipe.get())) > 0;)
        saida.append(bloco, n);
    return saida;
}

// The box of the page's ink: its first and last column and row.
struct Caixa {
    std::size_t x0 = SIZE_MAX, x1 = 0, y0 = SIZE_MAX, y1 = 0;
    std::size_t Largura() const { return x0 == SIZE_MAX ? 0 : x1 - x0 + 1; }
};

Caixa CaixaDaTinta(const raster_test::Stream& pagina)
{
    Caixa caixa;
    for (std::size_t y = 0; y < pagina.rows.size(); ++y)
        for (std::size_t x = 0; x < pagina.rows[y].size(); ++x)
            if (pagina.rows[y][x]) {
                caixa.x0 = std::min(caixa.x0, x);
                caixa.x1 = std::max(caixa.x1, x);
                caixa.y0 = std::min(caixa.y0, y);
                caixa.y1 = std::max(caixa.y1, y);
            }
    return caixa;
}

// A QR code at every module size the settings allow (TAMANHO_QRCODE and
// VX693_setSize_Qrcode, 1 to 16: the even ones printed as a halved raster
// at double size), at the left, centred and right, by the tags and by
// ESC a in the text: the whole symbol lands inside the paper's 512 dots,
// where its alignment puts it (centred within one dot), and ZXingReader and
// zbarimg read it from the paper.
TEST_F(HostTexto, AQRCodeAtEveryModuleSizeLandsWhereItsAlignmentPutsItAndDecodes)
{
    Conectar();
    const std::string dados = "https://www.exemplo.com.br/nfce?p=3520";
    struct Alinhamento {
        const char* nome;
        std::string antes, depois;
        int lado;  // 0 left, 1 centre, 2 right
    } alinhamentos[] = {
        {"left", "", "", 0},
        {"<ce>", "<ce>", "</ce>", 1},
        {"<ad>", "<ad>", "</ad>", 2},
        {"ESC a 1", "\x1B" "a1", "\x1B" "a0", 1},
        {"ESC a 2", "\x1B" "a2", "\x1B" "a0", 2},
    };
    const std::string arquivo = (pasta / "qr.bmp").string();
    for (int modulo = 1; modulo <= 16; ++modulo) {
        ASSERT_EQ(EXPORT(VX693_setSize_Qrcode)(modulo), 1);
        std::size_t largura = 0;  // as printed at the left
        for (const Alinhamento& a : alinhamentos) {
            SCOPED_TRACE("module " + std::to_string(modulo) + ", " + a.nome);
            const raster_test::Stream pagina = Imprimir(a.antes + "<qrcode>" + dados + "</qrcode>" + a.depois);
            const Caixa caixa = CaixaDaTinta(pagina);
            ASSERT_GT(caixa.Largura(), 0u);
            if (a.lado == 0) {
                largura = caixa.Largura();
                EXPECT_EQ(caixa.x0, 0u);
            }
            EXPECT_EQ(caixa.Largura(), largura) << "the whole symbol";
            EXPECT_EQ(caixa.y1 - caixa.y0 + 1, largura) << "square";
            if (a.lado == 1) {
                const long esperado = static_cast<long>(512 - largura) / 2;
                EXPECT_LE(std::labs(static_cast<long>(caixa.x0) - esperado), 1) << caixa.x0;
            }
            if (a.lado == 2) {
                EXPECT_EQ(caixa.x1, 511u);
            }
            // The symbol with a quiet zone, as the paper's margin gives it.
            test_support::WriteFile(arquivo, test_support::OneBitBmp(
                                                 512, static_cast<unsigned>(caixa.y1 - caixa.y0 + 1),
                                                 [&](unsigned x, unsigned y) { return pagina.rows[caixa.y0 + y][x]; },
                                                 {2, 32, test_support::RowOrder::TopDown}));
            EXPECT_EQ(raster_test::DecodeQR(arquivo), dados);
            EXPECT_EQ(SaidaDe("/usr/bin/zbarimg -q --raw --nodbus '" + arquivo + "' 2>/dev/null"), dados + "\n");
        }
    }
}

}  // namespace

namespace {

// The header beside logos up to the paper's width and wider (scaled down to
// it): where the room beside the logo holds 8 characters the text stands
// there, else it goes under the logo; it is never lost, never printed over
// the logo, and no blank paper is fed after it.
TEST_F(HostTexto, TheHeaderTextStandsBesideTheLogoOrUnderIt)
{
    struct Caso {
        unsigned largura;   // the logo's, in the file
        bool aoLado;        // the text beside it
    } casos[] = {
        // The default font is 9 dots wide: 8 characters need 72 dots after
        // the one-character gap beside the logo.
        {96, true}, {430, true}, {440, false}, {495, false}, {500, false}, {512, false}, {700, false},
    };
    constexpr unsigned altura = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.largura);
        test_support::WriteFile((pasta / "logo.bmp").string(),
                                test_support::OneBitBmp(c.largura, altura, [](unsigned, unsigned) { return true; }));
        Conectar("[BOBINA_56MM]\r\n   ARQUIVO_IMAGEM_LOGOMARCA = logo.bmp\r\n"
                 "[BOBINA_80MM]\r\n   ARQUIVO_IMAGEM_LOGOMARCA = logo.bmp\r\n");
        const raster_test::Stream pagina = Imprimir("<cabecalho>AB\nCD</cabecalho>");
        const unsigned largura = std::min(c.largura, 512u);
        const unsigned alturaImpressa = c.largura > 512 ? altura * 512 / c.largura : altura;
        // The logo whole at the left, from the first row.
        ASSERT_GE(pagina.rows.size(), alturaImpressa);
        bool logoInteiro = true;
        for (unsigned y = 0; y < alturaImpressa; ++y)
            for (unsigned x = 0; x < largura; ++x)
                logoInteiro = logoInteiro && pagina.rows[y][x];
        EXPECT_TRUE(logoInteiro);
        // Both lines of text: right of the logo within its height, or under it.
        raster_test::Stream fora = pagina;
        for (unsigned y = 0; y < alturaImpressa && y < fora.rows.size(); ++y)
            std::fill(fora.rows[y].begin(), fora.rows[y].begin() + largura, false);
        const std::vector<Faixa> texto = Faixas(fora);
        ASSERT_EQ(texto.size(), 2u);
        for (const Faixa& f : texto) {
            if (c.aoLado) {
                EXPECT_GT(f.primeiraColuna, largura);
                EXPECT_LE(f.primeiraLinha + f.linhas.size(), alturaImpressa);
            } else {
                EXPECT_GE(f.primeiraLinha, alturaImpressa);
            }
        }
        // No paper fed after the text but the rest of the header's page
        // (ALTURA_CABECALHO, 200 dots) and the feed before the cut.
        const std::size_t fim = texto.back().primeiraLinha + texto.back().linhas.size();
        EXPECT_LE(pagina.rows.size(), std::max<std::size_t>(200, fim) + 120) << fim;
        Descarregar();
    }
}

}  // namespace

namespace {

// VX693_iImprimeQRCode_TextoDireita with a symbol wider than the paper
// (2,900 bytes at module 3: 531 dots on the VX693's 512) prints nothing,
// the text neither, and answers 0 with the reason; a symbol that leaves
// less than 8 characters beside it has its text under it, whole, and both
// read from the paper.
TEST_F(HostTexto, AQRCodeWithTextIsWholeOrRefused)
{
    Conectar();
    const std::vector<Faixa> referencia = Faixas(Imprimir("x\n"));
    ASSERT_EQ(EXPORT(VX693_setSize_Qrcode)(3), 1);
    const std::string largo(2900, 'a');
    EXPECT_EQ(EXPORT(VX693_iImprimeQRCode_TextoDireita)(largo.c_str(), "texto ao lado"), 0);
    EXPECT_EQ(Faixas(Imprimir("x\n")).size(), referencia.size()) << "nothing of the symbol nor of its text";

    // 113 or more modules at 4 dots: more than 432 of the 512, less than
    // 72 dots (8 characters of 9) beside it.
    ASSERT_EQ(EXPORT(VX693_setSize_Qrcode)(4), 1);
    const std::string dados(1200, 'b');
    EXPECT_EQ(EXPORT(VX693_iImprimeQRCode_TextoDireita)(dados.c_str(), "texto embaixo"), 1);
    const raster_test::Stream pagina = Imprimir("");
    const std::vector<Faixa> faixas = Faixas(pagina);
    ASSERT_EQ(faixas.size(), 2u) << "the symbol, then one line of text under it";
    raster_test::Stream simbolo = pagina;
    simbolo.rows.assign(faixas[0].linhas.begin(), faixas[0].linhas.end());
    const Caixa caixa = CaixaDaTinta(simbolo);
    EXPECT_GT(caixa.Largura(), 432u);
    EXPECT_EQ(caixa.Largura(), faixas[0].linhas.size()) << "square: nothing beside it";
    EXPECT_GT(faixas[1].primeiraLinha, faixas[0].primeiraLinha + faixas[0].linhas.size());
    const std::string arquivo = (pasta / "qr-texto.bmp").string();
    test_support::WriteFile(arquivo, test_support::OneBitBmp(
                                         512, static_cast<unsigned>(faixas[0].linhas.size()),
                                         [&](unsigned x, unsigned y) { return faixas[0].linhas[y][x]; },
                                         {2, 32, test_support::RowOrder::TopDown}));
    EXPECT_EQ(raster_test::DecodeQR(arquivo), dados);
    // The text is the text printed alone, at the left.
    const std::vector<Faixa> sozinho = Faixas(Imprimir("texto embaixo\n"));
    ASSERT_EQ(sozinho.size(), 1u);
    EXPECT_TRUE(MesmasLinhas(faixas[1].linhas, sozinho[0].linhas));

    Descarregar();
    const std::string fim = "O QR Code \xC3\xA9 mais largo que o papel. Retorno = 0 (FALSE). ";
    std::istringstream log(host_teste::Ler(pasta / "log.txt"));
    std::string registro;
    for (std::string linha; std::getline(log, linha);)
        if (linha.size() > fim.size() && linha.compare(linha.size() - fim.size(), fim.size(), fim) == 0)
            registro = linha;
    ASSERT_FALSE(registro.empty());
    EXPECT_EQ(registro.substr(24, 11), " *Falha    ") << registro;
}

}  // namespace

namespace {

// The markup's line-filling tags (the repeated-character row, the rule)
// beside a picture fill the column beside it: from the column's start to
// the paper's edge, the call answering 1; never the paper's whole width
// from the column's start, which ran past the edge and failed the call.
TEST_F(HostTexto, ARowOrARuleBesideAPictureFillsTheColumnBesideIt)
{
    // A white logo takes its width without ink, so that only the text is on
    // the paper beside it.
    constexpr unsigned larguraLogo = 200;
    test_support::WriteFile((pasta / "logo.bmp").string(),
                            test_support::OneBitBmp(larguraLogo, 60, [](unsigned, unsigned) { return false; }));
    Conectar("[BOBINA_56MM]\r\n   ARQUIVO_IMAGEM_LOGOMARCA = logo.bmp\r\n"
             "[BOBINA_80MM]\r\n   ARQUIVO_IMAGEM_LOGOMARCA = logo.bmp\r\n");
    ASSERT_EQ(EXPORT(VX693_setSize_Qrcode)(5), 1);
    const std::string dados = "https://www.exemplo.com.br/nfce?p=3520";
    const std::size_t larguraQR = CaixaDaTinta(Imprimir("<qrcode>" + dados + "</qrcode>")).Largura();
    ASSERT_GT(larguraQR, 0u);
    // The default font is 9 dots wide: the column starts after the QR code
    // and its 8-dot gap, or after the logo and one character.
    constexpr std::size_t caractere = 9;
    const struct {
        const char* nome;
        std::size_t coluna;  // where the column beside the picture starts
        std::function<int(const std::string&)> imprimir;
    } figuras[] = {
        {"beside a QR code", larguraQR + 8,
         [&](const std::string& t) { return EXPORT(VX693_iImprimeQRCode_TextoDireita)(dados.c_str(), t.c_str()); }},
        {"beside the header's logo", larguraLogo + caractere,
         [&](const std::string& t) { return EXPORT(VX693_iImprimirTexto)(("<cabecalho>" + t + "</cabecalho>").c_str(), 0); }},
    };
    const struct {
        const char* nome;
        std::string marca;
    } marcas[] = {
        {"<tc>", "<tc>#</tc>"},
        {"<ln>", "<ln></ln>"},
    };
    for (const auto& figura : figuras) {
        for (const auto& marca : marcas) {
            SCOPED_TRACE(std::string(figura.nome) + ", " + marca.nome);
            EXPECT_EQ(figura.imprimir("a " + marca.marca + "b"), 1);
            // Right of the column's start: "a", the row or rule, "b".
            const std::vector<Faixa> faixas = Faixas(Imprimir(""), figura.coluna);
            ASSERT_EQ(faixas.size(), 3u);
            const Faixa& linha = faixas[1];
            std::size_t ultima = 0;
            for (const auto& pontos : linha.linhas)
                for (std::size_t x = 0; x < pontos.size(); ++x)
                    if (pontos[x])
                        ultima = std::max(ultima, x);
            EXPECT_LT(linha.primeiraColuna, figura.coluna + caractere);
            EXPECT_GE(ultima, 511 - caractere) << "to the paper's edge";
        }
    }
}

}  // namespace

namespace {

// A picture whose width is no multiple of 8 (its rows are sent padded to
// whole bytes), centred or at the right near the paper's width: the
// padding falls past the edge, the picture itself lands whole where its
// alignment puts it, and the call answers 1.
TEST_F(HostTexto, APictureOfAnyWidthAlignsWholeAndAnswers1)
{
    Conectar();
    const std::string arquivo = (pasta / "figura.bmp").string();
    for (const unsigned largura : {500u, 505u, 509u, 511u}) {
        test_support::WriteFile(arquivo, test_support::OneBitBmp(largura, 10, [](unsigned, unsigned) { return true; }));
        for (const auto& [abre, fecha, lado] : {std::tuple{"<ce>", "</ce>", 1}, std::tuple{"<ad>", "</ad>", 2}}) {
            SCOPED_TRACE(std::to_string(largura) + " " + abre);
            const Caixa caixa = CaixaDaTinta(Imprimir(std::string(abre) + "<ibmp>" + arquivo + "</ibmp>" + fecha));
            EXPECT_EQ(caixa.Largura(), largura);
            EXPECT_EQ(caixa.y1 - caixa.y0 + 1, 10u);
            if (lado == 1)
                EXPECT_LE(std::labs(static_cast<long>(caixa.x0) - static_cast<long>(512 - largura) / 2), 1);
            else
                EXPECT_EQ(caixa.x1, 511u);
        }
    }
}

}  // namespace
