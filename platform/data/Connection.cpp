/*
 * Owns a back-end made on first use and sends every statement, cursor open and fetch through
 * Execute or Fetch, which record a DatabaseError, tell OnError and the monitors, and rethrow it.
 * The Ado kind instead raises its connect, commit and execute completion events, skips OnError and
 * traces nothing. Data sets and monitors are held as raw pointers and erased on their free
 * notification, so a freed component leaves neither list.
 */
#include "platform/data/Engine.hpp"

#include <algorithm>

#include "platform/data/SqlText.hpp"

namespace platform::data {

using component::Operation;
using component::Variant;

DbConnection::DbConnection(Component* owner, EngineKind kind) : Component(owner), kind_(kind) {}

DbConnection::~DbConnection() {
  // Closing: the back-end goes with the connection; data sets forget it
  // through their free notifications.
  backend_.reset();
}

Backend& DbConnection::Engine() {
  // NewBackend uses whatever factory is current at first use; a later factory change does not
  // reach this connection.
  if (!backend_) backend_ = NewBackend();
  return *backend_;
}

void DbConnection::RecordError(Component& sender, const DatabaseError& e) {
  lastErrorCode_ = e.NativeError();
  lastErrorState_ = e.SqlState();
  lastErrorMessage_ = e.what();
  lastErrorLost_ = e.ConnectionLost();
  // The last-error fields are set for every kind, and before OnError, so a handler can read them.
  if (kind_ != EngineKind::Ado && OnError) {
    bool fail = true;
    OnError(sender, e, fail);
  }
}

void DbConnection::SetConnected(bool on) {
  if (on == Connected()) return;
  if (on) {
    if (BeforeConnect) BeforeConnect(*this);
    try {
      if (driverSettings.empty()) {
        Engine().Connect(connectString_);
      } else {
        // driverSettings is joined with one ";" only when needed: "DSN=x" and "A=1" give
        // "DSN=x;A=1", and "DSN=x;" gives the same.
        const bool separated = connectString_.empty() || connectString_.back() == ';';
        Engine().Connect(connectString_ + (separated ? "" : ";") + driverSettings);
      }
      if (SessionStart) StartSession();
    } catch (const DatabaseError& e) {
      RecordError(*this, e);
      if (kind_ == EngineKind::Ado && OnConnectComplete) OnConnectComplete(*this, &e);
      throw;
    }
    // Cleared only after a full connect, session setup included.
    lastErrorLost_ = false;
    if (kind_ == EngineKind::Ado && OnConnectComplete) OnConnectComplete(*this, nullptr);
    Trace(*this, "connect", TraceFlag::tfConnect);
    if (AfterConnect) AfterConnect(*this);
  } else {
    if (BeforeDisconnect) BeforeDisconnect(*this);
    // Attached data sets close before the back-end disconnects, since a cursor's Fetch raises once
    // the back-end has disconnected.
    for (Component* c : dataSets_)
      if (auto* ds = dynamic_cast<DbDataSet*>(c)) ds->Close();
    Engine().Disconnect();
    if (AfterDisconnect) AfterDisconnect(*this);
  }
}

void DbConnection::StartSession() {
  try {
    SessionStart(Engine());
  } catch (...) {
    try {
      Engine().Disconnect();
    } catch (const DatabaseError&) {
      // The session is given up either way; its own failure is the one told.
    }
    throw;
  }
}

void DbConnection::StartTransaction() {
  Open();
  Engine().StartTransaction();
}
void DbConnection::Commit() {
  try {
    Engine().Commit();
  } catch (const DatabaseError& e) {
    RecordError(*this, e);
    if (kind_ == EngineKind::Ado && OnCommitComplete) OnCommitComplete(*this, &e);
    throw;
  }
  if (kind_ == EngineKind::Ado && OnCommitComplete) OnCommitComplete(*this, nullptr);
}
void DbConnection::Rollback() {
  // Engine() is not called, so rolling back without a back-end creates none and does nothing.
  if (backend_) backend_->Rollback();
}

template <class Work>
auto DbConnection::Execute(Component& issuer, Component* command, const std::string& sql, Work&& work) {
  Open();
  std::string text = sql;
  if (kind_ == EngineKind::Ado && OnWillExecute) {
    // A command is looked up by its text only when the caller gave none and MatchMissingCommand
    // asks for it.
    if (!command && MatchMissingCommand && MatchMissingCommand()) command = FindCommandFor(text);
    OnWillExecute(*this, text, command);
  }
  Trace(issuer, text, TraceFlag::tfQExecute);
  try {
    auto result = work(text);
    if (kind_ == EngineKind::Ado && OnExecuteComplete) OnExecuteComplete(*this, nullptr, command, text);
    return result;
  } catch (const DatabaseError& e) {
    RecordError(issuer, e);
    if (kind_ == EngineKind::Ado && OnExecuteComplete) OnExecuteComplete(*this, &e, command, text);
    Trace(issuer, e.what(), TraceFlag::tfError);
    throw;
  }
}

std::vector<ResultSet> DbConnection::Run(Component& issuer, Component* command, const std::string& sql,
                                         const std::vector<Variant>& values) {
  return Execute(issuer, command, sql, [&](const std::string& text) { return Engine().Run(text, values); });
}

std::unique_ptr<RowCursor> DbConnection::OpenCursor(Component& issuer, const std::string& sql,
                                                    const std::vector<Variant>& values) {
  return Execute(issuer, nullptr, sql,
                 [&](const std::string& text) { return Engine().OpenCursor(text, values, serverCursorBlock); });
}

bool DbConnection::Fetch(Component& issuer, RowCursor& cursor, std::vector<Variant>& row) {
  try {
    // A failed fetch gets the same error recording and trace as Execute, but no completion event.
    return cursor.Fetch(row);
  } catch (const DatabaseError& e) {
    RecordError(issuer, e);
    Trace(issuer, e.what(), TraceFlag::tfError);
    throw;
  }
}

Component* DbConnection::FindCommandFor(std::string_view statement) const {
  // Text after an embedded NUL is ignored on both sides of the comparison.
  const std::string_view text = statement.substr(0, statement.find('\0'));
  for (Component* c : dataSets_)
    if (auto* cmd = dynamic_cast<DbCommand*>(c)) {
      // With paramCheck the command's text is compared after ParseSql; commands are searched
      // before other data sets, and the first match wins.
      const std::string own = cmd->paramCheck ? ParseSql(cmd->SQL().Text()).text : cmd->SQL().Text();
      if (SameText(std::string_view(own).substr(0, own.find('\0')), text)) return cmd;
    }
  for (Component* c : dataSets_)
    if (auto* ds = dynamic_cast<DbDataSet*>(c)) {
      const std::string own = ds->PreparedText();
      if (SameText(std::string_view(own).substr(0, own.find('\0')), text)) return ds;
    }
  return nullptr;
}

void DbConnection::Attach(Component& c) {
  if (std::find(dataSets_.begin(), dataSets_.end(), &c) == dataSets_.end()) {
    dataSets_.push_back(&c);
    // FreeNotification makes the component's destruction reach Notification, which erases it from
    // dataSets_.
    FreeNotification(c);
  }
}
void DbConnection::Detach(Component& c) { std::erase(dataSets_, &c); }

void DbConnection::AddMonitor(DbMonitor& m) {
  if (std::find(monitors_.begin(), monitors_.end(), &m) == monitors_.end()) monitors_.push_back(&m);
  FreeNotification(m);
}
void DbConnection::RemoveMonitor(DbMonitor& m) { std::erase(monitors_, &m); }

void DbConnection::Trace(Component& sender, const std::string& text, TraceFlag flag) {
  if (kind_ == EngineKind::Ado) return;  // the generic kind has no engine monitor
  // Indexing re-reads the size on each pass, so a handler that adds a monitor cannot invalidate
  // the loop.
  for (std::size_t i = 0; i < monitors_.size(); ++i)
    if (monitors_[i]->OnSQL) monitors_[i]->OnSQL(sender, text, flag);
}

void DbConnection::Notification(Component& c, Operation op) {
  Component::Notification(c, op);
  if (op == Operation::Remove) {
    std::erase(dataSets_, &c);
    std::erase_if(monitors_, [&](DbMonitor* m) { return static_cast<Component*>(m) == &c; });
  }
}

DbMonitor::~DbMonitor() {
  // While the connection is being destroyed its lists are not touched.
  if (connection_ && !connection_->Destroying()) connection_->RemoveMonitor(*this);
}

void DbMonitor::SetConnection(DbConnection* c) {
  if (c == connection_) return;
  if (connection_) {
    connection_->RemoveMonitor(*this);
    RemoveFreeNotification(*connection_);
  }
  connection_ = c;
  if (c) c->AddMonitor(*this);
}

void DbMonitor::Notification(Component& c, Operation op) {
  Component::Notification(c, op);
  // The monitor forgets a freed connection, so its destructor does not call into it.
  if (op == Operation::Remove && &c == connection_) connection_ = nullptr;
}

}  // namespace platform::data
