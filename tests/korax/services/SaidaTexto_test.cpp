// The literal-text sink: character set, automatic line breaks, the pending
// line.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/korax/services/ServicosTeste.hpp"

using namespace PALVO_KORAX;

namespace {

// One row of the line-break table: the pieces are fed in order to the same context, and the driver
// calls come back joined by single spaces.
struct CasoQuebra {
    const char* origem;
    int larguraImpressao;   // dots; 12 per character
    int deslocamento;       // dots taken at the left
    int pendenteAntes;      // dots already on the line
    std::vector<std::string> trechos;
    const char* chamadas;
    int pendenteDepois;
};

class SaidaTextoTest : public teste::ServicosTest {};

// Widths are in dots at 12 per character. For example, the first row has 480 dots, which is 40
// columns, so 50 letters print 40, feed a line and leave 10 pending, which is 120 dots.
TEST_F(SaidaTextoTest, LinesBreakWithinTheColumnAndTheRestStaysPending)
{
    const std::string cinquenta(50, 'a');
    const CasoQuebra casos[] = {
        {"50 letters on 40 columns", 480, 0, 0, {cinquenta},
         "PrintText(\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\") FeedLines(1) PrintText(\"aaaaaaaaaa\")", 120},
        {"break after the last blank, which stays on the line", 120, 0, 0, {"aaaa bbbb cccc"},
         "PrintText(\"aaaa bbbb \") FeedLines(1) PrintText(\"cccc\")", 48},
        {"a break character as the line's first byte is not used", 120, 0, 0, {" bbbbbbbbbbc"},
         "PrintText(\" bbbbbbbbb\") FeedLines(1) PrintText(\"bc\")", 24},
        {"punctuation breaks, an accented letter does not", 120, 0, 0, {"aaaa-bbbbbbbb"},
         "PrintText(\"aaaa-\") FeedLines(1) PrintText(\"bbbbbbbb\")", 96},
        {"a full pending line ends before the next chunk", 120, 0, 0, {"aaaaaaaaaa", "b"},
         "PrintText(\"aaaaaaaaaa\") FeedLines(1) PrintText(\"b\")", 12},
        {"a line feed ends the line inside the piece", 120, 0, 0, {"ab\ncd"}, "PrintText(\"ab\\n\") PrintText(\"cd\")",
         24},
        {"after a line feed a long word is cut, no empty line", 120, 0, 0, {"ab\ncdefghijklmn"},
         "PrintText(\"ab\\n\") PrintText(\"cdefghijkl\") FeedLines(1) PrintText(\"mn\")", 24},
        {"a line feed that overflows ends the line after itself", 120, 0, 0, {"abcdefghij\nk"},
         "PrintText(\"abcdefghij\\n\") PrintText(\"k\")", 12},
        {"text ending in a line feed leaves nothing pending", 120, 0, 24, {"ab\n"}, "PrintText(\"ab\\n\")", 0},
        {"the column beside a picture is the limit", 120, 60, 0, {"abcdefg"},
         "PrintText(\"abcde\") FeedLines(1) PrintText(\"fg\")", 24},
        {"a character wider than the column goes alone, no empty line", 120, 115, 0, {"ab"},
         "PrintText(\"a\") FeedLines(1) PrintText(\"b\") FeedLines(1)", 0},
        {"an empty chunk prints nothing", 120, 0, 36, {""}, "", 36},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.origem);
        impressora->Clear();
        // Each row sets its own paper width, offset and pending width, because the context keeps
        // what the previous row left.
        impressora->SetPrintableWidth(caso.larguraImpressao);
        contexto->deslocamentoTexto = caso.deslocamento;
        contexto->larguraPendente = caso.pendenteAntes;
        // Pieces after the first continue the pending line. In the fifth row the full 120-dot line
        // is ended before "b" prints.
        for (const std::string& trecho : caso.trechos)
            contexto->ImprimirTextoQuebrado(trecho.data(), static_cast<unsigned>(trecho.size()));
        EXPECT_EQ(Chamadas(), caso.chamadas);
        EXPECT_EQ(contexto->larguraPendente, caso.pendenteDepois);
    }
}

// Under PC850, é is the single byte 0xE9, one 12-dot character. So "aaaa", é and five b's fill the
// 10 columns, and the cut falls after them, not at é.
TEST_F(SaidaTextoTest, AccentedLettersNeverBreakAWord)
{
    contexto->configuracao.conjuntoCaracteres = ConjuntoCaracteres::PC850;
    impressora->SetPrintableWidth(120);
    const std::string texto = "aaaa\xE9" "bbbbbbbb";
    contexto->ImprimirTextoQuebrado(texto.data(), static_cast<unsigned>(texto.size()));
    EXPECT_EQ(Chamadas(), "PrintText(\"aaaa\\xE9bbbbb\") FeedLines(1) PrintText(\"bbb\")");
}

