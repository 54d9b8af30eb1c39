// The Invoke pipeline over a recording back-end: what the member sees of the
// call, the engine chosen by the connection id, the tuning statements of
// each server and client kind, the transactional module's events, the
// transaction a member leaves open, and what is undone whatever the member
// did.
#include "jov/automation/VCLCom.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "jov/automation/ArquivoLog.hpp"
#include "jov/automation/VCLComRelatorio.hpp"
#include "jov/automation/VCLComTuning.hpp"
#include "platform/data/SqlText.hpp"
#include "tests/jov/automation/VCLComTeste.hpp"
#include "tests/jov/XDbFake.hpp"

namespace jov {
namespace {

using platform::component::MakeComponent;
using platform::component::Variant;
using platform::data::ColumnDef;
using platform::data::FieldType;
using platform::data::ParseSql;
using teste::Cliente;
using teste::TdtmCaixa;

constexpr std::string_view kEndereco = teste::kEnderecoCliente;

// Each test reads what the recording back-end kept through fake_.g: its events in order, the
// values bound to each statement, the failure to raise next and the result sets to return.
class VCLComInvoke : public teste::VCLComCaixaTeste {
 protected:
  // The statements run, in order.
  std::vector<std::string> Executadas() const {
    std::vector<std::string> r;
    // Only the events marked "run:" are statements; the four-character mark is cut off, so
    // "run:COMMIT\r\n" becomes "COMMIT\r\n", and other events such as "disconnect" are dropped.
    for (const std::string& e : fake_.g->eventos)
      if (e.starts_with("run:")) r.push_back(e.substr(4));
    return r;
  }

