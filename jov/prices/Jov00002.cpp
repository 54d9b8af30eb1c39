#include "jov/prices/Jov00002.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "jov/datamodule/MontagemFormulario.hpp"
#include "jov/prices/RegrasPreco.hpp"
#include "jov/base/Rotinas.hpp"
#include "jov/datamodule/Srv_Kalvori.hpp"
#include "jov/configuration/Srv_Registro.hpp"
#include "platform/component/FloatText.hpp"
#include "platform/component/FormBuilder.hpp"

namespace jov {

namespace dt = platform::component;
using dt::Variant;
using C = ConsultaPreco;

// ------------------------------------------------------------------ the form

TdtmRetornaPreco::TdtmRetornaPreco(Component* owner) : Component(owner) {
  SetName("dtmRetornaPreco");
  dt::FormBuilder form(*this);
  netRetornaPreco_ = &form.Add<TXConnection>("netRetornaPreco");
  netRetornaPreco_->BeforeConnect = [this](Component&) { netRetornaPreco_->SetConnectString(StringConexao("")); };
  netRetornaPreco_->AfterConnect = [this](Component&) { AplicarSessaoOracle(*netRetornaPreco_); };
  MontagemFormulario m(form, "netRetornaPreco");
  for (const TextoConsultaPreco& t : TextosConsultasPreco())
    consultas_[static_cast<std::size_t>(t.consulta)] =
        t.store.empty() ? &m.Consulta(t.nome, t.oracle, {})
                        : &m.Consulta(t.nome, t.store, {t.oracle, t.mssql, t.outro}, {});
  form.Finish();
}

TdtmRetornaPreco::~TdtmRetornaPreco() = default;

namespace {
// Lives to the end of the process, with its connection, as the lookup's
// only caller expects; never freed.
TdtmRetornaPreco* g_modulo = nullptr;
}  // namespace

TdtmRetornaPreco& ModuloRetornaPreco() {
  if (!g_modulo) g_modulo = new TdtmRetornaPreco(nullptr);
  return *g_modulo;
}

TdtmRetornaPreco* ModuloRetornaPrecoCriado() { return g_modulo; }

// ---------------------------------------------------------------- the lookup

namespace {

// The price column condition: not asked yet for this table, found, or not.
enum class Decisao : std::uint8_t { Indecisa, Sim, Nao };

// Where a rule takes a parameter's value from.
enum class Fonte : std::uint8_t { ClienteDasTabelas, Filial, Loja };

struct ParametroRegra {
  std::string_view nome;  // "" ends the list
  Fonte fonte;
};

// The price table rules, in order: the first that names a table decides,
// and a table without validity today gives its rule's status.
struct RegraTabela {
  ConsultaPreco consulta;
  std::array<ParametroRegra, 2> parametros;
  std::string_view colunaDono;  // the column of the table's owning branch; "" the branch of the sale
  std::string_view semVigencia;
};

constexpr RegraTabela kRegrasTabela[] = {
    {C::TbPrecClienFilial, {{{"P_CDCLIENTE", Fonte::ClienteDasTabelas}, {"P_CDFILIAL", Fonte::Filial}}},
     "CDCFILTABPRE", kSemVigenciaCliente},
    {C::ExistePrecoCli, {{{"P_CDCLIENTE", Fonte::ClienteDasTabelas}, {}}}, "CDFILTABPREC", kSemVigenciaCliente},
    {C::TabePrecLoja, {{{"P_CDFILIAL", Fonte::Filial}, {"P_CDLOJA", Fonte::Loja}}}, "", kSemVigenciaLoja},
    {C::ParaVend, {{{"P_CDFILIAL", Fonte::Filial}, {}}}, "", kSemVigenciaParametro},
};

// The statuses that end a lookup without a row.
constexpr std::string_view kSemPreco[] = {
    kPrecoNaoCadastrado, kTabelaNaoCadastrada, kSemVigenciaCliente, kSemVigenciaParametro,
    kSemVigenciaLoja,    kPrecoZero,           kForaDoHorario,
};

// The queries whose statements a price column changes; their statements
// are put back when the lookup ends, whatever happens.
constexpr ConsultaPreco kComColuna[] = {C::ItemPreco, C::ItemPrecoGer, C::ItemPrecoDia, C::ItemPrecoDiaGer};

struct Tabela {
  std::string codigo, dono;  // the table and its owning branch
  Variant inicio;            // the start of its validity
};

using Valores = std::initializer_list<std::pair<std::string_view, Variant>>;

// One lookup: its arguments, its clock reading, the state of its price
// column, and the statements it changed, which it puts back when it goes.
class Busca {
 public:
  Busca(TdtmRetornaPreco& modulo, std::span<const Variant> argumentos) : m_(modulo) {
    auto texto = [&](std::size_t i) { return i < argumentos.size() ? dt::VarToStr(argumentos[i]) : std::string(); };
    filial_ = texto(0);
    cliente_ = texto(1);
    produto_ = texto(2);
    loja_ = texto(3);
    consumidor_ = texto(4);
    hora_ = texto(5);
    combinacao_ = texto(6);
    if (argumentos.size() > 7) {
      try {
        usarCliente_ = argumentos[7].AsBoolean();
      } catch (const std::exception&) {
        usarCliente_ = true;
      }
    }
    coluna_ = ColunaDoArgumento(texto(8));
    agora_ = m_.Relogio();
    hoje_ = dt::DateTime{std::floor(agora_.days)};
  }

