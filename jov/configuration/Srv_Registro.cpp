/*
 * Reads the library's registry key into one process-wide ConfiguracaoRegistro and answers the
 * getters from it. CarregarConfiguracaoRegistro resets the state and reads through
 * LerConfiguracaoRegistro and LerChave, which are driven by the kPastas, kInteiros and kPrefixos
 * tables. It then logs why the file gave no key, if it did not. Per-connection getters resolve an
 * id through IdEfetivo, which falls back to the calling thread's id in t_idConexao, and then
 * through ValorDoId, which falls back to the default connection id.
 */
#include "jov/configuration/Srv_Registro.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "jov/base/Diario.hpp"
#include "jov/configuration/TResStr.hpp"
#include "jov/configuration/criptografa.hpp"
#include "platform/erro/TextoErroSistema.hpp"
#include "platform/registry/Registry.hpp"

namespace jov {

namespace {

namespace nomes = TResStr;
using platform::registry::Registry;

// Only ASCII letters change, byte by byte, so an upper-cased text keeps the length and positions
// of the original, which Parte relies on.
[[nodiscard]] char Maiuscula(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

[[nodiscard]] std::string EmMaiusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = Maiuscula(c);
  return r;
}

[[nodiscard]] bool IgualSemCaixa(std::string_view a, std::string_view b) { return EmMaiusculas(a) == EmMaiusculas(b); }

// The configuration of the loaded library; written only while it loads. Made
// on first use, since the load runs from another unit's static initialiser.
[[nodiscard]] ConfiguracaoRegistro& Estado() {
  static ConfiguracaoRegistro configuracao;
  return configuracao;
}
// Each thread starts with an empty id. No stored line has an empty id, so lookups from a thread
// that never set one end at the default connection's lines.
thread_local std::string t_idConexao;

// The folder values of step 2, in reading order, with their separators.
struct Pasta {
  std::string_view nome;
  // Pointer to the member that receives the folder, so one loop fills all ten fields.
  std::string ConfiguracaoRegistro::*campo;
  char separador;
};
constexpr std::array<Pasta, 10> kPastas = {{
    {nomes::ReportDir, &ConfiguracaoRegistro::dirRelatorio, '\\'},
    {nomes::ExeFileDir, &ConfiguracaoRegistro::dirPrograma, '\\'},
    {nomes::TmpFileDir, &ConfiguracaoRegistro::dirTemporario, '\\'},
    {nomes::GdbFileDir, &ConfiguracaoRegistro::dirBanco, '\\'},
    {nomes::FTPRelDir, &ConfiguracaoRegistro::ftpDirRelatorio, '/'},
    {nomes::FTPExeDir, &ConfiguracaoRegistro::ftpDirPrograma, '/'},
    {nomes::FTPTmpDir, &ConfiguracaoRegistro::ftpDirTemporario, '/'},
    {nomes::FTPGdbDir, &ConfiguracaoRegistro::ftpDirBanco, '/'},
    {nomes::AGGExeDir, &ConfiguracaoRegistro::dirAgregador, '\\'},
    {nomes::Workdir, &ConfiguracaoRegistro::dirTrabalho, '\\'},
}};

// The integer values of step 4, in reading order: kept as decimal text or
// as the number itself.
struct Inteiro {
  std::string_view nome;
  std::string ConfiguracaoRegistro::*texto;
  std::int32_t ConfiguracaoRegistro::*numero;
  // Value stored when the registry lacks the name; in every entry exactly one of texto and numero
  // is set.
  std::int32_t padrao;
};
constexpr std::array<Inteiro, 7> kInteiros = {{
    {nomes::ExeFileConf, &ConfiguracaoRegistro::configuracaoPrograma, nullptr, 0},
    {nomes::SetOraSession, &ConfiguracaoRegistro::ajusteSessaoOracle, nullptr, 1},
    {nomes::MaxThreads, nullptr, &ConfiguracaoRegistro::maximoThreads, 10},
    {nomes::Pooling, &ConfiguracaoRegistro::pooling, nullptr, 0},
    {nomes::MaxPoolSize, nullptr, &ConfiguracaoRegistro::tamanhoMaximoPool, 100},
    {nomes::MinPoolSize, nullptr, &ConfiguracaoRegistro::tamanhoMinimoPool, 0},
    {nomes::KeepConnected, &ConfiguracaoRegistro::manterConectado, nullptr, 1},
}};

// The per-connection lists of step 5, in the order the prefixes are tried.
struct Prefixo {
  std::string_view nome;
  std::vector<std::string> ConfiguracaoRegistro::*lista;
  // Only connection strings are stored enciphered and go through the decipherer.
  bool cifrado;
};
constexpr std::array<Prefixo, 7> kPrefixos = {{
    {nomes::StringConex, &ConfiguracaoRegistro::stringsConexao, true},
    {nomes::UsedDatabase, &ConfiguracaoRegistro::bancosUtilizados, false},
    {nomes::DBOwner, &ConfiguracaoRegistro::donosBanco, false},
    {nomes::FTPAddress, &ConfiguracaoRegistro::ftpEnderecos, false},
    {nomes::FTPUserID, &ConfiguracaoRegistro::ftpUsuarios, false},
    {nomes::FTPPassword, &ConfiguracaoRegistro::ftpSenhas, false},
    {nomes::PersDir, &ConfiguracaoRegistro::dirsPersonalizados, false},
}};

constexpr std::string_view kCoreLab = "CORELAB";
constexpr std::string_view kOracle = "ORACLE";

void SetInteiro(ConfiguracaoRegistro& c, const Inteiro& item, std::int32_t valor) {
  if (item.texto) c.*item.texto = std::to_string(valor);
  if (item.numero) c.*item.numero = valor;
}

void LerChave(Registry& reg, ConfiguracaoRegistro& c, const Decifrador& decifrar) {
  for (const Pasta& p : kPastas) {
    std::string texto = reg.ReadString(p.nome);
    // A separator is added only when it is missing: "C:\rel" becomes "C:\rel\", while an empty
    // folder stays empty.
    if (!texto.empty() && texto.back() != p.separador) texto.push_back(p.separador);
    c.*p.campo = std::move(texto);
  }

  // The default is kept when the value is absent. It is also written back into the key so that
  // later readers find it.
  c.tipoConexaoBanco = kCoreLab;
  if (reg.ValueExists(nomes::DBConnType)) {
    c.tipoConexaoBanco = EmMaiusculas(reg.ReadString(nomes::DBConnType));
  } else {
    reg.WriteString(nomes::DBConnType, kCoreLab);
  }

  for (const Inteiro& item : kInteiros) {
    // The default is set first and then overwritten, so a missing value still leaves the field
    // defined.
    SetInteiro(c, item, item.padrao);
    if (reg.ValueExists(item.nome)) SetInteiro(c, item, reg.ReadInteger(item.nome));
  }

  // The lists start empty, so each one holds only lines from this enumeration.
  for (const Prefixo& p : kPrefixos) (c.*p.lista).clear();
  for (const std::string& nome : reg.GetValueNames()) {
    const std::string maiusculo = EmMaiusculas(nome);
    for (const Prefixo& p : kPrefixos) {
      // Matching is by containment without regard to case. The inner loop does not stop at a
      // match, so a name containing two prefixes adds a line to each list.
      if (maiusculo.find(EmMaiusculas(p.nome)) == std::string::npos) continue;
      // The id is what follows as many characters as the prefix has, even
      // when the prefix stands later in the name.
      std::string id = nome.size() > p.nome.size() ? nome.substr(p.nome.size()) : std::string();
      // A bare prefix such as "StringConex" is filed under the default id, which ValorDoId falls
      // back to.
      if (id.empty()) id = kIdConexaoPadrao;
      std::string valor = reg.ReadString(nome);
      if (p.cifrado) valor = decifrar(valor);
      (c.*p.lista).push_back(id + "=" + valor);
    }
  }
}

// An id is a text of at most 255 characters; an empty one is the thread's.
[[nodiscard]] std::string IdEfetivo(std::string_view id) {
  // An id longer than 255 characters keeps its first 255, the same cut DefinirIdConexaoThread
  // applies.
  return id.empty() ? t_idConexao : std::string(id.substr(0, kTamanhoMaximoId));
}

// The part of the string after the first occurrence of key (found in the
// upper-cased string) up to the next ";".
[[nodiscard]] std::string Parte(std::string_view conexao, std::string_view chave) {
  // Searching the upper-cased copy matches the key in any case, and because upper-casing keeps
  // lengths the position is valid in the original. The returned value keeps its own case; chave
  // must be given in upper case.
  const std::size_t pos = EmMaiusculas(conexao).find(chave);
  if (pos == std::string::npos) return {};
  const std::size_t inicio = pos + chave.size();
  const std::size_t fim = conexao.find(';', inicio);
  // With no ";" after the key, the value runs to the end of the string.
  return std::string(conexao.substr(inicio, fim == std::string_view::npos ? std::string_view::npos : fim - inicio));
}

}  // namespace

// Each line splits at its first "=", so a value may itself contain "=", and lines without "=" are
// skipped. An empty value counts as absent: with lines "A=" and "211=x", id "a" gives "x".
std::string ConfiguracaoRegistro::ValorDoId(const std::vector<std::string>& linhas, std::string_view id) {
  auto procura = [&](std::string_view alvo) -> std::string {
    for (const std::string& linha : linhas) {
      const std::size_t igual = linha.find('=');
      if (igual == std::string::npos) continue;
      if (IgualSemCaixa(std::string_view(linha).substr(0, igual), alvo)) return linha.substr(igual + 1);
    }
    return {};
  };
  std::string valor = procura(id);
  if (valor.empty()) valor = procura(kIdConexaoPadrao);
  return valor;
}

ConfiguracaoRegistro LerConfiguracaoRegistro(platform::registry::Store& registro, const Decifrador& decifrar) {
  ConfiguracaoRegistro c;
  Registry reg(registro);
  // The key is opened for writing because LerChave may write DBConnType back. chaveAberta then
  // tells MotivoNaoLido that the file gave a key.
  if (reg.OpenKey(nomes::ChaveWebSrv, true)) {
    c.chaveAberta = true;
    LerChave(reg, c, decifrar);
    reg.CloseKey();
  }
  if (reg.OpenKeyReadOnly(nomes::ChaveSistemas)) {
    // Only the presence of ServerInstall matters, not its value.
    c.tipoInstalacao = reg.ValueExists("ServerInstall") ? "W" : "L";
    c.caminhoDesinstalacao = reg.ReadString("UninstallPath");
    reg.CloseKey();
  }
  return c;
}

std::string CaminhoRegistro() {
  const char* env = std::getenv("JOV_REGISTRY");
  return (env && *env) ? std::string(env) : std::string("/etc/jov/registry.reg");
}

void CarregarConfiguracaoRegistro(platform::registry::Store& registro, const Decifrador& decifrar) {
  // The state is emptied before reading, so when the reading raises, the library is left with an
  // empty configuration rather than the previous one.
  Estado() = ConfiguracaoRegistro{};
  Estado() = LerConfiguracaoRegistro(registro, decifrar);
}

namespace {

// The registry file as the reading is about to find it.
struct ArquivoRegistro {
  int erro = 0;  // of stat: ENOENT when it is missing
  bool legivel = false;
};

[[nodiscard]] ArquivoRegistro Examinar(const std::string& caminho) {
  ArquivoRegistro a;
  struct stat st {};
  if (::stat(caminho.c_str(), &st) != 0) {
    a.erro = errno;
    return a;
  }
  // access checks read permission for the process's real user.
  a.legivel = ::access(caminho.c_str(), R_OK) == 0;
  return a;
}

// Why the key was not read from the file, or "" when it was; the rights
// checked are the ones the file store checks.
[[nodiscard]] std::string MotivoNaoLido(const ArquivoRegistro& antes, const std::string& caminho, bool chaveAberta) {
  if (antes.erro == ENOENT) {
    struct stat st {};
    // A file that was missing before the read but exists after it was created when the key was
    // opened, so it holds no connections yet.
    return ::stat(caminho.c_str(), &st) == 0 ? "o arquivo n\xE3o existia e foi criado sem conex\xF5" "es"
                                             : "o arquivo n\xE3o existe";
  }
  // stat fails with EACCES when a folder on the path cannot be searched; like an unreadable file,
  // this means the key could not be read.
  if (antes.erro == EACCES || (antes.erro == 0 && !antes.legivel)) return "sem permiss\xE3o de leitura";
  if (antes.erro != 0) return platform::TextoErroSistemaLatin1(antes.erro);
  // A file that exists and is readable but whose key could not be opened is reported as not
  // writable, because opening the key asks for writing.
  return chaveAberta ? std::string() : "sem permiss\xE3o de escrita";
}

}  // namespace

void CarregarConfiguracaoRegistro() {
  const std::string caminho = CaminhoRegistro();
  // The file is examined before the store is built, because building the store or opening the key
  // may create the file and hide that it was missing.
  const ArquivoRegistro antes = Examinar(caminho);
  platform::registry::FileStore arquivo(caminho);
  // The decipherer reads the installation's cipher key for each non-empty stored connection
  // string, and its error propagates out of the load.
  CarregarConfiguracaoRegistro(arquivo, [](std::string_view armazenado) { return DecifrarTexto(armazenado); });
  const std::string motivo = MotivoNaoLido(antes, caminho, Estado().chaveAberta);
  if (!motivo.empty()) RegistrarErro("Registro n\xE3o lido: " + caminho + ": " + motivo);
}

const ConfiguracaoRegistro& ConfiguracaoAtual() { return Estado(); }

void LiberarConfiguracaoRegistro() { Estado() = ConfiguracaoRegistro{}; }

std::string BancoUtilizado(std::string_view id) {
  return ConfiguracaoRegistro::ValorDoId(Estado().bancosUtilizados, IdEfetivo(id));
}

std::string StringConexao(std::string_view id) {
  const std::string efetivo = IdEfetivo(id);
  std::string conexao = ConfiguracaoRegistro::ValorDoId(Estado().stringsConexao, efetivo);
  // Only the CORELAB connection type with an ORACLE database is rewritten. For example, "User
  // ID=scott;Password=tiger;Data Source=orcl" becomes "scott/tiger@orcl", and a missing key leaves
  // its part empty, as in "/tiger@orcl".
  if (Estado().tipoConexaoBanco != kCoreLab || BancoUtilizado(efetivo) != kOracle) return conexao;
  // The logon form of the Oracle engine: user/password@source.
  return Parte(conexao, "USER ID=") + "/" + Parte(conexao, "PASSWORD=") + "@" + Parte(conexao, "DATA SOURCE=");
}

std::string TipoConexaoBanco() { return Estado().tipoConexaoBanco; }

// Unlike the other per-connection getters, this one takes no id. The thread's id is used as it
// stands, empty included, so a thread that set none gets the default connection's owner.
std::string DonoBanco() { return ConfiguracaoRegistro::ValorDoId(Estado().donosBanco, t_idConexao); }

std::string AjusteSessaoOracle() { return Estado().ajusteSessaoOracle; }

// Only the exact text "1" turns pooling on; a stored 2 becomes "2" and counts as off.
bool PoolingAtivo() { return Estado().pooling == "1"; }

std::int32_t TamanhoMaximoPool() { return Estado().tamanhoMaximoPool; }

std::int32_t TamanhoMinimoPool() { return Estado().tamanhoMinimoPool; }

std::string IdConexaoThread() { return t_idConexao; }

void DefinirIdConexaoThread(std::string_view id) {
  while (!id.empty() && static_cast<unsigned char>(id.front()) <= ' ') id.remove_prefix(1);
  while (!id.empty() && static_cast<unsigned char>(id.back()) <= ' ') id.remove_suffix(1);
  // Trimming happens before the cut, so leading blanks do not use up any of the 255 characters.
  t_idConexao = std::string(id.substr(0, kTamanhoMaximoId));
}

void LimparIdConexaoThread() { t_idConexao.clear(); }

}  // namespace jov
