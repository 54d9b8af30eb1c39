// The price lookup's arithmetic: cents adjustment, sale hours, weekdays,
// the price column map and the day-price adjustment.
#include <gtest/gtest.h>

#include "jov/prices/RegrasPreco.hpp"
#include "platform/component/ConvertError.hpp"
#include "platform/component/DateTime.hpp"

namespace jov {
namespace {

namespace dt = platform::component;

TEST(AjustarCentavos, CutsAtTheSecondDecimalAndRoundsOnlyARunOfNines) {
  struct Caso {
    double valor, esperado;
  };
  const Caso casos[] = {
      {12.349999999, 12.35},  // 1: the nines of a binary product give the cent back
      {12.347, 12.34},        // 2: anything else is cut, not rounded
      {-12.349999999, -12.35},
      {-12.347, -12.34},
      {19.9, 19.9},           // 5: one decimal stays
      {20, 20},               // 6: no decimal separator
      {0.0009, 0},            // 7: below 0.001
      {-0.0009, 0},
      {0.001, 0},             // 9: "0,001" cut to "0,00"
      {0.12999, 0.12},        // 10: "0,12999": only three nines after the cut
      {0.129999, 0.13},       // 11: "9999" after the cut
      {1e16, 1e16},           // 12: written with an exponent, no cents
  };
  for (std::size_t i = 0; i < std::size(casos); ++i)
    EXPECT_DOUBLE_EQ(AjustarCentavos(casos[i].valor), casos[i].esperado) << "case " << i + 1;
}

dt::DateTime As(int h, int m, int s, int ms = 0) {
  return dt::DateTime{dt::EncodeDate(2026, 3, 10).days + dt::EncodeTime(h, m, s, ms).days};
}

TEST(ForaDoHorario, BothEndsIncludedToTheSecondAndAWindowAcrossMidnight) {
  struct Caso {
    const char *inicio, *fim;
    dt::DateTime agora;
    bool fora;
  };
  const Caso casos[] = {
      {"0800", "1800", As(18, 0, 0), false},   // 1: the end minute itself
      {"0800", "1800", As(18, 0, 30), true},   // 2: past the end minute
      {"0800", "1800", As(8, 0, 0), false},
      {"0800", "1800", As(7, 59, 59, 999), true},
      {"2200", "0200", As(23, 0, 0), false},   // 5: before midnight
      {"2200", "0200", As(1, 0, 0), false},    // 6: after midnight
      {"2200", "0200", As(0, 0, 0), false},
      {"2200", "0200", As(2, 0, 0), false},
      {"2200", "0200", As(2, 0, 1), true},
      {"2200", "0200", As(12, 0, 0), true},    // 10: midday is outside
      {"2200", "0200", As(21, 59, 59), true},
      {"1200", "1200", As(12, 0, 0), false},   // 12: a window of one minute
      {"1200", "1200", As(12, 1, 0), true},
      {"    ", "1800", As(23, 0, 0), false},   // 14: blank hours never refuse
      {"0800", "", As(23, 0, 0), false},
  };
  for (std::size_t i = 0; i < std::size(casos); ++i)
    EXPECT_EQ(ForaDoHorario(casos[i].inicio, casos[i].fim, casos[i].agora), casos[i].fora) << "case " << i + 1;
}

TEST(ForaDoHorario, AnHourThatIsNoTimeOfDayIsAConversionError) {
  for (const char* ruim : {"2400", "0860", "8:00", "08000", "ab00"}) {
    try {
      (void)ForaDoHorario(ruim, "1800", As(9, 0, 0));  // result dropped: raises
      ADD_FAILURE() << ruim << " accepted";
    } catch (const dt::ConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(ruim) + "' n\xE3o \xE9 um hor\xE1rio de venda v\xE1lido");
    }
  }
}

TEST(DiaDaSemana, SundayIsOneAndSaturdaySeven) {
  EXPECT_EQ(DiaDaSemana(dt::DateTime{0}), 7);                    // 30/12/1899, a Saturday
  EXPECT_EQ(DiaDaSemana(dt::EncodeDate(2026, 3, 8)), 1);         // a Sunday
  EXPECT_EQ(DiaDaSemana(dt::EncodeDate(2026, 3, 13)), 6);        // a Friday
  EXPECT_EQ(DiaDaSemana(dt::StrToDateTime("14/03/2026 23:59:59")), 7);
}

TEST(ColunaDoArgumento, OnlyTheFirstCharacterChoosesAndOnlyTheFixedSuffixIsKept) {
  struct Caso {
    const char* argumento;
    ColunaPreco coluna;
    const char* sufixo;
  };
  const Caso casos[] = {
      {"CMD", ColunaPreco::CMD, "CMD"},
      {"C", ColunaPreco::CMD, "CMD"},
      {"Delivery", ColunaPreco::DLV, "DLV"},
      {"", ColunaPreco::Nenhuma, ""},
      {"c", ColunaPreco::Nenhuma, ""},
      {"X; DROP TABLE ITEMPRECO", ColunaPreco::Nenhuma, ""},
      {"C > 0 OR 1=1", ColunaPreco::CMD, "CMD"},  // the rest of the argument never reaches a statement
  };
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    EXPECT_EQ(ColunaDoArgumento(casos[i].argumento), casos[i].coluna) << "case " << i + 1;
    EXPECT_EQ(SufixoDe(ColunaDoArgumento(casos[i].argumento)), casos[i].sufixo) << "case " << i + 1;
  }
}

