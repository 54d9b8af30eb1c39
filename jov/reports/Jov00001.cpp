#include "jov/reports/Jov00001.hpp"

#include "jov/reports/ArquivoRelatorio.hpp"
#include "jov/reports/AssinaturaEAD.hpp"
#include "jov/reports/CamposRelatorio.hpp"
#include "jov/base/Diario.hpp"
#include "jov/prices/Jov00002.hpp"
#include "jov/datamodule/Srv_Kalvori.hpp"
#include "jov/configuration/Srv_Registro.hpp"
#include "jov/reports/SqlRelatorios.hpp"
#include "platform/component/FormBuilder.hpp"

namespace jov {

using platform::component::FormBuilder;
using platform::component::StringList;
using platform::data::ClientDataSet;
using platform::data::DataError;
using platform::data::DataPacket;
using platform::data::DataSetProvider;
using platform::data::FieldType;

// ----------------------------------------------------------- PacoteDados

PacoteDados PacoteDados::Dados(DataPacket dados) {
  PacoteDados p;
  p.dados_ = std::move(dados);
  return p;
}

PacoteDados PacoteDados::Erro(std::string texto) {
  PacoteDados p;
  p.erro_ = std::move(texto);
  return p;
}

void PacoteDados::CarregarEm(ClientDataSet& cds) const {
  if (!dados_) throw DataError(erro_);
  cds.SetData(*dados_);
}

void RegistrosRelatorio::Adicionar(std::string registro, std::size_t largura) {
  const std::string conferido = ConferirRegistro(std::move(registro), largura);
  Arquivo().Escrever(conferido);
}

ArquivoRelatorio& RegistrosRelatorio::Arquivo() {
  if (!arquivo) arquivo.emplace(caminho);
  return *arquivo;
}

void RegistrosRelatorio::AdicionarIdentificacao(char letra, std::string_view nomePaf, std::string_view versaoPaf) {
  const std::string tipo(1, letra);
  Adicionar(tipo + "1" + empresa.Bloco(), 2 + kLarguraBlocoEmpresa);
  Adicionar(tipo + "2" + BlocoSoftwareHouse(), 2 + kLarguraBlocoSoftwareHouse);
  Adicionar(tipo + "3" + BlocoAplicativo(nomePaf, versaoPaf), 2 + kLarguraBlocoAplicativo);
}

// ------------------------------------------------------------- arguments

namespace {

namespace dt = platform::component;

[[nodiscard]] bool Digitos(std::string_view texto) {
  for (const char c : texto)
    if (c < '0' || c > '9') return false;
  return true;
}

[[nodiscard]] int Numero(std::string_view digitos) {
  int n = 0;
  for (const char c : digitos) n = n * 10 + (c - '0');
  return n;
}

// Day, month and year at their places of "dd/mm/yyyy" (or month and year
// of "mm/yyyy"), as a date; nullopt when the text has another form or names
// no day.
[[nodiscard]] std::optional<dt::DateTime> DataNaForma(std::string_view dia, std::string_view mesAno) {
  if (dia.size() != 2 || !Digitos(dia) || mesAno.size() != 7 || mesAno[2] != '/' || !Digitos(mesAno.substr(0, 2)) ||
      !Digitos(mesAno.substr(3)))
    return std::nullopt;
  const int d = Numero(dia), m = Numero(mesAno.substr(0, 2)), a = Numero(mesAno.substr(3));
  if (a < 1 || m < 1 || m > 12 || d < 1 || d > dt::DaysInMonth(a, m)) return std::nullopt;
  return dt::EncodeDate(a, m, d);
}

}  // namespace

dt::DateTime DataDoArgumento(std::string_view nome, std::string_view texto) {
  std::optional<dt::DateTime> data;
  if (texto.size() == 10 && texto[2] == '/') data = DataNaForma(texto.substr(0, 2), texto.substr(3));
  if (!data)
    throw ErroArgumento(std::string(nome) + " n\xE3o \xE9 uma data dd/mm/aaaa: '" + std::string(texto) + "'");
  return *data;
}

dt::DateTime MesDoArgumento(std::string_view nome, std::string_view texto) {
  const std::optional<dt::DateTime> mes = DataNaForma("01", texto);
  if (!mes) throw ErroArgumento(std::string(nome) + " n\xE3o \xE9 um m\xEAs mm/aaaa: '" + std::string(texto) + "'");
  return *mes;
}

// ----------------------------------------------------------------- form

namespace {

struct Consulta {
  const char* nome;
  const char* store;
  const char* provedor;
  const char* cliente;
  MontagemFormulario::Textos textos;
};

// A query of the form with its store, provider and client dataset, and the
// parameters it declares.
[[nodiscard]] TXQuery& AdicionarConsulta(MontagemFormulario& m, const Consulta& c, TXSqlStorage*& store,
                           DataSetProvider*& provedor, ClientDataSet*& cliente,
                           MontagemFormulario::Parametros parametros) {
  const ConsultaComProvedor q = m.ComProvedor(c.nome, c.store, c.provedor, c.textos, parametros);
  store = q.store;
  provedor = q.provedor;
  cliente = &m.Tabela(c.cliente);
  return *q.consulta;
}

}  // namespace

TdtmJOV::TdtmJOV(Component* owner) : Component(owner) {
  SetName("dtmJOV");
  relogio = [] { return platform::component::Now(); };
  FormBuilder form(*this);
  netJOV = &form.Add<TXConnection>("netJOV");
  netJOV->BeforeConnect = [this](Component& s) { netJOVBeforeConnect(s); };
  netJOV->AfterConnect = [this](Component& s) { netJOVAfterConnect(s); };
  MontagemFormulario m(form, "netJOV");
  adqArqEmpresa = &AdicionarConsulta(
      m, {"adqArqEmpresa", "assArqEmpresa", "dspArqEmpresa", "cdsArqEmpresa", {sql::kArqEmpresa, sql::kArqEmpresa, sql::kArqEmpresa}},
      assArqEmpresa, dspArqEmpresa, cdsArqEmpresa, {{"P_CDFILIAL", FieldType::String}});
  adqVendaCPFCNPJ = &AdicionarConsulta(m,
                                       {"adqVendaCPFCNPJ", "assVendaCPFCNPJ", "dspVendaCPFCNPJ", "cdsVendaCPFCNPJ",
                                        {sql::kVendaCPFCNPJ_ORACLE, sql::kVendaCPFCNPJ_MSSQL, sql::kVendaCPFCNPJ_POSTGRESQL}},
                                       assVendaCPFCNPJ, dspVendaCPFCNPJ, cdsVendaCPFCNPJ,
                                       {{"P_MESANO", FieldType::String},
                                        {"P_NRINSCRCONS", FieldType::String},
                                        {"P_TNRINSCRCONS", FieldType::String},
                                        {"P_CDFILIAL", FieldType::String}});
  adqReqExterna = &AdicionarConsulta(m,
                                     {"adqReqExterna", "assReqExterna", "dspReqExterna", "cdsReqExterna",
                                      {sql::kReqExterna_ORACLE, sql::kReqExterna_MSSQL, sql::kReqExterna_POSTGRESQL}},
                                     assReqExterna, dspReqExterna, cdsReqExterna,
                                     {{"P_CDFILIAL", FieldType::String},
                                      {"P_DATAINI", FieldType::DateTime},
                                      {"P_DATAFIM", FieldType::DateTime}});
  AdicionarFormularioRegistroPaf(form, "netJOV", paf);
  form.Finish();
}

TdtmJOV::~TdtmJOV() = default;

void TdtmJOV::netJOVBeforeConnect(Component&) { netJOV->SetConnectString(StringConexao("")); }

void TdtmJOV::netJOVAfterConnect(Component&) { AplicarSessaoOracle(*netJOV); }

// ---------------------------------------------------------------- queries

PacoteDados TdtmJOV::Consultar(TXQuery& consulta, DataSetProvider& provedor,
                               const std::function<void(TXQuery&)>& parametros) {
  try {
    consulta.Close();
    consulta.SetUniDirectional(false);
    parametros(consulta);
    consulta.Open();
    return PacoteDados::Dados(provedor.Data());
  } catch (const std::exception& e) {
    return PacoteDados::Erro(e.what());
  }
}

platform::data::DbDataSet& TdtmJOV::AbrirAdiante(TXQuery& consulta, const std::function<void(TXQuery&)>& parametros) {
  consulta.Close();
  consulta.SetUniDirectional(true);
  parametros(consulta);
  consulta.Open();
  if (!consulta.Inner() || !consulta.Inner()->Active()) throw DataError(std::string(platform::data::kDataSetFechado));
  return *consulta.Inner();
}

PacoteDados TdtmJOV::ConsultarEmpresa(std::string_view CdFilial) {
  return Consultar(*adqArqEmpresa, *dspArqEmpresa,
                   [&](TXQuery& q) { q.ParamByName("P_CDFILIAL").SetAsString(std::string(CdFilial)); });
}

ResultadoAssinatura TdtmJOV::AssinarArquivoEAD(const std::string& caminho, std::string_view modo, std::string& saida,
                                               std::string_view nome) {
  return jov::AssinarArquivoEAD(caminho, modo, saida, nome);
}

// ------------------------------------------------------------------ frame

namespace {

// Closes, when a writer ends, every query of the module it left open
// forward only: a writer that failed part-way would leave the server's
// cursor open, and with it (on PostgreSQL) a transaction holding its
// tables until the next report.
class FechaLeiturasAdiante {
 public:
  explicit FechaLeiturasAdiante(platform::component::Component& modulo) : modulo_(modulo) {}
  FechaLeiturasAdiante(const FechaLeiturasAdiante&) = delete;
  FechaLeiturasAdiante& operator=(const FechaLeiturasAdiante&) = delete;
  ~FechaLeiturasAdiante() {
    for (std::size_t i = 0; i < modulo_.ComponentCount(); ++i) {
      auto* q = dynamic_cast<TXQuery*>(&modulo_.Components(i));
      if (!q || !q->UniDirectional() || !q->Active()) continue;
      try {
        q->Close();
      } catch (const std::exception&) {
        // A link already gone has no cursor left to close.
      }
    }
  }