  ~Busca() {
    for (std::size_t i = 0; i < std::size(kComColuna); ++i) {
      if (!guardado_) break;
      try {
        TXQuery& q = m_.Consulta(kComColuna[i]);
        if (q.SQL().Text() == base_[i]) continue;
        q.Close();
        q.SQL().SetText(base_[i]);
      } catch (const std::exception&) {
        // A statement left changed is overwritten by the next lookup's column.
      }
    }
  }
  Busca(const Busca&) = delete;
  Busca& operator=(const Busca&) = delete;

  [[nodiscard]] RespostaPreco Executar() {
    TXConnection& con = m_.Conexao();
    if (!con.Connected()) con.SetConnected(true);
    for (std::size_t i = 0; i < std::size(kComColuna); ++i) base_[i] = m_.Consulta(kComColuna[i]).SQL().Text();
    guardado_ = true;

    LinhaPreco linha;
    Tabela t;
    std::string status;
    if (ResolverTabela(t, status)) status = CalcularPreco(t, linha);
    if (std::find(std::begin(kSemPreco), std::end(kSemPreco), status) != std::end(kSemPreco)) return {status, {}};
    linha.vrPreco = dt::StrToFloat(status);
    TXQuery& bloqueio = Abrir(C::PesqProdBlq, {{"P_CDFILIAL", filial_}, {"P_CDLOJA", loja_}, {"P_CDPRODUTO", produto_}});
    return {std::string(bloqueio.IsEmpty() ? kPrecoOk : kProdutoBloqueado), linha};
  }

 private:
  [[nodiscard]] const std::string& Base(ConsultaPreco c) const {
    const auto* at = std::find(std::begin(kComColuna), std::end(kComColuna), c);
    return base_[static_cast<std::size_t>(at - std::begin(kComColuna))];
  }

  static void Definir(TXQuery& q, Valores valores) {
    for (const auto& [nome, valor] : valores) {
      Param& p = q.ParamByName(nome);
      if (valor.Type() == dt::VarType::Date) p.SetAsDateTime(valor.AsDateTime());
      else p.SetAsString(dt::VarToStr(valor));
    }
  }

  [[nodiscard]] TXQuery& Abrir(ConsultaPreco c, Valores valores) {
    TXQuery& q = m_.Consulta(c);
    q.Close();
    Definir(q, valores);
    q.Open();
    return q;
  }

  [[nodiscard]] TXQuery& AbrirCom(ConsultaPreco c, const std::string& texto, Valores valores) {
    TXQuery& q = m_.Consulta(c);
    q.Close();
    if (q.SQL().Text() != texto) q.SQL().SetText(texto);
    Definir(q, valores);
    q.Open();
    return q;
  }

