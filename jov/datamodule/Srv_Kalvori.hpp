#pragma once
// TdtmKalvori, the base data module: the two Oracle session statements that
// every connection of the library runs after connecting, and the catalogue
// through which database errors become texts for people. The other data
// modules do not derive from it: they make an instance for one call and
// free it at once (AplicarSessaoOracle, TraduzirErroBanco).

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "jov/base/Kal_Msg.hpp"
#include "jov/database/XDb.hpp"
#include "jov/database/XSqlStorage.hpp"

namespace jov {

class TdtmKalvori : public Component {
 public:
  explicit TdtmKalvori(Component* owner);

  TXConnection* adcKalvori = nullptr;
  TXCommand* adcNLS_DATE_FORMAT = nullptr;
  TXCommand* adcNLS_SORT = nullptr;
  TMessages* msgGerais = nullptr;
  // The two lookups of the error translation, one text per kind of server
  // (the translation picks the kind, not the connection).
  TXSqlStorage* assRestricao = nullptr;
  TXSqlStorage* assTabela = nullptr;

  // Sets the connection string of adcKalvori: id "212" for the programs
  // QRT.EXE and LMV.EXE, the thread's id for any other host.
  void adcKalvoriBeforeConnect(Component& sender);
};

// The after-connect routine of the library's connections: with the
// registry's SetOraSession "1", the date format and sort statements on an
// Oracle connection; their errors are dropped (an older server, rights) and
// an error in the first skips the second.
void AplicarSessaoOracle(TXConnection& connection);

// A text for people for a database error raised on the connection: the
// catalogue's text for the server's error number with the server's message
// in it, else `textoPadrao` when not empty, else the error's own message.
// Never raises: a failure inside gives the catalogue's "UnknownErr" text.
[[nodiscard]] std::string TraduzirErroBanco(const std::exception& erro, TXConnection& connection, std::string_view textoPadrao = {});

// The display name of a table from TABELA (by its upper-cased name); the
// name itself when there is none or the lookup fails.
[[nodiscard]] std::string NomeExibicaoTabela(std::string_view tabela, TXQuery& consulta);

// The connection id of adcKalvori for a host program's file name.
[[nodiscard]] std::string IdConexaoDoHospedeiro(std::string_view nomePrograma);

// The constraint name in a server's message for the kinds that carry one:
// SQL Server's from the first "FK" to "'. The", Oracle's after the "." of
// the first ".FK" to the first ")", PostgreSQL's the second quoted name of
// its first line. Empty when the markers are missing.
enum class TipoBanco : std::uint8_t { Oracle, SqlServer, PostgreSQL };
[[nodiscard]] std::string RestricaoDaMensagem(TipoBanco tipo, std::string_view mensagem);

}  // namespace jov
