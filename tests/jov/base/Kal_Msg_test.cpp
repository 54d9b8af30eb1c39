/*
 * Checks the message table lookup of TMessages and several helpers from Rotinas; each test feeds
 * literal inputs and compares the result with the exact expected text.
 */
#include "jov/base/Kal_Msg.hpp"

#include <gtest/gtest.h>

#include "jov/base/Rotinas.hpp"

namespace jov {
namespace {

using platform::component::MakeComponent;

// Keys match ignoring ASCII case, but only when the bar comes right after the key. The text is
// everything after the first bar, and a later line with the same key replaces an earlier one.
TEST(TMessages, KeyAndBarStartTheLineAndTheLastMatchWins) {
  auto m = MakeComponent<TMessages>();
  m->Messages().SetText(
      "OraKeyViol|primeira\n"
      "ORAKEYVIOL|segunda|com barra\n"
      "OraForeKeyEx|estendida %s\n"
      "Vazio|\n"
      "A\xC7\xC3O|acentuada\n");
  const std::pair<const char*, const char*> casos[] = {
      {"orakeyviol", "segunda|com barra"},
      {"OraForeKey", ""},  // the bar must follow the key
      {"oraforekeyex", "estendida %s"},
      {"Vazio", ""},
      {"a\xC7\xC3o", "acentuada"},
      {"a\xE7\xE3o", ""},  // accented letters match only exactly
      {"", ""},
  };
  for (const auto& [chave, texto] : casos) EXPECT_EQ(m->FindMessage(chave), texto) << chave;
  // A line of several lines of its own keeps them.
  platform::component::StringList l;
  // It is added as one list entry, so the CR LF inside stays part of the message instead of
  // splitting it into two lines.
  l.Add("Multi|linha 1\r\nlinha 2");
  m->SetMessages(l);
  EXPECT_EQ(m->FindMessage("MULTI"), "linha 1\r\nlinha 2");
}

// Spaces, tabs and CR around the text are trimmed, and text made only of digits and dots is then
// zero-padded to the width, so " 123 " at width 6 gives "000123". Non-numeric, blank or already
// wide text comes back unchanged and untrimmed.
TEST(Rotinas, PadNumericLeft) {
  const struct {
    const char* texto;
    int largura;
    const char* resultado;
  } casos[] = {
      {"123", 6, "000123"}, {" 123 ", 6, "000123"}, {" 123 ", 3, " 123 "}, {"12.5", 6, "0012.5"},
      {"123a", 6, "123a"},  {"1234567", 4, "1234567"}, {"   ", 4, "   "}, {"", 3, ""}, {"\t7\r", 2, "07"},
  };
  for (const auto& c : casos) EXPECT_EQ(PadNumericLeft(c.texto, c.largura), c.resultado) << c.texto;
}

TEST(Rotinas, BlankTextsMonthsAndRepetition) {
  EXPECT_TRUE(IsBlankStr(""));
  EXPECT_TRUE(IsBlankStr("   "));
  // Only spaces count as blank; a tab makes the text non-blank.
  EXPECT_FALSE(IsBlankStr(" \t "));
  using platform::component::DateToStr;
  using platform::component::StrToDateTime;
  // The leap year 2024 gives 29 February, while 2023 gives 28.
  EXPECT_EQ(DateToStr(LastDayOfMonthOf(2, 2024)), "29/02/2024");
  EXPECT_EQ(DateToStr(LastDayOfMonthOf(12, 2023)), "31/12/2023");
  EXPECT_EQ(DateToStr(LastDayOfMonthOf(2, 2023)), "28/02/2023");
  EXPECT_EQ(platform::component::DateTimeToStr(FirstDayOfMonth(StrToDateTime("16/12/2026 10:30"))), "01/12/2026");
  EXPECT_EQ(platform::component::DateTimeToStr(LastDayOfMonth(StrToDateTime("16/04/2026 10:30"))), "30/04/2026");
  EXPECT_EQ(Replicate("ab", 3), "ababab");
  EXPECT_EQ(Replicate("ab", 0), "");
  EXPECT_EQ(Replicate("ab", -2), "");
  EXPECT_EQ(IIf(true, platform::component::Variant("s"), platform::component::Variant(1)), platform::component::Variant("s"));
  EXPECT_EQ(IIf(false, platform::component::Variant("s"), platform::component::Variant(1)), platform::component::Variant(1));
}

}  // namespace
}  // namespace jov