  // An item price query. With a price column not yet decided, the column's
  // condition is tried first and its result decides the column for the
  // table: found, the item and day queries keep their conditions and the
  // column's fields are read; not found, the plain price serves.
  [[nodiscard]] TXQuery& AbrirItem(ConsultaPreco c, Valores valores) {
    const std::string comColuna = ComCondicao(Base(c), CondicaoColunaItem(coluna_));
    if (coluna_ != ColunaPreco::Nenhuma && decisao_ == Decisao::Indecisa) {
      TXQuery& q = AbrirCom(c, comColuna, valores);
      if (!q.IsEmpty()) {
        decisao_ = Decisao::Sim;
        return q;
      }
      decisao_ = Decisao::Nao;
    }
    return AbrirCom(c, decisao_ == Decisao::Sim ? comColuna : Base(c), valores);
  }

  // A field of a price row: with the column decided, the column's own field
  // when the row has one ("PRECO" -> "PRECOCMD"), else the plain one.
  [[nodiscard]] Field& Campo(TXQuery& q, std::string_view nome) const {
    if (decisao_ == Decisao::Sim)
      if (Field* f = q.Inner()->FindField(std::string(nome) + std::string(SufixoDe(coluna_)))) return *f;
    return *q.FieldByName(nome);
  }

  [[nodiscard]] bool ResolverTabela(Tabela& t, std::string& status) {
    const std::string clienteDasTabelas = usarCliente_ ? cliente_ : std::string();
    auto valor = [&](Fonte f) -> const std::string& {
      switch (f) {
        case Fonte::ClienteDasTabelas: return clienteDasTabelas;
        case Fonte::Filial: return filial_;
        case Fonte::Loja: return loja_;
      }
      return filial_;
    };
    for (const RegraTabela& r : kRegrasTabela) {
      TXQuery& q = m_.Consulta(r.consulta);
      q.Close();
      for (const ParametroRegra& p : r.parametros)
        if (!p.nome.empty()) q.ParamByName(p.nome).SetAsString(valor(p.fonte));
      q.Open();
      if (q.IsEmpty()) continue;
      const std::string codigo = q.FieldByName("CDTABEPREC")->AsString();
      if (IsBlankStr(codigo)) continue;
      const std::string dono = r.colunaDono.empty() ? filial_ : q.FieldByName(r.colunaDono)->AsString();
      TXQuery& vigencia = Abrir(C::TabeVend, {{"P_CDFILIAL", dono}, {"P_CDTABEPREC", codigo}, {"P_DATA", hoje_}});
      if (vigencia.IsEmpty()) {
        status = r.semVigencia;
        return false;
      }
      t = Tabela{codigo, dono, vigencia.FieldByName("DTINIVGPREC")->Value()};
      return true;
    }
    // The branch's general table; its validity start is taken when the
    // price is read, from the general table valid then.
    TXQuery& geral = Abrir(C::TabeVendGer, {{"P_CDFILIAL", filial_}, {"P_DATA", hoje_}});
    if (geral.IsEmpty()) {
      status = kTabelaNaoCadastrada;
      return false;
    }
    if (geral.FieldByName("DTINIVGPREC")->AsDateTime().days == 0) {
      status = kSemVigenciaParametro;
      return false;
    }
    t = Tabela{geral.FieldByName("CDTABEPREC")->AsString(), filial_, Variant(dt::DateTime{})};
    return true;
  }

