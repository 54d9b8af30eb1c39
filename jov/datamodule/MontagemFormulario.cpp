/*
 * Builds the components of a data module on a form by name. Add creates a form component, and Link
 * binds a named component to a setter, so a query is tied to the connection named at construction
 * and a store to its query. ComProvedor chains the store-based Consulta with Provedor, which binds
 * to the query's inner data set.
 */
#include "jov/datamodule/MontagemFormulario.hpp"

namespace jov {

using platform::data::ClientDataSet;
using platform::data::DataSetProvider;

TXQuery& MontagemFormulario::Consulta(std::string_view nome, std::string_view texto, Parametros parametros) {
  auto& q = form_.Add<TXQuery>(nome);
  // result dropped: the name and type are all a report parameter is given here
  for (const auto& [p, tipo] : parametros) (void)q.GetParams().Add(p, tipo);
  q.SQL().SetText(texto);
  form_.Link<TXConnection>(conexao_, [&q](TXConnection* c) { q.SetConnection(c); });
  return q;
}

TXQuery& MontagemFormulario::Consulta(std::string_view nome, std::string_view store, const Textos& t,
                                      Parametros parametros, TXSqlStorage** guardado) {
  // The query starts with an empty text; the store writes the text for its server kind when it
  // links. `t.postgresql` fills the OTHER slot.
  TXQuery& q = Consulta(nome, std::string_view(), parametros);
  auto& s = form_.Add<TXSqlStorage>(store);
  s.SQLORACLE.SetText(t.oracle);
  s.SQLMSSQL.SetText(t.mssql);
  s.SQLOTHER.SetText(t.postgresql);
  form_.Link<TXQuery>(std::string(nome), [&s](TXQuery* x) { s.SetXQuery(x); });
  if (guardado) *guardado = &s;
  return q;
}

DataSetProvider& MontagemFormulario::Provedor(std::string_view nome, std::string_view consulta) {
  auto& p = form_.Add<DataSetProvider>(nome);
  // "<query>.Query" names the inner data set that TXQuery creates under the name "Query".
  form_.Link<platform::data::DbDataSet>(std::string(consulta) + ".Query",
                                        [&p](platform::data::DbDataSet* d) { p.SetDataSet(d); });
  return p;
}

ClientDataSet& MontagemFormulario::Tabela(std::string_view nome) { return form_.Add<ClientDataSet>(nome); }

ConsultaComProvedor MontagemFormulario::ComProvedor(std::string_view nome, std::string_view store,
                                                    std::string_view provedor, const Textos& t,
                                                    Parametros parametros) {
  ConsultaComProvedor c;
  // `c.store` is filled through the out pointer, before the provider is added.
  c.consulta = &Consulta(nome, store, t, parametros, &c.store);
  c.provedor = &Provedor(provedor, nome);
  return c;
}

}  // namespace jov
