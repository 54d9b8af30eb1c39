// TXConnection, TXDataSet and the engine choice.
#include <algorithm>

#include "jov/database/SqlMonitorSwitch.hpp"
#include "jov/configuration/Srv_Registro.hpp"
#include "jov/database/XDb.hpp"
#include "platform/component/HostTimeZone.hpp"
#include "platform/data/SqlText.hpp"

namespace jov {

using platform::component::Operation;
using platform::data::DbConnection;
using platform::data::EngineKind;

namespace {
constexpr std::string_view kCoreLab = "CORELAB";
constexpr std::string_view kOracle = "ORACLE";
constexpr std::string_view kPostgreSQL = "POSTGRESQL";

// What the library's reading relies on in a session, set at every connect,
// after whatever the connection string's settings did, each with the words
// its refusal fails the connection with. The library's texts are
// Windows-1252, and PostgreSQL's driver would otherwise talk UTF-8 (its own
// choice, over the role's setting). The driver reads the dates the server
// writes as ISO's year-month-day: in another style it takes them for other
// days, silently. Only the style of output: the order of day and month the
// server reads in a text is the site's.
struct AjusteSessao {
  std::string_view comando, recusa;
};
constexpr AjusteSessao kAjustesSessao[] = {
    {"SET client_encoding TO 'WIN1252'", "A sess\xE3o do PostgreSQL recusou a codifica\xE7\xE3o WIN1252: "},
    {"SET DateStyle TO 'ISO'", "A sess\xE3o do PostgreSQL recusou as datas no formato ISO: "},
};
// A query read forward goes through a server cursor of the library's own,
// a block of rows a statement, so that a report reading forward holds one
// block however long its period. Not the driver's own server cursor
// (UseDeclareFetch): that one fails inside its row fetch, and takes the host
// down with it, when the server raises in a block after the first (a value
// the encoding lacks, a time-out, the session ended); a statement of the
// library's that fails is only a statement that failed.
constexpr std::size_t kLinhasPorBloco = 1000;
// ...and that cursor is turned off, since a site's data source or
// connection string may turn it on (UseDeclareFetch, or its short key B6):
// then every statement read whole goes through it too. Added after the
// connection string, whose last word on a key is the driver's.
constexpr std::string_view kSemCursorDoDriver = "UseDeclareFetch=0";
// Date-times with a time zone are read, compared and cut to days in the
// session's zone: the host's, the shop's, whatever the server's own is.
// The zone goes as a bound value, never into the statement's text.
constexpr std::string_view kSessaoFusoHorario = "SELECT set_config('TimeZone', ?, false)";
constexpr std::string_view kFusoNaoIdentificado = "O fuso hor\xE1rio do computador n\xE3o foi identificado";
constexpr std::string_view kSessaoRecusouFuso = "A sess\xE3o do PostgreSQL recusou o fuso hor\xE1rio do computador '";

// The SQLSTATE as a number when its five characters are digits, else 0.
[[nodiscard]] std::int32_t NumeroDoEstado(std::string_view state) {
  if (state.size() != 5) return 0;
  std::int32_t n = 0;
  for (char c : state) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}
}  // namespace

TXDBType ChooseServerType(std::string_view connectionId) {
  const std::string banco = BancoUtilizado(connectionId);
  if (banco == kPostgreSQL) return TXDBType::xdtODBC_PostgreSQL;
  const bool oracle = banco == kOracle;
  if (TipoConexaoBanco() == kCoreLab) return oracle ? TXDBType::xdtCR_Oracle : TXDBType::xdtCR_MSSQL;
  return oracle ? TXDBType::xdtADO_Oracle : TXDBType::xdtADO_MSSQL;
}

platform::data::EngineKind EngineOf(TXDBType type) {
  constexpr EngineKind kEngines[] = {EngineKind::OracleSession, EngineKind::SqlServer, EngineKind::Ado, EngineKind::Ado,
                                     EngineKind::Ado};
  static_assert(std::size(kEngines) == static_cast<std::size_t>(TXDBType::xdtODBC_PostgreSQL) + 1);
  return kEngines[static_cast<std::size_t>(type)];
}

bool IsDevart(TXDBType type) { return type == TXDBType::xdtCR_Oracle || type == TXDBType::xdtCR_MSSQL; }
bool IsOracle(TXDBType type) { return type == TXDBType::xdtCR_Oracle || type == TXDBType::xdtADO_Oracle; }
bool IsPostgreSQL(TXDBType type) { return type == TXDBType::xdtODBC_PostgreSQL; }

// ---------------------------------------------------------------- TXConnection

TXConnection::TXConnection(Component* owner) : Component(owner), type_(ChooseServerType("")) { CreateInnerConnection(); }

TXConnection::~TXConnection() {
  // The data sets stay; they forget this connection by their notification.
  dataSets_.clear();
}

void TXConnection::CreateInnerConnection() {
  if (inner_) delete inner_;
  inner_ = nullptr;
  auto& c = platform::component::Create<DbConnection>(*this, EngineOf(type_));
  if (IsDevart(type_)) c.Options().keepDesignConnected = false;
  c.SetName("Connection");
  c.Options().loginPrompt = false;
  c.MatchMissingCommand = [] { return SqlMonitorEnabled(); };
  if (IsPostgreSQL(type_)) {
    c.serverCursorBlock = kLinhasPorBloco;
    c.driverSettings = std::string(kSemCursorDoDriver);
    c.SessionStart = [](platform::data::Backend& b) {
      for (const AjusteSessao& a : kAjustesSessao) {
        try {
          b.SetSession(a.comando);
        } catch (const DatabaseError& e) {
          throw DatabaseError(std::string(a.recusa) + e.what(), e.SqlState(), e.NativeError(), e.ConnectionLost());
        }
      }
      const std::optional<std::string> fuso = platform::component::HostTimeZone();
      if (!fuso) throw DatabaseError(std::string(kFusoNaoIdentificado));
      try {
        b.SetSession(kSessaoFusoHorario, {platform::component::Variant(*fuso)});
      } catch (const DatabaseError& e) {
        throw DatabaseError(std::string(kSessaoRecusouFuso) + *fuso + "': " + e.what(), e.SqlState(), e.NativeError(),
                            e.ConnectionLost());
      }
    };
  }
  inner_ = &c;
}

void TXConnection::ApplyConnectionSettings() {
  DbConnection& c = *inner_;
  // 1. The connection string, by engine.
  switch (type_) {
    case TXDBType::xdtCR_Oracle:
      c.SetConnectString(connectString_);
      c.Options().enableIntegers = false;
      break;
    case TXDBType::xdtCR_MSSQL:
      c.Options().database = database_;
      if (connectString_.find("Provider=") == std::string::npos) connectString_.clear();
      c.SetConnectString(connectString_);
      break;
    default: c.SetConnectString(connectString_); break;
  }
  // 2. The pool from the configuration.
  pooling_ = PoolingAtivo();
  poolMax_ = TamanhoMaximoPool();
  poolMin_ = TamanhoMinimoPool();
  // 3. Pool and logon values on the Devart kinds; Connected on all.
  if (IsDevart(type_)) {
    c.Options().pooling = pooling_;
    c.Options().disconnectedMode = pooling_;
    c.Options().maxPoolSize = poolMax_;
    c.Options().minPoolSize = poolMin_;
    c.Options().userName = userName_;
    c.Options().server = server_;
    c.Options().password = password_;
  }
  // 4. Events: the handlers are read when the event fires, so one set later
  // is served too.
  c.AfterConnect = [this](Component& s) { if (AfterConnect) AfterConnect(s); };
  c.AfterDisconnect = [this](Component& s) { if (AfterDisconnect) AfterDisconnect(s); };
  c.BeforeConnect = [this](Component& s) { if (BeforeConnect) BeforeConnect(s); };
  c.BeforeDisconnect = [this](Component& s) { if (BeforeDisconnect) BeforeDisconnect(s); };
  if (IsDevart(type_)) {
    c.OnError = [this](Component& s, const DatabaseError& e, bool& fail) { if (OnError) OnError(s, e, fail); };
  } else {
    c.OnExecuteComplete = [this](DbConnection&, const DatabaseError* e, Component*, const std::string&) {
      bool fail = true;
      if (e && OnError) OnError(*this, *e, fail);
    };
    c.OnCommitComplete = [this](DbConnection&, const DatabaseError* e) { if (OnCommitComplete) OnCommitComplete(*this, e); };
  }
  if (!Loading()) c.SetConnected(connected_);
  // 5. Every attached data set rebuilt for this engine; one that fails does
  // not stop the others.
  for (TXDataSet* ds : std::vector<TXDataSet*>(dataSets_)) {
    try {
      ds->CreateInner(type_);
      ds->ApplyInner();
    } catch (...) {
    }
  }
}

void TXConnection::Loaded() {
  Component::Loaded();
  ApplyConnectionSettings();
}

bool TXConnection::Connected() const { return inner_->Connected(); }

void TXConnection::SetConnected(bool on) {
  if (!SettingsApplied()) ApplyConnectionSettings();
  connected_ = on;
  if (!Loading()) inner_->SetConnected(on);
}

std::string TXConnection::ConnectString() const { return inner_->ConnectString(); }

void TXConnection::SetConnectString(std::string_view text) {
  if (Loading()) return;
  connectString_ = std::string(text);
  inner_->SetConnectString(connectString_);
}

const std::string& TXConnection::Password() const { return IsDevart(type_) ? inner_->Options().password : password_; }
const std::string& TXConnection::Server() const { return IsDevart(type_) ? inner_->Options().server : server_; }
const std::string& TXConnection::UserName() const { return IsDevart(type_) ? inner_->Options().userName : userName_; }

void TXConnection::SetPassword(std::string_view s) {
  password_ = std::string(s);
  if (IsDevart(type_)) inner_->Options().password = password_;
}
void TXConnection::SetServer(std::string_view s) {
  server_ = std::string(s);
  if (IsDevart(type_)) inner_->Options().server = server_;
}
void TXConnection::SetUserName(std::string_view s) {
  userName_ = std::string(s);
  if (IsDevart(type_)) inner_->Options().userName = userName_;
}
void TXConnection::SetDatabase(std::string_view s) {
  database_ = std::string(s);
  if (type_ == TXDBType::xdtCR_MSSQL) inner_->Options().database = database_;
}

void TXConnection::SetServerType(TXDBType type) {
  if (!Designing() || type == type_) return;
  inner_->Close();
  type_ = type;
  CreateInnerConnection();
  ApplyConnectionSettings();
}

void TXConnection::SwitchConnectionId(std::string_view connectionId) {
  const TXDBType type = ChooseServerType(connectionId);
  if (type == type_) return;
  type_ = type;
  CreateInnerConnection();
  ApplyConnectionSettings();
}

bool TXConnection::InTransaction() const { return inner_->InTransaction(); }
bool TXConnection::ConnectionLost() const { return inner_->ConnectionLost(); }
void TXConnection::Rollback() { inner_->Rollback(); }

std::int32_t TXConnection::LastNativeError() const {
  if (IsPostgreSQL(type_)) return NumeroDoEstado(inner_->LastErrorState());
  return IsDevart(type_) ? inner_->LastErrorCode() : 0;
}
std::string TXConnection::LastErrorText() const {
  return IsDevart(type_) || IsPostgreSQL(type_) ? inner_->LastErrorMessage() : std::string();
}

std::size_t TXConnection::DataSetCount() const {
  std::size_t n = 0;
  for (Component* c : inner_->DataSets())
    if (auto* ds = dynamic_cast<platform::data::DbDataSet*>(c); ds && ds->Active()) ++n;
  return n;
}

Component& TXConnection::DataSets(std::size_t index) const {
  std::size_t n = 0;
  for (Component* c : inner_->DataSets())
    if (auto* ds = dynamic_cast<platform::data::DbDataSet*>(c); ds && ds->Active() && n++ == index) return *c;
  throw platform::data::DataError("\xCDndice de lista fora dos limites (" + std::to_string(index) + ")");
}

void TXConnection::RegisterDataSet(TXDataSet& ds) {
  if (std::find(dataSets_.begin(), dataSets_.end(), &ds) == dataSets_.end()) dataSets_.push_back(&ds);
  if (inner_ && !Loading()) {
    ds.CreateInner(type_);
    ds.ApplyInner();
  }
}

void TXConnection::UnregisterDataSet(TXDataSet& ds) {
  if (Destroying()) return;
  std::erase(dataSets_, &ds);
}

// ------------------------------------------------------------------- TXDataSet

TXDataSet::TXDataSet(Component* owner) : Component(owner), type_(ChooseServerType("")) {}

TXDataSet::~TXDataSet() {
  if (connection_) connection_->UnregisterDataSet(*this);
}

void TXDataSet::SetConnection(TXConnection* connection) {
  if (connection == connection_) return;
  if (connection_) {
    connection_->UnregisterDataSet(*this);
    RemoveFreeNotification(*connection_);
  }
  connection_ = connection;
  if (connection) {
    FreeNotification(*connection);
    connection->RegisterDataSet(*this);
  } else {
    FreeInner();
  }
}

void TXDataSet::CreateInner(TXDBType) {}
void TXDataSet::FreeInner() {}
void TXDataSet::ApplyInner() {}

void TXDataSet::Notification(Component& c, Operation op) {
  Component::Notification(c, op);
  if (op == Operation::Remove && &c == connection_) connection_ = nullptr;
}

}  // namespace jov
