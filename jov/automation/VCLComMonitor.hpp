#pragma once
// The SQL monitor log and the error log of an automated call. TExecuteEvent
// lives for one call: it owns a TXSQLMonitor on the data module's
// connection and writes what the monitor hears, in the layout of the
// connection's engine family:
// - a call is monitored when SqlMonitor is on and SqlMonUser is empty or
//   holds the operator's name; its statements, connections and
//   transactions go to the monitor log;
// - otherwise only errors are written, to the error log, each with the
//   statement that failed;
// - either way the last statement run is remembered for the error entry.
// Nothing here ever fails the call: a log that cannot be written is left.
//
// Files, in the log folder: "<library>_<parts><yyyymmdd>_Monitor.log" and
// "<library>_<yyyymmdd>_Error.log". The parts come from the client's own
// texts (machine, application, operator, by the SqlMonitor value), so only
// their letters, digits, "_" and "-" are used.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jov/automation/VCLComAmbiente.hpp"
#include "jov/database/XDb.hpp"

namespace jov {

// The call's record, as the logs, the tuning row and the pending-transaction
// report show it.
struct RegistroChamada {
  std::string operador;   // 12 characters, kinds 4 and 5 only
  std::string maquina;    // 15
  std::string aplicacao;  // 10
  std::string metodo;     // the member's name, or "Método não identificado"
  std::string modulo;     // the data module's name
};

inline constexpr std::string_view kMetodoNaoIdentificado = "M\xE9todo n\xE3o identificado";

// The letters (ASCII and Windows-1252), the digits, "_" and "-" of a text, in
// order; nothing else, so never a path separator, a dot, a blank or a
// control byte.
[[nodiscard]] std::string NomeSeguro(std::string_view texto);
// The name parts by the SqlMonitor value: 2 or more adds the operator (when
// not empty), 3 or more the application, 4 or more the machine, written in
// the order machine, application, operator, each followed by "_".
[[nodiscard]] std::string NomeLogMonitor(std::string_view nomeModulo, int partes, const RegistroChamada& registro,
                           platform::component::DateTime dia);
[[nodiscard]] std::string NomeLogErro(std::string_view nomeModulo, platform::component::DateTime dia);
// SqlMonitor on, and SqlMonUser empty or holding the operator (blanks at
// its ends left out) as a substring; an empty operator is monitored only
// when SqlMonUser is empty.
[[nodiscard]] bool ChamadaMonitorada(std::int8_t sqlMonitor, std::string_view sqlMonUser, std::string_view operador);

class TExecuteEvent {
 public:
  TExecuteEvent(AmbienteVCLCom& ambiente, TXConnection& conexao, RegistroChamada registro);
  ~TExecuteEvent();
  TExecuteEvent(const TExecuteEvent&) = delete;
  TExecuteEvent& operator=(const TExecuteEvent&) = delete;

  [[nodiscard]] const RegistroChamada& Registro() const { return registro_; }

 private:
  struct Instrucao {
    const Component* objeto = nullptr;  // compared, never used: it may be gone
    std::string dono;                   // the name of its owner (the query or command)
    std::string texto;
  };
  using Linhas = std::vector<std::string>;

  void OnSQL(Component& sender, const std::string& texto, TraceFlag flag);
  void Devart(Component& sender, const std::string& texto, TraceFlag flag, bool monitorada);
  void Ado(Component& sender, const std::string& texto, TraceFlag flag, bool monitorada);
  void Lembrar(Component& sender, const std::string& texto);
  // The client and data module lines of a statement entry.
  void LinhasCliente(Linhas& l, bool devart) const;
  void CabecalhoDevart(Linhas& l, std::string_view dono) const;
  void Gravar(bool monitorada, const Linhas& linhas);
  [[nodiscard]] std::string Hora() const;

  // The generic engine's connection events as the connection component
  // hooked them: the monitor takes them over for the call and they are
  // given back after it.
  struct EventosConexao {
    const platform::data::DbConnection* dono = nullptr;
    decltype(platform::data::DbConnection::OnConnectComplete) conectado;
    decltype(platform::data::DbConnection::OnWillExecute) executara;
    decltype(platform::data::DbConnection::OnExecuteComplete) executado;
  };

  AmbienteVCLCom& ambiente_;
  TXConnection& conexao_;
  RegistroChamada registro_;
  Instrucao ultima_;
  EventosConexao eventos_;
  platform::component::ComponentPtr<TXSQLMonitor> monitor_;
};

}  // namespace jov
