/*
 * Keeps a link's data set pointer tied to that data set's lifetime through free notifications, and
 * builds a provider's data packet from the first result its data set holds, opening the set only
 * for the read when it was closed.
 */
#include "platform/data/DataLink.hpp"

#include "platform/data/Engine.hpp"

namespace platform::data {

void DataSetLink::SetDataSet(DbDataSet* ds) {
  if (ds == dataSet_) return;
  // The old data set stops notifying this link before the pointer moves, so its later removal
  // cannot clear the new one.
  if (dataSet_) RemoveFreeNotification(*dataSet_);
  dataSet_ = ds;
  if (ds) FreeNotification(*ds);
}

void DataSetLink::Notification(Component& c, component::Operation op) {
  Component::Notification(c, op);
  // Once the linked data set is removed, DataSet() returns nullptr instead of a dangling pointer.
  if (op == component::Operation::Remove && static_cast<Component*>(dataSet_) == &c) dataSet_ = nullptr;
}

ResultSet DataSetProvider::Data() {
  DbDataSet* ds = DataSet();
  if (!ds) throw DataError("Falta o provedor de dados ou o pacote de dados");
  // A data set read forward only holds no rows to hand over.
  if (ds->uniDirectional) throw DataError(std::string(kDataSetUnidirecional));
  const bool opened = !ds->Active();
  if (opened) ds->Open();
  ResultSet packet = ds->ResultCount() ? ds->Result(0) : ResultSet{};
  if (opened) ds->Close();
  return packet;
}

}  // namespace platform::data
