/*
 * Builds the registration form's data components on a form builder and stores pointers to them in
 * a FormularioRegistroPaf. A Montagem helper adds each query with its typed parameters and links
 * it by name to the connection. Where the SQL depends on the server, it also adds a storage
 * component that holds the Oracle, SQL Server and other-server texts and is linked back to the
 * query. Providers are linked to a query's dataset, and client datasets are added with nothing
 * linked. AdicionarFormularioRegistroPaf runs the helper over the stock-date, record and
 * product-list components in that order.
 */
#include "jov/FormularioRegistroPaf.hpp"

#include <initializer_list>
#include <string>
#include <utility>

#include "jov/SqlProdutos.hpp"
#include "jov/SqlRegistroPaf.hpp"

namespace jov {

namespace {

using platform::component::FormBuilder;
using platform::data::ClientDataSet;
using platform::data::DataSetProvider;
using platform::data::FieldType;

using Parametros = std::initializer_list<std::pair<const char*, FieldType>>;

// The texts of a query: one for every server, or one per kind in its store.
struct Textos {
  // The third text goes into SQLOTHER, so it serves every server that is neither Oracle nor SQL
  // Server.
  std::string_view oracle, mssql, postgresql;
};

// Keeps a reference to the builder, so it must not outlive it. The connection name is copied, so
// the caller's view may end.
class Montagem {
 public:
  Montagem(FormBuilder& form, std::string_view conexao) : form_(form), conexao_(conexao) {}

  // Parameters are added in list order. The connection callback captures q by reference to the
  // component the builder holds.
  TXQuery& Consulta(const char* nome, std::string_view texto, Parametros parametros) {
    auto& q = form_.Add<TXQuery>(nome);
    for (const auto& [p, tipo] : parametros) q.GetParams().Add(p, tipo);
    q.SQL().SetText(texto);
    form_.Link<TXConnection>(conexao_, [&q](TXConnection* c) { q.SetConnection(c); });
    return q;
  }

  // A query whose text the store gives by the server's kind.
  TXQuery& Consulta(const char* nome, const char* store, const Textos& t, Parametros parametros,
                    TXSqlStorage** guardado = nullptr) {
    // The query gets an empty text here, because the storage component supplies it.
    TXQuery& q = Consulta(nome, std::string_view(), parametros);
    auto& s = form_.Add<TXSqlStorage>(store);
    s.SQLORACLE.SetText(t.oracle);
    s.SQLMSSQL.SetText(t.mssql);
    s.SQLOTHER.SetText(t.postgresql);
    // The store finds its query by name, so the query and the link must use the same nome.
    form_.Link<TXQuery>(nome, [&s](TXQuery* x) { s.SetXQuery(x); });
    // guardado is optional. ComProvedor uses it to keep the store in its result.
    if (guardado) *guardado = &s;
    return q;
  }

  DataSetProvider& Provedor(const char* nome, const char* consulta) {
    auto& p = form_.Add<DataSetProvider>(nome);
    // The provider's dataset is looked up as the query's name followed by ".Query", e.g.
    // "adqS3.Query" for consulta "adqS3".
    form_.Link<platform::data::DbDataSet>(std::string(consulta) + ".Query",
                                          [&p](platform::data::DbDataSet* d) { p.SetDataSet(d); });
    return p;
  }

  ClientDataSet& Tabela(const char* nome) { return form_.Add<ClientDataSet>(nome); }

  // The provider gets its own name, but its link uses the query's name, so the query must be added
  // first, as here.
  ConsultaComProvedor ComProvedor(const char* nome, const char* store, const char* provedor, const Textos& t,
                                  Parametros parametros) {
    ConsultaComProvedor c;
    c.consulta = &Consulta(nome, store, t, parametros, &c.store);
    c.provedor = &Provedor(provedor, nome);
    return c;
  }

