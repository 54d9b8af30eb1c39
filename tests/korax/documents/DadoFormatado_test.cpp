// Formatted values and the printer text streams.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "korax/documents/format/DadoFormatado.hpp"
#include "korax/documents/format/FluxoImpressora.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace DadoFormatado_test {

// One row of the Forms table: the formatted type to build, the raw value handed to it, and the
// text Formatar must return.
struct Caso {
    const char* tipo;
    std::string valor;
    std::string esperado;
};

// Builds the DadoFormatado subclass named by tipo and returns its formatted text; tipo must be one
// of the seven names below.
std::string Formatar(const std::string& tipo, const std::string& valor) {
    std::unique_ptr<DadoFormatado> d;
    if (tipo == "CNPJ") d = std::make_unique<CNPJ>(valor);
    if (tipo == "CPF") d = std::make_unique<CPF>(valor);
    if (tipo == "Data") d = std::make_unique<Data>(valor);
    if (tipo == "Horario") d = std::make_unique<Horario>(valor);
    if (tipo == "NumeroSerie") d = std::make_unique<Palvo::SAT::NumeroSerie>(valor);
    if (tipo == "IM") d = std::make_unique<IM>(valor);
    if (tipo == "CEP") d = std::make_unique<CEP>(valor);
    return d->Formatar();
}

TEST(DadoFormatado, Forms) {
    // Separators go in only when the value has the length each type expects (14 for CNPJ, 11 for
    // CPF, 8 for Data and CEP, 6 for Horario, 9 for NumeroSerie); the shorter or longer values
    // here come back unchanged. IM instead groups by threes from the right, so 12345 gives 12.345,
    // and three digits or fewer stay as given.
    const Caso casos[] = {
        {"CNPJ", "11222333000181", "11.222.333/0001-81"},
        {"CNPJ", "1122233300018", "1122233300018"},
        {"CNPJ", "ABCDEFGHIJKLMN", "AB.CDE.FGH/IJKL-MN"},  // characters are not checked
        {"CPF", "12345678909", "123.456.789-09"},
        {"CPF", "123456789090", "123456789090"},
        {"Data", "20261216", "16/12/2026"},
        {"Data", "2026121", "2026121"},
        {"Horario", "101530", "10:15:30"},
        {"Horario", "1015", "1015"},
        {"NumeroSerie", "900012345", "900.012.345"},
        {"NumeroSerie", "90001234", "90001234"},
        {"IM", "1234567", "1.234.567"},
        {"IM", "12345", "12.345"},
        {"IM", "123456", "123.456"},
        {"IM", "123", "123"},
        {"IM", "1", "1"},
        {"CEP", "01415000", "01415-000"},
        {"CEP", "0141500", "0141500"},
    };
    for (const Caso& c : casos) EXPECT_EQ(Formatar(c.tipo, c.valor), c.esperado) << c.tipo << " " << c.valor;
    // An empty value formats to empty text for every one of the seven types.
    for (const char* tipo : {"CNPJ", "CPF", "Data", "Horario", "NumeroSerie", "IM", "CEP"})
        EXPECT_EQ(Formatar(tipo, ""), "") << tipo;
}

TEST(FluxoImpressora, EachOperandIsOneTextThroughTheStream) {
    test_support::RecordingDriver impressora;
    // A null const char* is streamed as well; the expected list shows it arriving as one empty
    // text.
    const char* nulo = nullptr;
    // Each operand, the character '\n' and the formatted values included, becomes its own text;
    // the std::string is built with length 5 so its embedded NUL byte and the byte after it stay
    // in the text.
    impressora << "CNPJ: " << CNPJ("11222333000181") << '\n' << std::string("S\xE3o\0x", 5)
               << Palvo::SAT::NumeroSerie("900012345") << nulo << Data("20261216") << Horario("101530");
    std::vector<std::string> textos;
    // Only the recorded PrintText calls are kept, in the order they were made.
    for (const auto& chamada : impressora.Calls())
        if (chamada.name == "PrintText") textos.push_back(chamada.bytes);
    const std::vector<std::string> esperado = {"CNPJ: ", "11.222.333/0001-81", "\n", std::string("S\xE3o\0x", 5),
                                               "900.012.345", "", "16/12/2026", "10:15:30"};
    EXPECT_EQ(textos, esperado);
    // Each of the eight operands also made exactly one PrintTextStream call.
    EXPECT_EQ(impressora.Count("PrintTextStream"), esperado.size());
}

// A number given to the printer would go out through the char overload as
// the byte of its value (27: ESC); every arithmetic type is refused at
// compile time, and the texts, the character and the formatted values stay.
template <class T>
concept Imprimivel = requires(Palvo::Printer::Driver& impressora, T operando) { impressora << operando; };
// Each check asks whether impressora << operando compiles for that type; every arithmetic type, a
// const reference to one included, must not.
static_assert(!Imprimivel<int>);
static_assert(!Imprimivel<unsigned>);
static_assert(!Imprimivel<long>);
static_assert(!Imprimivel<long long>);
static_assert(!Imprimivel<std::size_t>);
static_assert(!Imprimivel<short>);
static_assert(!Imprimivel<signed char>);
static_assert(!Imprimivel<unsigned char>);
static_assert(!Imprimivel<bool>);
static_assert(!Imprimivel<double>);
static_assert(!Imprimivel<float>);
static_assert(!Imprimivel<long double>);
static_assert(!Imprimivel<wchar_t>);
static_assert(!Imprimivel<const int&>);
// char, C strings, std::string and formatted values, by reference or by value, must still be
// accepted.
static_assert(Imprimivel<char>);
static_assert(Imprimivel<const char*>);
static_assert(Imprimivel<std::string>);
static_assert(Imprimivel<const DadoFormatado&>);
static_assert(Imprimivel<CNPJ>);

}  // namespace DadoFormatado_test