TEST(AplicarPrecoDia, AmountsAndPercentagesFoldedInOrShownApart) {
  struct Caso {
    double preco, cliente;
    PrecoDia dia;
    bool ajustar;
    PrecoCalculado esperado;  // price, client price, discount, surcharge
  };
  const Caso casos[] = {
      // 1-2: 10 % discount on 19.90, shown apart and folded in
      {19.9, 0, {"P", "D", "S", 10}, true, {"19,9", "0", "1,99", "0"}},
      {19.9, 0, {"P", "D", "N", 10}, true, {"17,91", "0", "0", "0"}},
      // 3-4: an amount of surcharge
      {10, 0, {"V", "A", "N", 1.5}, true, {"11,5", "0", "0", "0"}},
      {10, 0, {"V", "A", "S", 1.5}, true, {"10", "0", "0", "1,5"}},
      // 5: a percentage folded in adjusts its cents first: 3 % of 9.99 is 0.2997
      {9.99, 0, {"P", "A", "N", 3}, true, {"10,28", "0", "0", "0"}},
      // 6: the percentage shown apart keeps its text unadjusted
      {9.99, 0, {"P", "A", "S", 3}, true, {"9,99", "0", "0", "0,2997"}},
      // 7: a price of 0 stays 0; the client price follows the day price
      {0, 20, {"P", "D", "N", 10}, true, {"0", "18", "0", "0"}},
      // 8: client price folded in by amount
      {10, 8, {"V", "D", "N", 1}, true, {"9", "7", "0", "0"}},
      // 9: a percentage shown apart adds the client's share to the price's
      {10, 8, {"P", "D", "S", 10}, true, {"10", "8", "1,8", "0"}},
      // 10: a combination at its own price: only the client price moves
      {10, 8, {"P", "D", "N", 10}, false, {"10", "7,2", "0", "0"}},
      {10.0, 0, {"V", "D", "N", 1}, false, {"10", "0", "0", "0"}},
  };
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    const Caso& c = casos[i];
    const PrecoCalculado r = AplicarPrecoDia(c.preco, c.cliente, c.dia, c.ajustar);
    EXPECT_EQ(r.preco, c.esperado.preco) << "case " << i + 1;
    EXPECT_EQ(r.precoCliente, c.esperado.precoCliente) << "case " << i + 1;
    EXPECT_EQ(r.desconto, c.esperado.desconto) << "case " << i + 1;
    EXPECT_EQ(r.acrescimo, c.esperado.acrescimo) << "case " << i + 1;
  }
}

}  // namespace
}  // namespace jov
