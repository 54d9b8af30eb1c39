#pragma once
// Components that point at a data set by reference: a data source (what
// detail queries and screens follow) and a dataset provider (what a client
// dataset reads). Both only hold the link; the data set does not own them.

#include "platform/component/Component.hpp"
#include "platform/data/Backend.hpp"

namespace platform::data {

class DbDataSet;

class DataSetLink : public component::Component {
 public:
  using Component::Component;
  [[nodiscard]] DbDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(DbDataSet* ds);

 protected:
  void Notification(Component& c, component::Operation op) override;

 private:
  DbDataSet* dataSet_ = nullptr;
};

class DataSource : public DataSetLink {
 public:
  using DataSetLink::DataSetLink;
};

class DataSetProvider : public DataSetLink {
 public:
  using DataSetLink::DataSetLink;
  // The data packet of its data set: every column and row of the result it
  // holds, opened first when it is closed (and closed again after). DataError
  // "Falta o provedor de dados ou o pacote de dados" without a data set,
  // kDataSetUnidirecional for one that reads forward only.
  [[nodiscard]] ResultSet Data();
};

}  // namespace platform::data
