// The client identification of an automated call: the marks, the kinds, the
// fields read by position, and which arguments a call loses to it.
#include "jov/automation/VCLComCliente.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "jov/automation/VCLComMonitor.hpp"

#include "tests/jov/automation/VCLComTeste.hpp"

namespace jov {
namespace {

using platform::component::Variant;
using teste::Cliente;

constexpr std::string_view kEndereco = teste::kEnderecoCliente;

TEST(VCLComCliente, TheMarkGivesTheKindAndTheFieldsAreReadByPosition) {
  const std::string id46 = Cliente(kMarcaOperador, kEndereco, "CAIXA01", "PDV", "JOAO", "12345");
  const std::string sem_id = Cliente(kMarcaOperador, kEndereco, "CAIXA01", "PDV", "JOAO");
  struct Caso {
    int indice;
    std::string texto;
    TipoCliente tipo;
    std::string endereco, maquina, aplicacao, operador, id;
  } casos[] = {
      {1, Cliente(kMarcaCliente, kEndereco, "CAIXA01", "PDV"), TipoCliente::Estacao, "192.168.0.10",
       "CAIXA01        ", "PDV       ", "", ""},
      // "«#»" never carries an operator, whatever stands at its place.
      {2, Cliente(kMarcaCliente, kEndereco, "CAIXA01", "PDV", "JOAO"), TipoCliente::Estacao, "192.168.0.10",
       "CAIXA01        ", "PDV       ", "", ""},
      {3, sem_id, TipoCliente::Operador, "192.168.0.10", "CAIXA01        ", "PDV       ", "JOAO        ", ""},
      {4, id46, TipoCliente::OperadorConexao, "192.168.0.10", "CAIXA01        ", "PDV       ", "JOAO        ", "12345"},
      // 47 characters: an operator, but no connection id.
      {5, id46 + "X", TipoCliente::Operador, "192.168.0.10", "CAIXA01        ", "PDV       ", "JOAO        ", ""},
      // Short information: each field as far as it goes, nothing past the end.
      {6, std::string(kMarcaOperador) + "\x01\x02", TipoCliente::Operador, "", "", "", "", ""},
      {7, std::string(kMarcaOperador) + std::string(kEndereco) + "MAQ", TipoCliente::Operador, "192.168.0.10", "MAQ",
       "", "", ""},
      {8, std::string(kMarcaCliente), TipoCliente::Estacao, "", "", "", "", ""},
      // Not marked: the marks are Windows-1252 bytes, not their UTF-8 form.
      {9, "\xC2\xAB#\xC2\xBB" + std::string(kEndereco) + "CAIXA01", TipoCliente::Nenhum, "", "", "", "", ""},
      {10, "#" + std::string(kEndereco), TipoCliente::Nenhum, "", "", "", "", ""},
  };
  for (const Caso& c : casos) {
    const InformacaoCliente info = InformacaoCliente::Ler(c.texto);
    EXPECT_EQ(info.Tipo(), c.tipo) << c.indice;
    EXPECT_EQ(info.Endereco(), c.endereco) << c.indice;
    EXPECT_EQ(info.Campo(CampoCliente::Maquina), c.maquina) << c.indice;
    EXPECT_EQ(info.Campo(CampoCliente::Aplicacao), c.aplicacao) << c.indice;
    EXPECT_EQ(info.Campo(CampoCliente::Operador), c.operador) << c.indice;
    EXPECT_EQ(info.Campo(CampoCliente::IdConexao), c.id) << c.indice;
  }
}

TEST(VCLComCliente, TheInformationIsCutToFiftyCharactersAndKeepsEveryByte) {
  // A long text with NULs and bytes above 127 in its fields.
  std::string texto = std::string(kMarcaOperador) + std::string("\xFF\x00\x80\x01", 4) +
                      std::string("M\0Q/../..\\x\xE7", 12) + std::string(500, 'A');
  const InformacaoCliente info = InformacaoCliente::Ler(texto);
  EXPECT_EQ(info.Texto().size(), kTamanhoInformacaoCliente);
  EXPECT_EQ(info.Tipo(), TipoCliente::Operador);
  EXPECT_EQ(info.Endereco(), "255.0.128.1");
  EXPECT_EQ(info.Campo(CampoCliente::Maquina), std::string("M\0Q/../..\\x\xE7", 12) + "AAA");
  EXPECT_EQ(info.Campo(CampoCliente::Operador), std::string(12, 'A'));
}

TEST(VCLComCliente, AMarkedSecondArgumentTakesTheFirstTwoAwayAMarkedFirstOnlyItself) {
  const std::string marca = Cliente(kMarcaCliente, kEndereco, "CAIXA01", "PDV");
  struct Caso {
    int indice;
    std::vector<Variant> argumentos;
    TipoCliente tipo;
    std::vector<Variant> restam;
  } casos[] = {
      {1, {Variant("sessao"), Variant(marca), Variant("a"), Variant(std::int32_t{2})}, TipoCliente::Estacao,
       {Variant("a"), Variant(std::int32_t{2})}},
      {2, {Variant(marca), Variant("a")}, TipoCliente::Estacao, {Variant("a")}},
      // The second wins when both are marked; the first goes with it.
      {3, {Variant(marca), Variant(std::string(kMarcaOperador) + "x"), Variant("a")}, TipoCliente::Operador,
       {Variant("a")}},
      {4, {Variant("a"), Variant("b")}, TipoCliente::Nenhum, {Variant("a"), Variant("b")}},
      {5, {}, TipoCliente::Nenhum, {}},
      {6, {Variant(marca)}, TipoCliente::Estacao, {}},
      // A mark in a later place, or in something that is not a text, is an argument like any other.
      {7, {Variant("a"), Variant("b"), Variant(marca)}, TipoCliente::Nenhum, {Variant("a"), Variant("b"), Variant(marca)}},
      {8, {Variant(std::int32_t{171}), Variant::Null()}, TipoCliente::Nenhum, {Variant(std::int32_t{171}), Variant::Null()}},
  };
  for (Caso& c : casos) {
    const InformacaoCliente info = TirarInformacaoCliente(c.argumentos);
    EXPECT_EQ(info.Tipo(), c.tipo) << c.indice;
    EXPECT_EQ(c.argumentos, c.restam) << c.indice;
  }
}

// A bounded run of random client texts, marked and not, of every length up
// to 80 bytes: no field reads past the information (the sanitizer build
// turns that into a failure), and what a file name takes of them is safe.
TEST(VCLComCliente, RandomClientTextsNeverReachPastTheirEndNorIntoAFileName) {
  // Controls, blanks (also the no-break one), dots, separators, the soft
  // hyphen and the bytes Windows-1252 leaves undefined.
  std::string nuncaNoNome;
  for (int c = 0; c <= 0x20; ++c) nuncaNoNome += static_cast<char>(c);
  nuncaNoNome += "./\\:\x7F\x81\x8D\x8F\x90\x9D\xA0\xAD";
  std::mt19937 gerador(4107);
  for (int i = 0; i < 5000; ++i) {
    std::string texto(gerador() % 81, '\0');
    for (char& c : texto) c = static_cast<char>(gerador() & 0xFF);
    if (i % 2) texto.insert(0, i % 4 == 1 ? kMarcaCliente : kMarcaOperador);
    std::vector<Variant> argumentos = {Variant("x"), Variant(texto)};
    const InformacaoCliente info = TirarInformacaoCliente(argumentos);
    ASSERT_LE(info.Texto().size(), kTamanhoInformacaoCliente);
    const std::string endereco = info.Endereco();
    ASSERT_TRUE(endereco.empty() || std::count(endereco.begin(), endereco.end(), '.') == 3) << i;
    for (const CampoCliente campo : {CampoCliente::Maquina, CampoCliente::Aplicacao, CampoCliente::Operador,
                                     CampoCliente::IdConexao}) {
      const std::string nome = NomeSeguro(info.Campo(campo));
      ASSERT_EQ(nome.find_first_of(nuncaNoNome), std::string::npos) << i;
    }
  }
}

}  // namespace
}  // namespace jov
