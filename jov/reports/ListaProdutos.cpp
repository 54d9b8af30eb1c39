/*
 * Builds the product list of the registration file and leaves it in cdsProdutosRev.
 * MontarProdutosComPreco drives it. ConsultarProdutos picks one catalogue query from the branch's
 * sale parameters and loads its rows into cdsProdutosAux, and ConsultarLojaCaixa gives the cash
 * register's store. Each product's tax rate and price are then read, with the price lookup's clock
 * held at one moment, and each row is built from the catalogue columns cut to the list's widths. A
 * tax or price that could not be read raises ErroListaProdutos rather than listing 0 or no tax.
 */
#include "jov/reports/ListaProdutos.hpp"

#include <cstdio>
#include <utility>
#include <vector>

#include "jov/reports/Jov00001.hpp"
#include "jov/prices/Jov00002.hpp"
#include "jov/base/Rotinas.hpp"
#include "jov/datamodule/Srv_Kalvori.hpp"

namespace jov {

namespace {

namespace dt = platform::component;
using dt::Variant;
using platform::data::ClientDataSet;
using platform::data::ColumnDef;
using platform::data::DataPacket;
using platform::data::FieldType;

// The fields of cdsProdutosRev, with the widths to which the table cuts
// its texts (0: no width of its own).
struct CampoLista {
  std::string_view nome;
  FieldType tipo;
  // Texts longer than this are cut in NoCampo and by the table's column; 0 leaves a text whole.
  std::size_t largura;
};

// Each value indexes kCamposLista, so the two must stay in the same order. The static_assert only
// checks that their counts agree, not that the names match.
enum Campo : std::size_t {
  CDPRODUTO, NMPRODUTO, CDARVPROD, SGUNIDADE, IDORIGPRODPR, VRPRECITEM, IDTPIMPOSFIS, VRPEALIMPFIS, CDPRODIMPFIS,
  CDCEST, CDCLASFISC, IDPESAPROD, QTTARAPROD, CDFAMILISALD, CDBARPRODUTO, CDPRODINTE, DTINIVGPROMOC, DTFINVGPROMOC,
  IDIMPPRODUTO, IDTIPOCOMPPROD, CDPROTECLADO, VRACRESCIMO, VRDESCONTO, CDIMPOSTO, kCampos,
};

constexpr CampoLista kCamposLista[] = {
    {"CDPRODUTO", FieldType::String, 10},    {"NMPRODUTO", FieldType::String, 50},
    {"CDARVPROD", FieldType::String, 20},    {"SGUNIDADE", FieldType::String, 10},
    {"IDORIGPRODPR", FieldType::String, 1},  {"VRPRECITEM", FieldType::BCD, 0},
    {"IDTPIMPOSFIS", FieldType::String, 1},  {"VRPEALIMPFIS", FieldType::BCD, 0},
    {"CDPRODIMPFIS", FieldType::String, 20}, {"CDCEST", FieldType::String, 9},
    {"CDCLASFISC", FieldType::String, 10},   {"IDPESAPROD", FieldType::String, 0},
    {"QTTARAPROD", FieldType::BCD, 0},       {"CDFAMILISALD", FieldType::String, 0},
    {"CDBARPRODUTO", FieldType::String, 0},  {"CDPRODINTE", FieldType::String, 0},
    {"DTINIVGPROMOC", FieldType::Date, 0},   {"DTFINVGPROMOC", FieldType::Date, 0},
    {"IDIMPPRODUTO", FieldType::String, 0},  {"IDTIPOCOMPPROD", FieldType::String, 0},
    {"CDPROTECLADO", FieldType::String, 0},  {"VRACRESCIMO", FieldType::BCD, 0},
    {"VRDESCONTO", FieldType::BCD, 0},       {"CDIMPOSTO", FieldType::String, 0},
};
static_assert(std::size(kCamposLista) == kCampos);

// The further fields that come from the catalogue's column of the same name.
constexpr Campo kDoCatalogo[] = {CDPRODUTO,    NMPRODUTO,  CDARVPROD,     SGUNIDADE,     IDORIGPRODPR,
                                 IDPESAPROD,   QTTARAPROD, CDFAMILISALD,  CDBARPRODUTO,  CDPRODINTE,
                                 DTINIVGPROMOC, DTFINVGPROMOC, IDIMPPRODUTO, IDTIPOCOMPPROD, CDPROTECLADO};

// A value as the table keeps it: a text cut to its field's width.
[[nodiscard]] Variant NoCampo(Campo c, const Variant& valor) {
  // Cutting example: "ABCDEFGHIJKL" in CDPRODUTO (width 10) becomes "ABCDEFGHIJ". Nulls, BCD
  // values and dates pass through unchanged.
  const CampoLista& campo = kCamposLista[c];
  if (campo.tipo != FieldType::String || valor.IsNull()) return valor;
  std::string texto = dt::VarToStr(valor);
  if (campo.largura && texto.size() > campo.largura) texto.resize(campo.largura);
  return Variant(std::move(texto));
}

// Sets a parameter that the statement has; the catalogues do not all use both.
void DefinirSeHouver(TXQuery& q, std::string_view nome, std::string_view valor) {
  // FindParam gives nullptr when the copied statement has no such parameter, and then nothing is
  // set.
  if (Param* p = q.GetParams().FindParam(nome)) p->SetAsString(std::string(valor));
}

[[nodiscard]] std::string Primeiro(TXQuery& q, std::string_view campo) {
  // Reads the current row, which is the first right after Open. A query with no rows gives an
  // empty text, which later counts as blank.
  return q.IsEmpty() ? std::string() : q.FieldByName(campo)->AsString();
}

// The price lookup's clock held at one moment while the list is priced.
class RelogioFixo {
 public:
  // Keeps the lookup's previous clock so the destructor can put it back, even when the loop raises
  // part-way.
  RelogioFixo(TdtmRetornaPreco& precos, dt::DateTime agora) : precos_(precos), antes_(precos.Relogio) {
    precos_.Relogio = [agora] { return agora; };
  }
  ~RelogioFixo() { precos_.Relogio = std::move(antes_); }
  RelogioFixo(const RelogioFixo&) = delete;
  RelogioFixo& operator=(const RelogioFixo&) = delete;

