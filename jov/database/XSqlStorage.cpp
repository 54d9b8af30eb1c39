/*
 * Keeps one statement per server kind and writes the matching one into a linked query or command.
 * TipoServidor reduces a data set's type, or its connection's type, to "ORACLE", "MSSQL" or
 * "OTHER", and DoTipo picks the matching list. The setters apply the text on linking, except while
 * designing. Dispatch rewrites all four links on message 1025, and Notification drops a link whose
 * component is removed.
 */
#include "jov/database/XSqlStorage.hpp"

namespace jov {

using platform::component::Operation;
using platform::component::StringList;

std::string_view TipoServidor(const TXDataSet& ds) {
  // A connection's type wins over the data set's own. The CR and ADO variants of one server give
  // the same kind.
  const TXDBType t = ds.Connection() ? ds.Connection()->ServerType() : ds.Type();
  switch (t) {
    case TXDBType::xdtCR_Oracle:
    case TXDBType::xdtADO_Oracle: return "ORACLE";
    case TXDBType::xdtCR_MSSQL:
    case TXDBType::xdtADO_MSSQL: return "MSSQL";
    case TXDBType::xdtODBC_PostgreSQL: return "OTHER";
  }
  return "OTHER";
}

namespace {
// Any kind other than "ORACLE" or "MSSQL" gets the `other` texts.
[[nodiscard]] const StringList& DoTipo(std::string_view tipo, const StringList& ora, const StringList& ms, const StringList& other) {
  if (tipo == "ORACLE") return ora;
  if (tipo == "MSSQL") return ms;
  return other;
}
}  // namespace

TXSqlStorage::TXSqlStorage(Component* owner) : Component(owner) {}
TXSqlStorage::~TXSqlStorage() = default;

void TXSqlStorage::Link(Component* old, Component* now) {
  // The old component keeps its notification while it still fills another slot, for example the
  // same command set as both insert and update. The new value is already in its slot before this
  // call, so it is not counted as the old one.
  if (old && old != query_ && old != insert_ && old != update_ && old != delete_) RemoveFreeNotification(*old);
  if (now) FreeNotification(*now);
}

void TXSqlStorage::ApplyQuery() {
  // The query gets the whole list through Assign; commands only get its text through SetText.
  if (query_) query_->SQL().Assign(DoTipo(TipoServidor(*query_), SQLORACLE, SQLMSSQL, SQLOTHER));
}

void TXSqlStorage::ApplyCommand(TXCommand& c, const StringList& ora, const StringList& ms, const StringList& other) {
  c.SQL().SetText(DoTipo(TipoServidor(c), ora, ms, other).Text());
}

void TXSqlStorage::SetXQuery(TXQuery* q) {
  if (q == query_) return;
  TXQuery* old = query_;
  query_ = q;
  Link(old, q);
  if (q && !Designing()) ApplyQuery();
}

void TXSqlStorage::SetCommand(TXCommand*& link, TXCommand* c, const StringList& ora, const StringList& ms,
                              const StringList& other) {
  if (c == link) return;
  TXCommand* old = link;
  link = c;
  Link(old, c);
  if (c && !Designing()) ApplyCommand(*c, ora, ms, other);
}

void TXSqlStorage::Dispatch(int message) {
  // Order on re-apply: query, then delete, update and insert, each only if linked.
  if (message != kMensagemReaplicar) return;
  ApplyQuery();
  if (delete_) ApplyCommand(*delete_, DeleteCmdORA, DeleteCmdMSSQL, DeleteCmdOTHER);
  if (update_) ApplyCommand(*update_, UpdateCmdORA, UpdateCmdMSSQL, UpdateCmdOTHER);
  if (insert_) ApplyCommand(*insert_, InsertCmdORA, InsertCmdMSSQL, InsertCmdOTHER);
}

void TXSqlStorage::Notification(Component& c, Operation op) {
  Component::Notification(c, op);
  if (op != Operation::Remove) return;
  if (static_cast<Component*>(query_) == &c) query_ = nullptr;
  if (static_cast<Component*>(insert_) == &c) insert_ = nullptr;
  if (static_cast<Component*>(update_) == &c) update_ = nullptr;
  if (static_cast<Component*>(delete_) == &c) delete_ = nullptr;
}

}  // namespace jov
