#pragma once
// A schema of its own on the test server ($KX_ODBC_CONNECTION) for one test
// program: made from fixture files, found first on the search path of
// every connection made with ConexaoDoEsquema(), dropped at the end. Test
// programs run side by side, so none shares its tables with another.
//
// The registry that the data modules read is set up to reach the schema as
// a PostgreSQL database (UsedDatabase "POSTGRESQL", the connection string
// stored as it is).

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "jov/Srv_Registro.hpp"
#include "platform/data/Backend.hpp"
#include "platform/registry/RegFile.hpp"
#include "platform/registry/Store.hpp"

namespace jov::teste {

inline std::string LerFixture(std::string_view nome) {
  std::ifstream in(std::string(KX_FIXTURES_DIR) + "/jov/" + std::string(nome), std::ios::binary);
  if (!in) throw std::runtime_error("fixture not found: " + std::string(nome));
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class BancoTeste {
 public:
  // Null when the test server is not configured.
  static std::unique_ptr<BancoTeste> Criar(std::string_view prefixo) {
    const char* base = std::getenv("KX_ODBC_CONNECTION");
    if (!base) return nullptr;
    return std::unique_ptr<BancoTeste>(new BancoTeste(base, std::string(prefixo) + "_" + std::to_string(getpid())));
  }

  ~BancoTeste() {
    try {
      Executar("DROP SCHEMA IF EXISTS " + esquema_ + " CASCADE");
    } catch (const std::exception&) {
    }
  }

  // Runs the statements of a fixture file in the schema.
  void Carregar(std::string_view arquivo) { Executar(LerFixture(arquivo)); }
  void Executar(const std::string& sql) { (void)backend_->Run(sql, {}); }
  platform::data::ResultSet Consultar(const std::string& sql) { return backend_->Run(sql, {}).at(0); }

  const std::string& Esquema() const { return esquema_; }
  // The test connection string with the schema first on the search path.
  const std::string& ConexaoDoEsquema() const { return conexao_; }

  // The library's registry configuration for the schema: PostgreSQL, the
  // connection string in the clear, `extra` lines added to the key.
  void ConfigurarRegistro(std::string_view extra = {}) const {
    std::string texto = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n";
    texto += "\"UsedDatabase\"=\"POSTGRESQL\"\n\"SetOraSession\"=dword:00000001\n\"StringConex\"=\"" + Escapar(conexao_) + "\"\n";
    texto += std::string(extra);
    platform::registry::MemoryStore store(platform::registry::ParseRegFile(texto));
    CarregarConfiguracaoRegistro(store, [](std::string_view s) { return std::string(s); });
  }

 private:
  BancoTeste(std::string base, std::string esquema) : esquema_(std::move(esquema)) {
    const std::string marca = "ConnSettings={";
    const std::size_t at = base.find(marca);
    const std::string caminho = "SET search_path TO " + esquema_ + ";";
    conexao_ = at == std::string::npos ? base + ";ConnSettings={" + caminho + "};"
                                       : base.insert(at + marca.size(), caminho);
    backend_ = platform::data::NewOdbcBackend();
    backend_->Connect(conexao_);
    Executar("DROP SCHEMA IF EXISTS " + esquema_ + " CASCADE; CREATE SCHEMA " + esquema_);
  }

  static std::string Escapar(std::string_view s) {
    std::string out;
    for (char c : s) {
      if (c == '\\' || c == '"') out.push_back('\\');
      out.push_back(c);
    }
    return out;
  }

  std::string esquema_, conexao_;
  std::unique_ptr<platform::data::Backend> backend_;
};

}  // namespace jov::teste
