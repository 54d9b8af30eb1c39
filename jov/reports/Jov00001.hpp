#pragma once
// TdtmJOV, the report data module: the connection, the queries with their
// SQL stores, providers and client datasets of the three report files, and
// the frame that every writer runs (folder, company, records, file,
// signature). The library holds one instance, made when it is loaded; the
// exports hand their texts to its writers one call at a time, behind the
// library's lock (Jov.cpp): nothing here may run in two threads at once.
//
// Each report's records are built in a file of their own:
// RelatorioVendasCPFCNPJ.cpp (Z1 to Z9), RelatorioRequisicaoExterna.cpp (W1
// to W5), RelatorioRegistroPaf.cpp (U1 to J2).

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "jov/reports/ArquivoRelatorio.hpp"
#include "jov/reports/AssinaturaEAD.hpp"
#include "jov/reports/FormularioRegistroPaf.hpp"
#include "jov/reports/IdentificacaoRelatorio.hpp"
#include "jov/base/TravaExportacoes.hpp"
#include "jov/database/XDb.hpp"
#include "jov/database/XSqlStorage.hpp"
#include "platform/component/DateTime.hpp"
#include "platform/data/ClientDataSet.hpp"
#include "platform/data/DataLink.hpp"

namespace jov {

// What a query routine returns: the provider's data packet, or, when the
// database raised, the error's text in its place.
class PacoteDados {
 public:
  [[nodiscard]] static PacoteDados Dados(platform::data::DataPacket dados);
  [[nodiscard]] static PacoteDados Erro(std::string texto);
  // Loads the data into the client dataset; a packet that holds an error
  // raises it (DataError with the error's text), as loading a text would.
  void CarregarEm(platform::data::ClientDataSet& cds) const;
  [[nodiscard]] bool TemErro() const { return !dados_; }
  [[nodiscard]] const std::string& TextoErro() const { return erro_; }

 private:
  std::optional<platform::data::DataPacket> dados_;
  std::string erro_;
};

// An export's argument that is not in its form; the message names the
// argument and quotes its text.
class ErroArgumento : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A date argument, exactly "dd/mm/yyyy": two digits, "/", two digits, "/",
// four digits, and a day of the calendar (years 1 to 9999). ErroArgumento
// "NOME não é uma data dd/mm/aaaa: 'TEXTO'" otherwise: the regional
// conversion would also take "1/3/26" or a time of day, and a query then
// selects another period than the host meant.
[[nodiscard]] platform::component::DateTime DataDoArgumento(std::string_view nome, std::string_view texto);
// A month argument, exactly "mm/yyyy", as the first day of that month.
// ErroArgumento "NOME não é um mês mm/aaaa: 'TEXTO'" otherwise.
[[nodiscard]] platform::component::DateTime MesDoArgumento(std::string_view nome, std::string_view texto);

// The records of one report file, in file order, and the company block
// they all begin with. Each record goes to the file as it is added; the
// file is opened at the first one, so a writer that finds nothing to write
// touches no file.
struct RegistrosRelatorio {
  explicit RegistrosRelatorio(std::string caminho) : caminho(std::move(caminho)) {}
  IdentificacaoEmpresa empresa;
  std::string caminho;
  std::optional<ArquivoRelatorio> arquivo;
  // Adds a record once it has its layout's width (ErroCampo otherwise).
  void Adicionar(std::string registro, std::size_t largura);
  // The file, opened when no record opened it yet.
  [[nodiscard]] ArquivoRelatorio& Arquivo();
  // The three records a file of the application begins with, "Z1", "Z2",
  // "Z3" for the letter 'Z': the company, the software house, the
  // application.
  void AdicionarIdentificacao(char letra, std::string_view nomePaf, std::string_view versaoPaf);
};

class TdtmJOV : public Component {
 public:
  explicit TdtmJOV(Component* owner);
  ~TdtmJOV() override;

  TXConnection* netJOV = nullptr;
  TXQuery* adqArqEmpresa = nullptr;
  TXQuery* adqVendaCPFCNPJ = nullptr;
  TXQuery* adqReqExterna = nullptr;
  TXSqlStorage* assArqEmpresa = nullptr;
  TXSqlStorage* assVendaCPFCNPJ = nullptr;
  TXSqlStorage* assReqExterna = nullptr;
  platform::data::DataSetProvider* dspArqEmpresa = nullptr;
  platform::data::DataSetProvider* dspVendaCPFCNPJ = nullptr;
  platform::data::DataSetProvider* dspReqExterna = nullptr;
  platform::data::ClientDataSet* cdsArqEmpresa = nullptr;
  platform::data::ClientDataSet* cdsVendaCPFCNPJ = nullptr;
  platform::data::ClientDataSet* cdsReqExterna = nullptr;
  // The registration file's queries, tables and product list.
  FormularioRegistroPaf paf;

