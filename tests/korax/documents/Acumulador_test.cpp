// Fixed-point amounts: reading, the decimal and Brazilian texts, the
// wrapping and the checked arithmetic, against the worked examples and
// against a table that python3's decimal module computed
// (tests/fixtures/documents/gerar_tabelas_valores.py).
#include "korax/documents/amounts/Acumulador.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace Acumulador_test {

using namespace Palvo::DocumentoFiscal;

// Splits a table line at each tab into its fields. When no tab is left, find returns npos, and
// substr with that huge count takes the rest of the line. So an empty line yields one empty field,
// and two adjacent tabs yield an empty field between them.
std::vector<std::string> Campos(const std::string& linha) {
    std::vector<std::string> campos;
    std::size_t inicio = 0;
    for (;;) {
        const std::size_t tab = linha.find('\t', inicio);
        campos.push_back(linha.substr(inicio, tab - inicio));
        if (tab == std::string::npos) return campos;
        inicio = tab + 1;
    }
}

// A table row holds four fields: the type name, the text to read, the expected raw integer and the
// expected Texto. A text starting with '=' builds the value straight from the raw integer, so only
// the formatting is checked. The raw integer is cast to the type's own Inteiro.
template <class A>
void ConferirLinha(const std::vector<std::string>& c, int numero) {
    const std::string& lido = c[1];
    // std::stoll throws on a field that is not a number, and the test framework reports that as a
    // failure of the whole test.
    const std::int64_t bruto = std::stoll(c[2]);
    A a;
    // The emptiness check comes first, so an empty reading field is treated as text to read, not
    // as a raw marker.
    if (!lido.empty() && lido[0] == '=') {
        a = A::Bruto(static_cast<typename A::Inteiro>(bruto));
    } else {
        a = A(lido);
        EXPECT_EQ(a.valor, bruto) << "line " << numero << ": " << c[0] << " '" << lido << "'";
    }
    EXPECT_EQ(a.Texto(), c[3]) << "line " << numero << ": " << c[0] << " '" << lido << "'";
}

// Blank lines and lines starting with '#' are skipped. A row without exactly four fields, or with
// an unknown type name, ends the test at once, because ASSERT and FAIL return from the test body.
TEST(Acumulador, AgreesWithPythonDecimal) {
    std::ifstream tabela(std::string(KX_FIXTURES_DIR) + "/documents/acumulador.txt");
    ASSERT_TRUE(tabela.is_open());
    std::string linha;
    int numero = 0, conferidas = 0;
    while (std::getline(tabela, linha)) {
        ++numero;
        if (linha.empty() || linha[0] == '#') continue;
        const auto c = Campos(linha);
        ASSERT_EQ(c.size(), 4u) << "line " << numero;
        if (c[0] == "A2") ConferirLinha<A2>(c, numero);
        else if (c[0] == "A3") ConferirLinha<A3>(c, numero);
        else if (c[0] == "A4") ConferirLinha<A4>(c, numero);
        else if (c[0] == "I2") ConferirLinha<I2>(c, numero);
        else FAIL() << "line " << numero << ": unknown type " << c[0];
        ++conferidas;
    }
    // Counting the checked rows keeps a table that is empty, or holds only comments, from passing
    // without checking anything.
    EXPECT_GT(conferidas, 0);
}

// The cases show the reading rules. Decimals past the type's scale are cut, not rounded: "2.999"
// gives 299 hundredths. A second dot ends the scan, so "1.2.3" reads as 1.2. A comma ends it too,
// so "1,50" reads as 1. A leading minus sign, a leading blank or an empty text gives 0.
TEST(Acumulador, ReadsTheWorkedExamples) {
    struct Caso {
        const char* texto;
        std::int64_t n2, n3, n4;
    } casos[] = {
        {"12.5", 1250, 12500, 125000}, {"12.345", 1234, 12345, 123450},
        {"7", 700, 7000, 70000},       {"0.07", 7, 70, 700},
        {"1.2.3", 120, 1200, 12000},   {"1,50", 100, 1000, 10000},
        {"-1.00", 0, 0, 0},            {" 12", 0, 0, 0},
        {"", 0, 0, 0},                 {"2.999", 299, 2999, 29990},
        {"1.5", 150, 1500, 15000},     {"8.99", 899, 8990, 89900},
        {"1.2455", 124, 1245, 12455},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(A2(c.texto).valor, c.n2) << c.texto;
        EXPECT_EQ(A3(c.texto).valor, c.n3) << c.texto;
        EXPECT_EQ(A4(c.texto).valor, c.n4) << c.texto;
    }
}

// Texto always writes the type's full number of decimals and keeps a leading zero before the
// point, as in "-0.05". The most negative 64-bit and 32-bit values are expected to print their
// full magnitude.
TEST(Acumulador, TextsOfRawValues) {
    EXPECT_EQ(A2::Bruto(1250).Texto(), "12.50");
    EXPECT_EQ(A2().Texto(), "0.00");
    EXPECT_EQ(A2::Bruto(-5).Texto(), "-0.05");
    EXPECT_EQ(A3::Bruto(12345).Texto(), "12.345");
    EXPECT_EQ(A4::Bruto(10000).Texto(), "1.0000");
    EXPECT_EQ(I2::Bruto(1800).Texto(), "18.00");
    EXPECT_EQ(A2::Bruto(std::numeric_limits<std::int64_t>::min()).Texto(),
              "-92233720368547758.08");
    EXPECT_EQ(I2::Bruto(std::numeric_limits<int>::min()).Texto(), "-21474836.48");
    // A negative text does not read back: the sign stops the scan.
    EXPECT_EQ(A2(A2::Bruto(-5).Texto()).valor, 0);
}

