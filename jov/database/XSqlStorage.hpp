#pragma once
// TXSqlStorage: one statement per kind of server for a query and its
// insert, update and delete commands. Linking a query or command writes the
// text of that component's server kind into it; the message 1025 writes all
// four again (after the engine type changed).

#include <string_view>

#include "jov/database/XDb.hpp"
#include "platform/component/StringList.hpp"

namespace jov {

// The first user message number: re-apply the texts.
inline constexpr int kMensagemReaplicar = 1025;

// "ORACLE", "MSSQL" or "OTHER": the connection's type when there is one,
// else the data set's own. PostgreSQL takes the "OTHER" texts.
[[nodiscard]] std::string_view TipoServidor(const TXDataSet& ds);

class TXSqlStorage : public Component {
 public:
  explicit TXSqlStorage(Component* owner);
  ~TXSqlStorage() override;

  [[nodiscard]] TXQuery* XQuery() const { return query_; }
  [[nodiscard]] TXCommand* XCmdInsert() const { return insert_; }
  [[nodiscard]] TXCommand* XCmdUpdate() const { return update_; }
  [[nodiscard]] TXCommand* XCmdDelete() const { return delete_; }
  void SetXQuery(TXQuery* q);
  void SetXCmdInsert(TXCommand* c) { SetCommand(insert_, c, InsertCmdORA, InsertCmdMSSQL, InsertCmdOTHER); }
  void SetXCmdUpdate(TXCommand* c) { SetCommand(update_, c, UpdateCmdORA, UpdateCmdMSSQL, UpdateCmdOTHER); }
  void SetXCmdDelete(TXCommand* c) { SetCommand(delete_, c, DeleteCmdORA, DeleteCmdMSSQL, DeleteCmdOTHER); }

  platform::component::StringList SQLORACLE, InsertCmdORA, UpdateCmdORA, DeleteCmdORA;
  platform::component::StringList SQLMSSQL, InsertCmdMSSQL, UpdateCmdMSSQL, DeleteCmdMSSQL;
  platform::component::StringList SQLOTHER, InsertCmdOTHER, UpdateCmdOTHER, DeleteCmdOTHER;

  // A component message; 1025 re-applies the texts, others are ignored.
  void Dispatch(int message);

 protected:
  void Notification(Component& c, platform::component::Operation op) override;

 private:
  void Link(Component* old, Component* now);
  void SetCommand(TXCommand*& link, TXCommand* c, const platform::component::StringList& ora,
                  const platform::component::StringList& ms, const platform::component::StringList& other);
  static void ApplyCommand(TXCommand& c, const platform::component::StringList& ora,
                           const platform::component::StringList& ms, const platform::component::StringList& other);
  void ApplyQuery();
  TXQuery* query_ = nullptr;
  TXCommand* insert_ = nullptr;
  TXCommand* update_ = nullptr;
  TXCommand* delete_ = nullptr;
};

}  // namespace jov