TEST_F(SaidaTextoTest, TheCharacterSetDecidesTheBytesAndTheirWidth)
{
    struct Caso {
        ConjuntoCaracteres conjunto;
        const char* chamadas;
        int pendente;
    } casos[] = {
        {ConjuntoCaracteres::UTF8, "PrintText(\"a\\xE7\\xE3o\")", 48},
        {ConjuntoCaracteres::ISO8859_1, "PrintText(\"a\\xC3\\xA7\\xC3\\xA3o\")", 72},
        {ConjuntoCaracteres::PC850, "PrintText(\"a\\xC3\\xA7\\xC3\\xA3o\")", 72},
    };
    // "ação" is 6 bytes in UTF-8. With UTF8 selected they reach the driver as 4 single bytes,
    // which is 48 dots. With ISO8859_1 or PC850 the 6 bytes pass unchanged, 72 dots.
    const std::string texto = "ação";  // UTF-8
    for (const auto& caso : casos) {
        // The set's enum value names the row, since the set has no text of its own here.
        SCOPED_TRACE(static_cast<int>(caso.conjunto));
        impressora->Clear();
        contexto->larguraPendente = 0;
        contexto->configuracao.conjuntoCaracteres = caso.conjunto;
        contexto->ImprimirTextoQuebrado(texto.data(), static_cast<unsigned>(texto.size()));
        EXPECT_EQ(Chamadas(), caso.chamadas);
        EXPECT_EQ(contexto->larguraPendente, caso.pendente);
    }
}

TEST_F(SaidaTextoTest, WithoutAutomaticBreaksOnlyLineFeedsSplit)
{
    // With automatic breaks off, 15 letters on 10 columns stay in one PrintText call; only the
    // line feed splits them.
    contexto->configuracao.quebraLinhaAutomatica = false;
    impressora->SetPrintableWidth(120);
    const std::string texto = "abcdefghijklmno\npq";
    contexto->ImprimirTextoQuebrado(texto.data(), static_cast<unsigned>(texto.size()));
    EXPECT_EQ(Chamadas(), "PrintText(\"abcdefghijklmno\\n\") PrintText(\"pq\")");
}

// Without breaks the pending width only grows: it stops at the largest int
// instead of wrapping round to a negative width.
TEST_F(SaidaTextoTest, ThePendingWidthIsHeldAtTheLargestInt)
{
    contexto->configuracao.quebraLinhaAutomatica = false;
    // Eight characters of 2^29 dots would be 2^32, past the largest int, which is 2^31 − 1.
    impressora->SetFontSize(1 << 29, 24);
    contexto->ImprimirTextoQuebrado("abcdefgh", 8);
    EXPECT_EQ(contexto->larguraPendente, std::numeric_limits<int>::max());
    // A pending width held at the maximum still ends with exactly one FeedLines(1).
    contexto->FinalizarLinhaPendente();
    EXPECT_EQ(Chamadas(), "PrintText(\"abcdefgh\") FeedLines(1)");
}

TEST_F(SaidaTextoTest, ThePendingLineIsEndedOnceAndSurvivesBetweenTexts)
{
    contexto->ImprimirTextoQuebrado("ab", 2);
    contexto->FinalizarLinhaPendente();
    // The second call prints nothing, because the first one already brought the pending width to
    // zero.
    contexto->FinalizarLinhaPendente();
    EXPECT_EQ(Chamadas(), "PrintText(\"ab\") FeedLines(1)");
    EXPECT_EQ(contexto->larguraPendente, 0);

    // Two exported texts: the second continues the first's line.
    impressora->Clear();
    // Without automatic enter, the first text ends with 72 dots pending. The second text adds
    // "ghij" to reach 120, then the line is fed and "kl" stays pending.
    contexto->configuracao.enterAutomatico = false;
    impressora->SetPrintableWidth(120);
    contexto->InterpretarMarcacao("abcdef", 6);
    contexto->InterpretarMarcacao("ghijkl", 6);
    EXPECT_EQ(Chamadas(), "PrintText(\"abcdef\") PrintText(\"ghij\") FeedLines(1) PrintText(\"kl\")");
}

}  // namespace
