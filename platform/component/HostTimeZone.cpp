#include "platform/component/HostTimeZone.hpp"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/file/RegularFile.hpp"

namespace platform::component {

namespace {

namespace fs = std::filesystem;

// Zone files are a few kilobytes; past this a file is no zone file.
constexpr std::size_t kTamanhoMaximo = 1 << 20;
// The naming file holds one line.
constexpr std::size_t kTamanhoNomeador = 4096;

// The bytes of the regular file at `caminho`, within `limite`; nullopt
// when there is none (`ausente` then tells whether nothing is there).
[[nodiscard]] std::optional<std::string> Ler(const std::string& caminho, std::size_t limite, bool* ausente = nullptr) {
  file::WholeFile lido = file::ReadWholeFile(caminho, limite);
  if (ausente) *ausente = lido.status == file::FileError::NotFound;
  if (!lido.Ok()) return std::nullopt;
  return std::move(lido.text);
}

[[nodiscard]] bool ArquivoDeZona(std::string_view dados) { return dados.size() >= 5 && dados.substr(0, 4) == "TZif"; }

// The POSIX rule at the end of a zone file of version 2 on: its last line,
// between the last two line feeds.
[[nodiscard]] std::optional<std::string> RegraDoArquivo(const std::string& dados) {
  if (!ArquivoDeZona(dados) || dados[4] < '2' || dados.back() != '\n') return std::nullopt;
  const std::size_t inicio = dados.rfind('\n', dados.size() - 2);
  if (inicio == std::string::npos) return std::nullopt;
  std::string regra = dados.substr(inicio + 1, dados.size() - inicio - 2);
  if (regra.empty()) return std::nullopt;
  for (const char c : regra)
    if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') return std::nullopt;
  return regra;
}

// The name the server knows the file at `caminho` by: its place inside the
// zone folder, links followed; nullopt when it lies elsewhere.
[[nodiscard]] std::optional<std::string> NomeNaPasta(const std::string& caminho, const std::string& pasta) {
  std::error_code erro;
  const fs::path real = fs::canonical(caminho, erro);
  if (erro) return std::nullopt;
  const fs::path base = fs::canonical(pasta, erro);
  if (erro) return std::nullopt;
  const fs::path relativo = real.lexically_relative(base);
  if (relativo.empty() || *relativo.begin() == ".." || relativo == ".") return std::nullopt;
  return relativo.string();
}

// The zone of the zone file `dados` read at `caminho`: its name in the
// zone folder, else its rule.
[[nodiscard]] std::optional<std::string> ZonaDoArquivo(const std::string& caminho, const std::string& dados,
                                         const HostZonePlaces& lugares) {
  if (auto nome = NomeNaPasta(caminho, lugares.zoneFolder)) return nome;
  return RegraDoArquivo(dados);
}

// ----------------------------------------------------- POSIX rules
//
// std offset [dst [offset] [,start[/time],end[/time]]], read in the plain
// form that the C library and the server read alike; every function takes
// its part off the front of `s`, false when it is not there.

[[nodiscard]] bool Letra(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
[[nodiscard]] bool Digito(char c) { return c >= '0' && c <= '9'; }

// Three letters or more, or "<" three letters, digits, "+" or "-" or more ">".
[[nodiscard]] bool NomeDaZona(std::string_view& s) {
  std::size_t i = 0;
  if (!s.empty() && s.front() == '<') {
    for (i = 1; i < s.size() && (Letra(s[i]) || Digito(s[i]) || s[i] == '+' || s[i] == '-'); ++i) {
    }
    if (i < 4 || i >= s.size() || s[i] != '>') return false;
    s.remove_prefix(i + 1);
    return true;
  }
  while (i < s.size() && Letra(s[i])) ++i;
  if (i < 3) return false;
  s.remove_prefix(i);
  return true;
}

// From `minimo` to `maximo` digits of a number from `piso` to `teto`.
[[nodiscard]] bool Numero(std::string_view& s, std::size_t minimo, std::size_t maximo, int piso, int teto) {
  std::size_t i = 0;
  int n = 0;
  for (; i < s.size() && i < maximo && Digito(s[i]); ++i) n = n * 10 + (s[i] - '0');
  if (i < minimo || (i < s.size() && Digito(s[i])) || n < piso || n > teto) return false;
  s.remove_prefix(i);
  return true;
}

// [+|-]hh[:mm[:ss]], hours up to `horas`.
[[nodiscard]] bool Hora(std::string_view& s, int horas) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  if (!Numero(s, 1, horas > 99 ? 3 : 2, 0, horas)) return false;
  for (int parte = 0; parte < 2 && !s.empty() && s.front() == ':'; ++parte) {
    s.remove_prefix(1);
    if (!Numero(s, 2, 2, 0, 59)) return false;
  }
  return true;
}

// Jn, n or Mm.w.d, then /time.
[[nodiscard]] bool Transicao(std::string_view& s) {
  if (s.empty()) return false;
  if (s.front() == 'J') {
    s.remove_prefix(1);
    if (!Numero(s, 1, 3, 1, 365)) return false;
  } else if (s.front() == 'M') {
    s.remove_prefix(1);
    if (!Numero(s, 1, 2, 1, 12) || s.empty() || s.front() != '.') return false;
    s.remove_prefix(1);
    if (!Numero(s, 1, 1, 1, 5) || s.empty() || s.front() != '.') return false;
    s.remove_prefix(1);
    if (!Numero(s, 1, 1, 0, 6)) return false;
  } else if (!Numero(s, 1, 3, 0, 365)) {
    return false;
  }
  if (!s.empty() && s.front() == '/') {
    s.remove_prefix(1);
    return Hora(s, 167);
  }
  return true;
}

[[nodiscard]] bool RegraPosix(std::string_view s) {
  if (!NomeDaZona(s) || !Hora(s, 24)) return false;
  if (s.empty()) return true;
  if (!NomeDaZona(s)) return false;
  if (!s.empty() && s.front() != ',' && !Hora(s, 24)) return false;
  if (s.empty()) return true;
  if (s.front() != ',') return false;
  s.remove_prefix(1);
  if (!Transicao(s) || s.empty() || s.front() != ',') return false;
  s.remove_prefix(1);
  return Transicao(s) && s.empty();
}

// The first line of the naming file without the blanks at its ends; empty
// when there is none.
[[nodiscard]] std::string PrimeiraLinha(const std::string& caminho) {
  const std::optional<std::string> dados = Ler(caminho, kTamanhoNomeador);
  if (!dados) return {};
  const std::string_view linha = std::string_view(*dados).substr(0, dados->find('\n'));
  const std::size_t ini = linha.find_first_not_of(" \t\r");
  if (ini == std::string_view::npos) return {};
  return std::string(linha.substr(ini, linha.find_last_not_of(" \t\r") - ini + 1));
}

}  // namespace

std::optional<std::string> HostTimeZone(const HostZonePlaces& lugares) {
  if (lugares.tz) {
    std::string_view valor(lugares.tz);
    if (!valor.empty() && valor.front() == ':') valor.remove_prefix(1);
    if (valor.empty()) return std::string("UTC");
    // A file first, as the C library looks: a path, or a name in $TZDIR.
    const std::string pasta = lugares.tzdir && *lugares.tzdir ? lugares.tzdir : lugares.zoneFolder;
    const std::string caminho = valor.front() == '/' ? std::string(valor) : pasta + "/" + std::string(valor);
    if (const auto dados = Ler(caminho, kTamanhoMaximo); dados && ArquivoDeZona(*dados))
      return ZonaDoArquivo(caminho, *dados, lugares);
    if (valor.front() != '/' && RegraPosix(valor)) return std::string(valor);
    return std::nullopt;
  }
  bool ausente = false;
  const std::optional<std::string> dados = Ler(lugares.localtime, kTamanhoMaximo, &ausente);
  if (!dados) return ausente ? std::optional<std::string>("UTC") : std::nullopt;
  if (!ArquivoDeZona(*dados)) return std::nullopt;
  if (auto nome = NomeNaPasta(lugares.localtime, lugares.zoneFolder)) return nome;
  // A copy: the zone the naming file gives, when its file is this one.
  if (const std::string nome = PrimeiraLinha(lugares.timezone); !nome.empty()) {
    const std::string daZona = lugares.zoneFolder + "/" + nome;
    if (Ler(daZona, kTamanhoMaximo) == dados)
      if (auto nomeado = NomeNaPasta(daZona, lugares.zoneFolder)) return nomeado;
  }
  return RegraDoArquivo(*dados);
}

std::optional<std::string> HostTimeZone() {
  HostZonePlaces lugares;
  lugares.tz = std::getenv("TZ");
  lugares.tzdir = std::getenv("TZDIR");
  return HostTimeZone(lugares);
}

}  // namespace platform::component
