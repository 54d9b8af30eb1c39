// The SQL monitor log and the error log: their lines against golden files
// for both engine families (the clock set), which calls are monitored, the
// files' names from hostile client texts, and how the files are opened.
#include "jov/automation/VCLComMonitor.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "jov/automation/VCLCom.hpp"
#include "jov/automation/VCLComCliente.hpp"
#include "tests/jov/ProcessoTeste.hpp"
#include "tests/jov/automation/VCLComTeste.hpp"
#include "tests/jov/XDbFake.hpp"

namespace jov {
namespace {

using platform::component::MakeComponent;
using platform::component::Variant;
using teste::Cliente;
using teste::TdtmCaixa;

constexpr std::string_view kEndereco = teste::kEnderecoCliente;
const std::filesystem::path kGolden = std::filesystem::path(KX_FIXTURES_DIR) / "jov" / "vclcom";
constexpr std::string_view kLogMonitor = "libjov.so_20261216_Monitor.log";
constexpr std::string_view kLogErro = "libjov.so_20261216_Error.log";

class VCLComLogs : public teste::VCLComCaixaTeste {
 protected:
  // Three calls of a till: a sale with its tuning rows; a call in which a
  // transaction is traced and the sale's command fails; a call of an
  // unidentified client whose connection or query fails.
  void Cenario() {
    const bool devart = IsDevart(modulo_->con->ServerType());
    const std::string joao = Cliente(kMarcaOperador, kEndereco, "CAIXA01", "PDV", "JOAO");
    // result dropped: what the call does is checked, not its answer
    (void)objeto_->Invoke("RegistrarVenda", {Variant(joao), Variant("0001"), Variant(10.5)});

    modulo_->durante = [&] {
      platform::data::DbConnection& c = modulo_->con->Inner();
      if (devart) {
        c.Trace(c, "COMMIT", TraceFlag::tfTransact);
        c.Trace(*modulo_->grava->Inner(), "ORA-00001: unique constraint (CAIXA.PK_VENDA) violated", TraceFlag::tfError);
        return;
      }
      fake_.g->falha = DatabaseError("Violation of PRIMARY KEY constraint 'PK_VENDA'", "23000", 2627);
      modulo_->grava->Execute();
    };
    // result dropped: what the call does is checked, not its answer
    if (devart) (void)objeto_->Invoke("Observar", {Variant(joao)});
    else EXPECT_THROW((void)objeto_->Invoke("Observar", {Variant(joao)}), DatabaseError);  // result dropped: only the throw is checked

    modulo_->durante = [&] {
      if (devart) {
        modulo_->con->SetConnected(true);
        fake_.g->falha = DatabaseError("Invalid object name 'VENDAS_VCLCOM'", "42S02", 208);
        modulo_->vendas->ParamByName("P_CDFILIAL").SetAsString("0001");
        modulo_->vendas->Open();
        return;
      }
      fake_.g->falha = DatabaseError("Login failed for user 'caixa'", "28000", 18456);
      modulo_->con->SetConnected(true);
    };
    // result dropped: only the throw is checked
    EXPECT_THROW((void)objeto_->Invoke("Observar", {}), DatabaseError);
  }

  void CompararComGolden(std::string_view log, std::string_view golden) {
    EXPECT_EQ(Log(log), teste::LerArquivo(kGolden / golden)) << golden;
  }

