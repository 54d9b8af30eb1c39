// The forms of the numbers the exports read from the host's texts: each text
// is the number and nothing else.

#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "korax/base/LeituraNumero.hpp"
#include "korax/base/TextoLog.hpp"

namespace {

constexpr std::nullopt_t Recusado = std::nullopt;

struct Forma {
    const char* texto;
    std::optional<std::int64_t> valor;
};

// Whole numbers (the TCP port of VX693_setIP_Porta).
TEST(LeituraNumero, WholeNumbersAreDigitsAndNothingElse)
{
    const Forma formas[] = {
        {"9100", 9100},
        {"0", 0},
        {"065535", 65535},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", Recusado},  // past 64 bits
        {"", Recusado},
        {"9100abc", Recusado},
        {"abc9100", Recusado},
        {"+9100", Recusado},
        {"-1", Recusado},
        {" 9100", Recusado},
        {"9100 ", Recusado},
        {"\t9100", Recusado},
        {"9100\n", Recusado},
        {"91 00", Recusado},
        {"9.100", Recusado},
        {"9100,0", Recusado},
        {"0x10", Recusado},
        {"1e3", Recusado},
    };
    for (const Forma& f : formas)
        EXPECT_EQ(Misc::LerNumero(f.texto, 0), f.valor) << '"' << f.texto << '"';
}

// Amounts with two decimals (the amount paid of VX693_iImprimirXML_NFCe), in
// hundredths.
TEST(LeituraNumero, AmountsInTheFormsHostsWriteThem)
{
    const Forma formas[] = {
        {"1234", 123400},
        {"1234,5", 123450},
        {"1234,56", 123456},
        {"1234.56", 123456},
        {"1234.5", 123450},
        {"0,07", 7},
        {"1.234,56", 123456},
        {"1.234.567,89", 123456789},
        {"12.345,00", 1234500},
        {"123.456,00", 12345600},
        {"92233720368547758,07", INT64_MAX},
        {"92.233.720.368.547.758,07", INT64_MAX},
        {"92233720368547758,08", Recusado},
        {"99999999999999999999", Recusado},
        // A point before three digits may group the thousands or mark the
        // decimals: no amount.
        {"1.234", Recusado},
        {"1.234.567", Recusado},
        {"1,234.56", Recusado},
        {"1.234.56", Recusado},
        {"1.23,45", Recusado},
        {"12.3456,00", Recusado},
        {"1234.567,00", Recusado},
        {".234,00", Recusado},
        {"12,34,5", Recusado},
        {"1234,567", Recusado},
        {"1234,", Recusado},
        {",50", Recusado},
        {"", Recusado},
        {" 1234,56", Recusado},
        {"1234,56 ", Recusado},
        {"   ", Recusado},
        {"R$ 1234,56", Recusado},
        {"1234,56 R$", Recusado},
        {"-5,00", Recusado},
        {"+5,00", Recusado},
        {"1 234,56", Recusado},
        {"abc", Recusado},
        {"0x10", Recusado},
        {"1e3", Recusado},
    };
    for (const Forma& f : formas)
        EXPECT_EQ(Misc::LerNumero(f.texto, 2), f.valor) << '"' << f.texto << '"';
}

TEST(LeituraNumero, TheRangeMessageOfATextShowsItAsGiven)
{
    EXPECT_EQ(MensagemForaDaFaixaTexto(" 9100", "1", "65535"),
              "O valor informado ' 9100' está fora da faixa válida (1 a 65535).");
    // No control byte reaches the log as it is.
    EXPECT_EQ(MensagemForaDaFaixaTexto("91\n00", "1", "65535"),
              "O valor informado '91\\n00' está fora da faixa válida (1 a 65535).");
    EXPECT_EQ(MensagemTamanhoMinimo(5, 6), "O tamanho informado 5 é menor que o mínimo (6).");
}

}  // namespace
