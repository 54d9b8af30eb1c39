/*
 * Builds and writes the lines of the monitor log and the error log for one call. The TXSQLMonitor
 * created in TExecuteEvent's constructor calls OnSQL for each traced event. OnSQL decides whether
 * the call is monitored and passes the event to Devart or Ado; these assemble the lines and
 * remember the last statement in ultima_. Gravar chooses the file from that decision and the date,
 * then appends through ArquivoLog. The connection's three event handlers are saved at construction
 * and given back in the destructor, after the monitor is released.
 */
#include "jov/automation/VCLComMonitor.hpp"

#include <cstdio>

#include "jov/automation/ArquivoLog.hpp"
#include "jov/database/MascaraConexao.hpp"
#include "platform/data/SqlText.hpp"

namespace jov {

using platform::component::DateTime;
using platform::data::DbCommand;
using platform::data::DbConnection;
using platform::data::DbDataSet;

namespace {

// Separator lines: "=" opens connection and transaction entries, "-" opens statement entries, and
// "*" frames error headings.
const std::string kIgual(90, '='), kTraco(90, '-'), kAsterisco(90, '*');
// The indent placed before each value in the indented layout, where a label stands on its own
// line.
constexpr std::string_view kRecuo = "   ";

// The labels, Latin-1 as every text of the library. The engine has no
// stored-procedure component, so a statement is always headed as SQL
// ("PROCEDURE..........: " and "PROCEDURE: " are never written).
constexpr std::string_view kConexao = "Conex\xE3o Banco de Dados: ";
constexpr std::string_view kStringConexao = "String de Conex\xE3o: ";
constexpr std::string_view kMaquina = "Equipamento Cliente: ";

namespace devart {
constexpr std::string_view Transacao = "Controle de Transa\xE7\xE3o: ";
constexpr std::string_view Objeto = "Objeto de Conex\xE3o: ";
constexpr std::string_view TextoTransacao = "Transa\xE7\xE3o........: ";
constexpr std::string_view ModuloConexao = "DataModule.......: ";
constexpr std::string_view Inicio = "In\xED" "cio de Execu\xE7\xE3o.: ";
constexpr std::string_view Aplicacao = "Aplica\xE7\xE3o..........: ";
constexpr std::string_view Operador = "Operador...........: ";
constexpr std::string_view Modulo = "DataModule.........: ";
constexpr std::string_view Componente = "Componente.........: ";
constexpr std::string_view Erro = "ERRO: ";
}  // namespace devart

namespace ado {
constexpr std::string_view Separador = "--------";
constexpr std::string_view Modulo = "DataModule: ";
constexpr std::string_view Inicio = "In\xED" "cio de Execu\xE7\xE3o: ";
constexpr std::string_view Aplicacao = "Aplica\xE7\xE3o: ";
constexpr std::string_view Operador = "Operador: ";
constexpr std::string_view Sql = "SQL: ";
// Fills the SQL field of an error entry whose failure came from connecting and not from a
// statement.
constexpr std::string_view SqlConexao = "   CONEX\xC3O";
constexpr std::string_view Erro = "Erro: ";
}  // namespace ado

// A label and its value on one line.
[[nodiscard]] std::string Com(std::string_view rotulo, std::string_view valor) {
  std::string r(rotulo);
  r += valor;
  return r;
}

// The letters of Windows-1252 beyond ASCII: the bytes whose character
// Unicode counts as a letter (the tests hold this against python3's cp1252
// codec and str.isalpha). None is a separator, a blank or a control.
struct FaixaLetras {
  unsigned char primeira, ultima;
};
// Inclusive ranges in ascending order, searched one by one by Letra.
constexpr FaixaLetras kLetras1252[] = {
    {0x83, 0x83},  // ƒ
    {0x88, 0x88},  // ˆ
    {0x8A, 0x8A},  // Š
    {0x8C, 0x8C},  // Œ
    {0x8E, 0x8E},  // Ž
    {0x9A, 0x9A},  // š
    {0x9C, 0x9C},  // œ
    {0x9E, 0x9F},  // ž Ÿ
    {0xAA, 0xAA},  // ª
    {0xB5, 0xB5},  // µ
    {0xBA, 0xBA},  // º
    {0xC0, 0xD6},  // À to Ö
    {0xD8, 0xF6},  // Ø to ö (without ×)
    {0xF8, 0xFF},  // ø to ÿ (without ÷)
};

[[nodiscard]] bool Letra(unsigned char c) {
  // Non-ASCII bytes are judged by the table, so 0xD7 and 0xF7 are rejected while 0xC0 is accepted.
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  for (const FaixaLetras& f : kLetras1252)
    if (c >= f.primeira && c <= f.ultima) return true;
  return false;
}
[[nodiscard]] bool Digito(unsigned char c) { return c >= '0' && c <= '9'; }

// Blanks and control characters off both ends.
[[nodiscard]] std::string_view Aparar(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Year, month and day as zero-padded yyyymmdd, the date part of the log file names.
[[nodiscard]] std::string Dia(DateTime dia) {
  const auto d = platform::component::DecodeDate(dia);
  char texto[16];
  // result dropped: 16 bytes hold any decoded date
  (void)std::snprintf(texto, sizeof texto, "%04d%02d%02d", d.year, d.month, d.day);
  return texto;
}

// A component without an owner gives the empty name.
[[nodiscard]] std::string NomeDoDono(const Component& c) { return c.Owner() ? c.Owner()->Name() : std::string(); }

// Query or command of the engine: a component that runs a statement.
[[nodiscard]] bool RodaInstrucao(const Component& c) {
  // A pointer dynamic_cast yields null for other types, so this is a type test that never throws.
  return dynamic_cast<const DbDataSet*>(&c) || dynamic_cast<const DbCommand*>(&c);
}

// A listing's lines ("Parametros: ", then one per parameter), without the
// final line break.
void AcrescentarListagem(std::vector<std::string>& l, const std::string& listagem) {
  // Splits on CRLF. A trailing CRLF ends the loop without an empty last line: "A\r\nB\r\n" gives
  // "A" and "B", and an empty listing gives no lines.
  std::size_t pos = 0;
  while (pos < listagem.size()) {
    const std::size_t fim = listagem.find("\r\n", pos);
    l.push_back(listagem.substr(pos, fim == std::string::npos ? std::string::npos : fim - pos));
    if (fim == std::string::npos) break;
    pos = fim + 2;
  }
}

}  // namespace

std::string NomeSeguro(std::string_view texto) {
  std::string r;
  for (const char ch : texto) {
    const auto c = static_cast<unsigned char>(ch);
    // Other bytes are dropped, not replaced, e.g. "PDV 01/A" becomes "PDV01A".
    if (Letra(c) || Digito(c) || c == '_' || c == '-') r += ch;
  }
  return r;
}

std::string NomeLogMonitor(std::string_view nomeModulo, int partes, const RegistroChamada& registro, DateTime dia) {
  std::string nome = std::string(nomeModulo) + "_";
  // Machine and application are appended even when their safe form is empty, giving "__"; only the
  // operator is skipped when empty.
  if (partes >= 4) nome += NomeSeguro(registro.maquina) + "_";
  if (partes >= 3) nome += NomeSeguro(registro.aplicacao) + "_";
  if (partes >= 2)
    if (const std::string op = NomeSeguro(registro.operador); !op.empty()) nome += op + "_";
  // For example, module "libx" with 3 parts, application "Caixa" and operator "ana" gives
  // "libx_Caixa_ana_<yyyymmdd>_Monitor.log".
  return nome + Dia(dia) + "_Monitor.log";
}

std::string NomeLogErro(std::string_view nomeModulo, DateTime dia) {
  return std::string(nomeModulo) + "_" + Dia(dia) + "_Error.log";
}

bool ChamadaMonitorada(std::int8_t sqlMonitor, std::string_view sqlMonUser, std::string_view operador) {
  // A low byte of 128 to 255 reads as negative and so counts as off.
  if (sqlMonitor <= 0) return false;
  if (sqlMonUser.empty()) return true;
  const std::string_view nome = Aparar(operador);
  // A plain substring test that does not split the list: operator "ANA" matches a SqlMonUser of
  // "MARIANA;JOSE".
  return !nome.empty() && sqlMonUser.find(nome) != std::string_view::npos;
}

// ---------------------------------------------------------------- TExecuteEvent

TExecuteEvent::TExecuteEvent(AmbienteVCLCom& ambiente, TXConnection& conexao, RegistroChamada registro)
    : ambiente_(ambiente), conexao_(conexao), registro_(std::move(registro)) {
  DbConnection& c = conexao_.Inner();
  // Records which connection object the handlers came from, so the destructor gives them back only
  // to that same object.
  eventos_ = EventosConexao{&c, c.OnConnectComplete, c.OnWillExecute, c.OnExecuteComplete};
  monitor_ = platform::component::MakeComponent<TXSQLMonitor>();
  // Per the header, the monitor takes over the connection's handlers, so they are saved above
  // before it is attached.
  monitor_->SetConnection(&conexao_);
  // The lambda captures this, so the monitor must not outlive the object; the destructor releases
  // it first.
  monitor_->OnSQL = [this](Component& sender, const std::string& texto, TraceFlag flag) { OnSQL(sender, texto, flag); };
}

TExecuteEvent::~TExecuteEvent() {
  // Released first, so no further OnSQL reaches this object while the handlers are being given
  // back.
  monitor_.reset();
  // Without them the connection component would no longer hear of errors.
  DbConnection& c = conexao_.Inner();
  // If Inner() now returns another connection object, the saved handlers belong elsewhere and are
  // not put back.
  if (&c != eventos_.dono) return;
  c.OnConnectComplete = std::move(eventos_.conectado);
  c.OnWillExecute = std::move(eventos_.executara);
  c.OnExecuteComplete = std::move(eventos_.executado);
}

std::string TExecuteEvent::Hora() const { return platform::component::TimeToStr(ambiente_.Agora()); }

void TExecuteEvent::OnSQL(Component& sender, const std::string& texto, TraceFlag flag) {
  try {
    // Decided anew for each event, from the environment's cached values.
    const bool monitorada = ChamadaMonitorada(ambiente_.SqlMonitor(), ambiente_.SqlMonUser(), registro_.operador);
    // ServerType picks the layout: either labelled one-line entries or entries with each label
    // followed by an indented value.
    if (IsDevart(conexao_.ServerType())) Devart(sender, texto, flag, monitorada);
    else Ado(sender, texto, flag, monitorada);
  } catch (...) {
    // The log is a help; the statement it tells of goes on.
  }
}

void TExecuteEvent::Lembrar(Component& sender, const std::string& texto) {
  // Keeps the sender's address for comparison only, together with the owner's name and the text,
  // for an error entry that may follow.
  ultima_ = Instrucao{&sender, NomeDoDono(sender), texto};
}

void TExecuteEvent::LinhasCliente(Linhas& l, bool devartFamilia) const {
  // An operator made only of blanks gets no operator line.
  const bool operador = !Aparar(registro_.operador).empty();
  // For example, module "DmVendas" with method "Gravar" gives "DmVendas (Gravar)".
  const std::string modulo = registro_.modulo + " (" + registro_.metodo + ")";
  if (devartFamilia) {
    l.push_back(Com(kMaquina, registro_.maquina));
    l.push_back(Com(devart::Aplicacao, registro_.aplicacao));
    if (operador) l.push_back(Com(devart::Operador, registro_.operador));
    l.push_back(Com(devart::Modulo, modulo));
    return;
  }
  // Indented layout: the label on its own line, the value indented below it, then a blank line.
  l.insert(l.end(), {std::string(kMaquina), Com(kRecuo, registro_.maquina), "", std::string(ado::Aplicacao),
                     Com(kRecuo, registro_.aplicacao), ""});
  if (operador) l.insert(l.end(), {std::string(ado::Operador), Com(kRecuo, registro_.operador), ""});
  l.insert(l.end(), {std::string(ado::Modulo), Com(kRecuo, modulo), ""});
}

void TExecuteEvent::CabecalhoDevart(Linhas& l, std::string_view dono) const {
  l.push_back(kTraco);
  LinhasCliente(l, true);
  l.push_back(Com(devart::Componente, dono));
}

void TExecuteEvent::Devart(Component& sender, const std::string& texto, TraceFlag flag, bool monitorada) {
  Linhas l;
  switch (flag) {
    case TraceFlag::tfConnect:
    case TraceFlag::tfTransact: {
      // Connections and transactions go only to the monitor log, never to the error log.
      if (!monitorada) return;
      const bool conexao = flag == TraceFlag::tfConnect;
      // The connection text is passed through MascararSenhaConexao before it is written; a
      // transaction text is written as it comes.
      l = {kIgual,
           Com(conexao ? kConexao : devart::Transacao, Hora()),
           kIgual,
           Com(devart::Objeto, conexao_.Name()),
           conexao ? Com(kStringConexao, MascararSenhaConexao(texto)) : Com(devart::TextoTransacao, texto),
           Com(devart::ModuloConexao, registro_.modulo),
           ""};
      break;
    }
    case TraceFlag::tfQExecute:
      // Remembered before the monitored test, so an unmonitored call still has the statement for a
      // later error.
      Lembrar(sender, texto);
      if (!monitorada) return;
      l = {kTraco, Com(devart::Inicio, Hora())};
      LinhasCliente(l, true);
      l.insert(l.end(), {Com(devart::Componente, NomeDoDono(sender)), "", texto, ""});
      break;
    case TraceFlag::tfError:
      // An error from any other sender gets only the framed heading and the message.
      if (RodaInstrucao(sender)) {
        // A pointer comparison only, since the remembered component may already be destroyed.
        if (&sender != ultima_.objeto) {
          // Another component than the one that ran the last statement: its
          // own statement and parameters.
          CabecalhoDevart(l, NomeDoDono(sender));
          std::string sql, listagem;
          if (auto* q = dynamic_cast<DbDataSet*>(&sender)) {
            sql = q->SQL().Text();
            // A query lists its parameters against its prepared text; a command parses its SQL
            // text here instead.
            listagem = ParameterListing(q, q->PreparedText());
          } else if (auto* c = dynamic_cast<DbCommand*>(&sender)) {
            sql = c->SQL().Text();
            listagem = ParameterListing(c, platform::data::ParseSql(sql).text);
          }
          l.push_back("");
          l.emplace_back(Aparar(sql));
          AcrescentarListagem(l, listagem);
          l.push_back("");
        } else if (!monitorada) {
          // The monitor log has the statement already; the error log not.
          CabecalhoDevart(l, ultima_.dono);
          l.insert(l.end(), {"", ultima_.texto, ""});
        }
      }
      // Every error entry ends with the time between asterisk lines, followed by the message.
      l.insert(l.end(), {kAsterisco, Com(devart::Erro, Hora()), kAsterisco, texto, ""});
      break;
    // Other flags write nothing.
    default: return;
  }
  // monitorada picks the file: the monitor log, or the error log for an unmonitored error.
  Gravar(monitorada, l);
}

void TExecuteEvent::Ado(Component& sender, const std::string& texto, TraceFlag flag, bool monitorada) {
  auto* conexao = dynamic_cast<DbConnection*>(&sender);
  // Preparing only records what is about to run, and nothing is written at this step; a prepare
  // sent by the connection itself is not remembered.
  if (flag == TraceFlag::tfQPrepare) {
    if (!conexao) Lembrar(sender, texto);
    return;
  }
  const bool erro = flag == TraceFlag::tfError;
  Linhas l;
  if (conexao) {
    // The connection speaks for itself only when it connects; a statement
    // that no component of ours ran reaches us with the connection as
    // sender, and names nothing to log.
    if (flag != TraceFlag::tfConnect && !(erro && !conexao->Connected())) return;
    const std::string cs = MascararSenhaConexao(conexao->ConnectString());
    if (monitorada) {
      l = {kIgual, Com(kConexao, Hora()), "", std::string(kStringConexao), Com(kRecuo, cs), "",
           std::string(ado::Modulo), Com(kRecuo, registro_.modulo), ""};
    } else if (erro) {
      l = {std::string(ado::Separador), Hora(), std::string(ado::Separador), std::string(kStringConexao),
           Com(kRecuo, cs), "", std::string(ado::Modulo), Com(kRecuo, registro_.modulo), "", std::string(ado::Sql),
           std::string(ado::SqlConexao), ""};
    } else {
      return;
    }
    if (erro) l.insert(l.end(), {std::string(ado::Erro), Com(kRecuo, texto), ""});
    Gravar(monitorada, l);
    return;
  }
  // An unmonitored statement that succeeds is only remembered, so the error log can show it if a
  // later error follows.
  if (!monitorada && !erro) {
    Lembrar(sender, texto);
    return;
  }
  l = {kTraco, Com(ado::Inicio, Hora()), ""};
  LinhasCliente(l, false);
  if (erro) {
    // A monitored call already logged the statement when it ran, so only the unmonitored error
    // entry repeats the text in ultima_.
    if (!monitorada) l.insert(l.end(), {std::string(ado::Sql), Com(kRecuo, ultima_.texto), ""});
    l.insert(l.end(), {std::string(ado::Erro), Com(kRecuo, texto), ""});
  } else {
    l.insert(l.end(), {std::string(ado::Sql), Com(kRecuo, texto), ""});
  }
  Gravar(monitorada, l);
}

void TExecuteEvent::Gravar(bool monitorada, const Linhas& linhas) {
  // One clock reading dates the file name; the times inside the entries come from separate Hora
  // calls.
  const DateTime agora = ambiente_.Agora();
  const std::string& modulo = ambiente_.Arquivos().nomeModulo;
  // A SqlMonitor of 1 adds no name parts, giving "<library>_<yyyymmdd>_Monitor.log".
  const std::string nome = monitorada ? NomeLogMonitor(modulo, ambiente_.SqlMonitor(), registro_, agora)
                                      : NomeLogErro(modulo, agora);
  // PastaLogs ends in "/", so plain concatenation forms the path.
  ArquivoLog arquivo(ambiente_.PastaLogs() + nome);
  arquivo.Escrever(linhas);
}

}  // namespace jov