 private:
  TdtmRetornaPreco& precos_;
  std::function<dt::DateTime()> antes_;
};

}  // namespace

PacoteDados ConsultarProdutos(TdtmJOV& m, std::string_view CdFilial) {
  FormularioRegistroPaf& f = m.paf;
  const std::string filial(CdFilial);
  try {
    for (TXQuery* q : {f.adqParamVend, f.adqParaVend, f.adqFilial}) {
      q->Close();
      q->ParamByName("P_CDFILIAL").SetAsString(filial);
      q->Open();
    }
    // Modelo products ("S") take adqProdutoModFili whatever the group and segment are.
    const bool modelos = Primeiro(*f.adqParaVend, "IDUTILMODPROD") == "S";
    const std::string grupo = Primeiro(*f.adqParamVend, "CDGRPRODPDV");
    const std::string segmento = Primeiro(*f.adqFilial, "CDSEGMER");
    TXQuery* escolhida = f.adqProdutoModFili;
    if (!modelos) {
      // Without modelos: blank group and blank segment give adqTodosProdutos; blank group with a
      // segment gives adqProdutoSeg; a group with a blank segment gives adqProdutoFam; both
      // present give adqProdutoFamSeg.
      if (IsBlankStr(grupo)) escolhida = IsBlankStr(segmento) ? f.adqTodosProdutos : f.adqProdutoSeg;
      else escolhida = IsBlankStr(segmento) ? f.adqProdutoFam : f.adqProdutoFamSeg;
    }
    TXQuery& produto = *f.produto.consulta;
    produto.Close();
    // Only the chosen statement's text is copied. Its rows come through the product query's own
    // provider.
    produto.SQL().Assign(escolhida->SQL());
    DefinirSeHouver(produto, "P_CDFILIAL", filial);
    DefinirSeHouver(produto, "P_CDSEGMER", segmento);
    produto.Open();
    return PacoteDados::Dados(f.produto.provedor->Data());
  } catch (const std::exception& e) {
    // Errors come back in the packet, not as an exception. CarregarEm raises them when the caller
    // loads the packet.
    return PacoteDados::Erro(TraduzirErroBanco(e, *m.netJOV));
  }
}

std::string ConsultarLojaCaixa(TdtmJOV& m, std::string_view CdFilial, std::string_view CdCaixa) {
  try {
    TXQuery& q = *m.paf.adqLoja;
    q.Close();
    q.ParamByName("P_CDFILIAL").SetAsString(std::string(CdFilial));
    q.ParamByName("P_CDCAIXA").SetAsString(std::string(CdCaixa));
    q.Open();
    // An empty result gives an empty store code. Only a failed read raises.
    return Primeiro(q, "CDLOJA");
  } catch (const std::exception& e) {
    // No store read is no missing store: every price would then come from
    // the branch's table.
    throw ErroListaProdutos("Loja do caixa " + std::string(CdCaixa) + " n\xE3o consultada: " +
                            TraduzirErroBanco(e, *m.netJOV));
  }
}

AliquotaProduto ConsultarAliquota(TdtmJOV& m, std::string_view CdFilial, std::string_view CdProduto) {
  TXQuery& q = *m.paf.adqAliqimpFis;
  q.Close();
  q.ParamByName("P_CDFILIAL").SetAsString(std::string(CdFilial));
  q.ParamByName("P_CDPRODUTO").SetAsString(std::string(CdProduto));
  // Errors raise from here unchanged. MontarProdutosComPreco wraps them with the product's code.
  q.Open();
  AliquotaProduto a;
  // Stays null when the product has no row, so VRPEALIMPFIS is then null in the list.
  a.aliquota = Variant::Null();
  if (q.IsEmpty()) return a;
  a.codigo = q.FieldByName("CDIMPOSTO")->AsString();
  a.tipo = q.FieldByName("IDTPIMPOSFIS")->AsString();
  a.aliquota = q.FieldByName("VRPEALIMPFIS")->Value();
  return a;
}

void MontarProdutosComPreco(TdtmJOV& m, std::string_view CdFilial, std::string_view CdCaixa) {
  FormularioRegistroPaf& f = m.paf;
  ClientDataSet& produtos = *f.cdsProdutosAux;
  // Loading raises DataError with the query's text when ConsultarProdutos failed.
  ConsultarProdutos(m, CdFilial).CarregarEm(produtos);
  const std::string loja = ConsultarLojaCaixa(m, CdFilial, CdCaixa);

  DataPacket lista;
  for (const CampoLista& c : kCamposLista) lista.columns.push_back(ColumnDef{std::string(c.nome), c.tipo, c.largura});
  // Closed before the loop and only filled at its end. A list that fails part-way leaves the table
  // closed rather than holding some of the products.
  f.cdsProdutosRev->Close();

  TXQuery& filial = *f.adqFilial;
  filial.Close();
  filial.ParamByName("P_CDFILIAL").SetAsString(std::string(CdFilial));
  filial.Open();
  const std::string cliente = Primeiro(filial, "CDCLIENTE");

  // One moment for the whole list: its time is the lookup's argument, its
  // date the lookup's today.
  const dt::DateTime agora = m.relogio();
  // Example: 14:05 gives "1405", the time argument of every lookup.
  const dt::TimeParts t = dt::DecodeTime(agora);
  char hhmm[8];
  // result dropped: 8 bytes hold any decoded hour and minute
  (void)std::snprintf(hhmm, sizeof hhmm, "%02d%02d", t.hour, t.minute);
  // Prefers the form's own price module; otherwise uses the library's.
  TdtmRetornaPreco& precos = f.precos ? *f.precos : ModuloRetornaPreco();
  const RelogioFixo relogio(precos, agora);

  for (produtos.First(); !produtos.Eof(); produtos.Next()) {
    const std::string cdProduto = produtos.FieldByName("CDPRODUTO").AsString();
    AliquotaProduto aliquota;
    try {
      aliquota = ConsultarAliquota(m, CdFilial, cdProduto);
    } catch (const std::exception& e) {
      // A tax not read is no product without tax ("N" in its record).
      throw ErroListaProdutos("Al\xEDquota do produto " + cdProduto + " n\xE3o consultada: " +
                              TraduzirErroBanco(e, *m.netJOV));
    }

    // A product without a price for this sale is listed at 0; a lookup
    // that failed would put 0 where the shop has a price, so it fails the
    // list.
    Variant preco(std::string("0")), acrescimo = preco, desconto = preco;
    // Lookup arguments, in order: branch, customer of the branch, product, store of the cash
    // register, an empty text, the fixed hhmm, an empty text.
    const std::vector<Variant> argumentos = {std::string(CdFilial), cliente, cdProduto, loja, std::string(),
                                             std::string(hhmm), std::string()};
    std::string status;
    // Writes its result into cdsRetornaPreco and a status text into status.
    ObterPreco(precos, argumentos, *f.cdsRetornaPreco, status);
    if (!StatusDePreco(status))
      throw ErroListaProdutos("Pre\xE7o do produto " + cdProduto + " n\xE3o consultado: " + status);
    // Other statuses that StatusDePreco accepts keep the "0" defaults.
    if (status == kPrecoOk || status == kProdutoBloqueado) {
      ClientDataSet& r = *f.cdsRetornaPreco;
      preco = r.FieldByName("VRPRECO").Value();
      acrescimo = r.FieldByName("VRACRESCIMO").Value();
      desconto = r.FieldByName("VRDESCONTO").Value();
    }
    // Turns the "0" texts and the lookup's values into decimals alike, so every row carries the
    // same type in these columns.
    for (Variant* v : {&preco, &acrescimo, &desconto}) *v = Variant::Decimal(v->DecimalText());

    // Fields the code below does not set stay null.
    std::vector<Variant> linha(kCampos, Variant::Null());
    for (Campo c : kDoCatalogo) linha[c] = NoCampo(c, produtos.FieldByName(kCamposLista[c].nome).Value());
    // CDPRODIMPFIS is the barcode cut to 20 characters.
    linha[CDPRODIMPFIS] = NoCampo(CDPRODIMPFIS, produtos.FieldByName("CDBARPRODUTO").Value());
    // Dots are removed before cutting, so the 9-character width applies to the digits only.
    linha[CDCEST] = NoCampo(CDCEST, Variant(SemPontos(produtos.FieldByName("CDCEST").AsString())));
    linha[CDCLASFISC] = NoCampo(CDCLASFISC, Variant(SemPontos(produtos.FieldByName("CDCLASFISC").AsString())));
    linha[VRPRECITEM] = preco;
    linha[VRACRESCIMO] = acrescimo;
    linha[VRDESCONTO] = desconto;
    linha[CDIMPOSTO] = NoCampo(CDIMPOSTO, Variant(aliquota.codigo));
    linha[IDTPIMPOSFIS] = NoCampo(IDTPIMPOSFIS, Variant(aliquota.tipo));
    linha[VRPEALIMPFIS] = aliquota.aliquota;
    lista.rows.push_back(std::move(linha));
  }
  // Every row built is counted, so this equals the number of products in cdsProdutosAux.
  lista.rowsAffected = static_cast<std::int64_t>(lista.rows.size());
  f.cdsProdutosRev->SetData(lista);
}

}  // namespace jov
