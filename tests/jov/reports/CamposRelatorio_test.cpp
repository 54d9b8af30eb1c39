// The field rules, number patterns and fitted fields of the report records.
#include "jov/reports/CamposRelatorio.hpp"

#include <gtest/gtest.h>

#include "jov/reports/IdentificacaoRelatorio.hpp"
#include "platform/component/ConvertError.hpp"

namespace jov {
namespace {

using platform::component::Variant;

TEST(CamposRelatorio, TextRules) {
  EXPECT_EQ(AlinharEsquerda("abc", 5), "abc  ");
  EXPECT_EQ(AlinharEsquerda("abcdef", 3), "abc");
  EXPECT_EQ(AlinharEsquerda("", 2), "  ");
  EXPECT_EQ(AlinharDireita("abc", 5), "  abc");
  EXPECT_EQ(AlinharDireita("123456789012345", 14), "12345678901234");  // the first characters stay
  EXPECT_EQ(RemoverMascara("27.123.456/0001-03"), "27123456000103");
  EXPECT_EQ(RemoverMascara("a b_c"), "a b_c");
  const std::pair<const char*, const char*> centavos[] = {
      {"12,50", "1250"}, {",50", "50"}, {"1.234,5", "1.2345"}, {"12.5", "125"}, {"7", "700"}, {"", "00"}};
  for (const auto& [texto, r] : centavos) EXPECT_EQ(ValorEmCentavos(texto), r) << texto;
  EXPECT_EQ(Maiusculas("Kalvori Pdv A\xE7\xE3o"), "KALVORI PDV A\xE7\xE3O");  // accented letters keep their case
}

TEST(CamposRelatorio, NumberPatternsRoundTheExactDigitsHalfAwayFromZero) {
  const struct {
    const char* padrao;
    Variant valor;
    const char* texto;
  } casos[] = {
      {"#.00", Variant::Decimal("0.5"), ",50"},
      {"#.00", Variant::Decimal("1234"), "1234,00"},
      {"#.00", Variant::Decimal("10.005"), "10,01"},  // a double would give 10,00
      {"#.00", Variant::Decimal("-10.005"), "-10,01"},
      {"0000000000.00", Variant::Decimal("1234.5"), "0000001234,50"},
      {"000000000000.00", Variant::Decimal("57.9"), "000000000057,90"},
      {"#.000", Variant::Decimal("1.75"), "1,750"},
      {"00.00", Variant::Decimal("7.5"), "07,50"},
      {"#.00", Variant(std::int32_t{3}), "3,00"},
      {"#.00", Variant::Null(), ",00"},
      {"#.00", Variant(2.675), "2,67"},   // a float column keeps its double's rounding
      {"#.00", Variant("2,675"), "2,68"},  // a text is exact
  };
  for (const auto& c : casos) EXPECT_EQ(FormatarNumero(c.padrao, c.valor), c.texto) << c.padrao << " " << c.texto;
  // result dropped: only the throw is checked
  EXPECT_THROW((void)FormatarNumero("#.00", Variant("abc")), platform::component::ConvertError);
}

TEST(CamposRelatorio, AmountsFitTheirFieldOrFail) {
  EXPECT_EQ(CampoValor("TOTAL", "#.00", Variant::Decimal("0.5"), 14), "00000000000050");
  EXPECT_EQ(CampoValor("TOTAL", "#.00", Variant::Decimal("1234"), 14), "00000000123400");
  EXPECT_EQ(CampoValor("VRVENDA", "000000000000.00", Variant::Decimal("57.9"), 14), "00000000005790");
  EXPECT_EQ(CampoValor("TOTAL", "#.00", Variant::Decimal("999999999999.99"), 14), "99999999999999");
  const struct {
    Variant valor;
    const char* mensagem;
  } falhas[] = {
      {Variant::Decimal("-5"), "Campo TOTAL n\xE3o pode ser gravado em 14 posi\xE7\xF5" "es: '-500'"},
      {Variant::Decimal("1000000000000"), "Campo TOTAL n\xE3o pode ser gravado em 14 posi\xE7\xF5" "es: '100000000000000'"},
      {Variant::Decimal("999999999999.995"), "Campo TOTAL n\xE3o pode ser gravado em 14 posi\xE7\xF5" "es: '100000000000000'"},
  };
  for (const auto& f : falhas) {
    try {
      // result dropped: only the throw is checked
      (void)CampoValor("TOTAL", "#.00", f.valor, 14);
      ADD_FAILURE() << f.mensagem;
    } catch (const ErroCampo& e) {
      EXPECT_STREQ(e.what(), f.mensagem);
    }
  }
  // result dropped: only the throw is checked
  EXPECT_THROW((void)CampoValor("VRVENDA", "000000000000.00", Variant::Decimal("-0.01"), 14), ErroCampo);
  EXPECT_EQ(CampoValor("VRVENDA", "000000000000.00", Variant::Decimal("-0.004"), 14), "00000000000000");
}

TEST(CamposRelatorio, StoredNumbersKeepWhatFitsAndLoseTheirMaskOnlyWhenTooWide) {
  const std::pair<const char*, const char*> casos[] = {
      {"12345678909", "00012345678909"},         // a CPF gets three zeros
      {"11222333000181", "11222333000181"},
      {"111.444.777-35", "111.444.777-35"},      // fits: as stored
      {"123-4", "000000000123-4"},               // fits, with zeros in front
      {"11.444.777/0001-61", "11444777000161"},  // wider: its digits
      {" 123 ", "00000000000123"},
      {"", "00000000000000"},
  };
  for (const auto& [texto, r] : casos) EXPECT_EQ(CampoNumero("NRINSCRCONS", texto, 14), r) << texto;
  EXPECT_EQ(CampoNumero("RE", "12345", 9), "000012345");
  try {
    // result dropped: only the throw is checked
    (void)CampoNumero("NRINSCRCONS", "123456789012345", 14);
    ADD_FAILURE();
  } catch (const ErroCampo& e) {
    EXPECT_STREQ(e.what(), "Campo NRINSCRCONS n\xE3o pode ser gravado em 14 posi\xE7\xF5" "es: '123456789012345'");
  }
  // result dropped: only the throw is checked
  EXPECT_THROW((void)CampoNumero("RE", "PEDIDO-1234567", 9), ErroCampo);
  EXPECT_EQ(CampoContagem("Z9", 0, 6), "000000");
}

// Every stored form of one customer's number is one number, written alike.
TEST(CamposRelatorio, EveryStoredFormOfATaxNumberIsOneNumber) {
  const struct {
    const char* texto;
    const char* numero;  // NumeroInscricao
    const char* campo;   // CampoInscricao, 14 wide
  } casos[] = {
      {"52998224725", "52998224725", "00052998224725"},
      {"00052998224725", "52998224725", "00052998224725"},
      {"529.982.247-25", "52998224725", "00052998224725"},
      {"52998224725 ", "52998224725", "00052998224725"},
      {" 529 982 247 25", "52998224725", "00052998224725"},
      {"11.444.777/0001-61", "11444777000161", "11444777000161"},
      {"0.011.444.777/0001-61", "11444777000161", "11444777000161"},  // wider as stored, fits without
      {"10203", "10203", "00000000010203"},                             // zeros inside stay
      {"000", "", "00000000000000"},
      {"", "", "00000000000000"},
      {"T", "T", "0000000000000T"},
      {"12.ABC.345/01DE-35", "12ABC34501DE35", "12ABC34501DE35"},  // the alphanumeric CNPJ
      {"12.abc.345/01de-35", "12ABC34501DE35", "12ABC34501DE35"},
      {"0a.bcd.efg/hijk-lm", "ABCDEFGHIJKLM", "0ABCDEFGHIJKLM"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(NumeroInscricao(c.texto), c.numero);
    EXPECT_EQ(CampoInscricao("NRINSCRCONS", c.texto, 14), c.campo);
  }
  try {
    (void)CampoInscricao("NRINSCRCONS", "123.456.789.012-345", 14);  // result dropped: only the throw is checked
    ADD_FAILURE();
  } catch (const ErroCampo& e) {
    EXPECT_STREQ(e.what(), "Campo NRINSCRCONS n\xE3o pode ser gravado em 14 posi\xE7\xF5" "es: '123.456.789.012-345'");
  }
  EXPECT_EQ(CampoContagem("Z9", 999999, 6), "999999");
  // result dropped: only the throw is checked
  EXPECT_THROW((void)CampoContagem("Z9", 1000000, 6), ErroCampo);
}

TEST(CamposRelatorio, DatesRecordsAndTheFixedBlocks) {
  const auto quando = platform::component::StrToDateTime("29/02/2024 07:05:09");
  EXPECT_EQ(DataAAAAMMDD(quando), "20240229");
  EXPECT_EQ(HoraHHMMSS(quando), "070509");
  EXPECT_EQ(ConferirRegistro("Z9abc", 5), "Z9abc");
  try {
    // result dropped: only the throw is checked
    (void)ConferirRegistro("Z4abc", 6);
    ADD_FAILURE();
  } catch (const ErroCampo& e) {
    EXPECT_STREQ(e.what(), "Registro Z4 com 5 caracteres em vez de 6");
  }
  EXPECT_EQ(BlocoSoftwareHouse(), "48170352000190" + std::string(14, ' ') + "5081263049    " + "KALVORI SOFTWARE LTDA" +
                                      std::string(29, ' '));
  EXPECT_EQ(BlocoAplicativo("Pdv a\xE7\xE3o", "12345678901"), "PDV A\xE7\xE3O" + std::string(42, ' ') + "1234567890");
}

}  // namespace
}  // namespace jov