// TextoMonetario groups thousands with '.' and puts ',' before the two decimals. For example,
// 123456 hundredths gives "1.234,56", and 5 gives "0,05".
TEST(Acumulador, MoneyText) {
    struct Caso {
        std::int64_t valor;
        const char* esperado;
    } casos[] = {
        {123456, "1.234,56"}, {5, "0,05"}, {100000, "1.000,00"}, {0, "0,00"},
        {-123456, "-1.234,56"}, {123456789012, "1.234.567.890,12"},
    };
    for (const auto& c : casos) EXPECT_EQ(A2::Bruto(c.valor).TextoMonetario(), c.esperado) << c.valor;
}

// The plain operators wrap around the type's integer. One past the 64-bit maximum comes back as
// the minimum, and one below the 32-bit minimum of I2 comes back as the 32-bit maximum. Equality
// compares the raw values.
TEST(Acumulador, ArithmeticWrapsInsteadOfOverflowing) {
    EXPECT_EQ((A2::Bruto(150) + A2::Bruto(275)).valor, 425);
    EXPECT_EQ((A2::Bruto(150) - A2::Bruto(275)).valor, -125);
    EXPECT_TRUE(A2::Bruto(7) == A2("0.07"));
    EXPECT_FALSE(A2::Bruto(7) == A2::Bruto(8));
    EXPECT_TRUE(A2().EhZero());
    EXPECT_FALSE(A2::Bruto(-1).EhZero());
    const auto max = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ((A2::Bruto(max) + A2::Bruto(1)).valor, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ((I2::Bruto(std::numeric_limits<int>::min()) - I2::Bruto(1)).valor,
              std::numeric_limits<int>::max());
    // A default-built amount is zero, and the compound operators change it in place: 0 + 10 - 25 =
    // -15 hundredths.
    A2 soma;
    soma += A2::Bruto(10);
    soma -= A2::Bruto(25);
    EXPECT_EQ(soma.valor, -15);
}

}  // namespace Acumulador_test

namespace Acumulador_test {

using namespace Palvo::DocumentoFiscal;

// The checked forms: the exact result while the type holds it, and a
// Latin-1 message ending in a line feed when it does not.
TEST(Acumulador, CheckedArithmeticRefusesWhatTheTypeCannotHold) {
    // The checked forms give the exact result right up to the edge. (max - 1) + 1 reaches max, and
    // -5 - (max - 10) = 5 - max, which is still above the minimum.
    const auto max = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(A2::Bruto(max - 1).SomaVerificada(A2::Bruto(1)).valor, max);
    EXPECT_EQ(A2::Bruto(-5).SubtracaoVerificada(A2::Bruto(max - 10)).valor, 5 - max);
    // Each case names the operation, runs it, and gives the exact message expected. The message
    // writes both operands through Texto, with the operator between them.
    const struct {
        const char* nome;
        std::function<void()> conta;
        const char* mensagem;
    } casos[] = {
        // result dropped: only the throw is checked
        {"sum", [&] { (void)A2::Bruto(max).SomaVerificada(A2::Bruto(1)); },
         "O c\xE1lculo 92233720368547758.07 + 0.01 excede o limite suportado.\n"},
        // result dropped: only the throw is checked
        {"difference", [&] { (void)A2::Bruto(-2).SubtracaoVerificada(A2::Bruto(max)); },
         "O c\xE1lculo -0.02 - 92233720368547758.07 excede o limite suportado.\n"},
        // result dropped: only the throw is checked
        {"32-bit rate", [] { (void)I2::Bruto(std::numeric_limits<int>::max()).SomaVerificada(I2::Bruto(1)); },
         "O c\xE1lculo 21474836.47 + 0.01 excede o limite suportado.\n"},
    };
    // A missing throw is recorded as a failure. An exception of another type is not caught here
    // and fails the test on its own.
    for (const auto& c : casos) {
        try {
            c.conta();
            ADD_FAILURE() << c.nome << ": no exception";
        } catch (const ValorForaDoLimite& e) {
            EXPECT_STREQ(e.what(), c.mensagem) << c.nome;
        }
    }
}

// LerSeCouber returns an empty optional when the read value would not fit the type's integer. For
// example, "21474836.48" is 2147483648 hundredths: it fits A2 but is one more than I2's 32-bit
// maximum. Leading zeros never make a text too long, and decimals that are cut count for nothing.
TEST(Acumulador, ReadingThatFitsOrNot) {
    const struct {
        const char* texto;
        bool cabeA2;
        std::int64_t valorA2;
        bool cabeI2;
    } casos[] = {
        {"92233720368547758.07", true, std::numeric_limits<std::int64_t>::max(), false},
        {"92233720368547758.08", false, 0, false},
        {"99999999999999999999999.99", false, 0, false},
        {"184467440737095516.16", false, 0, false},  // 2^64 hundredths: would wrap to 0
        {"21474836.47", true, 2147483647, true},
        {"21474836.48", true, 2147483648, false},
        {"1.2.3", true, 120, true},                   // the reading rule still holds
        {"000000000000000000000000000012.5", true, 1250, true},
        {"12.3456789", true, 1234, true},             // extra decimals are cut, never counted
    };
    for (const auto& c : casos) {
        const std::optional<A2> a2 = A2::LerSeCouber(c.texto);
        EXPECT_EQ(a2.has_value(), c.cabeA2) << c.texto;
        if (a2) {
            EXPECT_EQ(a2->valor, c.valorA2) << c.texto;
        }
        EXPECT_EQ(I2::LerSeCouber(c.texto).has_value(), c.cabeI2) << c.texto;
    }
    // A 30-digit quantity does not fit; read plainly it wraps.
    EXPECT_FALSE(A4::LerSeCouber("123456789012345678901234567890").has_value());
}

}  // namespace Acumulador_test
