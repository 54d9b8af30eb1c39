// TXCommand (a statement without rows, through the inner "Command"), the
// SQL monitor, and the transfer of parameter values to the engine.
#include "jov/database/SqlMonitorSwitch.hpp"
#include "jov/database/XDb.hpp"
#include "jov/database/MascaraConexao.hpp"
#include "platform/component/ConvertError.hpp"
#include "platform/data/SqlText.hpp"

namespace jov {

using platform::component::Create;
using platform::component::Variant;
using platform::data::DbCommand;
using platform::data::DbConnection;
using platform::data::DbDataSet;
using platform::data::FieldType;

// ------------------------------------------------------------------ transfer

namespace {

// Tells the monitors of a connection, when monitoring is on, that a value
// went as NULL because it did not convert.
void TellMonitors(TXConnection* connection, Component& sender, const std::string& text) {
  if (!connection || !SqlMonitorEnabled()) return;
  // Walks a copy of the registered list, so a handler that registers or unregisters a data set
  // cannot upset the loop.
  for (TXDataSet* ds : std::vector<TXDataSet*>(connection->Registered()))
    if (auto* m = dynamic_cast<TXSQLMonitor*>(ds); m && m->OnSQL) m->OnSQL(sender, text, TraceFlag::tfParams);
}

}  // namespace

void TransferParam(const Param& own, Param& engine, TXDBType type, TXConnection* connection, Component& sender) {
  // 1. The data type.
  if (!IsDevart(type)) {
    // On the non-Devart kinds an Unknown own type keeps whatever type the engine parameter already
    // had; the Devart kinds copy the type, Unknown included.
    if (own.dataType != FieldType::Unknown) engine.dataType = own.dataType;
  } else {
    engine.dataType = own.dataType;
  }
  // On Devart Oracle a Graphic type goes as Blob, so the next step passes its value unconverted.
  if (type == TXDBType::xdtCR_Oracle && engine.dataType == FieldType::Graphic) engine.dataType = FieldType::Blob;
  // 2. The value, converted to that type; one that does not convert is NULL.
  if (own.value.IsNull() || own.value.IsEmpty()) {
    engine.Clear();
  } else if (engine.dataType == FieldType::Blob) {
    engine.value = own.value;
  } else {
    try {
      const auto to = platform::data::VarTypeOf(engine.dataType);
      // A type with no matching variant type (Empty) leaves the value unconverted; a failed
      // conversion lands in the catch and goes as NULL.
      engine.value = to == platform::component::VarType::Empty ? own.value : own.value.AsType(to);
    } catch (const std::exception& e) {
      engine.Clear();
      TellMonitors(connection, sender,
                   "Par\xE2metro " + own.name + " enviado como NULL: " + std::string(e.what()));
    }
  }
  // 3. A value that reads as an empty text goes as NULL.
  try {
    // Runs on every path, Blob included: a value whose text is empty is cleared, and so is one
    // that cannot be read as text.
    if (platform::component::VarToStr(engine.value).empty()) engine.Clear();
  } catch (const std::exception&) {
    engine.Clear();
  }
  // 4. Input, and bound on the Devart kinds.
  engine.paramType = platform::data::ParamType::Input;
  if (IsDevart(type)) engine.bound = true;
}

void AddMissingParams(Params& own, const Params& engine) {
  for (std::size_t k = 0; k < engine.Count(); ++k) {
    // Parameters already in own, matched by name, are left untouched, so own values survive; only
    // engine names missing from own are added.
    if (own.FindParam(engine[k].name)) continue;
    // result dropped: the engine's name and types are all the copy takes
    (void)own.Add(engine[k].name, engine[k].dataType, engine[k].paramType);
  }
}

// ----------------------------------------------------------------- TXCommand

TXCommand::TXCommand(Component* owner) : TXDataSet(owner) {
  // Copies each SQL change to the engine command and, outside loading, resynchronizes parameters;
  // while loading, Loaded does that once.
  sql_.OnChange = [this](platform::component::StringList&) {
    if (inner_) inner_->SQL().Assign(sql_);
    if (!Loading()) SynchronizeParams();
  };
  CreateInner(type_);
}

TXCommand::~TXCommand() = default;

void TXCommand::CreateInner(TXDBType type) {
  // While reading, the engine command is not rebuilt; ApplyInner from Loaded rebuilds it for the
  // connection's kind.
  if (Reading()) return;
  delete inner_;
  inner_ = nullptr;
  auto& c = Create<DbCommand>(*this, EngineOf(type));
  if (type == TXDBType::xdtCR_Oracle) c.autoCommit = true;
  type_ = type;
  c.SetName("Command");
  inner_ = &c;
}

void TXCommand::FreeInner() {
  delete inner_;
  inner_ = nullptr;
}

void TXCommand::ApplyInner() {
  if (Reading()) return;
  // A connection of another kind replaces the engine command first, so the settings below land on
  // one of the right engine.
  if (connection_ && connection_->ServerType() != type_) CreateInner(connection_->ServerType());
  if (!inner_) CreateInner(type_);
  DbCommand& c = *inner_;
  c.SetConnection(connection_ ? &connection_->Inner() : nullptr);
  c.SQL().Assign(sql_);
  // Own parameters overwrite the engine's before RefreshParams, so the engine starts from the
  // component's names, types and values.
  c.GetParams() = params_;
  c.paramCheck = paramCheck_;
  c.RefreshParams();
  // Cleared first so that only the Devart kinds forward AfterExecute; the forwarder reads the
  // handler when it fires, so one set later is served.
  c.AfterExecute = nullptr;
  if (IsDevart(type_)) c.AfterExecute = [this](Component& sender, bool result) { if (AfterExecute) AfterExecute(sender, result); };
}

void TXCommand::Loaded() {
  TXDataSet::Loaded();
  ApplyInner();
  if (inner_) AddMissingParams(params_, inner_->GetParams());
}

platform::component::StringList& TXCommand::SQL() { return sql_; }
bool TXCommand::ParamCheck() const { return inner_ ? inner_->paramCheck : paramCheck_; }
void TXCommand::SetParamCheck(bool on) {
  paramCheck_ = on;
  if (inner_) inner_->paramCheck = on;
}

void TXCommand::SynchronizeParams() {
  if (!inner_) return;
  DbCommand& c = *inner_;
  if (c.SQL().Text() != sql_.Text()) c.SQL().Assign(sql_);
  Params& engine = c.GetParams();
  // Own parameters the engine lacks are deleted, i staying put as the next shifts down. Own {a,b}
  // against engine {b,c}: a deleted, b transferred, c added unassigned.
  for (std::size_t i = 0; i < params_.Count();) {
    Param* p = engine.FindParam(params_[i].name);
    if (!p) {
      params_.Delete(i);
      continue;
    }
    TransferParam(params_[i], *p, type_, connection_, *this);
    ++i;
  }
  AddMissingParams(params_, engine);
}

void TXCommand::Execute() {
  // The engine command is gone after the connection is taken away, since SetConnection then frees
  // it.
  if (!inner_) throw platform::data::DataError("Falta a conex\xE3o (Connection ou ConnectionString)");
  // A command whose engine part lost or never got its connection gets the component's settings
  // applied first.
  if (!inner_->Connection() && connection_) ApplyInner();
  SynchronizeParams();
  if (type_ == TXDBType::xdtCR_MSSQL) inner_->Prepare();
  // The count of rows the statement touched is not the command's answer;
  // its failures raise.
  (void)inner_->Execute();  // result dropped: a row count; failures raise
}

// --------------------------------------------------------------- TXSQLMonitor

std::string ParameterListing(const Component* found, std::string_view statement) {
  // Only statements with a ? placeholder get a listing; found is the engine component the
  // connection event named, possibly none.
  if (!found || statement.find('?') == std::string_view::npos) return {};
  const Params* sent = nullptr;
  // Only an engine Query or Command owned by a TXQuery or TXCommand with parameters is listed,
  // showing the engine's values after transfer.
  if (auto* q = dynamic_cast<const DbDataSet*>(found)) {
    auto* owner = dynamic_cast<TXQuery*>(q->Owner());
    if (owner && owner->GetParams().Count()) sent = &const_cast<DbDataSet*>(q)->GetParams();
  } else if (auto* c = dynamic_cast<const DbCommand*>(found)) {
    auto* owner = dynamic_cast<TXCommand*>(c->Owner());
    if (owner && owner->GetParams().Count()) sent = &const_cast<DbCommand*>(c)->GetParams();
  }
  if (!sent) return {};
  std::string out = "Parametros: \r\n";
  for (std::size_t i = 0; i < sent->Count(); ++i) {
    const Param& p = (*sent)[i];
    // Each line reads like "   No.: 0 - Nome: id - Valor: 42", numbered from zero, with NULL for a
    // null value.
    out += "   No.: " + std::to_string(i) + " - Nome: " + p.name + " - Valor: " +
           (p.value.IsNull() ? std::string("NULL") : platform::component::VarToStr(p.value)) + "\r\n";
  }
  return out;
}

TXSQLMonitor::TXSQLMonitor(Component* owner) : TXDataSet(owner) { CreateInner(type_); }

TXSQLMonitor::~TXSQLMonitor() {
  // Leave the engine connection's events to nobody once this monitor goes.
  if (connection_ && !connection_->Destroying() && !IsDevart(connection_->ServerType())) {
    DbConnection& c = connection_->Inner();
    c.OnConnectComplete = nullptr;
    c.OnWillExecute = nullptr;
    c.OnExecuteComplete = nullptr;
  }
}

void TXSQLMonitor::CreateInner(TXDBType type) {
  if (Reading()) return;
  FreeInner();
  type_ = type;
  // Only the Devart kinds have an engine monitor; on the others inner_ stays null and ApplyInner
  // hooks the connection's events instead.
  if (!IsDevart(type)) return;
  auto& m = Create<platform::data::DbMonitor>(*this);
  m.SetName("SQLMonitor");
  m.OnSQL = [this](Component& sender, const std::string& text, TraceFlag flag) { if (OnSQL) OnSQL(sender, text, flag); };
  inner_ = &m;
}

void TXSQLMonitor::FreeInner() {
  delete inner_;
  inner_ = nullptr;
}

void TXSQLMonitor::ApplyInner() {
  if (Reading() || !connection_) return;
  if (connection_->ServerType() != type_) CreateInner(connection_->ServerType());
  DbConnection& c = connection_->Inner();
  if (inner_) {
    inner_->SetConnection(&c);
    return;
  }
  // The generic engine has no monitor: its connection's events serve.
  c.OnConnectComplete = [this](DbConnection& conn, const DatabaseError* error) {
    if (!OnSQL) return;
    // A failed connect reports the error text; a good one reports the connection string with its
    // passwords masked.
    if (error) OnSQL(conn, error->what(), TraceFlag::tfError);
    else OnSQL(conn, MascararSenhaConexao(conn.ConnectString()), TraceFlag::tfConnect);
  };
  auto statementText = [](const std::string& sql, Component* found) {
    // The statement is cut at its first NUL character: "SELECT 1\0x" reports "SELECT 1", then CR
    // LF and the parameter listing.
    const std::string text = sql.substr(0, sql.find('\0'));
    return text + "\r\n" + ParameterListing(found, text);
  };
  c.OnWillExecute = [this, statementText](DbConnection& conn, std::string& sql, Component*& command) {
    if (OnSQL) OnSQL(command ? *command : static_cast<Component&>(conn), statementText(sql, command), TraceFlag::tfQPrepare);
  };
  c.OnExecuteComplete = [this, statementText](DbConnection& conn, const DatabaseError* error, Component* command,
                                              const std::string& sql) {
    if (!OnSQL) return;
    Component& sender = command ? *command : static_cast<Component&>(conn);
    if (error) OnSQL(sender, error->what(), TraceFlag::tfError);
    else OnSQL(sender, statementText(sql, command), TraceFlag::tfQExecute);
  };
}

void TXSQLMonitor::Loaded() {
  TXDataSet::Loaded();
  ApplyInner();
}

}  // namespace jov
