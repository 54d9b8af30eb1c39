/*
 * Creates on the form being built the components the registration file report reads, and stores
 * pointers to them in f through a MontagemFormulario bound to the form and the connection's name.
 * Plain queries come from Consulta, queries with their store and provider from ComProvedor, and
 * client datasets from Tabela. The stock date command is the one component added and wired here by
 * hand. Every set of SQL texts is passed in the order Oracle, SQL Server, PostgreSQL, and every
 * parameter is declared by name and field type.
 */
#include "jov/reports/FormularioRegistroPaf.hpp"

#include <string>

#include "jov/reports/SqlProdutos.hpp"
#include "jov/reports/SqlRegistroPaf.hpp"

namespace jov {

namespace {

using platform::component::FormBuilder;
using platform::data::FieldType;

using Parametros = MontagemFormulario::Parametros;

constexpr FieldType kTexto = FieldType::String;
constexpr FieldType kData = FieldType::DateTime;

}  // namespace

void AdicionarFormularioRegistroPaf(FormBuilder& form, std::string_view conexao, FormularioRegistroPaf& f) {
  MontagemFormulario m(form, conexao);
  // The stock date.
  f.adqMaxDTTurcaixa = &m.Consulta("adqMaxDTTurcaixa", sql::kMaxDTTurcaixa, {});
  // Added straight to the form rather than through m, so its one date parameter, its SQL and its
  // connection are all set here. The Link callback receives the connection named conexao and sets
  // it on the command through the captured pointer.
  f.acmDataEstoque = &form.Add<TXCommand>("acmDataEstoque");
  (void)f.acmDataEstoque->GetParams().Add("P_DATAEST", kData);  // result dropped: name and type are all it takes
  f.acmDataEstoque->SQL().SetText(sql::kDataEstoque);
  form.Link<TXConnection>(std::string(conexao), [c = f.acmDataEstoque](TXConnection* con) { c->SetConnection(con); });

  // The records.
  const Parametros periodo = {{"P_CDFILIAL", kTexto}, {"P_DATA", kData}, {"P_DATAFIM", kData}};
  // The NFCe queries name the period bounds P_DTINI and P_DTFIM, the other record queries P_DATA
  // and P_DATAFIM, so the two lists cannot be swapped.
  const Parametros periodoNFCe = {{"P_CDFILIAL", kTexto}, {"P_DTINI", kData}, {"P_DTFIM", kData}};
  // A2 takes its own list: the register code as well, and the branch after the dates rather than
  // first.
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
  // Tabela is given only a name: these client datasets get no SQL and no parameters here.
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
  // There is no SQL Server or PostgreSQL text of its own: both take the ANSI one.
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
  // adqProduto is created with an empty SQL text and the catalogue parameters, and dspProduto is
  // then made its provider by name, so which catalogue it reads is not fixed here.
  f.produto.consulta = &m.Consulta("adqProduto", std::string_view(), catalogo);
  f.produto.provedor = &m.Provedor("dspProduto", "adqProduto");
  f.adqLoja = &m.Consulta("adqLoja", sql::kLoja, {{"P_CDFILIAL", kTexto}, {"P_CDCAIXA", kTexto}});
  f.adqAliqimpFis = &m.Consulta("adqAliqimpFis", sql::kAliqimpFis, {{"P_CDFILIAL", kTexto}, {"P_CDPRODUTO", kTexto}});
  f.cdsProdutosAux = &m.Tabela("cdsProdutosAux");
  f.cdsRetornaPreco = &m.Tabela("cdsRetornaPreco");
  f.cdsProdutosRev = &m.Tabela("cdsProdutosRev");
}

}  // namespace jov
