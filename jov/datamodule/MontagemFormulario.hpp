#pragma once
// Putting a data module's queries together on a form being built: a query
// with its parameters on the module's connection, the SQL store that gives
// its text by the server's kind, the provider that hands its result to a
// client dataset, and the client dataset itself. Every component belongs to
// the form; this keeps only the form and the connection's name.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "jov/database/XDb.hpp"
#include "jov/database/XSqlStorage.hpp"
#include "platform/component/FormBuilder.hpp"
#include "platform/data/ClientDataSet.hpp"
#include "platform/data/DataLink.hpp"

namespace jov {

// A query of the form whose result a client dataset reads.
struct ConsultaComProvedor {
  TXQuery* consulta = nullptr;
  TXSqlStorage* store = nullptr;  // none for a query that runs one text everywhere
  platform::data::DataSetProvider* provedor = nullptr;
};

class MontagemFormulario {
 public:
  using Parametros = std::initializer_list<std::pair<const char*, platform::data::FieldType>>;
  // The texts of a query: one for every server, or one per kind in its store.
  struct Textos {
    std::string_view oracle, mssql, postgresql;
  };

  // `conexao` names a connection component of the same form.
  MontagemFormulario(platform::component::FormBuilder& form, std::string_view conexao)
      : form_(form), conexao_(conexao) {}

  // A query that runs the one text on every server.
  [[nodiscard]] TXQuery& Consulta(std::string_view nome, std::string_view texto, Parametros parametros);
  // A query whose text the store gives by the server's kind.
  [[nodiscard]] TXQuery& Consulta(std::string_view nome, std::string_view store, const Textos& t, Parametros parametros,
                    TXSqlStorage** guardado = nullptr);
  // The provider of the named query's result.
  [[nodiscard]] platform::data::DataSetProvider& Provedor(std::string_view nome, std::string_view consulta);
  [[nodiscard]] platform::data::ClientDataSet& Tabela(std::string_view nome);
  // A query with its store and provider.
  [[nodiscard]] ConsultaComProvedor ComProvedor(std::string_view nome, std::string_view store, std::string_view provedor,
                                  const Textos& t, Parametros parametros);

 private:
  platform::component::FormBuilder& form_;
  std::string conexao_;
};

}  // namespace jov