  void netJOVBeforeConnect(Component& sender);
  void netJOVAfterConnect(Component& sender);

  // The writers: true when the file was written; they never raise, and a
  // failure is logged.
  [[nodiscard]] bool GerarVendasCPFCNPJ(std::string_view CdFilial, std::string_view CpfCnpj, std::string_view MesAno,
                          std::string_view NomePaf, std::string_view VersaoPaf, std::string_view Diretorio,
                          std::string_view NomeArquivo);
  [[nodiscard]] bool GerarRegistroPaf(std::string_view CdFilial, std::string_view CdCaixa, std::string_view DataIni,
                        std::string_view DataFim, std::string_view Diretorio, std::string_view NomeArquivo);
  [[nodiscard]] bool GerarRequisicaoExterna(std::string_view CdFilial, std::string_view DataIni, std::string_view DataFim,
                              std::string_view NomePaf, std::string_view VersaoPaf, std::string_view Diretorio,
                              std::string_view NomeArquivo);

  // The query routines: close, parameters, open, the provider's packet.
  [[nodiscard]] PacoteDados ConsultarEmpresa(std::string_view CdFilial);
  [[nodiscard]] PacoteDados ConsultarVendasCPFCNPJ(std::string_view CdFilial, std::string_view MesAno, std::string_view CpfCnpj);
  [[nodiscard]] PacoteDados ConsultarRequisicoesExternas(std::string_view CdFilial, std::string_view DataIni,
                                           std::string_view DataFim);
  // The query pattern every routine follows; the parameters are set by
  // `parametros`, whose errors are the routine's too.
  [[nodiscard]] static PacoteDados Consultar(TXQuery& consulta, platform::data::DataSetProvider& provedor,
                               const std::function<void(TXQuery&)>& parametros);
  // The query opened forward only, at its first row, for a writer that
  // writes each row once as it reads it: the rows come from the server as
  // the writer moves on, so the report holds one (and the driver a block)
  // whatever the period's size. Every error raises, those of a later row
  // from Next. The client tables serve what goes back, sorts or locates
  // (A2 and the product list).
  // Gives the query's inner data set, which the writer moves through.
  [[nodiscard]] static platform::data::DbDataSet& AbrirAdiante(TXQuery& consulta, const std::function<void(TXQuery&)>& parametros);

  // Signs the file at `caminho` (AssinaturaEAD.hpp). `nome` names the
  // report file in what is logged.
  [[nodiscard]] ResultadoAssinatura AssinarArquivoEAD(const std::string& caminho, std::string_view modo, std::string& saida,
                                        std::string_view nome = {});

  // Records the date of the latest cash-register shift in every stock
  // position of the database; `saida` is that date's text, or the
  // translated error when anything fails (RelatorioRegistroPaf.cpp).
  void RegistrarDataEstoque(std::string& saida);

  // The date and time a file is generated at; the current ones unless a
  // test sets another clock.
  std::function<platform::component::DateTime()> relogio;

  // The arguments of a writer checked before anything else: false, with
  // "RELATORIO não gerado: ..." logged, when `conferir` raises.
  [[nodiscard]] static bool ArgumentosConferidos(std::string_view relatorio, const std::function<void()>& conferir);

  // The frame of every writer. `registros` adds the file's records after
  // the company's block is known; false (having logged why) means no file.
  // Any error is logged under the report's name, and gives false. A run
  // whose error lost the link to the server (on this module's connection or
  // the price lookup's) is run once more from its start, after both
  // connections are closed; only its second failure is logged.
  [[nodiscard]] bool EscreverRelatorio(std::string_view relatorio, std::string_view CdFilial, std::string_view Diretorio,
                         std::string_view NomeArquivo, const std::function<bool(RegistrosRelatorio&)>& registros);

 private:
  // The price lookup's module of the product list: the one set in `paf`,
  // else the library's once it was made; nullptr before.
  [[nodiscard]] TdtmRetornaPreco* PrecosEmUso() const;
  // Whether the last failure on either connection lost its link.
  [[nodiscard]] bool ConexaoPerdida() const;
  void FecharConexoes();

  // The records of the registration file (RelatorioRegistroPaf.cpp).
  [[nodiscard]] bool MontarRegistrosPaf(std::string_view CdFilial, std::string_view CdCaixa, std::string_view DataIni,
                          std::string_view DataFim, RegistrosRelatorio& registros);
};

// The library's instance: made by CriarModuloRelatorios at load, before any
// export, never freed (it, its connection and its data live as long as the
// process). The exports share it, its connections and its datasets, and the
// price lookup's, so it is reached only under the exports' lock.
[[nodiscard]] TdtmJOV* ModuloRelatorios() REQUIRES(Exportacoes());
void CriarModuloRelatorios();

}  // namespace jov