 private:
  platform::component::Component& modulo_;
};

}  // namespace

bool TdtmJOV::ArgumentosConferidos(std::string_view relatorio, const std::function<void()>& conferir) {
  try {
    conferir();
    return true;
  } catch (const std::exception& e) {
    RegistrarErro(std::string(relatorio) + " n\xE3o gerado: " + e.what());
  } catch (...) {
    RegistrarErro(std::string(relatorio) + " n\xE3o gerado");
  }
  return false;
}

bool TdtmJOV::EscreverRelatorio(std::string_view relatorio, std::string_view CdFilial, std::string_view Diretorio,
                                std::string_view NomeArquivo, const std::function<bool(RegistrosRelatorio&)>& registros) {
  // A run that lost its link to the server (the server restarted, or ended
  // the session) is run once more from its start on new sessions: its
  // records went to a temporary file that the failed run removed, and the
  // new run writes a new one, so nothing of the first reaches the file.
  for (int tentativa = 1;; ++tentativa) {
    try {
      CriarPastaRelatorio(Diretorio);
      RegistrosRelatorio r(std::string(Diretorio) + std::string(NomeArquivo));
      ConsultarEmpresa(CdFilial).CarregarEm(*cdsArqEmpresa);
      r.empresa = LerIdentificacaoEmpresa(*cdsArqEmpresa);
      {
        const FechaLeiturasAdiante fecha(*this);
        if (!registros(r)) return false;
      }
      // Signed while it is still the temporary, so that the named file is
      // never seen unsigned, nor signed twice by two hosts writing it. A
      // signer that ran and did not sign fails the report: the temporary
      // goes, the named file stays as it was.
      ArquivoRelatorio& arquivo = r.Arquivo();
      std::string saida;
      if (AssinarArquivoEAD(arquivo.Temporario(), "1", saida, arquivo.Caminho()) == ResultadoAssinatura::Falhou) {
        RegistrarErro(std::string(relatorio) + " n\xE3o gerado: arquivo n\xE3o assinado");
        return false;
      }
      arquivo.Concluir();
      return true;
    } catch (const std::exception& e) {
      if (tentativa == 1 && ConexaoPerdida()) {
        FecharConexoes();
        continue;
      }
      RegistrarErro(std::string(relatorio) + " n\xE3o gerado: " + e.what());
    } catch (...) {
      RegistrarErro(std::string(relatorio) + " n\xE3o gerado");
    }
    return false;
  }
}

TdtmRetornaPreco* TdtmJOV::PrecosEmUso() const { return paf.precos ? paf.precos : ModuloRetornaPrecoCriado(); }

bool TdtmJOV::ConexaoPerdida() const {
  const TdtmRetornaPreco* precos = PrecosEmUso();
  return netJOV->ConnectionLost() || (precos && precos->Conexao().ConnectionLost());
}

void TdtmJOV::FecharConexoes() {
  std::vector<TXConnection*> conexoes = {netJOV};
  if (TdtmRetornaPreco* precos = PrecosEmUso()) conexoes.push_back(&precos->Conexao());
  for (TXConnection* c : conexoes) {
    try {
      c->SetConnected(false);
    } catch (const std::exception&) {
      // A link already gone has nothing left to close.
    }
  }
}

// -------------------------------------------------------------- instance

namespace {
[[nodiscard]] TdtmJOV*& Instancia() {
  static TdtmJOV* instancia = nullptr;
  return instancia;
}
}  // namespace

TdtmJOV* ModuloRelatorios() { return Instancia(); }

void CriarModuloRelatorios() {
  if (!Instancia()) Instancia() = platform::component::MakeComponent<TdtmJOV>().release();
}

}  // namespace jov
