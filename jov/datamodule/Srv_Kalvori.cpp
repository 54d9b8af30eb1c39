#include "jov/datamodule/Srv_Kalvori.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <vector>

#include "jov/base/Rotinas.hpp"
#include "jov/configuration/Srv_Registro.hpp"
#include "platform/component/FormBuilder.hpp"

namespace jov {

using platform::component::Create;
using platform::component::FormBuilder;
using platform::component::MakeComponent;
using platform::component::StringList;

namespace {

// ------------------------------------------------------------ the catalogue

// The catalogue of msgGerais, in the order of its lines. Every text but the
// last is its message line and then the server's own message (kNativo).
struct Mensagem {
  std::string_view chave;
  std::string_view linha;
  bool nativo;
};
constexpr std::string_view kNativo = "\r\n\r\nErro nativo:\r\n\r\n%s";
constexpr Mensagem kCatalogo[] = {
    {"OraKeyViol", "Inclus\xE3o n\xE3o permitida. Esta informa\xE7\xE3o j\xE1 esta cadastrada no sistema.", true},
    {"SerKeyViol", "Inclus\xE3o n\xE3o permitida. Esta informa\xE7\xE3o j\xE1 esta cadastrada no sistema.", true},
    {"OraReqField", "Coluna requerida n\xE3o foi informada.", true},
    {"SerReqField", "Coluna requerida n\xE3o foi informada.", true},
    {"OraForeKey", "Opera\xE7\xE3o n\xE3o permitida. Existe alguma informa\xE7\xE3o n\xE3o cadastrada no sistema.", true},
    {"SerForeKey", "Opera\xE7\xE3o n\xE3o permitida. Existe alguma informa\xE7\xE3o n\xE3o cadastrada no sistema.", true},
    {"OraForeKeyEx", "Opera\xE7\xE3o n\xE3o permitida. Existe alguma informa\xE7\xE3o n\xE3o cadastrada na tabela %s .", true},
    {"OraDetExist", "Exclus\xE3o n\xE3o permitida. Estas informa\xE7\xF5" "es s\xE3o utilizadas em outros locais do sistema.", true},
    {"SerDetExist", "Exclus\xE3o n\xE3o permitida. Estas informa\xE7\xF5" "es s\xE3o utilizadas em outros locais do sistema.", true},
    {"OraDetExistEx", "Exclus\xE3o n\xE3o permitida. As informa\xE7\xF5" "es da tabela %s s\xE3o utilizadas na tabela %s.", true},
    {"OraCheckErr", "Valor inv\xE1lido para a coluna.", true},
    {"SerCheckErr", "Valor inv\xE1lido para a coluna.", true},
    {"UnknownErr", "Erro inesperado. Contate a KALVORI.", false},
};
// What is answered when not even the module could be made.
constexpr std::string_view kErroInesperado = "Erro inesperado. Contate a KALVORI.";

// -------------------------------------------------------- the error table

// Per kind of database, five error numbers and the catalogue keys they
// select, tried in position order. PostgreSQL has no error numbers of its
// own: its row holds the SQLSTATEs read as numbers (XDb.hpp), and the one
// state 23503 of both foreign-key cases is told apart by its message.
constexpr std::size_t kPosicoes = 5;
struct LinhaErros {
  std::array<std::int32_t, kPosicoes> numeros;
  std::array<std::string_view, kPosicoes> chaves;
};
constexpr LinhaErros kErros[] = {
    // TipoBanco::Oracle
    {{1, 1400, 2291, 2292, 2290}, {"OraKeyViol", "OraReqField", "OraForeKey", "OraDetExist", "OraCheckErr"}},
    // TipoBanco::SqlServer
    {{2627, 515, 30002, 30006, 547}, {"SerKeyViol", "SerReqField", "SerForeKey", "SerDetExist", "SerCheckErr"}},
    // TipoBanco::PostgreSQL
    {{23505, 23502, 23503, 23503, 23514}, {"OraKeyViol", "OraReqField", "OraForeKey", "OraDetExist", "OraCheckErr"}},
};
static_assert(std::size(kErros) == static_cast<std::size_t>(TipoBanco::PostgreSQL) + 1);

// SQL Server's number for every constraint violation, which also matches
// the first position of every kind.
constexpr std::int32_t kErroRestricao = 547;
constexpr std::int32_t kEstadoChaveEstrangeira = 23503;

// ------------------------------------------------------------ the lookups

constexpr std::string_view kRestricaoOracle =
    "SELECT TABLE_NAME AS FILHA, R_CONSTRAINT_NAME AS PAI FROM ALL_CONSTRAINTS \r\n"
    "WHERE CONSTRAINT_NAME = :P_CONSTRAINT\r\n"
    "  AND OWNER = :P_OWNER";
constexpr std::string_view kRestricaoSqlServer =
    "SELECT O.NAME, OTP.NAME AS PAI, OTF.NAME AS FILHA FROM SYSOBJECTS O, SYSREFERENCES R,SYSOBJECTS OTF, "
    "SYSOBJECTS OTP WHERE O.ID = R.CONSTID AND R.FKEYID = OTF.ID AND R.RKEYID = OTP.ID AND O.XTYPE = 'F' AND "
    "O.NAME = :P_CONSTRAINT";
// The referencing table as FILHA and the referenced one as PAI, like SQL
// Server's, among the schemas the session sees.
constexpr std::string_view kRestricaoPostgreSQL =
    "SELECT C.CONNAME AS NAME, PAI.RELNAME AS PAI, FILHA.RELNAME AS FILHA\r\n"
    "FROM PG_CONSTRAINT C\r\n"
    "JOIN PG_CLASS FILHA ON FILHA.OID = C.CONRELID\r\n"
    "JOIN PG_CLASS PAI ON PAI.OID = C.CONFRELID\r\n"
    "WHERE C.CONTYPE = 'f' AND C.CONNAME = :P_CONSTRAINT\r\n"
    "  AND C.CONNAMESPACE IN (SELECT OID FROM PG_NAMESPACE WHERE NSPNAME = ANY (CURRENT_SCHEMAS(TRUE)))";
constexpr std::string_view kTabela = "SELECT DSTABELABD FROM TABELA\r\nWHERE UPPER(NMTABELABD) = :P_TABELA";

constexpr std::string_view kNlsDateFormat = "ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'";
constexpr std::string_view kNlsSort = "ALTER SESSION SET NLS_SORT = 'BINARY'";

// ------------------------------------------------------------------ texts

[[nodiscard]] std::string_view Aparar(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// The text with each "%s" replaced by the next value, in order; the values
// are put in as they are (a "%" in a server's message is only a character).
[[nodiscard]] std::string Preencher(std::string_view modelo, std::initializer_list<std::string_view> valores) {
  std::string out;
  auto valor = valores.begin();
  for (std::size_t i = 0; i < modelo.size(); ++i) {
    if (modelo[i] == '%' && i + 1 < modelo.size() && modelo[i + 1] == 's') {
      if (valor != valores.end()) out.append(*valor++);
      ++i;
    } else {
      out.push_back(modelo[i]);
    }
  }
  return out;
}

// The texts between double quotes in a PostgreSQL message's first line.
[[nodiscard]] std::vector<std::string_view> NomesEntreAspas(std::string_view mensagem) {
  const std::string_view linha = mensagem.substr(0, mensagem.find('\n'));
  std::vector<std::string_view> nomes;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t abre = linha.find('"', pos);
    if (abre == std::string_view::npos) break;
    const std::size_t fecha = linha.find('"', abre + 1);
    if (fecha == std::string_view::npos) break;
    nomes.push_back(linha.substr(abre + 1, fecha - abre - 1));
    pos = fecha + 1;
  }
  return nomes;
}

[[nodiscard]] TipoBanco TipoDoBanco(std::string_view banco) {
  if (banco == "MSSQL") return TipoBanco::SqlServer;
  if (banco == "POSTGRESQL") return TipoBanco::PostgreSQL;
  return TipoBanco::Oracle;  // "ORACLE" and anything else
}

[[nodiscard]] bool ChaveEstrangeira(std::string_view chave) { return chave == "OraForeKey" || chave == "SerForeKey"; }
[[nodiscard]] bool DetalheExiste(std::string_view chave) { return chave == "OraDetExist" || chave == "SerDetExist"; }

[[nodiscard]] std::string NomeProgramaHospedeiro() {
  std::error_code erro;
  const std::filesystem::path programa = std::filesystem::read_symlink("/proc/self/exe", erro);
  return erro ? std::string() : programa.filename().string();
}

// ------------------------------------------------------------ translation

struct Traducao {
  std::string_view chave;
  std::string pai, filha;
};

// The store's statement for the kind of database the registry names.
[[nodiscard]] const StringList& TextoDoBanco(const TXSqlStorage& store, TipoBanco tipo) {
  return tipo == TipoBanco::Oracle ? store.SQLORACLE : tipo == TipoBanco::SqlServer ? store.SQLMSSQL : store.SQLOTHER;
}

// Child and parent of the constraint, by their display names.
void ConsultarTabelas(TdtmKalvori& m, TXConnection& con, TipoBanco tipo, const std::string& restricao, Traducao& t) {
  auto& consulta = Create<TXQuery>(m);
  consulta.SetConnection(&con);
  consulta.SQL().Assign(TextoDoBanco(*m.assRestricao, tipo));
  consulta.ParamByName("P_CONSTRAINT").SetAsString(restricao);
  if (tipo == TipoBanco::Oracle) consulta.ParamByName("P_OWNER").SetAsString(Maiusculas(DonoBanco()));
  consulta.Open();
  t.filha = consulta.FieldByName("FILHA")->AsString();
  t.pai = consulta.FieldByName("PAI")->AsString();

  auto& tabela = Create<TXQuery>(m);
  tabela.SetConnection(&con);
  tabela.SQL().Assign(TextoDoBanco(*m.assTabela, tipo));
  // Oracle names the parent's key constraint ("PK_CLIENTE"), the others the table.
  const std::string pai = tipo == TipoBanco::Oracle ? t.pai.substr(std::min<std::size_t>(3, t.pai.size())) : t.pai;
  t.pai = NomeExibicaoTabela(pai, tabela);
  t.filha = NomeExibicaoTabela(t.filha, tabela);
  if (Aparar(t.pai).empty() || Aparar(t.filha).empty()) return;
  if (ChaveEstrangeira(t.chave)) t.chave = "OraForeKeyEx";
  else if (DetalheExiste(t.chave)) t.chave = "OraDetExistEx";
}

// The catalogue's text for the connection's last error; false when its
// number selects no key.
[[nodiscard]] bool Traduzir(TdtmKalvori& m, TXConnection& con, std::string& texto) {
  const std::int32_t numero = con.LastNativeError();
  if (numero <= 0) return false;
  const TipoBanco tipo = TipoDoBanco(BancoUtilizado(""));
  const std::string nativo = con.LastErrorText();
  const LinhaErros& linha = kErros[static_cast<std::size_t>(tipo)];
  Traducao t;
  for (std::size_t i = 0; i < kPosicoes && t.chave.empty(); ++i) {
    if (numero != linha.numeros[i] && numero != kErroRestricao) continue;
    t.chave = linha.chaves[i];
    if (tipo == TipoBanco::SqlServer && numero == kErroRestricao) {
      if (nativo.find("FOREIGN KEY") != std::string::npos) t.chave = "SerForeKey";
      else if (nativo.find("REFERENCE") != std::string::npos) t.chave = "SerDetExist";
      else if (nativo.find("CHECK") != std::string::npos) t.chave = "SerCheckErr";
    }
    // A delete of a referenced row names the referencing table as well.
    if (tipo == TipoBanco::PostgreSQL && numero == kEstadoChaveEstrangeira)
      t.chave = NomesEntreAspas(nativo).size() >= 3 ? "OraDetExist" : "OraForeKey";
    const bool comRestricao = ChaveEstrangeira(t.chave) || DetalheExiste(t.chave);
    const std::string restricao = comRestricao ? RestricaoDaMensagem(tipo, nativo) : std::string();
    const bool consultar = tipo == TipoBanco::SqlServer    ? numero == kErroRestricao
                           : tipo == TipoBanco::PostgreSQL ? !restricao.empty()
                                                           : true;
    if (consultar) ConsultarTabelas(m, con, tipo, restricao, t);
  }
  if (t.chave.empty()) return false;
  const std::string modelo = m.msgGerais->FindMessage(t.chave);
  if (t.chave == "OraForeKeyEx") texto = Preencher(modelo, {t.pai, nativo});
  else if (t.chave == "OraDetExistEx") texto = Preencher(modelo, {t.pai, t.filha, nativo});
  else texto = Preencher(modelo, {nativo});
  return true;
}

}  // namespace

// ---------------------------------------------------------------- module

TdtmKalvori::TdtmKalvori(Component* owner) : Component(owner) {
  SetName("dtmKalvori");
  FormBuilder form(*this);
  adcKalvori = &form.Add<TXConnection>("adcKalvori");
  adcKalvori->BeforeConnect = [this](Component& sender) { adcKalvoriBeforeConnect(sender); };
  adcNLS_DATE_FORMAT = &form.Add<TXCommand>("adcNLS_DATE_FORMAT");
  adcNLS_DATE_FORMAT->SQL().SetText(kNlsDateFormat);
  adcNLS_SORT = &form.Add<TXCommand>("adcNLS_SORT");
  adcNLS_SORT->SQL().SetText(kNlsSort);
  msgGerais = &form.Add<TMessages>("msgGerais");
  for (const Mensagem& linha : kCatalogo)
    msgGerais->Messages().Add(std::string(linha.chave) + "|" + std::string(linha.linha) +
                              (linha.nativo ? std::string(kNativo) : std::string()));
  assRestricao = &form.Add<TXSqlStorage>("assRestricao");
  assRestricao->SQLORACLE.SetText(kRestricaoOracle);
  assRestricao->SQLMSSQL.SetText(kRestricaoSqlServer);
  assRestricao->SQLOTHER.SetText(kRestricaoPostgreSQL);
  assTabela = &form.Add<TXSqlStorage>("assTabela");
  for (StringList* slot : {&assTabela->SQLORACLE, &assTabela->SQLMSSQL, &assTabela->SQLOTHER}) slot->SetText(kTabela);
  form.Finish();
}

void TdtmKalvori::adcKalvoriBeforeConnect(Component&) {
  adcKalvori->SetConnectString(StringConexao(IdConexaoDoHospedeiro(NomeProgramaHospedeiro())));
}

std::string IdConexaoDoHospedeiro(std::string_view nomePrograma) {
  const std::string nome = Maiusculas(nomePrograma);
  return (nome == "QRT.EXE" || nome == "LMV.EXE") ? "212" : std::string();
}

void AplicarSessaoOracle(TXConnection& connection) {
  // The module is made only for a connection that runs its statements.
  if (AjusteSessaoOracle() != "1" || !IsOracle(connection.ServerType())) return;
  auto modulo = MakeComponent<TdtmKalvori>();
  try {
    modulo->adcNLS_DATE_FORMAT->SetConnection(&connection);
    modulo->adcNLS_DATE_FORMAT->Execute();
    modulo->adcNLS_SORT->SetConnection(&connection);
    modulo->adcNLS_SORT->Execute();
  } catch (...) {
    // An older server or missing rights: the session keeps its defaults.
  }
}

std::string RestricaoDaMensagem(TipoBanco tipo, std::string_view mensagem) {
  switch (tipo) {
    case TipoBanco::SqlServer: {
      const std::size_t inicio = mensagem.find("FK");
      const std::size_t fim = mensagem.find("'. The");
      if (inicio == std::string_view::npos || fim == std::string_view::npos || fim < inicio) return {};
      return std::string(mensagem.substr(inicio, fim - inicio));
    }
    case TipoBanco::Oracle: {
      const std::size_t ponto = mensagem.find(".FK");
      const std::size_t fim = mensagem.find(')');
      if (ponto == std::string_view::npos || fim == std::string_view::npos || fim < ponto + 1) return {};
      return std::string(mensagem.substr(ponto + 1, fim - ponto - 1));
    }
    case TipoBanco::PostgreSQL: {
      const auto nomes = NomesEntreAspas(mensagem);
      return nomes.size() >= 2 ? std::string(nomes[1]) : std::string();
    }
  }
  return {};
}

std::string NomeExibicaoTabela(std::string_view tabela, TXQuery& consulta) {
  try {
    consulta.Close();
    consulta.ParamByName("P_TABELA").SetAsString(Maiusculas(tabela));
    consulta.Open();
    std::string nome = consulta.FieldByName("DSTABELABD")->AsString();
    if (!nome.empty()) return nome;
  } catch (...) {
    // The name itself serves.
  }
  return std::string(tabela);
}

std::string TraduzirErroBanco(const std::exception& erro, TXConnection& connection, std::string_view textoPadrao) {
  try {
    auto modulo = MakeComponent<TdtmKalvori>();
    try {
      std::string texto;
      if (Traduzir(*modulo, connection, texto)) return texto;
      return textoPadrao.empty() ? std::string(erro.what()) : std::string(textoPadrao);
    } catch (...) {
      return modulo->msgGerais->FindMessage("UnknownErr");
    }
  } catch (...) {
    return std::string(kErroInesperado);
  }
}

}  // namespace jov
