// Reading the registry configuration and the getters over it.

#include "jov/configuration/Srv_Registro.hpp"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "jov/base/Diario.hpp"
#include "tests/jov/PastaTeste.hpp"

#include "platform/registry/RegFile.hpp"
#include "platform/registry/Registry.hpp"
#include "platform/registry/RegistryError.hpp"

namespace jov {
namespace {

using platform::registry::MemoryStore;
using platform::registry::ParseRegFile;
using platform::registry::RegistryError;

constexpr std::string_view kWebSrv = "HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv";
constexpr std::string_view kParent = "HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori";

// A registry file of the key alone: "[key]" and then the given lines.
std::string KeyFile(std::string_view lines) {
  return "REGEDIT4\n[" + std::string(kWebSrv) + "]\n" + std::string(lines);
}

// Marks what went through the decipherer.
std::string Marca(std::string_view s) { return "dec(" + std::string(s) + ")"; }

class RegistroTest : public ::testing::Test {
 protected:
  void TearDown() override {
    LiberarConfiguracaoRegistro();
    LimparIdConexaoThread();
  }
  // Loads the library's configuration from a file text in memory.
  MemoryStore& Load(std::string_view text, Decifrador decifrar = Marca) {
    store_ = MemoryStore(ParseRegFile(text));
    CarregarConfiguracaoRegistro(store_, decifrar);
    return store_;
  }
  MemoryStore store_;
};

TEST_F(RegistroTest, FoldersDefaultsAndTheWrittenConnType) {
  MemoryStore& store = Load(KeyFile(
      "\"ReportDir\"=\"C:\\\\Rel\"\n\"ExeFileDir\"=\"C:\\\\Exe\\\\\"\n\"TmpFileDir\"=\"\"\n"
      "\"FTPRelDir\"=\"rel\"\n\"FTPExeDir\"=\"exe/\"\n\"Workdir\"=\"/\"\n"));
  const ConfiguracaoRegistro& c = ConfiguracaoAtual();
  EXPECT_EQ(c.dirRelatorio, "C:\\Rel\\");
  EXPECT_EQ(c.dirPrograma, "C:\\Exe\\");
  EXPECT_EQ(c.dirTemporario, "");
  EXPECT_EQ(c.ftpDirRelatorio, "rel/");
  EXPECT_EQ(c.ftpDirPrograma, "exe/");
  EXPECT_EQ(c.dirTrabalho, "/\\");  // only its own separator counts
  EXPECT_EQ(c.tipoConexaoBanco, "CORELAB");
  EXPECT_EQ(c.configuracaoPrograma, "0");
  EXPECT_EQ(c.ajusteSessaoOracle, "1");
  EXPECT_EQ(c.maximoThreads, 10);
  EXPECT_EQ(c.pooling, "0");
  EXPECT_EQ(c.tamanhoMaximoPool, 100);
  EXPECT_EQ(c.tamanhoMinimoPool, 0);
  EXPECT_EQ(c.manterConectado, "1");
  // The default engine kind is written into the key as a text value.
  const auto* key = store.Contents().Find(kWebSrv);
  ASSERT_NE(key, nullptr);
  ASSERT_NE(key->Find("DBConnType"), nullptr);
  EXPECT_EQ(key->Find("DBConnType")->data, std::string("CORELAB\0", 8));
  EXPECT_EQ(c.tipoInstalacao, "L");  // parent key exists, without ServerInstall
}

TEST_F(RegistroTest, IntegersAreKeptAsNumbersOrDecimalText) {
  Load(KeyFile("\"DBConnType\"=\"corelab\"\n\"SetOraSession\"=dword:00000000\n\"Pooling\"=dword:00000002\n"
               "\"MaxPoolSize\"=dword:00000014\n\"MinPoolSize\"=dword:ffffffff\n\"MaxThreads\"=dword:00000003\n"));
  EXPECT_EQ(TipoConexaoBanco(), "CORELAB");
  EXPECT_EQ(AjusteSessaoOracle(), "0");
  EXPECT_EQ(ConfiguracaoAtual().pooling, "2");
  EXPECT_FALSE(PoolingAtivo());  // only 1 switches pooling on
  EXPECT_EQ(TamanhoMaximoPool(), 20);
  EXPECT_EQ(TamanhoMinimoPool(), -1);
  EXPECT_EQ(ConfiguracaoAtual().maximoThreads, 3);
  Load(KeyFile("\"Pooling\"=dword:00000001\n"));
  EXPECT_TRUE(PoolingAtivo());
}

TEST_F(RegistroTest, AKeyThatCannotBeOpenedLeavesEverythingEmpty) {
  store_ = MemoryStore(ParseRegFile(
      KeyFile("\"DBConnType\"=\"CORELAB\"\n\"StringConex\"=\"x\"\n") + "[" + std::string(kParent) +
      "]\n\"ServerInstall\"=\"\"\n\"UninstallPath\"=\"C:\\\\u.exe\"\n"));
  store_.Refuse(kWebSrv);
  CarregarConfiguracaoRegistro(store_, Marca);
  const ConfiguracaoRegistro& c = ConfiguracaoAtual();
  EXPECT_EQ(c.tipoConexaoBanco, "");
  EXPECT_EQ(c.ajusteSessaoOracle, "");
  EXPECT_EQ(c.tamanhoMaximoPool, 0);
  EXPECT_TRUE(c.stringsConexao.empty());
  EXPECT_EQ(StringConexao(""), "");
  EXPECT_EQ(c.tipoInstalacao, "W");  // the parent key is still read
  EXPECT_EQ(c.caminhoDesinstalacao, "C:\\u.exe");

  // No right to write: the key is not opened either (it is opened for writing).
  store_ = MemoryStore(ParseRegFile(KeyFile("\"DBConnType\"=\"CORELAB\"\n")));
  store_.SetReadOnly(true);
  CarregarConfiguracaoRegistro(store_, Marca);
  EXPECT_EQ(TipoConexaoBanco(), "");
}

TEST_F(RegistroTest, AMissingKeyIsCreated) {
  MemoryStore& store = Load("REGEDIT4\n");
  EXPECT_EQ(TipoConexaoBanco(), "CORELAB");
  EXPECT_NE(store.Contents().Find(kWebSrv), nullptr);
  EXPECT_EQ(ConfiguracaoAtual().tipoInstalacao, "L");  // the parent was created with it
}

TEST_F(RegistroTest, InstallationKindFromTheParentKey) {
  struct Case {
    const char* value;
    const char* kind;
  };
  const Case cases[] = {{"\"ServerInstall\"=\"\"\n", "W"},
                        {"\"ServerInstall\"=dword:00000000\n", "W"},
                        {"\"ServerInstall\"=hex:\n", "W"},
                        {"\"Other\"=\"1\"\n", "L"}};
  for (const Case& c : cases) {
    Load("REGEDIT4\n[" + std::string(kParent) + "]\n" + c.value);
    EXPECT_EQ(ConfiguracaoAtual().tipoInstalacao, c.kind) << c.value;
  }
}

TEST_F(RegistroTest, AMismatchedTypeRaises) {
  const char* cases[] = {
      "\"MaxPoolSize\"=\"20\"\n",           // text where an integer is read
      "\"SetOraSession\"=hex:01,00,00,00\n",  // binary where an integer is read
      "\"ReportDir\"=dword:00000001\n",     // integer where a text is read
      "\"DBConnType\"=dword:00000001\n",
      "\"StringConex212\"=hex:41\n",
      "\"XDBOwner\"=dword:00000001\n",      // any name holding a prefix is read as text
  };
  for (const char* lines : cases) {
    store_ = MemoryStore(ParseRegFile(KeyFile(lines)));
    EXPECT_THROW(CarregarConfiguracaoRegistro(store_, Marca), RegistryError) << lines;
    EXPECT_EQ(TipoConexaoBanco(), "") << "nothing is kept of a failed reading";
  }
}

TEST_F(RegistroTest, PerConnectionListsKeepTheRegistryOrder) {
  Load(KeyFile("\"StringConex211\"=\"a\"\n\"StringConex\"=\"b\"\n\"XXStringConex5\"=\"c\"\n"
               "\"UsedDatabase212\"=\"MSSQL\"\n\"DBOwner\"=\"k\"\n\"PersDir7\"=\"p\"\n\"FTPPassword1\"=\"s\"\n"
               "\"FTPUserID1\"=\"u\"\n\"FTPAddress1\"=\"h\"\n\"stringconexDBOWNER9\"=\"z\"\n"));
  const ConfiguracaoRegistro& c = ConfiguracaoAtual();
  // A name holding the prefix anywhere feeds its list; the id is the name
  // without as many first characters as the prefix has ("XXStringConex5"
  // gives "ex5"), and one name can feed several lists.
  EXPECT_EQ(c.stringsConexao,
            (std::vector<std::string>{"211=dec(a)", "211=dec(b)", "ex5=dec(c)", "DBOWNER9=dec(z)"}));
  EXPECT_EQ(c.bancosUtilizados, (std::vector<std::string>{"212=MSSQL"}));
  EXPECT_EQ(c.donosBanco, (std::vector<std::string>{"211=k", "onexDBOWNER9=z"}));
  EXPECT_EQ(c.dirsPersonalizados, (std::vector<std::string>{"7=p"}));
  EXPECT_EQ(c.ftpSenhas, (std::vector<std::string>{"1=s"}));
  EXPECT_EQ(c.ftpUsuarios, (std::vector<std::string>{"1=u"}));
  EXPECT_EQ(c.ftpEnderecos, (std::vector<std::string>{"1=h"}));
  EXPECT_EQ(StringConexao(""), "dec(a)");  // the first line of id 211 serves
}

TEST_F(RegistroTest, ConnectionIdRules) {
  Load(KeyFile("\"DBConnType\"=\"ADO\"\n"
               "\"StringConex\"=\"s211\"\n\"StringConex212\"=\"s212\"\n\"StringConex300\"=\"\"\n"
               "\"UsedDatabase\"=\"ORACLE\"\n\"UsedDatabase212\"=\"MSSQL\"\n"
               "\"DBOwner\"=\"dono211\"\n\"DBOwner212\"=\"dono212\"\n"),
       [](std::string_view s) { return std::string(s); });
  struct Case {
    const char* thread;  // the thread's connection id
    const char* id;      // the id given
    const char* conexao;
    const char* banco;
    const char* dono;
  };
  const Case cases[] = {
      {"", "", "s211", "ORACLE", "dono211"},
      {"", "211", "s211", "ORACLE", "dono211"},
      {"", "212", "s212", "MSSQL", "dono211"},  // DonoBanco takes only the thread's id
      {"", "213", "s211", "ORACLE", "dono211"},   // an id without values: id 211
      {"", "300", "s211", "ORACLE", "dono211"},   // an empty value: id 211
      {"212", "", "s212", "MSSQL", "dono212"},
      {"212", "211", "s211", "ORACLE", "dono212"},
      {"999", "", "s211", "ORACLE", "dono211"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.thread) + "/" + c.id);
    DefinirIdConexaoThread(c.thread);
    EXPECT_EQ(StringConexao(c.id), c.conexao);
    EXPECT_EQ(BancoUtilizado(c.id), c.banco);
    EXPECT_EQ(DonoBanco(), c.dono);
  }
  // Ids compare without regard to letter case.
  Load(KeyFile("\"StringConexAb\"=\"x\"\n\"StringConex\"=\"y\"\n"), [](std::string_view s) { return std::string(s); });
  EXPECT_EQ(StringConexao("aB"), "x");
  // Nothing at all: empty.
  Load(KeyFile(""));
  EXPECT_EQ(StringConexao("5"), "");
  EXPECT_EQ(DonoBanco(), "");
}

TEST_F(RegistroTest, OracleLogonForm) {
  struct Case {
    const char* connType;
    const char* banco;
    const char* stored;
    const char* result;
  };
  const Case cases[] = {
      {"CORELAB", "ORACLE", "Provider=OraOLEDB;Password=Se;User ID=Kal;Data Source=Loja", "Kal/Se@Loja"},
      {"corelab", "ORACLE", "user id=kal;password=se", "kal/se@"},  // the type is upper-cased when read
      {"CORELAB", "ORACLE", "Provider=MSDAORA", "/@"},
      {"CORELAB", "ORACLE", "Data Source=a;Data Source=b;User ID=u", "u/@a"},
      {"CORELAB", "Oracle", "Password=Se;User ID=Kal", "Password=Se;User ID=Kal"},
      {"CORELAB", "MSSQL", "Password=Se;User ID=Kal", "Password=Se;User ID=Kal"},
      {"ADO", "ORACLE", "Password=Se;User ID=Kal", "Password=Se;User ID=Kal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Load(KeyFile("\"DBConnType\"=\"" + std::string(c.connType) + "\"\n\"UsedDatabase\"=\"" + c.banco +
                 "\"\n\"StringConex\"=\"" + c.stored + "\"\n"),
         [](std::string_view s) { return std::string(s); });
    EXPECT_EQ(StringConexao(""), c.result);
  }
}