  teste::ComBackendGravador fake_;
};

// A Devart-family (CORELAB) setup on MSSQL whose connection id 12345 maps to Oracle; with no
// TunningID and no SqlMonitor line, neither a tuning row nor a monitor log is made.
constexpr std::string_view kRegistroBase =
    "\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"MSSQL\"\n\"UsedDatabase12345\"=\"ORACLE\"\n";

TEST_F(VCLComInvoke, AKindFiveCallRunsUnderItsConnectionIdWithoutItsTwoLeadingArguments) {
  Montar(kRegistroBase);
  // With an id given, the operator field (12 bytes) and the id field (5 bytes) both follow the
  // fixed 15-byte machine and 10-byte application fields.
  const std::string cliente = Cliente(kMarcaOperador, kEndereco, "CAIXA01", "PDV", "JOAO", "12345");
  // The name is given in lower case and the member is still found; "sessao" and the client text
  // are taken off, so the member sees only "a" and 2.
  const Variant r = objeto_->Invoke("contexto", {Variant("sessao"), Variant(cliente), Variant("a"), Variant(std::int32_t{2})});
  // The Oracle engine of id 12345, and the store's Oracle text for the query.
  EXPECT_EQ(r.AsString(), "args=a;2; tag=204 id=12345 tipo=0 sql=SELECT /* ORACLE */ COUNT(*) AS N FROM VENDAS_VCLCOM "
                          "WHERE CDFILIAL = :P_CDFILIAL\r\n");
  // The connection id set for the call is cleared from the thread once Invoke returns.
  EXPECT_EQ(IdConexaoThread(), "");
  // The module's activate event comes before the member and its deactivate event after it.
  EXPECT_EQ(modulo_->eventos, (std::vector<std::string>{"activate", "member", "deactivate"}));
  EXPECT_EQ(modulo_->ObjectContext().Completions(), 1);
  // A call without the identification goes back to id 211's engine.
  EXPECT_EQ(objeto_->Invoke("Contexto", {Variant("a")}).AsString(),
            "args=a; tag=204 id= tipo=1 sql=SELECT /* MSSQL */ COUNT(*) AS N FROM VENDAS_VCLCOM WHERE CDFILIAL = :P_CDFILIAL\r\n");
  // No TunningID: no statement at all.
  EXPECT_TRUE(Executadas().empty());
}

TEST_F(VCLComInvoke, TheTuningRowOfEachServerAndClientKindGoesInBeforeTheMemberAndOutAfterIt) {
  // The station text has no operator field, since neither an operator nor an id is given, which
  // makes it the other client kind.
  const std::string estacao = Cliente(kMarcaCliente, kEndereco, "CAIXA01", "PDV");
  const std::string operador = Cliente(kMarcaOperador, kEndereco, "CAIXA01", "PDV", "JOAO");
  const std::string commit = "COMMIT\r\n";
  struct Caso {
    int indice;
    const char* registro;
    std::string cliente;
    std::string insercao, remocao;  // as sent, after the parameters became markers
    bool confirma;                  // Oracle: COMMIT after each
    // The values bound to the insert, in marker order; for a station the operator and method give
    // way to the member's dispatch id, 204.
    std::vector<Variant> valores;
  } casos[] = {
      {1, "\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"MSSQL\"\n", operador,
       "INSERT INTO SQLWEBTUNNING\r\n     (NRSID, NRAUDSID, DSREMOTEADDR, DSREMOTEHOST, DSREMOTEAPPL,\r\n"
       "      DSREMOTEOPER, DSSERVERRDM, DSSERVERDLL, DSSERVMETHOD, DTSTARTDATE)\r\nVALUES\r\n"
       "     (@@SPID, @@SPID, ?, ?, ?,\r\n      ?, ?, ?, ?, GETDATE())\r\n",
       "DELETE FROM SQLWEBTUNNING\r\nWHERE NRSID = @@SPID\r\n", false,
       {Variant("192.168.0.10"), Variant("CAIXA01        "), Variant("PDV       "), Variant("JOAO        "),
        Variant("dtmCaixa"), Variant("libjov.so"), Variant("Contexto")}},
      {2, "\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"ORACLE\"\n", estacao,
       "INSERT INTO SQLWEBTUNNING\r\n     (NRSID, DSREMOTEADDR, DSREMOTEHOST, DSREMOTEAPPL,\r\n"
       "      DSSERVERRDM, DSSERVERDLL, NRSERVERDID, DTSTARTDATE)\r\nSELECT SID, ?, ?, ?,\r\n"
       "       ?, ?, ?, SYSDATE\r\nFROM V$SESSION\r\nWHERE AUDSID = USERENV('SESSIONID')\r\n",
       "DELETE FROM SQLWEBTUNNING\r\nWHERE NRSID = (SELECT SID\r\n             FROM V$SESSION\r\n"
       "             WHERE AUDSID = USERENV('SESSIONID'))\r\n",
       true,
       {Variant("192.168.0.10"), Variant("CAIXA01        "), Variant("PDV       "), Variant("dtmCaixa"),
        Variant("libjov.so"), Variant(std::int32_t{204})}},
      {3, "\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"ORACLE\"\n", operador,
       std::string(ParseSql(InsercaoTuning("ORACLE", TipoCliente::Operador)).text) + "\r\n",
       "DELETE FROM SQLWEBTUNNING\r\nWHERE NRAUDSID = USERENV('SESSIONID')\r\n", true,
       {Variant("192.168.0.10"), Variant("CAIXA01        "), Variant("PDV       "), Variant("JOAO        "),
        Variant("dtmCaixa"), Variant("libjov.so"), Variant("Contexto")}},
      {4, "\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"POSTGRESQL\"\n", estacao,
       std::string(ParseSql(InsercaoTuning("OTHER", TipoCliente::Estacao)).text) + "\r\n",
       "DELETE FROM SQLWEBTUNNING\r\nWHERE NRSID = pg_backend_pid()\r\n", false,
       {Variant("192.168.0.10"), Variant("CAIXA01        "), Variant("PDV       "), Variant("dtmCaixa"),
        Variant("libjov.so"), Variant(std::int32_t{204})}},
  };
  for (const Caso& c : casos) {
    // fake_ lives across the cases, so its records are cleared before each case; Montar then
    // rebuilds the module and wrapper with the switch on.
    fake_.g->eventos.clear();
    fake_.g->valores.clear();
    Montar(std::string(c.registro) + "\"TunningID\"=dword:00000001\n");
    // result dropped: what the call does is checked, not its answer
    (void)objeto_->Invoke("Contexto", {Variant(c.cliente)});
    // The expected order is insert, then delete, with a COMMIT after each on Oracle: four
    // statements in cases 2 and 3, two in cases 1 and 4.
    std::vector<std::string> esperadas = {c.insercao};
    if (c.confirma) esperadas.push_back(commit);
    esperadas.push_back(c.remocao);
    if (c.confirma) esperadas.push_back(commit);
    EXPECT_EQ(Executadas(), esperadas) << c.indice;
    // front() on an empty vector is undefined, so the test stops here when nothing was bound.
    ASSERT_FALSE(fake_.g->valores.empty()) << c.indice;
    EXPECT_EQ(fake_.g->valores.front(), c.valores) << c.indice;
  }
}

TEST_F(VCLComInvoke, NoTuningRowWithoutTheSwitchOrWithoutClientInformationAndAFailedOneIsNoRow) {
  const std::string cliente = Cliente(kMarcaCliente, kEndereco, "CAIXA01", "PDV");
  struct Caso {
    int indice;
    const char* tunning;
    std::string cliente;
  } casos[] = {
      {1, "\"TunningID\"=dword:00000000\n", cliente},
      {2, "\"TunningID\"=dword:00000002\n", cliente},
      {3, "\"TunningID\"=dword:00000101\n", cliente},  // low byte 1: on
      {4, "\"TunningID\"=dword:00000001\n", std::string(kMarcaCliente)},  // marked, but empty
      {5, "\"TunningID\"=dword:00000001\n", "sem marca"},
  };
  for (const Caso& c : casos) {
    fake_.g->eventos.clear();
    Montar(std::string(kRegistroBase) + c.tunning);
    // result dropped: what the call does is checked, not its answer
    (void)objeto_->Invoke("Contexto", {Variant(c.cliente)});
    // Only case 3 runs statements, the insert and the delete, because just the low byte of the
    // switch counts: 0x101 is on, while 0 and 2 are off.
    EXPECT_EQ(Executadas().size(), c.indice == 3 ? 2u : 0u) << c.indice;
  }
  // The insert fails (here at its connection): the member runs, and no
  // delete follows.
  fake_.g->eventos.clear();
  // The loop's calls left their events in the module, and this part checks only the next call.
  modulo_->eventos.clear();
  // From here the back-end fails, so the connection the insert needs cannot be made.
  fake_.g->falha = platform::data::DatabaseError("Login failed for user 'caixa'", "28000", 18456);
  // "args=" directly followed by " tag=204" (13 characters) shows that the member ran and got no
  // arguments once the client text was taken off.
  EXPECT_EQ(objeto_->Invoke("Contexto", {Variant(cliente)}).AsString().substr(0, 13), "args= tag=204");
  EXPECT_TRUE(Executadas().empty());
  EXPECT_EQ(modulo_->eventos, (std::vector<std::string>{"activate", "member", "deactivate"}));
}

TEST_F(VCLComInvoke, ATransactionLeftOpenIsReportedAndRolledBackOneTheMemberCommittedIsNot) {
  Montar(kRegistroBase);
  const std::string cliente = Cliente(kMarcaOperador, kEndereco, "CAIXA01", "PDV", "JOAO");
  // result dropped: what the call does is checked, not its answer
  (void)objeto_->Invoke("RegistrarVenda", {Variant(cliente), Variant("0001"), Variant(10.5)});
  EXPECT_FALSE(Existe(kArquivoRelatorioTransacao));
  // Each round leaves a transaction open; the wrapper rolls it back, adds an entry to the report
  // and still returns the member's 1.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(objeto_->Invoke("RegistrarSemConfirmar", {Variant(cliente), Variant("0001"), Variant(10.5)}),
              Variant(std::int32_t{1}));
    EXPECT_FALSE(modulo_->con->InTransaction());
  }
  // The fixture's fixed clock gives the date, the module's full path gives the DLL line, and the
  // operator, host and application keep the padding of the client text.
  const std::string entrada =
      "Data/Hora .: 16/12/2026 09:05:07\r\n"
      "DLL .......: /opt/pdv/lib/libjov.so\r\n"
      "Datamodule : dtmCaixa\r\n"
      "M\xE9todo ....: RegistrarSemConfirmar\r\n"
      "Operador ..: JOAO        \r\n"
      "Rem. Host .: CAIXA01        \r\n"
      "Rem. Aplic.: PDV       \r\n";
  const std::string igual(77, '=');
  // The file holds the first entry, a line holding one blank, the title between two rows of 77
  // "=", and then the second entry.
  EXPECT_EQ(Log(kArquivoRelatorioTransacao),
            entrada + " \r\n" + igual + "\r\n" +
                "Transa\xE7\xE3o pendente ap\xF3s t\xE9rmino da execu\xE7\xE3o do m\xE9todo do servidor            \r\n" +
                igual + "\r\n" + entrada);
  struct stat st {};
  ASSERT_EQ(::stat((pasta_ / kArquivoRelatorioTransacao).c_str(), &st), 0);
  // The report can be read and written by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(VCLComInvoke, WhateverTheMemberDidTheTransactionEndsTheDataSetsCloseAndTheIdIsCleared) {
  const std::string cliente = Cliente(kMarcaOperador, kEndereco, "CAIXA01", "PDV", "JOAO", "12345");
  // The member fails: its error reaches the client after the clean-up.
  Montar(kRegistroBase);
  // The inner catch checks the member's own message and rethrows it, so EXPECT_THROW still sees
  // the runtime_error.
  EXPECT_THROW(
      {
        try {
          // result dropped: what the call does is checked, not its answer
          (void)objeto_->Invoke("Falhar", {Variant(cliente)});
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "falha do membro");
          throw;
        }
      },
      std::runtime_error);
  // Falhar started a transaction before it threw; the transaction is no longer active afterwards.
  EXPECT_FALSE(modulo_->con->InTransaction());
  EXPECT_TRUE(Existe(kArquivoRelatorioTransacao));
  EXPECT_EQ(IdConexaoThread(), "");
  // Falhar records no "member" event, yet the deactivate event still follows the failed member.
  EXPECT_EQ(modulo_->eventos, (std::vector<std::string>{"activate", "deactivate"}));

  // The report cannot be written (its folder is gone): the transaction is
  // rolled back all the same, and the client learns of the report.
  Montar(std::string(kRegistroBase) + "\"TmpFileDir\"=\"" + (pasta_ / "nao_existe").string() + "\"\n");
  try {
    // result dropped: what the call does is checked, not its answer
    (void)objeto_->Invoke("RegistrarSemConfirmar", {Variant(cliente), Variant("0001"), Variant(1.0)});
    ADD_FAILURE() << "a report that was not written was not told";
  } catch (const ErroArquivoLog& e) {
    // The message is kFalhaAbrirArquivo followed by the full path of tr_report.txt in the folder
    // that does not exist.
    EXPECT_EQ(e.what(), std::string(kFalhaAbrirArquivo) + (pasta_ / "nao_existe" / "tr_report.txt").string());
  }
  EXPECT_FALSE(modulo_->con->InTransaction());
  EXPECT_EQ(IdConexaoThread(), "");

  // A query the member left open is closed, through the query.
  fake_.g->resposta = {platform::data::ResultSet{{ColumnDef{"N", FieldType::Integer, 4}}, {{Variant(std::int32_t{3})}}, 1}};
  EXPECT_EQ(objeto_->Invoke("ContarVendas", {Variant("0001")}), Variant(std::int32_t{3}));
  // The member left the query open; after the call it is inactive and no data set stays attached
  // to the connection.
  EXPECT_FALSE(modulo_->vendas->Active());
  EXPECT_EQ(modulo_->con->DataSetCount(), 0u);
}