  // The price of the product in the table, or the status that stops it.
  [[nodiscard]] std::string CalcularPreco(Tabela t, LinhaPreco& linha) {
    TXQuery* item = &AbrirItem(C::ItemPreco, {{"P_CDFILIAL", t.dono},
                                              {"P_CDTABEPREC", t.codigo},
                                              {"P_DTINIVGPREC", t.inicio},
                                              {"P_CDPRODUTO", produto_}});
    if (item->IsEmpty()) {
      // Not in the table: the owning branch's general table valid today.
      TXQuery& geral = Abrir(C::TabeVendGer, {{"P_CDFILIAL", t.dono}, {"P_DATA", hoje_}});
      t.codigo = geral.IsEmpty() ? std::string() : geral.FieldByName("CDTABEPREC")->AsString();
      t.inicio = geral.IsEmpty() ? Variant::Null() : geral.FieldByName("DTINIVGPREC")->Value();
      decisao_ = Decisao::Indecisa;
      item = &AbrirItem(C::ItemPrecoGer,
                        {{"P_CDTABEPREC", t.codigo}, {"P_DTINIVGPREC", t.inicio}, {"P_CDPRODUTO", produto_}});
      if (item->IsEmpty()) return std::string(kPrecoNaoCadastrado);
    }
    const double preco = Campo(*item, "PRECO").AsFloat();
    const double precoCliente = Campo(*item, "PRECOCLIE").AsFloat();
    if (preco + precoCliente == 0) return std::string(kPrecoZero);
    if (ForaDoHorario(Campo(*item, "HRINIVENPROD").AsString(), Campo(*item, "HRFIMVENPROD").AsString(), agora_))
      return std::string(kForaDoHorario);
    // The item row stays open: the day price queries are others.
    const std::optional<PrecoDia> dia = ConsultarPrecoDia(t);
    linha.idPrecVaria = Campo(*item, "IDPRECVARIA").AsString();
    linha.vrPrecoClie = precoCliente;
    if (!dia) return dt::FloatToStr(preco);

    bool ajustarPreco = true;
    if (combinacao_ == "S") {
      TXQuery& comb = Abrir(C::PrecDifProdComb, {{"P_CDFILIAL", t.dono}});
      ajustarPreco = !comb.IsEmpty() && comb.FieldByName("IDUTPRDIFPRCOMB")->AsString() == "S";
    }
    const PrecoCalculado r = AplicarPrecoDia(preco, precoCliente, *dia, ajustarPreco);
    linha.vrPrecoClie = dt::StrToFloat(r.precoCliente);
    linha.vrDesconto = dt::StrToFloat(r.desconto);
    linha.vrAcrescimo = dt::StrToFloat(r.acrescimo);
    linha.idPercValor = dia->tipoValor;
    linha.idAcreDesc = dia->acreDesc;
    linha.vrPrecoDia = dia->valor;
    return r.preco;
  }

  // The day price of the product: for today's holiday ("F"), the eve of a
  // holiday ("V") or the weekday, then for every day ("T"), then for the
  // weekday; in the branch's table first, then in the general one.
  [[nodiscard]] std::optional<PrecoDia> ConsultarPrecoDia(const Tabela& t) {
    std::string tipo = "T";
    TXQuery& consumidor = Abrir(C::TipoConsumidor, {{"P_CDCLIENTE", cliente_}, {"P_CDCONSUMIDOR", consumidor_}});
    if (!consumidor.IsEmpty()) tipo = consumidor.FieldByName("CDTIPOCONS")->AsString();

    const std::string semana = std::to_string(DiaDaSemana(hoje_));
    std::string dia = semana;
    if (!Abrir(C::Feriado, {{"P_CDFILIAL", t.dono}, {"P_DTFERIFILI", hoje_}}).IsEmpty())
      dia = "F";
    else if (!Abrir(C::Feriado, {{"P_CDFILIAL", t.dono}, {"P_DTFERIFILI", dt::DateTime{hoje_.days + 1}}}).IsEmpty())
      dia = "V";

    for (const ConsultaPreco c : {C::ItemPrecoDia, C::ItemPrecoDiaGer}) {
      const std::string texto = ComCondicao(Base(c), decisao_ == Decisao::Sim ? CondicaoColunaDia(coluna_) : std::string());
      for (const std::string& codigo : {dia, std::string("T"), semana}) {
        TXQuery& q = m_.Consulta(c);
        q.Close();
        if (q.SQL().Text() != texto) q.SQL().SetText(texto);
        if (c == C::ItemPrecoDia) q.ParamByName("P_CDFILIAL").SetAsString(t.dono);
        Definir(q, {{"P_CDTABEPREC", t.codigo},
                    {"P_DTINIVGPREC", t.inicio},
                    {"P_CDPRODUTO", produto_},
                    {"P_CDPRPAITABPR", produto_},
                    {"P_NRDIASEMANPR", codigo},
                    {"P_CDTIPOCONSPD", tipo},
                    {"P_HORA", hora_},
                    {"P_HOJE", hoje_}});
        q.Open();
        if (q.IsEmpty()) continue;
        // Without a row of the type, the row of type "T" that the query
        // also gives stays current.
        if (tipo != "T") (void)q.Locate("CDTIPOCONSPD", {Variant(tipo)});  // result dropped: the "T" row stays current
        return PrecoDia{q.FieldByName("IDPERVALORPR")->AsString(), q.FieldByName("IDDESCACREPR")->AsString(),
                        q.FieldByName("IDVISUACUPOM")->AsString(), Campo(q, "VRPRECODIA").AsFloat()};
      }
    }
    return std::nullopt;
  }

