#pragma once
// Tuning rows: while an automated call of an identified client runs, a row
// of the table SQLWEBTUNNING names the database session, the client and the
// method, so that the database's own tools can tell whose work a session
// does. The row is inserted before the member runs and deleted after it.
// Errors are never raised: a row that cannot be written is no row.
//
// One statement per server kind ("MSSQL", "ORACLE", and "OTHER" for any
// other server, PostgreSQL among them) and per client kind (3, or 4 and 5).

#include <cstdint>
#include <string_view>

#include "jov/automation/VCLComCliente.hpp"
#include "jov/automation/VCLComMonitor.hpp"
#include "jov/database/XDb.hpp"

namespace jov {

struct LinhaTuning {
  const InformacaoCliente& cliente;
  const RegistroChamada& registro;  // method name (kinds 4 and 5) and data module name
  std::string_view nomeBiblioteca;   // the library's file name
  std::int32_t dispId;
};

// The texts, by TipoServidor of the command ("ORACLE", "MSSQL", "OTHER").
[[nodiscard]] std::string_view InsercaoTuning(std::string_view servidor, TipoCliente tipo);
[[nodiscard]] std::string_view RemocaoTuning(std::string_view servidor, TipoCliente tipo);

// Inserts the row through a command on the connection, followed by
// "COMMIT" on Oracle; true when it went in.
[[nodiscard]] bool InserirLinhaTuning(TXConnection& conexao, const LinhaTuning& linha) noexcept;
// Deletes it again (followed by "COMMIT" on Oracle); errors are left.
void RemoverLinhaTuning(TXConnection& conexao, TipoCliente tipo) noexcept;

}  // namespace jov