TEST_F(VCLComInvoke, AnOpenConnectionIsClosedFirstAndTheModulesEventsMayFail) {
  Montar(kRegistroBase);
  // The connection is already connected when the call begins.
  modulo_->con->SetConnected(true);
  // The activate handler records and then throws, and the deactivate handler throws an int; Invoke
  // is not wrapped in EXPECT_THROW, so neither throw may reach the caller.
  modulo_->OnActivate = [this](platform::component::Component&) {
    modulo_->eventos.push_back("activate");
    throw std::runtime_error("ativar");
  };
  modulo_->OnDeactivate = [](platform::component::Component&) { throw 7; };
  // result dropped: what the call does is checked, not its answer
  (void)objeto_->Invoke("Contexto", {});
  // The last thing the back-end saw is a disconnect.
  EXPECT_EQ(fake_.g->eventos.back(), "disconnect");
  EXPECT_EQ(modulo_->eventos, (std::vector<std::string>{"activate", "member"}));
}

TEST_F(VCLComInvoke, AfterTheCallTheConnectionHearsOfItsErrorsAgain) {
  Montar("\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"MSSQL\"\n\"SqlMonitor\"=dword:00000001\n");
  // result dropped: what the call does is checked, not its answer
  (void)objeto_->Invoke("RegistrarVenda", {Variant("0001"), Variant(1.0)});
  std::vector<std::string> erros;
  // The handler is set after the call, on the connection the wrapper handled during the call.
  modulo_->con->OnError = [&](platform::component::Component&, const DatabaseError& e, bool&) { erros.push_back(e.what()); };
  fake_.g->falha = DatabaseError("Violation of PRIMARY KEY constraint 'PK_VENDA'", "23000", 2627);
  EXPECT_THROW(modulo_->grava->Execute(), DatabaseError);
  // The handler hears the error exactly once, and Execute still throws it.
  EXPECT_EQ(erros, (std::vector<std::string>{"Violation of PRIMARY KEY constraint 'PK_VENDA'"}));
}

