#pragma once
// The registration file's part of the report data module's form: the stock
// date query and command, the queries of the records A2 to J2 with their
// SQL stores, providers and client datasets, and the queries and tables of
// the product list (P2). The report data module owns the components; this
// keeps the links to them.

#include "jov/datamodule/MontagemFormulario.hpp"

namespace jov {

class TdtmRetornaPreco;

struct FormularioRegistroPaf {
  // The stock date.
  TXQuery* adqMaxDTTurcaixa = nullptr;
  TXCommand* acmDataEstoque = nullptr;
  // The records. The writer reads E2 to J2 from their queries forward only
  // (TdtmJOV::AbrirAdiante); their providers and tables stay on the form.
  ConsultaComProvedor a2NFCe, produtoBanco, s2Open, s3, nfceJ1, nfceJ2;
  platform::data::ClientDataSet* cdsA2 = nullptr;
  platform::data::ClientDataSet* cdsA2aux = nullptr;  // S2, then S3
  platform::data::ClientDataSet* cdsProdutoEstoque = nullptr;
  platform::data::ClientDataSet* cdsNfceJ1 = nullptr;
  platform::data::ClientDataSet* cdsNfceJ2 = nullptr;
  // The product list: the branch's settings, its five catalogues, the one
  // chosen (adqProduto), the register's store and a product's tax.
  TXQuery* adqParamVend = nullptr;
  TXQuery* adqParaVend = nullptr;
  TXQuery* adqFilial = nullptr;
  TXQuery* adqProdutoModFili = nullptr;
  TXQuery* adqProdutoFamSeg = nullptr;
  TXQuery* adqProdutoFam = nullptr;
  TXQuery* adqProdutoSeg = nullptr;
  TXQuery* adqTodosProdutos = nullptr;
  ConsultaComProvedor produto;
  TXQuery* adqLoja = nullptr;
  TXQuery* adqAliqimpFis = nullptr;
  platform::data::ClientDataSet* cdsProdutosAux = nullptr;
  platform::data::ClientDataSet* cdsRetornaPreco = nullptr;
  platform::data::ClientDataSet* cdsProdutosRev = nullptr;

  // The price lookup's module that the product list asks; the library's
  // (ModuloRetornaPreco) when none is set.
  TdtmRetornaPreco* precos = nullptr;
};

// Adds the components to the form being built, on the connection `conexao`
// (a component of the same form, by name).
void AdicionarFormularioRegistroPaf(platform::component::FormBuilder& form, std::string_view conexao,
                                    FormularioRegistroPaf& f);

}  // namespace jov
