// TXQuery: a statement that returns rows, through the inner data set "Query".
#include <algorithm>

#include "jov/database/XDb.hpp"
#include "platform/data/SqlText.hpp"

namespace jov {

using platform::component::Create;
using platform::component::Variant;
using platform::data::DataSetLink;
using platform::data::DbDataSet;
using platform::data::EngineKind;

namespace {

using E = DataSetEvent;

// The events every engine forwards, and those only some have.
constexpr DataSetEvent kEveryEngine[] = {
    E::AfterCancel, E::AfterClose, E::AfterDelete, E::AfterEdit, E::AfterInsert, E::AfterOpen, E::AfterPost,
    E::AfterRefresh, E::AfterScroll, E::BeforeCancel, E::BeforeClose, E::BeforeDelete, E::BeforeEdit,
    E::BeforeInsert, E::BeforePost, E::BeforeRefresh, E::BeforeScroll, E::OnCalcFields, E::OnDeleteError,
    E::OnEditError, E::OnFilterRecord, E::OnNewRecord, E::OnPostError,
};
constexpr DataSetEvent kDevartEngines[] = {E::AfterExecute, E::AfterFetch, E::BeforeFetch, E::OnUpdateError, E::OnUpdateRecord};
constexpr DataSetEvent kOracleEngine[] = {E::AfterUpdateExecute, E::BeforeUpdateExecute};

}  // namespace

// The handler makes every edit of the statement list go through SqlChanged. An inner data set of
// `type_` is then built at once, so `inner_` is set from construction on unless the component is
// being read.
TXQuery::TXQuery(Component* owner) : TXDataSet(owner) {
  sql_.OnChange = [this](platform::component::StringList&) { SqlChanged(); };
  CreateInner(type_);
}

// This drops the free notifications taken by SetDataSource and SetProvider, so the source and
// provider no longer report their removal to a destroyed query.
TXQuery::~TXQuery() {
  if (dataSource_) RemoveFreeNotification(*dataSource_);
  if (provider_) RemoveFreeNotification(*provider_);
}

// This returns without change while reading, or when an inner of the requested type already
// exists. Otherwise it replaces the inner data set and moves to the new one the links and
// persistent fields that pointed at the old one.
void TXQuery::CreateInner(TXDBType type) {
  if (Reading() || (type == type_ && inner_)) return;
  // What points at the current inner data set follows it to the new one.
  DataSetLink* source = dataSource_;
  DataSetLink* provider = provider_;
  std::vector<Field*> fields;
  if (inner_) {
    if (Component* owner = Owner())
      for (std::size_t i = 0; i < owner->ComponentCount(); ++i) {
        auto* link = dynamic_cast<DataSetLink*>(&owner->Components(i));
        if (!link || link->DataSet() != inner_) continue;
        if (!source && dynamic_cast<platform::data::DataSource*>(link)) source = link;
        if (!provider && dynamic_cast<platform::data::DataSetProvider*>(link)) provider = link;
      }
    // The links are detached before the delete, so none of them is left pointing at the freed data
    // set.
    if (source) source->SetDataSet(nullptr);
    if (provider) provider->SetDataSet(nullptr);
    // Persistent fields belong to this query; default ones go with the inner.
    for (Field* f : std::vector<Field*>(inner_->FieldList()))
      if (f->Owner() != inner_) {
        fields.push_back(f);
        f->SetDataSet(nullptr);
      }
    delete inner_;
    inner_ = nullptr;
  }
  // The new inner is created with this query as owner, so `old->Owner()` in SetDataSource and
  // SetProvider finds this TXQuery. The name "Query" is what MontagemFormulario::Provedor binds to
  // as "<query>.Query".
  auto& q = Create<DbDataSet>(*this, EngineOf(type));
  q.SetName("Query");
  // These are defaults per engine: Oracle commits automatically, keeps statements prepared and
  // fetches every row. MSSQL prepares automatically and fetches every row. Every other type turns
  // BCD off.
  switch (type) {
    case TXDBType::xdtCR_Oracle:
      q.autoCommit = true;
      q.requiredFields = false;
      q.keepPrepared = true;
      q.fetchAll = true;
      break;
    case TXDBType::xdtCR_MSSQL:
      q.autoPrepare = true;
      q.fetchAll = true;
      break;
    default:
      q.enableBCD = false;
      q.nameFailedReads = true;
      break;
  }
  // Parameters are synchronized before the engine builds its field definitions, so those
  // definitions are built with the query's current values.
  q.BeforeInitFieldDefs = [this] { SynchronizeParams(); };
  inner_ = &q;
  type_ = type;
  // The links are attached again only after `inner_` and `type_` point at the new set.
  if (source) source->SetDataSet(inner_);
  if (provider) provider->SetDataSet(inner_);
  inner_->masterSource = masterSource_;
  for (Field* f : fields) f->SetDataSet(inner_);
}

// Unlike CreateInner, nothing is detached or carried over before the delete.
void TXQuery::FreeInner() {
  delete inner_;
  inner_ = nullptr;
}

// This pushes every stored property into the inner data set, and does nothing while reading. For
// example, if the connection reports xdtCR_MSSQL while `type_` is xdtCR_Oracle, the inner is first
// rebuilt for MSSQL.
void TXQuery::ApplyInner() {
  if (Reading()) return;
  if (connection_ && connection_->ServerType() != type_) CreateInner(connection_->ServerType());
  if (!inner_) CreateInner(type_);
  DbDataSet& q = *inner_;
  q.SetConnection(connection_ ? &connection_->Inner() : nullptr);
  q.filter = filter_;
  q.filtered = filtered_;
  q.indexFieldNames = indexFieldNames_;
  q.masterFields.clear();
  if (IsDevart(type_)) q.masterSource = masterSource_;
  q.paramCheck = paramCheck_;
  q.GetParams() = params_;
  q.readOnly = readOnly_;
  // The handler is removed before Assign, so copying the statement neither closes the set nor
  // refreshes the parameters a second time. After that, later edits on the inner close an active
  // set and refresh its parameters.
  q.SQL().OnChange = nullptr;
  q.SQL().Assign(sql_);
  q.RefreshParams();
  q.SQL().OnChange = [&q](platform::component::StringList&) {
    if (q.Active()) q.Close();
    q.RefreshParams();
  };
  q.uniDirectional = uniDirectional_;
  // Devart engines take `cachedUpdates`; the others take `cursorLocation` instead.
  if (IsDevart(type_)) q.cachedUpdates = cachedUpdates_;
  else q.cursorLocation = cursorLocation_;
  // Events, passed on with the inner data set as sender.
  q.events = {};
  auto hook = [&](DataSetEvent e) {
    const auto i = static_cast<std::size_t>(e);
    if (events[i]) q.events[i] = [this, i](Component& sender) { if (events[i]) events[i](sender); };
  };
  for (DataSetEvent e : kEveryEngine) hook(e);
  if (IsDevart(type_)) for (DataSetEvent e : kDevartEngines) hook(e);
  if (type_ == TXDBType::xdtCR_Oracle) for (DataSetEvent e : kOracleEngine) hook(e);
  // BeforeOpen is always hooked, whatever the engine. It runs the user's handler and then
  // SynchronizeParams, so every open sends the current parameter values.
  q.events[static_cast<std::size_t>(E::BeforeOpen)] = [this](Component& sender) {
    if (const auto& h = events[static_cast<std::size_t>(E::BeforeOpen)]) h(sender);
    SynchronizeParams();
  };
  // The inner is toggled only when its state differs from the stored `active_`.
  if (active_ != q.Active()) q.SetActive(active_);
}

void TXQuery::Loaded() {
  TXDataSet::Loaded();
  ApplyInner();
  // As the designer keeps the form's parameters in step with its statement:
  // the statement's parameters the form did not list are there, unassigned.
  if (inner_) AddMissingParams(params_, inner_->GetParams());
  // `activeFromForm_` is what SetActive recorded while loading. It is cleared before opening, so
  // the open happens once.
  if (activeFromForm_) {
    activeFromForm_ = false;
    SetActive(true);  // raised at run time; a designer would show it
  }
}

void TXQuery::SqlChanged() {
  if (inner_) inner_->SQL().Assign(sql_);
  // While loading, the parameters are left alone; Loaded reconciles them after ApplyInner.
  if (!Loading()) SynchronizeParams();
}

void TXQuery::SynchronizeParams() {
  if (!inner_) return;
  DbDataSet& q = *inner_;
  // 1. The statement, so that the engine reads its parameters anew.
  switch (type_) {
    case TXDBType::xdtCR_Oracle:
      if (q.SQL().Text() != sql_.Text()) q.SQL().Assign(sql_);
      break;
    case TXDBType::xdtCR_MSSQL:
      q.SQL().Clear();
      q.SQL().Assign(sql_);
      break;
    default:
      if (!q.masterSource) {
        q.SQL().Clear();
        q.SQL().Assign(sql_);
      }
      break;
  }
  // 2. Own values to the engine's parameters; own ones the statement does
  // not use are dropped.
  Params& engine = q.GetParams();
  // `i` advances only past a kept parameter, because Delete shifts the next one into `i`. Example:
  // own A, B, C against engine A, C. A is transferred and `i` becomes 1. B is deleted, so C moves
  // to 1 and is transferred. An own parameter whose name matches several engine entries is
  // transferred to each of them.
  for (std::size_t i = 0; i < params_.Count();) {
    bool found = false;
    for (std::size_t k = 0; k < engine.Count(); ++k)
      if (platform::data::SameText(engine[k].name, params_[i].name)) {
        TransferParam(params_[i], engine[k], type_, connection_, *this);
        found = true;
      }
    if (found) ++i;
    else params_.Delete(i);
  }
  // 3. The statement's parameters the query lacked.
  AddMissingParams(params_, engine);
}

void TXQuery::CheckLinks() {
  // Without this, a source or provider that was pointed elsewhere would stay in `dataSource_` or
  // `provider_`, and CreateInner would move it back.
  if (Loading() || !inner_) return;
  if (dataSource_ && dataSource_->DataSet() != inner_) {
    RemoveFreeNotification(*dataSource_);
    dataSource_ = nullptr;
  }
  if (provider_ && provider_->DataSet() != inner_) {
    RemoveFreeNotification(*provider_);
    provider_ = nullptr;
  }
}

bool TXQuery::Active() const { return inner_ ? inner_->Active() : active_; }

// While loading, only the wish is recorded, for Loaded to replay. Otherwise the flag is stored,
// stale links are forgotten, and the inner is switched.
void TXQuery::SetActive(bool on) {
  if (Loading()) {
    activeFromForm_ = on;
    return;
  }
  active_ = on;
  if (!inner_) return;
  CheckLinks();
  inner_->SetActive(on);
}

void TXQuery::Open() { SetActive(true); }
void TXQuery::Close() { SetActive(false); }

// Each getter reads the inner when the current engine holds that property there, and the stored
// field otherwise. Each setter always stores the value, so ApplyInner can give it to a rebuilt
// inner.
bool TXQuery::CachedUpdates() const { return (inner_ && IsDevart(type_)) ? inner_->cachedUpdates : cachedUpdates_; }
void TXQuery::SetCachedUpdates(bool on) {
  cachedUpdates_ = on;
  if (inner_ && IsDevart(type_)) inner_->cachedUpdates = on;
}
std::string TXQuery::Filter() const { return inner_ ? inner_->filter : filter_; }
void TXQuery::SetFilter(std::string_view f) {
  filter_ = std::string(f);
  if (inner_) inner_->filter = filter_;
}
bool TXQuery::Filtered() const { return inner_ ? inner_->filtered : filtered_; }
void TXQuery::SetFiltered(bool on) {
  filtered_ = on;
  if (inner_) inner_->filtered = on;
}
std::string TXQuery::IndexFieldNames() const {
  return (inner_ && IsDevart(type_)) ? inner_->indexFieldNames : indexFieldNames_;
}
void TXQuery::SetIndexFieldNames(std::string_view names) {
  indexFieldNames_ = std::string(names);
  if (inner_ && IsDevart(type_)) inner_->indexFieldNames = indexFieldNames_;  // ADO takes it at the next ApplyInner
}
Component* TXQuery::MasterSource() const { return inner_ ? inner_->masterSource : masterSource_; }
void TXQuery::SetMasterSource(platform::data::DataSource* ds) {
  masterSource_ = ds;
  if (inner_) inner_->masterSource = ds;
}
bool TXQuery::ParamCheck() const { return inner_ ? inner_->paramCheck : paramCheck_; }
void TXQuery::SetParamCheck(bool on) {
  paramCheck_ = on;
  if (inner_) inner_->paramCheck = on;
}
bool TXQuery::ReadOnly() const { return inner_ ? inner_->readOnly : readOnly_; }
void TXQuery::SetReadOnly(bool on) {
  readOnly_ = on;
  if (inner_) inner_->readOnly = on;
}
platform::component::StringList& TXQuery::SQL() { return sql_; }
bool TXQuery::UniDirectional() const { return inner_ ? inner_->uniDirectional : uniDirectional_; }
void TXQuery::SetUniDirectional(bool on) {
  uniDirectional_ = on;
  if (inner_) inner_->uniDirectional = on;
}
CursorLocation TXQuery::GetCursorLocation() const {
  // The cursor location is held by the inner only for engines that are not Devart, which is the
  // opposite of `cachedUpdates` and `indexFieldNames`.
  return (inner_ && !IsDevart(type_)) ? inner_->cursorLocation : cursorLocation_;
}
void TXQuery::SetCursorLocation(CursorLocation c) {
  cursorLocation_ = c;
  if (inner_ && !IsDevart(type_)) inner_->cursorLocation = c;
}

void TXQuery::SetDataSource(platform::data::DataSource* ds) {
  if (dataSource_) RemoveFreeNotification(*dataSource_);
  dataSource_ = ds;
  if (!ds) return;
  FreeNotification(*ds);
  // A source that served another TXQuery's inner is taken from that query, so at most one TXQuery
  // holds it as `dataSource_`.
  if (DbDataSet* old = ds->DataSet(); old && old != inner_)
    if (auto* other = dynamic_cast<TXQuery*>(old->Owner()); other && other->dataSource_ == ds) {
      other->RemoveFreeNotification(*ds);
      other->dataSource_ = nullptr;
    }
  ds->SetDataSet(inner_);
}

void TXQuery::SetProvider(platform::data::DataSetProvider* p) {
  if (provider_) RemoveFreeNotification(*provider_);
  provider_ = p;
  if (!p) return;
  FreeNotification(*p);
  if (DbDataSet* old = p->DataSet(); old && old != inner_)
    if (auto* other = dynamic_cast<TXQuery*>(old->Owner()); other && other->provider_ == p) {
      other->RemoveFreeNotification(*p);
      other->provider_ = nullptr;
    }
  p->SetDataSet(inner_);
}

// On removal, every pointer to the removed component is cleared, `inner_` included. After that,
// accessors fall back to the stored fields.
void TXQuery::Notification(Component& c, platform::component::Operation op) {
  TXDataSet::Notification(c, op);
  if (op != platform::component::Operation::Remove) return;
  if (static_cast<Component*>(dataSource_) == &c) dataSource_ = nullptr;
  if (static_cast<Component*>(provider_) == &c) provider_ = nullptr;
  if (static_cast<Component*>(masterSource_) == &c) masterSource_ = nullptr;
  if (static_cast<Component*>(inner_) == &c) inner_ = nullptr;
}

// Without an inner, the query reports itself as not empty.
bool TXQuery::IsEmpty() const { return inner_ ? inner_->IsEmpty() : false; }

Field* TXQuery::FieldByName(std::string_view name) const { return inner_ ? &inner_->FieldByName(name) : nullptr; }

bool TXQuery::Locate(std::string_view keyFields, const std::vector<Variant>& values, bool caseInsensitive, bool partialKey) {
  if (!inner_) return false;
  // Non-Devart engines with a server cursor are switched to a client cursor, and reopened when
  // they were open. The cursor location then stays clUseClient.
  if (!IsDevart(type_) && GetCursorLocation() == CursorLocation::clUseServer) {
    const bool wasActive = inner_->Active();
    inner_->Close();
    SetCursorLocation(CursorLocation::clUseClient);
    if (wasActive) inner_->Open();
  }
  return inner_->Locate(keyFields, values, caseInsensitive, partialKey);
}

}  // namespace jov
