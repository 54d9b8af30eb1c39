// The registration file of one cash register of a branch for a period: the
// stock date recorded first, then U1 the company, A2 the daily totals per
// kind of payment, P2 the products with price and tax, E2 the stock, S2 and
// S3 the open table and order accounts with their items, J1 the NFC-e
// documents and J2 the items of those issued in contingency.

#include <stdexcept>
#include <string>

#include "jov/reports/CamposRelatorio.hpp"
#include "jov/reports/Jov00001.hpp"
#include "jov/reports/ListaProdutos.hpp"
#include "jov/base/Rotinas.hpp"
#include "jov/datamodule/Srv_Kalvori.hpp"

namespace jov {

namespace {

namespace dt = platform::component;
using dt::Variant;
using platform::data::ClientDataSet;
using platform::data::DbDataSet;

// The records' widths, type included.
constexpr std::size_t kU1 = 2 + kLarguraBlocoEmpresa;
constexpr std::size_t kA2 = 2 + 8 + 25 + 1 + 12;
constexpr std::size_t kP2 = 2 + 14 + 14 + 7 + 8 + 50 + 6 + 1 + 1 + 1 + 4 + 12;
constexpr std::size_t kE2 = 2 + 14 + 14 + 7 + 8 + 50 + 6 + 1 + 9 + 8 + 8;
constexpr std::size_t kS2 = 2 + 14 + 8 + 6 + 13 + 13 + 9;
constexpr std::size_t kS3 = 2 + 14 + 8 + 6 + 13 + 14 + 100 + 7 + 3 + 8 + 1 + 1;
constexpr std::size_t kJ1 = 2 + 14 + 8 + 14 + 13 + 1 + 13 + 1 + 14 + 1 + 44 + 10 + 3 + 14;
constexpr std::size_t kJ2 = 2 + 14 + 8 + 3 + 14 + 100 + 7 + 3 + 8 + 8 + 8 + 14 + 7 + 1 + 1 + 10 + 3 + 44;

// A column of the row under the cursor of a client table, or of a query
// read forward.
[[nodiscard]] std::string Texto(const ClientDataSet& t, std::string_view campo) { return t.FieldByName(campo).AsString(); }
[[nodiscard]] const Variant& Valor(const ClientDataSet& t, std::string_view campo) { return t.FieldByName(campo).Value(); }
[[nodiscard]] std::string Texto(const DbDataSet& q, std::string_view campo) { return q.FieldByName(campo).AsString(); }
[[nodiscard]] const Variant& Valor(const DbDataSet& q, std::string_view campo) { return q.FieldByName(campo).Value(); }

// A code, or another when it is blank, in a left-aligned field.
[[nodiscard]] std::string CodigoOu(const std::string& codigo, const std::string& outro, std::size_t largura) {
  return AlinharEsquerda(IsBlankStr(codigo) ? outro : codigo, largura);
}

// A text field that keeps blanks when the value is blank.
[[nodiscard]] std::string OuBrancos(const std::string& texto, std::size_t largura) {
  return IsBlankStr(texto) ? std::string(largura, ' ') : AlinharEsquerda(texto, largura);
}

// The time "hh:mm:ss" as "hhmmss".
[[nodiscard]] std::string HoraSemSeparadores(std::string_view hora) {
  auto parte = [&](std::size_t i) { return std::string(i < hora.size() ? hora.substr(i, 2) : std::string_view()); };
  return AlinharEsquerda(parte(0) + parte(3) + parte(6), 6);
}

// The account of an S2 or S3 record: the table of a reservation ("RES..."),
// otherwise the order's description.
[[nodiscard]] std::string Conta(const DbDataSet& t) {
  const std::string descricao = Texto(t, "DSCOMANDA");
  return AlinharEsquerda(descricao.compare(0, 3, "RES") == 0 ? Texto(t, "NRMESA") : descricao, 13);
}

// A rate in four digits: "T" at 7.5 is 0750.
[[nodiscard]] std::string Aliquota(std::string_view campo, const Variant& aliquota) {
  return CampoValor(campo, "00.00", aliquota, 4);
}

}  // namespace

// ---------------------------------------------------------------- the frame

bool TdtmJOV::GerarRegistroPaf(std::string_view CdFilial, std::string_view CdCaixa, std::string_view DataIni,
                               std::string_view DataFim, std::string_view Diretorio, std::string_view NomeArquivo) {
  if (!ArgumentosConferidos("RegistroPaf", [&] {
        (void)DataDoArgumento("DataIni", DataIni);  // result dropped: checked only; the writer reads it
        (void)DataDoArgumento("DataFim", DataFim);  // result dropped: checked only; the writer reads it
      }))
    return false;
  return EscreverRelatorio("RegistroPaf", CdFilial, Diretorio, NomeArquivo, [&](RegistrosRelatorio& r) {
    return MontarRegistrosPaf(CdFilial, CdCaixa, DataIni, DataFim, r);
  });
}

// --------------------------------------------------------------- stock date

void TdtmJOV::RegistrarDataEstoque(std::string& saida) {
  try {
    TXQuery& q = *paf.adqMaxDTTurcaixa;
    q.Close();
    q.Open();
    const std::string data = q.FieldByName("DATA")->AsString();
    TXCommand& c = *paf.acmDataEstoque;
    c.ParamByName("P_DATAEST").SetAsDateTime(dt::StrToDateTime(data));
    c.Execute();
    saida = data;
  } catch (const std::exception& e) {
    saida = TraduzirErroBanco(e, *netJOV);
  }
}

// ------------------------------------------------------------------ queries

namespace {

// The query of a period, opened forward only.
[[nodiscard]] DbDataSet& AbrirPeriodo(ConsultaComProvedor& c, std::string_view filial, std::string_view inicio,
                        std::string_view fim, const char* pInicio, const char* pFim) {
  const dt::DateTime de = DataDoArgumento("DataIni", inicio), ate = DataDoArgumento("DataFim", fim);
  return TdtmJOV::AbrirAdiante(*c.consulta, [&](TXQuery& q) {
    q.ParamByName("P_CDFILIAL").SetAsString(std::string(filial));
    q.ParamByName(pInicio).SetAsDateTime(de);
    q.ParamByName(pFim).SetAsDateTime(ate);
  });
}

}  // namespace

// ------------------------------------------------------------------ records

bool TdtmJOV::MontarRegistrosPaf(std::string_view CdFilial, std::string_view CdCaixa, std::string_view DataIni,
                                 std::string_view DataFim, RegistrosRelatorio& r) {
  const std::string& cnpj = r.empresa.cnpj;

  // The stock date, before any record; not undone when the file fails.
  std::string dataEstoque;
  RegistrarDataEstoque(dataEstoque);
  dt::DateTime dataTurno;
  if (!dt::TryStrToDate(dataEstoque, dataTurno))
    throw std::runtime_error("data do estoque n\xE3o registrada: " + dataEstoque);
  const std::string turno = DataAAAAMMDD(dataTurno);
  const std::string hoje = DataAAAAMMDD(relogio());

  r.Adicionar("U1" + r.empresa.Bloco(), kU1);

  // A2: the day's receipts per kind of payment, by day.
  {
    const dt::DateTime de = DataDoArgumento("DataIni", DataIni), ate = DataDoArgumento("DataFim", DataFim);
    ClientDataSet& a2 = *paf.cdsA2;
    Consultar(*paf.a2NFCe.consulta, *paf.a2NFCe.provedor, [&](TXQuery& q) {
      q.ParamByName("P_DATA").SetAsDateTime(de);
      q.ParamByName("P_DATAFIM").SetAsDateTime(ate);
      q.ParamByName("P_CDFILIAL").SetAsString(std::string(CdFilial));
      q.ParamByName("P_CDCAIXA").SetAsString(std::string(CdCaixa));
    }).CarregarEm(a2);
    a2.AddIndex("IndiceNr", "DATA_MOVIMENTO", true);
    a2.SetIndexName("IndiceNr");
    for (a2.First(); !a2.Eof(); a2.Next())
      r.Adicionar("A2" + Texto(a2, "DATA_MOVIMENTO") + AlinharEsquerda(Texto(a2, "NMTIPORECE"), 25) +
                      Texto(a2, "TIPO") + CampoValor("TOTAL", "0000000000.00", Valor(a2, "TOTAL"), 12),
                  kA2);
  }

  // P2: the products with their prices and taxes.
  MontarProdutosComPreco(*this, CdFilial, CdCaixa);
  {
    ClientDataSet& p = *paf.cdsProdutosRev;
    for (p.First(); !p.Eof(); p.Next()) {
      const std::string tipo = Texto(p, "IDTPIMPOSFIS").empty() ? std::string("N") : Texto(p, "IDTPIMPOSFIS");
      const bool semAliquota = tipo == "N" || tipo == "F" || tipo == "I";
      r.Adicionar("P2" + cnpj + CodigoOu(Texto(p, "CDPRODIMPFIS"), Texto(p, "CDARVPROD"), 14) +
                      OuBrancos(Texto(p, "CDCEST"), 7) + OuBrancos(Texto(p, "CDCLASFISC"), 8) +
                      AlinharEsquerda(Texto(p, "NMPRODUTO"), 50) + AlinharEsquerda(Texto(p, "SGUNIDADE"), 6) + "T" +
                      AlinharEsquerda(Texto(p, "IDORIGPRODPR"), 1) + tipo +
                      Aliquota("VRPEALIMPFIS", semAliquota ? Variant(0) : Valor(p, "VRPEALIMPFIS")) +
                      CampoValor("VRPRECITEM", "0000000000.00", Valor(p, "VRPRECITEM"), 12),
                  kP2);
    }
  }

  // E2: the stock of every product of the highest level.
  {
    DbDataSet& e = AbrirAdiante(*paf.produtoBanco.consulta, [&](TXQuery& q) {
      q.ParamByName("P_CDFILIAL").SetAsString(std::string(CdFilial));
    });
    for (; !e.Eof(); e.Next()) {
      std::string quantidade = e.FieldByName("QTESTOQDIA").IsNull() ? "0" : Valor(e, "QTESTOQDIA").DecimalText();
      const bool negativo = quantidade.front() == '-';
      if (negativo) quantidade.erase(0, 1);
      r.Adicionar("E2" + cnpj + CodigoOu(Texto(e, "CDPRODIMPFIS"), Texto(e, "CDARVPROD"), 14) +
                      OuBrancos(SemPontos(Texto(e, "CDCEST")), 7) + OuBrancos(SemPontos(Texto(e, "CDCLASFISC")), 8) +
                      AlinharEsquerda(Texto(e, "NMPRODUTO"), 50) + AlinharEsquerda(Texto(e, "SGUNIDADE"), 6) +
                      (negativo ? "-" : "+") + CampoValor("QTESTOQDIA", "#.000", Variant::Decimal(quantidade), 9) +
                      hoje + turno,
                  kE2);
    }
    e.Close();
  }

  // S2 and S3: the accounts opened in the period, then their items.
  {
    DbDataSet& s = AbrirPeriodo(paf.s2Open, CdFilial, DataIni, DataFim, "P_DATA", "P_DATAFIM");
    for (; !s.Eof(); s.Next())
      r.Adicionar("S2" + cnpj + Texto(s, "DATA_ABER") + HoraSemSeparadores(Texto(s, "HORA_ABERTURA")) + Conta(s) +
                      CampoValor("TOTIT", "00000000000.00", Valor(s, "TOTIT"), 13) + std::string(9, ' '),
                  kS2);
    s.Close();
    DbDataSet& i = AbrirPeriodo(paf.s3, CdFilial, DataIni, DataFim, "P_DATA", "P_DATAFIM");
    for (; !i.Eof(); i.Next())
      r.Adicionar("S3" + cnpj + Texto(i, "DATA_ABER") + HoraSemSeparadores(Texto(i, "HORA_ABERTURA")) + Conta(i) +
                      CodigoOu(Texto(i, "CDBARPRODUTO"), Texto(i, "CDPRODUTO"), 14) +
                      AlinharEsquerda(Texto(i, "DESCRICAO"), 100) +
                      CampoValor("QUANTIDADE", "#.000", Valor(i, "QUANTIDADE"), 7) +
                      AlinharEsquerda(Texto(i, "UNIDADE"), 3) +
                      CampoValor("VALOR_UNITARIO", "000000.00", Valor(i, "VALOR_UNITARIO"), 8) + "3" + "2",
                  kS3);
    i.Close();
  }

  // J1 and J2: the NFC-e documents, then the items of those in contingency.
  {
    DbDataSet& j1 = AbrirPeriodo(paf.nfceJ1, CdFilial, DataIni, DataFim, "P_DTINI", "P_DTFIM");
    for (; !j1.Eof(); j1.Next())
      r.Adicionar("J1" + cnpj + CampoData("J1", "DTEMISSAONFCE", Valor(j1, "DTEMISSAONFCE")) +
                      CampoValor("TOTAL", "000000000000.00", Valor(j1, "TOTAL"), 14) +
                      CampoValor("DESCONTO", "00000000000.00", Valor(j1, "DESCONTO"), 13) + "V" +
                      CampoValor("ACRESCIMO", "00000000000.00", Valor(j1, "ACRESCIMO"), 13) + "V" +
                      CampoValor("TOTALLIQUIDO", "000000000000.00", Valor(j1, "TOTALLIQUIDO"), 14) +
                      AlinharEsquerda(Texto(j1, "TPEMIS"), 1) + CampoNumero("NRACESSONFCE", Texto(j1, "NRACESSONFCE"), 44) +
                      CampoNumero("NRNOTAFISCALCE", Texto(j1, "NRNOTAFISCALCE"), 10) +
                      AlinharEsquerda(Texto(j1, "SERIE"), 3) + CampoNumero("NRINSCRCONS", Texto(j1, "NRINSCRCONS"), 14),
                  kJ1);
    j1.Close();
    DbDataSet& j2 = AbrirPeriodo(paf.nfceJ2, CdFilial, DataIni, DataFim, "P_DTINI", "P_DTFIM");
    for (; !j2.Eof(); j2.Next()) {
      const std::string imposto = Texto(j2, "IDTPIMPOSFIS");
      const std::string codigo = imposto == "T" ? "T" + Aliquota("VRPEALPRODIT", Valor(j2, "VRPEALPRODIT")) : imposto;
      r.Adicionar("J2" + cnpj + CampoData("J2", "DTEMISSAONFCE", Valor(j2, "DTEMISSAONFCE")) +
                      AlinharEsquerda(Texto(j2, "NRSEQUITVEND"), 3) + AlinharEsquerda(Texto(j2, "CDARVPROD"), 14) +
                      AlinharEsquerda(Texto(j2, "NMPRODUTO"), 100) +
                      CampoValor("QTPRODVEND", "0000.000", Valor(j2, "QTPRODVEND"), 7) +
                      AlinharEsquerda(Texto(j2, "SGUNIDADE"), 3) +
                      CampoValor("VRUNITVEND", "000000.00", Valor(j2, "VRUNITVEND"), 8) +
                      CampoValor("VRDESITVEND", "000000.00", Valor(j2, "VRDESITVEND"), 8) +
                      CampoValor("VRACRITVEND", "000000.00", Valor(j2, "VRACRITVEND"), 8) +
                      CampoValor("TOTALLIQUIDO", "000000000000.00", Valor(j2, "TOTALLIQUIDO"), 14) +
                      AlinharEsquerda(codigo, 7) + "3" + "2" +
                      CampoNumero("NRNOTAFISCALCE", Texto(j2, "NRNOTAFISCALCE"), 10) +
                      AlinharEsquerda(Texto(j2, "SERIE"), 3) + CampoNumero("NRACESSONFCE", Texto(j2, "NRACESSONFCE"), 44),
                  kJ2);
    }
    j2.Close();
  }
  return true;
}

}  // namespace jov