 private:
  FormBuilder& form_;
  std::string conexao_;
};

constexpr FieldType kTexto = FieldType::String;
constexpr FieldType kData = FieldType::DateTime;

}  // namespace

void AdicionarFormularioRegistroPaf(FormBuilder& form, std::string_view conexao, FormularioRegistroPaf& f) {
  Montagem m(form, conexao);
  // The stock date.
  f.adqMaxDTTurcaixa = &m.Consulta("adqMaxDTTurcaixa", sql::kMaxDTTurcaixa, {});
  f.acmDataEstoque = &form.Add<TXCommand>("acmDataEstoque");
  f.acmDataEstoque->GetParams().Add("P_DATAEST", kData);
  f.acmDataEstoque->SQL().SetText(sql::kDataEstoque);
  // Added by hand because it is a command, not a query. The lambda copies the pointer rather than
  // referring to f.
  form.Link<TXConnection>(std::string(conexao), [c = f.acmDataEstoque](TXConnection* con) { c->SetConnection(con); });

  // The records.
  const Parametros periodo = {{"P_CDFILIAL", kTexto}, {"P_DATA", kData}, {"P_DATAFIM", kData}};
  // The NFCe queries name their dates P_DTINI and P_DTFIM instead of P_DATA and P_DATAFIM.
  const Parametros periodoNFCe = {{"P_CDFILIAL", kTexto}, {"P_DTINI", kData}, {"P_DTFIM", kData}};
  // This list puts the dates first, then the branch and the till, so it differs from periodo in
  // both order and size.
  f.a2NFCe = m.ComProvedor("adqA2NFCe", "assA2NFCe", "dspA2NFCe",
                           {sql::kA2NFCe_ORACLE, sql::kA2NFCe_MSSQL, sql::kA2NFCe_POSTGRESQL},
                           {{"P_DATA", kData}, {"P_DATAFIM", kData}, {"P_CDFILIAL", kTexto}, {"P_CDCAIXA", kTexto}});
  f.produtoBanco = m.ComProvedor("adqProdutoBanco", "assProdutoBanco", "dspProdutoBanco",
                                 {sql::kProdutoBanco_ORACLE, sql::kProdutoBanco_MSSQL, sql::kProdutoBanco_POSTGRESQL},
                                 {{"P_CDFILIAL", kTexto}});
  f.s2Open = m.ComProvedor("adqS2OPEN", "assS2OPEN", "dspS2OPEN",
                           {sql::kS2OPEN_ORACLE, sql::kS2OPEN_MSSQL, sql::kS2OPEN_POSTGRESQL}, periodo);
  f.s3 = m.ComProvedor("adqS3", "assS3", "dspS3", {sql::kS3_ORACLE, sql::kS3_MSSQL, sql::kS3_POSTGRESQL}, periodo);
  f.nfceJ1 = m.ComProvedor("adqNFCeJ1", "assNFCeJ1", "dspNFCeJ1",
                           {sql::kNFCeJ1_ORACLE, sql::kNFCeJ1_MSSQL, sql::kNFCeJ1_POSTGRESQL}, periodoNFCe);
  f.nfceJ2 = m.ComProvedor("adqNFCeJ2", "assNFCeJ2", "dspNFCeJ2",
                           {sql::kNFCeJ2_ORACLE, sql::kNFCeJ2_MSSQL, sql::kNFCeJ2_POSTGRESQL}, periodoNFCe);
  f.cdsA2 = &m.Tabela("cdsA2");
  f.cdsA2aux = &m.Tabela("cdsA2aux");
  f.cdsProdutoEstoque = &m.Tabela("cdsProdutoEstoque");
  f.cdsNfceJ1 = &m.Tabela("cdsNfceJ1");
  f.cdsNfceJ2 = &m.Tabela("cdsNfceJ2");

  // The product list.
  const Parametros filial = {{"P_CDFILIAL", kTexto}};
  const Parametros catalogo = {{"P_CDFILIAL", kTexto}, {"P_CDSEGMER", kTexto}};
  f.adqParamVend = &m.Consulta("adqParamVend", sql::kParamVend, filial);
  f.adqParaVend = &m.Consulta("adqParaVend", sql::kParaVendModelo, filial);
  // A single ANSI text fills both the SQL Server and the other-server slots.
  f.adqFilial = &m.Consulta("adqFilial", "assFilial", {sql::kFilial_ORACLE, sql::kFilial_ANSI, sql::kFilial_ANSI}, filial);
  f.adqProdutoModFili =
      &m.Consulta("adqProdutoModFili", "assProdutoModFili",
                  {sql::kProdutoModFili_ORACLE, sql::kProdutoModFili_MSSQL, sql::kProdutoModFili_POSTGRESQL}, catalogo);
  f.adqProdutoFamSeg =
      &m.Consulta("adqProdutoFamSeg", "assProdutoFamSeg",
                  {sql::kProdutoFamSeg_ORACLE, sql::kProdutoFamSeg_MSSQL, sql::kProdutoFamSeg_POSTGRESQL}, catalogo);
  f.adqProdutoFam = &m.Consulta("adqProdutoFam", "assProdutoFam",
                                {sql::kProdutoFam_ORACLE, sql::kProdutoFam_MSSQL, sql::kProdutoFam_POSTGRESQL}, catalogo);
  f.adqProdutoSeg = &m.Consulta("adqProdutoSeg", "assProdutoSeg",
                                {sql::kProdutoSeg_ORACLE, sql::kProdutoSeg_MSSQL, sql::kProdutoSeg_POSTGRESQL}, catalogo);
  f.adqTodosProdutos =
      &m.Consulta("adqTodosProdutos", "assTodosProdutos",
                  {sql::kTodosProdutos_ORACLE, sql::kTodosProdutos_MSSQL, sql::kTodosProdutos_POSTGRESQL}, catalogo);
  // adqProduto gets no text and no store here. Its provider is linked by name as in ComProvedor,
  // but f.produto.store is left untouched.
  f.produto.consulta = &m.Consulta("adqProduto", std::string_view(), catalogo);
  f.produto.provedor = &m.Provedor("dspProduto", "adqProduto");
  f.adqLoja = &m.Consulta("adqLoja", sql::kLoja, {{"P_CDFILIAL", kTexto}, {"P_CDCAIXA", kTexto}});
  f.adqAliqimpFis = &m.Consulta("adqAliqimpFis", sql::kAliqimpFis, {{"P_CDFILIAL", kTexto}, {"P_CDPRODUTO", kTexto}});
  f.cdsProdutosAux = &m.Tabela("cdsProdutosAux");
  f.cdsRetornaPreco = &m.Tabela("cdsRetornaPreco");
  f.cdsProdutosRev = &m.Tabela("cdsProdutosRev");
}

}  // namespace jov