  teste::ComBackendGravador fake_;
};

struct Golden {
  const char* registro;
  std::string_view log, golden;
} const kGoldens[] = {
    {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"MSSQL\"\n\"SqlMonitor\"=dword:00000001\n", kLogMonitor,
     "devart_monitor.log"},
    {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"MSSQL\"\n", kLogErro, "devart_error.log"},
    {"\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"MSSQL\"\n\"SqlMonitor\"=dword:00000001\n", kLogMonitor,
     "ado_monitor.log"},
    {"\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"MSSQL\"\n", kLogErro, "ado_error.log"},
};

TEST_F(VCLComLogs, EachEngineFamilyWritesItsMonitorAndErrorLinesWithoutThePassword) {
  for (const Golden& g : kGoldens) {
    std::filesystem::remove_all(pasta_);
    std::filesystem::create_directories(pasta_);
    Montar(std::string(g.registro) + "\"TunningID\"=dword:00000001\n");
    Cenario();
    CompararComGolden(g.log, g.golden);
    // One log only: a monitored call writes its errors to the monitor log.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta_), {}), 1) << g.golden;
    EXPECT_EQ(Log(g.log).find("segredo"), std::string::npos) << g.golden;
  }
}

TEST_F(VCLComLogs, SqlMonUserLetsInTheOperatorsItNames) {
  struct Caso {
    int indice;
    std::int8_t sqlMonitor;
    std::string_view sqlMonUser, operador;
    bool monitorada;
  } casos[] = {
      {1, 1, "", "JOAO        ", true},
      {2, 1, "", "", true},
      {3, 1, "MARIA;JOAO;ANA", "JOAO        ", true},
      {4, 1, "MARIA;JOAO;ANA", "ANA", true},
      {5, 1, "MARIA;JOAO;ANA", "PEDRO", false},
      {6, 1, "MARIA;JOAO;ANA", "            ", false},  // an empty operator
      {7, 1, "MARIA;JOAO;ANA", "joao", false},          // letter case counts
      {8, 0, "", "JOAO", false},
      {9, -56, "", "JOAO", false},  // 200: low byte read as negative
  };
  for (const Caso& c : casos)
    EXPECT_EQ(ChamadaMonitorada(c.sqlMonitor, c.sqlMonUser, c.operador), c.monitorada) << c.indice;
}

TEST_F(VCLComLogs, TheMonitorLogsNameTakesOnlyTheSafeCharactersOfTheClientsTexts) {
  const platform::component::DateTime dia = platform::component::EncodeDate(2026, 1, 5);
  const RegistroChamada normal{"JOAO        ", "CAIXA01        ", "PDV       ", "", ""};
  const RegistroChamada hostil{"../../etc/x", std::string("..\\C\0A/X\n", 9), "a b/c", "", ""};
  struct Caso {
    int indice;
    int partes;
    const RegistroChamada& registro;
    std::string nome;
  } casos[] = {
      {1, 1, normal, "libjov.so_20260105_Monitor.log"},
      {2, 2, normal, "libjov.so_JOAO_20260105_Monitor.log"},
      {3, 3, normal, "libjov.so_PDV_JOAO_20260105_Monitor.log"},
      {4, 4, normal, "libjov.so_CAIXA01_PDV_JOAO_20260105_Monitor.log"},
      {5, 127, normal, "libjov.so_CAIXA01_PDV_JOAO_20260105_Monitor.log"},
      {6, 4, hostil, "libjov.so_CAX_abc_etcx_20260105_Monitor.log"},
      {7, 2, RegistroChamada{"/../", "", "", "", ""}, "libjov.so_20260105_Monitor.log"},
      // Windows-1252 letters stay, so two operators stay apart; a no-break
      // blank (A0), a soft hyphen (AD), the euro sign (80), "×" (D7) and
      // "÷" (F7) are no letters.
      {8, 4, RegistroChamada{"JO\xC3O", "CAIXA\xA0" "01\xAD\x80", "S\xC3O PAULO\xD7\xF7", "", ""},
       "libjov.so_CAIXA01_S\xC3OPAULO_JO\xC3O_20260105_Monitor.log"},
      {9, 2, RegistroChamada{"\xC7\xE9\xAA\xBA\xFF\x8A", "", "", "", ""}, "libjov.so_\xC7\xE9\xAA\xBA\xFF\x8A_20260105_Monitor.log"},
  };
  for (const Caso& c : casos) EXPECT_EQ(NomeLogMonitor("libjov.so", c.partes, c.registro, dia), c.nome) << c.indice;
  EXPECT_EQ(NomeLogErro("libjov.so", dia), "libjov.so_20260105_Error.log");
}

// Which bytes a name keeps, byte by byte, against python3's codecs: the
// letters of Windows-1252 (what Unicode counts as a letter), the ASCII
// digits, "_" and "-".
TEST(NomeSeguro, KeepsTheLettersOfWindows1252AndNothingElseButDigitsUnderscoreAndHyphen) {
  const char* script =
      "t = bytes(range(256)).decode('cp1252', errors='replace')\n"
      "print(' '.join(str(i) for i, c in enumerate(t) if c.isalpha() or c in '0123456789_-'))\n";
  const std::string esperado = teste::Executar({"/usr/bin/python3", "-c", script}).texto;
  ASSERT_FALSE(esperado.empty());
  std::string mantidos;
  for (int b = 0; b < 256; ++b)
    if (NomeSeguro(std::string(1, static_cast<char>(b))).size() == 1) mantidos += (mantidos.empty() ? "" : " ") + std::to_string(b);
  EXPECT_EQ(mantidos + "\n", esperado);
}

TEST_F(VCLComLogs, HostileClientTextsLeaveTheLogInItsFolderUnderASafeName) {
  Montar("\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"MSSQL\"\n\"SqlMonitor\"=dword:00000004\n");
  const std::string cliente = std::string(kMarcaOperador) + std::string(kEndereco) +
                              std::string("../../etc/x\0\0\0\0", 15) + "/..\\.. \r\n/" + std::string(12, '.') +
                              std::string(300, '/');
  // result dropped: what the call does is checked, not its answer
  (void)objeto_->Invoke("RegistrarVenda", {Variant(cliente), Variant("0001"), Variant(1.0)});
  std::set<std::string> nomes;
  for (const auto& e : std::filesystem::directory_iterator(pasta_)) nomes.insert(e.path().filename().string());
  EXPECT_EQ(nomes, (std::set<std::string>{"libjov.so_etcx__20261216_Monitor.log"}));
}

TEST_F(VCLComLogs, ALogIsCreatedForItsOwnerOnlyAndALinkAtItsNameIsNotFollowed) {
  Montar("\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"MSSQL\"\n\"SqlMonitor\"=dword:00000001\n");
  // result dropped: what the call does is checked, not its answer
  (void)objeto_->Invoke("RegistrarVenda", {Variant("0001"), Variant(1.0)});
  struct stat st {};
  ASSERT_EQ(::stat((pasta_ / kLogMonitor).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Another user's link where the error log goes: the call goes on, and
  // what the link points at is left alone.
  Montar("\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"MSSQL\"\n");
  const auto alvo = pasta_ / "alvo.txt";
  { std::ofstream(alvo) << "intacto"; }
  std::filesystem::create_symlink(alvo, pasta_ / kLogErro);
  modulo_->durante = [&] {
    modulo_->con->Inner().Trace(*modulo_->grava->Inner(), "erro", TraceFlag::tfError);
  };
  // result dropped: what the call does is checked, not its answer
  (void)objeto_->Invoke("Observar", {});
  EXPECT_EQ(teste::LerArquivo(alvo), "intacto");
}

}  // namespace
}  // namespace jov