  TdtmRetornaPreco& m_;
  std::string filial_, cliente_, produto_, loja_, consumidor_, hora_, combinacao_;
  bool usarCliente_ = true;
  ColunaPreco coluna_ = ColunaPreco::Nenhuma;
  Decisao decisao_ = Decisao::Indecisa;
  dt::DateTime agora_, hoje_;
  std::array<std::string, std::size(kComColuna)> base_;
  bool guardado_ = false;
};

}  // namespace

bool StatusDePreco(std::string_view status) {
  return status == kPrecoOk || status == kProdutoBloqueado ||
         std::find(std::begin(kSemPreco), std::end(kSemPreco), status) != std::end(kSemPreco);
}

RespostaPreco TdtmRetornaPreco::Obter(std::span<const Variant> argumentos) {
  try {
    return Busca(*this, argumentos).Executar();
  } catch (const std::exception& e) {
    return {TraduzirErroBanco(e, *netRetornaPreco_, ""), {}};
  }
}

namespace {

// The result table's fields, in order.
[[nodiscard]] platform::data::DataPacket TabelaResultado(const LinhaPreco& l) {
  using platform::data::ColumnDef;
  using platform::data::FieldType;
  auto valor = [](double v) { return Variant::Decimal(dt::FloatToStr(v)); };
  auto letra = [](const std::string& s) { return Variant(s.substr(0, 1)); };
  platform::data::DataPacket p;
  p.columns = {ColumnDef{"VRPRECO", FieldType::BCD, 0},     ColumnDef{"VRDESCONTO", FieldType::BCD, 0},
               ColumnDef{"VRACRESCIMO", FieldType::BCD, 0}, ColumnDef{"VRPRECOCLIE", FieldType::BCD, 0},
               ColumnDef{"IDPRECVARIA", FieldType::String, 1}, ColumnDef{"IDPERCVALOR", FieldType::String, 1},
               ColumnDef{"IDACREDESC", FieldType::String, 1},  ColumnDef{"VRPRECODIA", FieldType::BCD, 0}};
  p.rows.push_back({valor(l.vrPreco), valor(l.vrDesconto), valor(l.vrAcrescimo), valor(l.vrPrecoClie),
                    letra(l.idPrecVaria), letra(l.idPercValor), letra(l.idAcreDesc), valor(l.vrPrecoDia)});
  p.rowsAffected = 1;
  return p;
}

}  // namespace

void ObterPreco(TdtmRetornaPreco& modulo, std::span<const Variant> argumentos, platform::data::ClientDataSet& resultado,
                std::string& status) {
  RespostaPreco r = modulo.Obter(argumentos);
  if (r.linha) {
    try {
      resultado.Close();
      resultado.SetData(TabelaResultado(*r.linha));
    } catch (const std::exception& e) {
      r.status = TraduzirErroBanco(e, modulo.Conexao(), "");
    }
  }
  status = std::move(r.status);
}

void ObterPreco(std::span<const Variant> argumentos, platform::data::ClientDataSet& resultado, std::string& status) {
  ObterPreco(ModuloRetornaPreco(), argumentos, resultado, status);
}

}  // namespace jov
