/*
 * Builds and runs the statements that add and drop the session's tuning row. InsercaoTuning and
 * RemocaoTuning pick a text from kInstrucoes, first by the server kind the command reports and
 * then by whether the client is a station or an operator. InserirLinhaTuning creates a command on
 * the connection with the chosen text, fills the named parameters that text declares, executes it,
 * and on Oracle runs "COMMIT" on the same command. RemoverLinhaTuning does the same with the
 * delete text. Both functions catch every exception, so a failed row never reaches the caller.
 */
#include "jov/automation/VCLComTuning.hpp"

#include <array>

#include "jov/database/XSqlStorage.hpp"

namespace jov {

namespace {

// Four texts for one server kind. The station insert binds the dispatch id (SERVERDID), while the
// operator insert binds the operator (REMOTEOPER) and the method (SERVMETHOD) instead.
struct Instrucoes {
  std::string_view servidor;
  std::string_view insercaoEstacao, insercaoOperador;  // kind 3; kinds 4 and 5
  std::string_view remocaoEstacao, remocaoOperador;
};

// The SQL Server and Oracle texts are those the shops' databases and tools
// know; the row of any other server uses the session's process id the same
// way.
constexpr std::array<Instrucoes, 3> kInstrucoes = {{
    {"MSSQL",
     "INSERT INTO SQLWEBTUNNING\r\n"
     "     (NRSID, DSREMOTEADDR, DSREMOTEHOST, DSREMOTEAPPL,\r\n"
     "      DSSERVERRDM, DSSERVERDLL, NRSERVERDID, DTSTARTDATE)\r\n"
     "VALUES\r\n"
     "     (@@SPID, :REMOTEADDR, :REMOTEHOST, :REMOTEAPPL,\r\n"
     "       :SERVERRDM, :SERVERDLL, :SERVERDID, GETDATE())",
     "INSERT INTO SQLWEBTUNNING\r\n"
     "     (NRSID, NRAUDSID, DSREMOTEADDR, DSREMOTEHOST, DSREMOTEAPPL,\r\n"
     "      DSREMOTEOPER, DSSERVERRDM, DSSERVERDLL, DSSERVMETHOD, DTSTARTDATE)\r\n"
     "VALUES\r\n"
     "     (@@SPID, @@SPID, :REMOTEADDR, :REMOTEHOST, :REMOTEAPPL,\r\n"
     "      :REMOTEOPER, :SERVERRDM, :SERVERDLL, :SERVMETHOD, GETDATE())",
     "DELETE FROM SQLWEBTUNNING\r\nWHERE NRSID = @@SPID",
     "DELETE FROM SQLWEBTUNNING\r\nWHERE NRSID = @@SPID"},
    {"ORACLE",
     "INSERT INTO SQLWEBTUNNING\r\n"
     "     (NRSID, DSREMOTEADDR, DSREMOTEHOST, DSREMOTEAPPL,\r\n"
     "      DSSERVERRDM, DSSERVERDLL, NRSERVERDID, DTSTARTDATE)\r\n"
     "SELECT SID, :REMOTEADDR, :REMOTEHOST, :REMOTEAPPL,\r\n"
     "       :SERVERRDM, :SERVERDLL, :SERVERDID, SYSDATE\r\n"
     "FROM V$SESSION\r\n"
     "WHERE AUDSID = USERENV('SESSIONID')",
     "INSERT INTO SQLWEBTUNNING\r\n"
     "     (NRSID, NRAUDSID, DSREMOTEADDR, DSREMOTEHOST, DSREMOTEAPPL,\r\n"
     "      DSREMOTEOPER, DSSERVERRDM, DSSERVERDLL, DSSERVMETHOD, DTSTARTDATE)\r\n"
     "SELECT SID, AUDSID, :REMOTEADDR, :REMOTEHOST, :REMOTEAPPL,\r\n"
     "       :REMOTEOPER, :SERVERRDM, :SERVERDLL, :SERVMETHOD, SYSDATE\r\n"
     "FROM V$SESSION\r\n"
     "WHERE AUDSID = USERENV('SESSIONID')",
     "DELETE FROM SQLWEBTUNNING\r\n"
     "WHERE NRSID = (SELECT SID\r\n"
     "             FROM V$SESSION\r\n"
     "             WHERE AUDSID = USERENV('SESSIONID'))",
     "DELETE FROM SQLWEBTUNNING\r\nWHERE NRAUDSID = USERENV('SESSIONID')"},
    {"OTHER",
     "INSERT INTO SQLWEBTUNNING\r\n"
     "     (NRSID, DSREMOTEADDR, DSREMOTEHOST, DSREMOTEAPPL,\r\n"
     "      DSSERVERRDM, DSSERVERDLL, NRSERVERDID, DTSTARTDATE)\r\n"
     "VALUES\r\n"
     "     (pg_backend_pid(), :REMOTEADDR, :REMOTEHOST, :REMOTEAPPL,\r\n"
     "       :SERVERRDM, :SERVERDLL, :SERVERDID, LOCALTIMESTAMP)",
     "INSERT INTO SQLWEBTUNNING\r\n"
     "     (NRSID, NRAUDSID, DSREMOTEADDR, DSREMOTEHOST, DSREMOTEAPPL,\r\n"
     "      DSREMOTEOPER, DSSERVERRDM, DSSERVERDLL, DSSERVMETHOD, DTSTARTDATE)\r\n"
     "VALUES\r\n"
     "     (pg_backend_pid(), pg_backend_pid(), :REMOTEADDR, :REMOTEHOST, :REMOTEAPPL,\r\n"
     "      :REMOTEOPER, :SERVERRDM, :SERVERDLL, :SERVMETHOD, LOCALTIMESTAMP)",
     "DELETE FROM SQLWEBTUNNING\r\nWHERE NRSID = pg_backend_pid()",
     "DELETE FROM SQLWEBTUNNING\r\nWHERE NRSID = pg_backend_pid()"},
}};

// SERVERRDM receives at most this many characters of the module name, so a 25-character name is
// stored as its first 20.
constexpr std::size_t kTamanhoNomeDataModule = 20;  // SERVERRDM

// Linear search with an exact, case-sensitive match. Any name not found gets the last row, so the
// "OTHER" row has to stay last in kInstrucoes.
[[nodiscard]] const Instrucoes& Do(std::string_view servidor) {
  for (const Instrucoes& i : kInstrucoes)
    if (i.servidor == servidor) return i;
  return kInstrucoes.back();
}

// Any client kind other than Operador and OperadorConexao is treated as a station and gets the
// station texts.
[[nodiscard]] bool Estacao(TipoCliente tipo) { return tipo != TipoCliente::Operador && tipo != TipoCliente::OperadorConexao; }

// A parameter that the text does not declare is skipped silently. This lets one LinhaTuning fill
// both insert shapes: REMOTEOPER, for example, is dropped for the station text.
void Definir(TXCommand& c, std::string_view nome, const platform::component::Variant& valor) {
  if (platform::data::Param* p = c.GetParams().FindParam(nome)) p->SetValue(valor);
}

using Texto = std::string_view (*)(std::string_view servidor, TipoCliente tipo);

// A command on the connection holding the text of the connection's server kind.
[[nodiscard]] platform::component::ComponentPtr<TXCommand> Comando(TXConnection& conexao, Texto texto, TipoCliente tipo) {
  auto c = platform::component::MakeComponent<TXCommand>();
  c->SetConnection(&conexao);
  // TipoServidor is asked of the command only after SetConnection, because the server kind comes
  // through the connection; the two steps must stay in this order.
  c->SQL().SetText(texto(TipoServidor(*c), tipo));
  return c;
}

// Oracle keeps the row to itself until it is committed.
void ExecutarEConfirmar(TXConnection& conexao, TXCommand& c) {
  c.Execute();
  // Only Oracle needs the COMMIT; on every other kind the execution alone is enough.
  if (!IsOracle(conexao.ServerType())) return;
  // The same command is reused by replacing its text, so no second command has to be created on
  // the connection.
  c.SQL().SetText("COMMIT");
  c.Execute();
}

}  // namespace

// For example, "ORACLE" with an operator kind gives the insert that selects SID and AUDSID from
// V$SESSION.
std::string_view InsercaoTuning(std::string_view servidor, TipoCliente tipo) {
  const Instrucoes& i = Do(servidor);
  return Estacao(tipo) ? i.insercaoEstacao : i.insercaoOperador;
}

// The delete mirrors the insert: station rows are found by NRSID, and Oracle operator rows by
// NRAUDSID.
std::string_view RemocaoTuning(std::string_view servidor, TipoCliente tipo) {
  const Instrucoes& i = Do(servidor);
  return Estacao(tipo) ? i.remocaoEstacao : i.remocaoOperador;
}

// Any exception, whether from choosing the text, setting a parameter or executing, turns into
// false.
bool InserirLinhaTuning(TXConnection& conexao, const LinhaTuning& linha) noexcept {
  try {
    const InformacaoCliente& info = linha.cliente;
    auto c = Comando(conexao, InsercaoTuning, info.Tipo());
    Definir(*c, "REMOTEADDR", info.Endereco());
    Definir(*c, "REMOTEHOST", info.Campo(CampoCliente::Maquina));
    Definir(*c, "REMOTEAPPL", info.Campo(CampoCliente::Aplicacao));
    Definir(*c, "REMOTEOPER", info.Campo(CampoCliente::Operador));
    // string_view::substr limits the count to what is there, so a name shorter than 20 characters
    // stays whole.
    Definir(*c, "SERVERRDM", std::string_view(linha.registro.modulo).substr(0, kTamanhoNomeDataModule));
    Definir(*c, "SERVERDLL", linha.nomeBiblioteca);
    Definir(*c, "SERVERDID", linha.dispId);
    Definir(*c, "SERVMETHOD", linha.registro.metodo);
    ExecutarEConfirmar(conexao, *c);
    return true;
  } catch (...) {
    return false;
  }
}

// No result is returned: a delete that fails leaves the row in place without any signal.
void RemoverLinhaTuning(TXConnection& conexao, TipoCliente tipo) noexcept {
  try {
    auto c = Comando(conexao, RemocaoTuning, tipo);
    ExecutarEConfirmar(conexao, *c);
  } catch (...) {
  }
}

}  // namespace jov
