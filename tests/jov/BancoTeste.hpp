#pragma once
// A schema of its own on the test server ($KX_PG_HOST, $KX_PG_PORT,
// $KX_PG_DATABASE, $KX_PG_USER, from scripts/postgres.sh) for one test,
// with fixture files of tests/fixtures/jov/banco loaded into it in the
// order given, and dropped again at the end. Tests run side by side, each
// in its own schema, so they never see one another's rows.
//
// Fixture files are UTF-8 and may hold several statements; the sessions of
// the library see the schema through the search path of StringConexao and
// speak Windows-1252, as a shop's do.

#include <initializer_list>
#include <string>
#include <vector>
#include <string_view>

#include "platform/odbc/Odbc.hpp"

namespace jov::teste {

// Where a test server listens: its socket folder and port, the database
// and the role of the tests.
struct EnderecoServidor {
  std::string host, porta, banco, usuario;
  // The shared server of the test command ($KX_PG_*).
  static EnderecoServidor DoAmbiente();
};

// A server of one test's own, made with scripts/postgres.sh in a folder of
// its own and removed with it, for a test that stops or restarts the server
// under the library: the shared one serves every other test at the same
// time.
class ServidorProprio {
 public:
  ServidorProprio();
  ~ServidorProprio();
  ServidorProprio(const ServidorProprio&) = delete;
  ServidorProprio& operator=(const ServidorProprio&) = delete;

  // Whether it started; the reason is in Texto() when not.
  bool Iniciado() const { return iniciado_; }
  const std::string& Texto() const { return saida_; }
  EnderecoServidor Endereco() const;
  // Stops the server, ending every session, and starts it again; false
  // when it did not come back.
  bool Reiniciar();

 private:
  std::string pasta_, porta_, saida_;
  bool iniciado_ = false;
};

class BancoTeste {
 public:
  // Whether the test server is there (tests skip when not).
  static bool Disponivel();

  explicit BancoTeste(std::initializer_list<std::string_view> arquivos = {"schema.sql", "loja.sql"});
  BancoTeste(const EnderecoServidor& servidor, std::initializer_list<std::string_view> arquivos);
  BancoTeste(const EnderecoServidor& servidor, const std::vector<std::string>& arquivos);
  ~BancoTeste();
  BancoTeste(const BancoTeste&) = delete;
  BancoTeste& operator=(const BancoTeste&) = delete;

  const std::string& Esquema() const { return esquema_; }
  // An ODBC connection string whose sessions work in this schema, after
  // running `ajustes` (";"-separated statements) when given.
  std::string StringConexao(std::string_view ajustes = {}) const;
  // Runs Windows-1252 statements in this schema.
  void Executar(std::string_view sql);
  // The first column of the first row of a query, as text ("" for NULL).
  std::string Valor(std::string_view sql);

 private:
  void Carregar(std::string_view arquivo);
  std::string Base(std::string_view extra) const;
  EnderecoServidor servidor_;
  platform::odbc::Environment ambiente_;
  platform::odbc::Connection conexao_{ambiente_};
  std::string esquema_;
};

}  // namespace jov::teste
