// The file of a branch's external requisitions of a period (delivery
// orders, "DLV_"): W1 the company, W2 the software house, W3 the
// application, one W4 per requisition, open ("R") or sold ("A"), W5 the
// company again with the count. A period without requisitions gives no file.

#include <functional>

#include "jov/reports/CamposRelatorio.hpp"
#include "jov/base/Diario.hpp"
#include "jov/reports/Jov00001.hpp"

namespace jov {

namespace {

constexpr std::size_t kW4 = 2 + 20 + 1 + 9 + 13 + 10 + 14;
constexpr std::size_t kW5 = 2 + 14 + 14 + 6;

// The parameters of the requisitions query, for the routine and the writer.
[[nodiscard]] std::function<void(TXQuery&)> ParametrosRequisicoes(std::string_view CdFilial, std::string_view DataIni,
                                                    std::string_view DataFim) {
  return [=](TXQuery& q) {
    q.ParamByName("P_CDFILIAL").SetAsString(std::string(CdFilial));
    q.ParamByName("P_DATAINI").SetAsDateTime(DataDoArgumento("DataIni", DataIni));
    q.ParamByName("P_DATAFIM").SetAsDateTime(DataDoArgumento("DataFim", DataFim));
  };
}

}  // namespace

PacoteDados TdtmJOV::ConsultarRequisicoesExternas(std::string_view CdFilial, std::string_view DataIni,
                                                  std::string_view DataFim) {
  return Consultar(*adqReqExterna, *dspReqExterna, ParametrosRequisicoes(CdFilial, DataIni, DataFim));
}

bool TdtmJOV::GerarRequisicaoExterna(std::string_view CdFilial, std::string_view DataIni, std::string_view DataFim,
                                     std::string_view NomePaf, std::string_view VersaoPaf, std::string_view Diretorio,
                                     std::string_view NomeArquivo) {
  if (!ArgumentosConferidos("RequisicaoExterna", [&] {
        (void)DataDoArgumento("DataIni", DataIni);  // result dropped: checked only; the writer reads it
        (void)DataDoArgumento("DataFim", DataFim);  // result dropped: checked only; the writer reads it
      }))
    return false;
  return EscreverRelatorio("RequisicaoExterna", CdFilial, Diretorio, NomeArquivo, [&](RegistrosRelatorio& r) {
    platform::data::DbDataSet& requisicoes =
        AbrirAdiante(*adqReqExterna, ParametrosRequisicoes(CdFilial, DataIni, DataFim));
    if (requisicoes.IsEmpty()) {
      RegistrarAviso("RequisicaoExterna n\xE3o gerado: nenhuma requisi\xE7\xE3o externa de " + std::string(DataIni) +
                     " a " + std::string(DataFim));
      return false;
    }
    r.AdicionarIdentificacao('W', NomePaf, VersaoPaf);
    std::size_t contagem = 0;
    for (; !requisicoes.Eof(); requisicoes.Next(), ++contagem)
      r.Adicionar("W4" + AlinharEsquerda("Internet", 20) + requisicoes.FieldByName("STATUS").AsString() +
                      CampoNumero("RE", requisicoes.FieldByName("RE").AsString(), 9) + std::string(13 + 10, '0') +
                      CampoValor("VRVENDA", "000000000000.00", requisicoes.FieldByName("VRVENDA").Value(), 14),
                  kW4);
    requisicoes.Close();
    r.Adicionar("W5" + r.empresa.cnpj + r.empresa.inscricaoEstadual + AlinharEsquerda(CampoContagem("W5", contagem, 6), 6),
                kW5);
    return true;
  });
}

}  // namespace jov