TEST_F(VCLComInvoke, CallsOnTwoThreadsKeepTheirOwnConnectionIds) {
  // Id 12345 maps to Oracle (engine kind 0) and id 22222 to MSSQL (engine kind 1).
  Configurar(std::string(kRegistroBase) + "\"UsedDatabase22222\"=\"MSSQL\"\n");
  struct Caixa {
    std::string id, tipo;
    platform::component::ComponentPtr<TdtmCaixa> modulo = MakeComponent<TdtmCaixa>();
    std::vector<std::string> errados;
  } caixas[] = {{"12345", "tipo=0", MakeComponent<TdtmCaixa>(), {}}, {"22222", "tipo=1", MakeComponent<TdtmCaixa>(), {}}};
  std::vector<std::thread> linhas;
  for (Caixa& c : caixas)
    linhas.emplace_back([&c, this] {
      // Each thread builds its own wrapper over its own module; the two threads share only
      // ambiente_.
      TVCLAutoObject objeto(teste::FabricaCaixa(), c.modulo.get(), *ambiente_);
      const std::string cliente = Cliente(kMarcaOperador, kEndereco, "CAIXA", "PDV", "OP", c.id);
      for (int i = 0; i < 200; ++i) {
        const std::string r = objeto.Invoke("Contexto", {Variant(cliente)}).AsString();
        // A result carrying the other thread's id or engine kind is collected, and so is an id
        // still set after the call.
        if (r.find(" id=" + c.id + " " + c.tipo + " ") == std::string::npos) c.errados.push_back(r);
        if (!IdConexaoThread().empty()) c.errados.push_back("id left: " + IdConexaoThread());
      }
    });
  // Both threads are joined before anything is checked, so errados is no longer being written to.
  for (std::thread& t : linhas) t.join();
  // gtest evaluates the streamed message only when the expectation fails, so front() is reached
  // only when errados is not empty.
  for (const Caixa& c : caixas) EXPECT_TRUE(c.errados.empty()) << c.id << ": " << c.errados.front();
}

