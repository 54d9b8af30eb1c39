// The Brazilian number form and the power-of-ten division against tables that
// python3's decimal module computed (tests/fixtures/config/
// gerar_tabelas_numericas.py), plus the worked examples of each rule.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "korax/base/NumeroBrasileiro.hpp"
#include "korax/base/PotenciaDez.hpp"

namespace {

using Misc::DividirPotenciaDez;
using Misc::FormatarNumeroBrasileiro;

std::ifstream AbrirTabela(const char* nome) {
  // KX_FIXTURES_DIR is the macro naming the fixtures folder, and tables are read from its config
  // subfolder.
  return std::ifstream(std::string(KX_FIXTURES_DIR) + "/config/" + nome);
}

TEST(FormatarNumeroBrasileiro, WorkedExamples) {
  struct Caso {
    const char* numero;
    int decimais;
    const char* esperado;
  } casos[] = {
      {"1234567.5", 2, "1.234.567,50"}, {"-1234.56", 2, "-1.234,56"},
      {"12.3400", 2, "12,34"},          {"12.3456", 2, "12,3456"},
      {"0.50", 2, "0,50"},              {"1000.00", 2, "1.000,00"},
      {"123.45", 0, "123,45"},          {"5.00", 0, "5"},
      {".5", 2, "0,50"},                {"-.5", 2, "-0,50"},
      {".500", 2, "0,500"},  // no integer digit: trailing zeros are kept
      {"R$ 1 234.5", 2, "1.234,50"},    // other characters are dropped
      {"", 0, "0"},                     {"1234", 0, "1.234"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(FormatarNumeroBrasileiro(c.numero, c.decimais), c.esperado)
        << c.numero << " with " << c.decimais;
  }
}

TEST(FormatarNumeroBrasileiro, AgreesWithPythonDecimal) {
  auto tabela = AbrirTabela("numero_brasileiro.txt");
  ASSERT_TRUE(tabela.is_open());
  std::string linha;
  int linhas = 0;
  // Rows are tab-separated as number, decimals and expected text. Blank lines and lines starting
  // with '#' are skipped.
  while (std::getline(tabela, linha)) {
    if (linha.empty() || linha[0] == '#') continue;
    std::istringstream campos(linha);
    std::string numero, decimais, esperado;
    std::getline(campos, numero, '\t');
    std::getline(campos, decimais, '\t');
    std::getline(campos, esperado, '\t');
    EXPECT_EQ(FormatarNumeroBrasileiro(numero, std::stoi(decimais)), esperado)
        << numero << " with " << decimais;
    ++linhas;
  }
  // A table that yields no row fails, so an empty or misnamed file cannot pass.
  EXPECT_GT(linhas, 0);
}

TEST(DividirPotenciaDez, WorkedExamples) {
  struct Caso {
    int n;
    char regra;
    std::int64_t valor;
    std::int64_t esperado;
  } casos[] = {
      {2, 'A', 250, 2},     {2, 'A', 350, 4},     {2, 'A', 251, 3},    {2, 'T', 299, 2},
      {0, 'A', 12345, 12345}, {-1, 'T', 7, 7},
      // quantity 3.0000 x unit price 0.335 and 1.5000 x 0.333 (scale 7 to 2)
      {5, 'A', 30000 * 335, 100}, {5, 'T', 30000 * 335, 100},
      {5, 'A', 15000 * 333, 50},  {5, 'T', 15000 * 333, 49},
      {2, 'A', -250, -2},   {2, 'A', -350, -4},   {2, 'T', -299, -2},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(DividirPotenciaDez(c.n, c.regra, c.valor), c.esperado)
        << c.n << ' ' << c.regra << ' ' << c.valor;
  }
}

TEST(DividirPotenciaDez, AgreesWithPythonDecimal) {
  auto tabela = AbrirTabela("potencia_dez.txt");
  ASSERT_TRUE(tabela.is_open());
  std::string linha;
  int linhas = 0;
  while (std::getline(tabela, linha)) {
    if (linha.empty() || linha[0] == '#') continue;
    std::istringstream campos(linha);
    int n;
    char regra;
    long long valor, esperado;
    // Fields are separated by whitespace. A row that fails to parse stops the test.
    ASSERT_TRUE(campos >> n >> regra >> valor >> esperado) << linha;
    EXPECT_EQ(DividirPotenciaDez(n, regra, valor), esperado) << linha;
    ++linhas;
  }
  EXPECT_GT(linhas, 0);
}

}  // namespace
