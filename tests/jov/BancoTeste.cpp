/*
 * Gives each test its own schema on a PostgreSQL server and, for tests that need it, a server of
 * its own run by the postgres script. BancoTeste connects over ODBC with Base's string, creates a
 * schema named after the process and a counter, points the session's search path at it, loads the
 * fixtures in order through Carregar, and drops the schema in its destructor. ServidorProprio
 * starts a server in a fresh temporary folder, restarts it on request, and stops it and removes
 * the folder when destroyed.
 */
#include "tests/jov/BancoTeste.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/jov/ProcessoTeste.hpp"

namespace jov::teste {

namespace {

std::string Ambiente(const char* nome) {
  const char* v = std::getenv(nome);
  return v ? std::string(v) : std::string();
}

void Rodar(platform::odbc::Connection& c, std::string_view sql) {
  platform::odbc::Statement s(c);
  s.ExecDirect(sql, {});
}

}  // namespace

EnderecoServidor EnderecoServidor::DoAmbiente() {
  return {Ambiente("KX_PG_HOST"), Ambiente("KX_PG_PORT"), Ambiente("KX_PG_DATABASE"), Ambiente("KX_PG_USER")};
}

ServidorProprio::ServidorProprio() {
  // The counter keeps folders apart within one process and the pid keeps them apart across
  // processes; for pid 1000 and n 0 the port is 40000 + 7000 % 20000 = 47000.
  static std::atomic<int> contador{0};
  const int n = contador++;
  pasta_ = (std::filesystem::temp_directory_path() / ("jov_pg_" + std::to_string(::getpid()) + "_" + std::to_string(n)))
               .string();
  // The socket's folder is the server's own: any port number serves.
  porta_ = std::to_string(40000 + (::getpid() * 7 + n) % 20000);
  std::filesystem::remove_all(pasta_);
  const Saida s = Executar({"/bin/bash", KX_POSTGRES_SCRIPT, "start", pasta_}, {{"KX_PG_PORT", porta_}});
  // The script's exit status alone decides Iniciado, and its output is kept so Texto can explain a
  // failed start.
  iniciado_ = s.status == 0;
  saida_ = s.texto;
}

ServidorProprio::~ServidorProprio() {
  Executar({"/bin/bash", KX_POSTGRES_SCRIPT, "stop", pasta_});
  std::error_code ignorado;
  std::filesystem::remove_all(pasta_, ignorado);
}

EnderecoServidor ServidorProprio::Endereco() const { return {pasta_, porta_, "kx_test", "kx"}; }

bool ServidorProprio::Reiniciar() {
  const Saida s = Executar({"/bin/bash", KX_POSTGRES_SCRIPT, "restart", pasta_});
  saida_ = s.texto;
  return s.status == 0;
}

bool BancoTeste::Disponivel() { return !Ambiente("KX_PG_HOST").empty(); }

BancoTeste::BancoTeste(std::initializer_list<std::string_view> arquivos)
    : BancoTeste(EnderecoServidor::DoAmbiente(), arquivos) {}

BancoTeste::BancoTeste(const EnderecoServidor& servidor, std::initializer_list<std::string_view> arquivos)
    : BancoTeste(servidor, std::vector<std::string>(arquivos.begin(), arquivos.end())) {}

BancoTeste::BancoTeste(const EnderecoServidor& servidor, const std::vector<std::string>& arquivos)
    : servidor_(servidor) {
  static std::atomic<int> contador{0};
  esquema_ = "jov_t" + std::to_string(::getpid()) + "_" + std::to_string(contador++);
  // The schema does not exist yet, so the session connects without a search path; the SET below
  // then points it at the new schema.
  conexao_.Connect(Base(""));
  // Dropping first clears any schema of the same name left behind by an earlier process that had
  // this pid.
  Rodar(conexao_, "DROP SCHEMA IF EXISTS " + esquema_ + " CASCADE; CREATE SCHEMA " + esquema_);
  Rodar(conexao_, "SET search_path TO " + esquema_);
  for (std::string_view a : arquivos) Carregar(a);
}

BancoTeste::~BancoTeste() {
  // Errors are swallowed because an exception leaving a destructor would end the test process.
  try {
    Rodar(conexao_, "DROP SCHEMA IF EXISTS " + esquema_ + " CASCADE");
  } catch (...) {
  }
}

void BancoTeste::Carregar(std::string_view arquivo) {
  const std::string caminho = std::string(KX_FIXTURES_DIR "/jov/banco/") + std::string(arquivo);
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw std::runtime_error("fixture missing: " + caminho);
  std::ostringstream texto;
  texto << in.rdbuf();
  // The encoding must change before the server reads the file's text.
  Rodar(conexao_, "SET client_encoding TO 'UTF8'");
  try {
    Rodar(conexao_, texto.str());
  } catch (...) {
    // Restoring WIN1252 before rethrowing keeps later Executar calls in the encoding Base's
    // ConnSettings gives every session.
    Rodar(conexao_, "SET client_encoding TO 'WIN1252'");
    throw;
  }
  Rodar(conexao_, "SET client_encoding TO 'WIN1252'");
}

std::string BancoTeste::Base(std::string_view extra) const {
  return "Driver={PostgreSQL ANSI};Servername=" + servidor_.host + ";Port=" + servidor_.porta + ";Database=" +
         servidor_.banco + ";Uid=" + servidor_.usuario + ";ConnSettings={SET client_encoding TO 'WIN1252'" +
         std::string(extra) + "};";
}

std::string BancoTeste::StringConexao(std::string_view ajustes) const {
  // With schema jov_t42_0 and ajustes "SET x", the settings become SET client_encoding TO
  // 'WIN1252';SET search_path TO jov_t42_0;SET x.
  return Base(";SET search_path TO " + esquema_ + (ajustes.empty() ? "" : ";" + std::string(ajustes)));
}

void BancoTeste::Executar(std::string_view sql) { Rodar(conexao_, sql); }

std::string BancoTeste::Valor(std::string_view sql) {
  platform::odbc::Statement s(conexao_);
  s.ExecDirect(sql, {});
  const auto colunas = s.Columns();
  // With no column or no row the answer is "", and any value that does not come back as text is
  // also "".
  if (colunas.empty() || !s.Fetch()) return {};
  const auto v = s.Get(0, 12 /* SQL_VARCHAR: read as text */);
  const auto* texto = std::get_if<std::string>(&v);
  return texto ? *texto : std::string();
}

}  // namespace jov::teste
