#pragma once
// The library's configuration, read once from the registry key
// "Software\KALVORI\Sistemas Integrados Kalvori\WebSrv" of
// HKEY_LOCAL_MACHINE when the library is loaded, and the getters over it.
//
// The registry is the REGEDIT4 file at $JOV_REGISTRY, else
// /etc/jov/registry.reg. Per-connection values (StringConex, UsedDatabase,
// DBOwner, FTPAddress, FTPUserID, FTPPassword, PersDir followed by an id)
// are kept as lines "id=value" in the key's enumeration order; the
// connection strings are kept deciphered.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Store.hpp"

namespace jov {

// Id of the connection that serves every id without values of its own.
inline constexpr std::string_view kIdConexaoPadrao = "211";
inline constexpr std::size_t kTamanhoMaximoId = 255;

struct ConfiguracaoRegistro {
  // Folders; local ones end in "\", FTP ones in "/", when not empty.
  std::string dirRelatorio, dirPrograma, dirTemporario, dirBanco;
  std::string ftpDirRelatorio, ftpDirPrograma, ftpDirTemporario, ftpDirBanco;
  std::string dirAgregador, dirTrabalho;

  std::string tipoConexaoBanco;    // DBConnType, upper case
  std::string configuracaoPrograma;  // ExeFileConf, decimal text
  std::string ajusteSessaoOracle;  // SetOraSession, decimal text
  std::int32_t maximoThreads = 0;  // MaxThreads
  std::string pooling;             // Pooling, decimal text
  std::int32_t tamanhoMaximoPool = 0;
  std::int32_t tamanhoMinimoPool = 0;
  std::string manterConectado;     // KeepConnected, decimal text

  bool chaveAberta = false;  // whether the key could be opened (or created)

  std::string tipoInstalacao;       // "W" or "L" (parent key's ServerInstall)
  std::string caminhoDesinstalacao;  // parent key's UninstallPath

  // Lines "id=value", one list per value-name prefix.
  std::vector<std::string> stringsConexao, bancosUtilizados, donosBanco;
  std::vector<std::string> ftpEnderecos, ftpUsuarios, ftpSenhas, dirsPersonalizados;

  // The value of an id: the first line of that id (without regard to case);
  // when there is none or it is empty, the line of id "211"; else "".
  [[nodiscard]] static std::string ValorDoId(const std::vector<std::string>& linhas, std::string_view id);
};

using Decifrador = std::function<std::string(std::string_view)>;

// Reads the key and its parent as the library does at load. A value of
// another registry type than the one expected raises RegistryError; a
// connection string is passed through decifrar. When the key can be neither
// opened nor created, nothing is read and no default is applied.
[[nodiscard]] ConfiguracaoRegistro LerConfiguracaoRegistro(platform::registry::Store& registro, const Decifrador& decifrar);

// $JOV_REGISTRY, or /etc/jov/registry.reg.
[[nodiscard]] std::string CaminhoRegistro();

// Replaces the library's configuration with what the registry holds now
// (the registry file, the installation's cipher key). Raises what the
// reading raises; the configuration is then left empty. When the file
// gives no key to read (missing, and then created with the key; not
// readable; not writable, which opening the key for writing needs), the
// reason is logged: "Registro não lido: PATH: REASON".
void CarregarConfiguracaoRegistro();
// The same over a given store and decipherer (tests).
void CarregarConfiguracaoRegistro(platform::registry::Store& registro, const Decifrador& decifrar);
[[nodiscard]] const ConfiguracaoRegistro& ConfiguracaoAtual();
// Empties the configuration, as the library's unload does.
void LiberarConfiguracaoRegistro();

// Getters. An empty id means the calling thread's connection id.
[[nodiscard]] std::string StringConexao(std::string_view id);
[[nodiscard]] std::string BancoUtilizado(std::string_view id);
[[nodiscard]] std::string TipoConexaoBanco();
[[nodiscard]] std::string DonoBanco();
[[nodiscard]] std::string AjusteSessaoOracle();
[[nodiscard]] bool PoolingAtivo();
[[nodiscard]] std::int32_t TamanhoMaximoPool();
[[nodiscard]] std::int32_t TamanhoMinimoPool();

// The calling thread's connection id: empty when the thread starts.
[[nodiscard]] std::string IdConexaoThread();
// Stores the id with blanks and control characters at both ends removed,
// cut to 255 characters.
void DefinirIdConexaoThread(std::string_view id);
void LimparIdConexaoThread();

}  // namespace jov