TEST_F(RegistroTest, ThreadConnectionIds) {
  struct Case {
    std::string given;
    std::string kept;
  };
  const Case cases[] = {{"  212 ", "212"}, {"\t7\r\n", "7"}, {"", ""}, {std::string(300, 'x'), std::string(255, 'x')}};
  for (const Case& c : cases) {
    DefinirIdConexaoThread(c.given);
    EXPECT_EQ(IdConexaoThread(), c.kept);
  }
  DefinirIdConexaoThread("212");
  std::string other = "unset";
  std::thread([&] {
    other = IdConexaoThread();
    DefinirIdConexaoThread("999");
  }).join();
  EXPECT_EQ(other, "");  // a new thread starts with an empty id
  EXPECT_EQ(IdConexaoThread(), "212");
  LimparIdConexaoThread();
  EXPECT_EQ(IdConexaoThread(), "");
}

// The whole road at load: the registry file and the key file named by the
// environment, the connection strings deciphered with the real cipher.
TEST_F(RegistroTest, LoadsTheFixtureFileWithTheInstallationKey) {
  const auto dir = std::filesystem::temp_directory_path() / ("jov_registro_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto reg = dir / "registry.reg";
  const auto key = dir / "cipher.key";
  std::filesystem::copy_file(KX_FIXTURES_DIR "/jov/registro_completo.reg", reg,
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(KX_FIXTURES_DIR "/jov/chave_teste.key", key,
                             std::filesystem::copy_options::overwrite_existing);
  ::chmod(key.c_str(), 0600);
  ::setenv("JOV_REGISTRY", reg.c_str(), 1);
  ::setenv("JOV_KEY_FILE", key.c_str(), 1);
  CarregarConfiguracaoRegistro();
  EXPECT_EQ(TipoConexaoBanco(), "CORELAB");
  EXPECT_EQ(StringConexao(""), "KALVORI/s3nha@LOJA01");
  EXPECT_EQ(StringConexao("212"), "Provider=SQLOLEDB.1;Password=outra;User ID=sa;Initial Catalog=LOJA;Data Source=SRV212");
  EXPECT_EQ(DonoBanco(), "KALVORI");
  EXPECT_TRUE(PoolingAtivo());
  EXPECT_EQ(TamanhoMaximoPool(), 20);
  EXPECT_EQ(ConfiguracaoAtual().dirRelatorio, "C:\\Kalvori\\Rel\\");
  EXPECT_EQ(ConfiguracaoAtual().ftpDirRelatorio, "rel/");
  EXPECT_EQ(ConfiguracaoAtual().tipoInstalacao, "W");
  EXPECT_EQ(ConfiguracaoAtual().caminhoDesinstalacao, "C:\\Arquivos de programas\\Kalvori\\unins000.exe");
  // The key had its DBConnType, so the file was not rewritten.
  std::ifstream a(reg, std::ios::binary), b(KX_FIXTURES_DIR "/jov/registro_completo.reg", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));

  // A key without DBConnType gets it written into the file.
  {
    std::ofstream(reg, std::ios::binary) << "REGEDIT4\r\n\r\n[" << kWebSrv << "]\r\n\"Workdir\"=\"w\"\r\n";
  }
  CarregarConfiguracaoRegistro();
  EXPECT_EQ(TipoConexaoBanco(), "CORELAB");
  std::ifstream written(reg, std::ios::binary);
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(written), {}).find("\"Workdir\"=\"w\"\r\n\"DBConnType\"=\"CORELAB\"\r\n"),
            std::string::npos);
  std::filesystem::copy_file(KX_FIXTURES_DIR "/jov/registro_completo.reg", reg,
                             std::filesystem::copy_options::overwrite_existing);

  // Without a usable key the reading fails rather than keep undeciphered strings.
  ::chmod(key.c_str(), 0644);
  EXPECT_THROW(CarregarConfiguracaoRegistro(), std::runtime_error);
  ::unsetenv("JOV_REGISTRY");
  ::unsetenv("JOV_KEY_FILE");
  std::filesystem::remove_all(dir);
}

