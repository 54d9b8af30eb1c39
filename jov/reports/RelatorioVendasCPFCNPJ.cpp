// The monthly file of a branch's sales per customer tax number: Z1 the
// company, Z2 the software house, Z3 the application, one Z4 per tax
// number with its month's total, Z9 the count of Z4 records.

#include "jov/reports/CamposRelatorio.hpp"
#include "jov/reports/Jov00001.hpp"
#include "jov/base/Rotinas.hpp"

namespace jov {

namespace {

namespace dt = platform::component;

// The records' widths, type included.
constexpr std::size_t kZ4 = 2 + 14 + 14 + 8 + 8 + 8 + 6;
constexpr std::size_t kZ9 = 2 + 14 + 14 + 6;

}  // namespace

PacoteDados TdtmJOV::ConsultarVendasCPFCNPJ(std::string_view CdFilial, std::string_view MesAno, std::string_view CpfCnpj) {
  return Consultar(*adqVendaCPFCNPJ, *dspVendaCPFCNPJ, [&](TXQuery& q) {
    q.ParamByName("P_CDFILIAL").SetAsString(std::string(CdFilial));
    q.ParamByName("P_MESANO").SetAsString(std::string(MesAno));
    q.ParamByName("P_NRINSCRCONS").SetAsString(std::string(CpfCnpj));
    q.ParamByName("P_TNRINSCRCONS").SetAsString(std::string(CpfCnpj));
  });
}

bool TdtmJOV::GerarVendasCPFCNPJ(std::string_view CdFilial, std::string_view CpfCnpj, std::string_view MesAno,
                                 std::string_view NomePaf, std::string_view VersaoPaf, std::string_view Diretorio,
                                 std::string_view NomeArquivo) {
  dt::DateTime mes;
  if (!ArgumentosConferidos("VendasCPFCNPJ", [&] { mes = MesDoArgumento("MesAno", MesAno); })) return false;
  return EscreverRelatorio("VendasCPFCNPJ", CdFilial, Diretorio, NomeArquivo, [&](RegistrosRelatorio& r) {
    platform::data::ClientDataSet& vendas = *cdsVendaCPFCNPJ;
    ConsultarVendasCPFCNPJ(CdFilial, MesAno, CpfCnpj).CarregarEm(vendas);
    // One period and one generation time for every Z4 of the file.
    const std::string periodo = DataAAAAMMDD(FirstDayOfMonth(mes)) + DataAAAAMMDD(LastDayOfMonth(mes));
    const dt::DateTime agora = relogio();
    const std::string geracao = DataAAAAMMDD(agora) + HoraHHMMSS(agora);

    r.AdicionarIdentificacao('Z', NomePaf, VersaoPaf);
    std::size_t clientes = 0;
    for (vendas.First(); !vendas.Eof(); vendas.Next(), ++clientes)
      r.Adicionar("Z4" + CampoNumero("NRINSCRCONS", vendas.FieldByName("NRINSCRCONS").AsString(), 14) +
                      CampoValor("TOTAL", "#.00", vendas.FieldByName("TOTAL").Value(), 14) + periodo + geracao,
                  kZ4);
    r.Adicionar("Z9" + AlinharDireita(kCnpjSoftwareHouse, 14) + std::string(14, ' ') + CampoContagem("Z9", clientes, 6),
                kZ9);
    return true;
  });
}

}  // namespace jov
