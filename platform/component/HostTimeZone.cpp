#include "platform/component/HostTimeZone.hpp"


#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace platform::component {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPastaZonas = "zoneinfo/";
// Zone files are a few kilobytes; past this a file is no zone file.
constexpr std::size_t kTamanhoMaximo = 1 << 20;

// The zone a path inside a "zoneinfo" folder names ("America/Sao_Paulo"),
// or nullopt.
std::optional<std::string> NomeNaPasta(const std::string& caminho) {
  const std::size_t pos = caminho.rfind(kPastaZonas);
  if (pos == std::string::npos || pos + kPastaZonas.size() == caminho.size()) return std::nullopt;
  if (pos > 0 && caminho[pos - 1] != '/') return std::nullopt;
  return caminho.substr(pos + kPastaZonas.size());
}

// The POSIX rule at the end of a zone file of version 2 on: its last line,
// between the last two line feeds.
std::optional<std::string> RegraDoArquivo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) return std::nullopt;
  std::string dados;
  char bloco[4096];
  while (in.read(bloco, sizeof bloco) || in.gcount() > 0) {
    dados.append(bloco, static_cast<std::size_t>(in.gcount()));
    if (dados.size() > kTamanhoMaximo) return std::nullopt;
  }
  if (dados.size() < 6 || dados.compare(0, 4, "TZif") != 0 || dados[4] < '2' || dados.back() != '\n')
    return std::nullopt;
  const std::size_t inicio = dados.rfind('\n', dados.size() - 2);
  if (inicio == std::string::npos) return std::nullopt;
  std::string regra = dados.substr(inicio + 1, dados.size() - inicio - 2);
  if (regra.empty()) return std::nullopt;
  for (const char c : regra)
    if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') return std::nullopt;
  return regra;
}

// The zone a path leads to: its name inside "zoneinfo", following links,
// else its file's rule.
std::optional<std::string> ZonaDoCaminho(const std::string& caminho) {
  if (auto nome = NomeNaPasta(caminho)) return nome;
  std::error_code erro;
  const fs::path real = fs::canonical(caminho, erro);
  if (!erro)
    if (auto nome = NomeNaPasta(real.string())) return nome;
  return RegraDoArquivo(caminho);
}

// The first line of a text file without the blanks at its ends; empty when
// there is none.
std::string PrimeiraLinha(const std::string& caminho) {
  std::ifstream in(caminho);
  std::string linha;
  if (!in || !std::getline(in, linha)) return {};
  const std::size_t ini = linha.find_first_not_of(" \t\r");
  if (ini == std::string::npos) return {};
  return linha.substr(ini, linha.find_last_not_of(" \t\r") - ini + 1);
}

}  // namespace

std::optional<std::string> HostTimeZone(const char* tz, const std::string& localtime, const std::string& timezone) {
  if (tz) {
    std::string_view valor(tz);
    if (valor.empty()) return std::string("UTC");
    if (valor.front() == ':') valor.remove_prefix(1);
    if (valor.empty()) return std::string("UTC");
    if (valor.front() == '/') return ZonaDoCaminho(std::string(valor));
    return std::string(valor);
  }
  std::error_code erro;
  const fs::file_status link = fs::symlink_status(localtime, erro);
  if (erro || !fs::exists(link)) return std::string("UTC");
  if (fs::is_symlink(link)) {
    const fs::path alvo = fs::read_symlink(localtime, erro);
    if (!erro)
      if (auto nome = NomeNaPasta(alvo.string())) return nome;
    return ZonaDoCaminho(localtime);
  }
  if (std::string nome = PrimeiraLinha(timezone); !nome.empty()) return nome;
  return RegraDoArquivo(localtime);
}

std::optional<std::string> HostTimeZone() { return HostTimeZone(std::getenv("TZ"), "/etc/localtime", "/etc/timezone"); }

}  // namespace platform::component