// A registry path naming a FIFO (no writer ever comes) or a device that
// reads without end fails the load at once, and the error names the file.
TEST(RegistroArquivoComum, WhatIsNoRegularFileFailsTheLoadAtOnce) {
  teste::PastaTeste pasta("jov_registro_comum");
  const std::string fifo = (pasta.Caminho() / "registry.reg").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& caminho : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(caminho);
    ::setenv("JOV_REGISTRY", caminho.c_str(), 1);
    try {
      CarregarConfiguracaoRegistro();
      ADD_FAILURE() << "loaded";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), "O arquivo do registro n\xE3o \xE9 um arquivo comum: " + caminho);
    }
  }
  ::unsetenv("JOV_REGISTRY");
}

// The registry file as the host's user finds it: when it gives no key to
// read, one line says which file and why. Root reads and writes any file,
// so as root each load runs in a child under the user "nobody", for whom
// the root-owned files of the cases are what they are for the host.
class RegistroArquivoTest : public ::testing::Test {
 protected:
  enum class Arquivo { Normal, Ausente, PastaAusente, SemLeitura, SemEscrita };

  // Loads the configuration from the registry file of the case in a child
  // process and returns its log lines, one per line.
  std::string Carregar(Arquivo caso) {
    const bool root = ::geteuid() == 0;
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    const auto pasta = pasta_ / "etc";
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
    registro_ = (caso == Arquivo::PastaAusente ? pasta / "nao" / "registry.reg" : pasta / "registry.reg").string();
    if (caso != Arquivo::Ausente && caso != Arquivo::PastaAusente)
      std::ofstream(registro_) << KeyFile("\"DBConnType\"=\"ADO\"\n");
    // The host's own files, or root's that it may not read or write.
    const bool doHospedeiro = caso == Arquivo::Normal || caso == Arquivo::Ausente;
    if (root && doHospedeiro) {
      EXPECT_EQ(::chown(pasta.c_str(), uid, gid), 0);
      if (caso == Arquivo::Normal) {
        EXPECT_EQ(::chown(registro_.c_str(), uid, gid), 0);
      }
    }
    if (caso == Arquivo::SemLeitura) ::chmod(registro_.c_str(), root ? 0600 : 0200);
    if (caso == Arquivo::SemEscrita) ::chmod(registro_.c_str(), root ? 0644 : 0444);

    int tubo[2];
    if (::pipe(tubo) != 0) return "pipe";
    const pid_t filho = ::fork();
    if (filho == 0) {
      ::close(tubo[0]);
      if (root && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(100);
      std::string linhas;
      // result dropped: the destination before it, none in this child
      (void)DefinirDestinoDiario([&](NivelDiario, std::string_view m) { linhas += std::string(m) + "\n"; });
      ::setenv("JOV_REGISTRY", registro_.c_str(), 1);
      try {
        CarregarConfiguracaoRegistro();
        if (TipoConexaoBanco() == "ADO") linhas += "lido\n";
      } catch (const std::exception& e) {
        linhas += std::string("EXCECAO ") + e.what() + "\n";
      }
      if (::write(tubo[1], linhas.data(), linhas.size()) != static_cast<ssize_t>(linhas.size())) ::_exit(101);
      ::_exit(0);
    }
    ::close(tubo[1]);
    std::string texto;
    char buf[512];
    for (ssize_t n; (n = ::read(tubo[0], buf, sizeof buf)) > 0;) texto.append(buf, static_cast<std::size_t>(n));
    ::close(tubo[0]);
    int status = 0;
    ::waitpid(filho, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return texto;
  }

  teste::PastaTeste pasta_{"jov_registro_arquivo"};
  std::string registro_;
};

TEST_F(RegistroArquivoTest, AFileThatGivesNoKeyIsNamedWithTheReason) {
  const struct {
    Arquivo caso;
    const char* motivo;  // nullptr: read, and nothing logged
  } casos[] = {
      {Arquivo::Normal, nullptr},
      {Arquivo::Ausente, "o arquivo n\xE3o existia e foi criado sem conex\xF5" "es"},
      {Arquivo::PastaAusente, "o arquivo n\xE3o existe"},
      {Arquivo::SemLeitura, "sem permiss\xE3o de leitura"},
      {Arquivo::SemEscrita, "sem permiss\xE3o de escrita"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.caso));
    const std::string linhas = Carregar(c.caso);
    const std::string esperado = c.motivo ? "Registro n\xE3o lido: " + registro_ + ": " + c.motivo + "\n" : "lido\n";
    EXPECT_EQ(linhas, esperado);
  }
  // The missing file was created with the key, as the load does.
  Carregar(Arquivo::Ausente);
  EXPECT_NE(teste::LerArquivo(registro_).find("\"DBConnType\"=\"CORELAB\""), std::string::npos);
}

}  // namespace
}  // namespace jov