TEST_F(VCLComInvoke, AnUnknownMemberRunsNothing) {
  Montar(std::string(kRegistroBase) + "\"TunningID\"=dword:00000001\n");
  try {
    // result dropped: what the call does is checked, not its answer
    (void)objeto_->Invoke("Apagar", {Variant(Cliente(kMarcaOperador, kEndereco, "M", "A", "O", "12345"))});
    ADD_FAILURE() << "an unknown member ran";
  } catch (const EAutomacao& e) {
    EXPECT_STREQ(e.what(), "Nome desconhecido: Apagar");
  }
  // An unknown name runs nothing: no back-end event, no module event, Tag stays 0 and no
  // connection id is set.
  EXPECT_TRUE(fake_.g->eventos.empty());
  EXPECT_TRUE(modulo_->eventos.empty());
  EXPECT_EQ(modulo_->Tag, 0);
  EXPECT_EQ(IdConexaoThread(), "");
}

// A module without a connection: no record, no monitor, no tuning row.
class TdtmSemConexao : public TAutoDataModule {
 public:
  using TAutoDataModule::TAutoDataModule;
  std::span<const TAutoMethod> Methods() const override { return kMetodos; }
  // One member, dispatch id 7, which answers with the module's Tag, the thread's connection id and
  // its argument count.
  static constexpr TAutoMethod kMetodos[] = {
      {7, "Eco", [](TAutoDataModule& m, std::span<const Variant> a) {
         return Variant(std::to_string(m.Tag) + ":" + IdConexaoThread() + ":" + std::to_string(a.size()));
       }}};
};

TEST_F(VCLComInvoke, AModuleWithoutConnectionGetsOnlyTheIdentificationSteps) {
  Configurar(std::string(kRegistroBase) + "\"TunningID\"=dword:00000001\n\"SqlMonitor\"=dword:00000001\n");
  auto modulo = MakeComponent<TdtmSemConexao>();
  // The factory has no creator, because the module is handed over as it stands.
  TVCLAutoObject objeto(TComClassFactory{"TdtmSemConexao", nullptr}, modulo.get(), *ambiente_);
  // "x" and the client text are taken off, leaving one argument; Tag holds the dispatch id 7, and
  // the id 12345 comes from the client text.
  EXPECT_EQ(objeto.Invoke("eco", {Variant("x"), Variant(Cliente(kMarcaOperador, kEndereco, "M", "A", "O", "12345")),
                                 Variant("y")})
                .AsString(),
            "7:12345:1");
  EXPECT_TRUE(fake_.g->eventos.empty());
  // Even with SqlMonitor on, no log is written to the folder for a module without a connection.
  EXPECT_TRUE(std::filesystem::is_empty(pasta_));
}

}  // namespace
}  // namespace jov
