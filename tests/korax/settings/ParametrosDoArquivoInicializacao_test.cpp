// The keys of "CONVERSOR.ini": the file an empty one becomes, the read rules
// of each kind of key, the profiles and network entries, saves, and python3's
// configparser reading every file the library writes.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "korax/settings/IniFormato.hpp"
#include "korax/settings/ParametrosDoArquivoInicializacao.hpp"
#include "tests/korax/settings/ArquivosTeste.hpp"

namespace {

using PALVO_KORAX::ArquivoConfiguracao;
using PALVO_KORAX::ConjuntoCaracteres;
using PALVO_KORAX::MetodoComunicacao;
using PALVO_KORAX::ParametrosDoArquivoInicializacao;

// Counts every file write the settings make during Carregar and Salvar, so a test can tell a load
// that rewrote the file from one that left it alone. The write itself still goes through the base
// class.
class Configuracao : public ArquivoConfiguracao {
 public:
  using ArquivoConfiguracao::ArquivoConfiguracao;
  // Number of GravarArquivo calls on this object; 0 means the file on disk was left as found.
  int escritas = 0;

 protected:
  platform::file::ReplaceResult GravarArquivo(const std::string& conteudo) override {
    ++escritas;
    return ArquivoConfiguracao::GravarArquivo(conteudo);
  }
};

const std::string& Golden() {
  // Read once per process and kept, this fixture is the exact text an empty CONVERSOR.ini becomes
  // after one load. Every other expected file in these tests is built from it.
  static const std::string texto = teste::LerFixture("conversor_vazio_carregado.ini");
  return texto;
}

// Golden with one line replaced: `de` must be a whole line of it.
std::string GoldenCom(const std::string& de, const std::string& para) {
  std::string texto = Golden();
  // Only the first match is replaced, so a `de` found in several sections picks the earliest.
  // Cases that need a later copy add a neighbouring line to `de` to single it out.
  const auto posicao = texto.find(de);
  // A `de` that is not found fails the test, but the fixture is still returned unchanged, so the
  // caller gets a usable text.
  EXPECT_NE(posicao, std::string::npos) << de;
  if (posicao != std::string::npos) texto.replace(posicao, de.size(), para);
  return texto;
}

TEST(ParametrosDoArquivoInicializacao, BuiltWithEveryDefault) {
  const ParametrosDoArquivoInicializacao p;
  EXPECT_EQ(p.log, 0);
  EXPECT_EQ(p.pastaLog, "./");
  EXPECT_EQ(p.conjuntoCaracteres, ConjuntoCaracteres::UTF8);
  EXPECT_EQ(p.metodoComunicacao, MetodoComunicacao::SERIAL);
  EXPECT_EQ(p.perfilAtivo.colunasTextoCabecalho, 40);  // 80 mm paper
  EXPECT_EQ(p.bobina56mm.colunasTextoCabecalho, 26);
  // Every network entry starts with port 6001 and an empty name.
  for (const auto& e : p.impressorasRede) {
    EXPECT_EQ(e.porta, "6001");
    EXPECT_EQ(e.nome, "");
  }
}

TEST(ParametrosDoArquivoInicializacao, EmptyFileBecomesTheFullKeyTable) {
  teste::PastaTemporaria pasta;
  const std::string caminho = pasta.Arquivo("CONVERSOR.ini");
  teste::Escrever(caminho, "");
  Configuracao ini(caminho);
  // Carregar on an empty file fills in every key and writes the result exactly once.
  EXPECT_TRUE(ini.Carregar());
  EXPECT_EQ(teste::Ler(caminho), Golden());
  EXPECT_EQ(ini.escritas, 1);

  // Loading the complete file again rewrites nothing, and every field holds
  // the default it was built with.
  Configuracao outra(caminho);
  EXPECT_TRUE(outra.Carregar());
  EXPECT_EQ(outra.escritas, 0);
  const ParametrosDoArquivoInicializacao padrao;
  EXPECT_EQ(outra.velocidade, padrao.velocidade);
  EXPECT_EQ(outra.simboloMoeda, "R$");
  EXPECT_EQ(outra.nfce.larguraMinimaDescricao, 20);
  EXPECT_EQ(outra.sat.forcarQuebraLinha, true);
  EXPECT_EQ(outra.impressorasRede[0].porta, "6001");
}

TEST(ParametrosDoArquivoInicializacao, ConfigparserReadsTheFullFile) {
  teste::PastaTemporaria pasta;
  const std::string caminho = pasta.Arquivo("CONVERSOR.ini");
  teste::Escrever(caminho, Golden());
  const std::string lido = teste::LidoPeloConfigparser(caminho);
  // configparser output has one SECTION.KEY=value line per key. The expected run of three adjacent
  // lines ties the last key of [SISTEMA] to the first key of [VX693].
  EXPECT_NE(lido.find("SISTEMA.LOG=0\nSISTEMA.PASTA_LOG=./\nVX693.PORTA=\n"), std::string::npos)
      << lido;
  EXPECT_NE(lido.find("VX693.CONJUNTO_CARACTERES=UTF8\n"), std::string::npos);
  EXPECT_NE(lido.find("IMPRESSORA_REDE_1.PORTA=6001\n"), std::string::npos);
  // One line per key of the fixture: nothing merged or split.
  int chaves = 0;
  // The count of '=' in the fixture stands for its key count, so the check relies on one '=' per
  // key line. A mismatch with the newline count means configparser joined or split lines.
  for (char c : Golden()) chaves += c == '=';
  int linhas = 0;
  for (char c : lido) linhas += c == '\n';
  EXPECT_EQ(linhas, chaves);
}

// One read case. The fixture line `de` is replaced by `para`, `campo` turns the loaded settings
// into text, and that text must equal `esperado`.
struct CasoLeitura {
  const char* nome;
  std::string de, para;  // a line of the complete file and what replaces it
  std::function<std::string(const ParametrosDoArquivoInicializacao&)> campo;
  std::string esperado;
};

std::string Texto(int v) { return std::to_string(v); }

TEST(ParametrosDoArquivoInicializacao, ReadCases) {
  using P = ParametrosDoArquivoInicializacao;
  // Each extractor turns one field into text, and enums go through their integer value. This lets
  // a single table compare fields of any type.
  auto log = [](const P& p) { return Texto(p.log); };
  auto velocidade = [](const P& p) { return Texto(p.velocidade); };
  auto salvar = [](const P& p) { return Texto(p.salvarIni); };
  auto conjunto = [](const P& p) { return Texto(static_cast<int>(p.conjuntoCaracteres)); };
  auto metodo = [](const P& p) { return Texto(static_cast<int>(p.metodoComunicacao)); };
  // LARGURA_BOBINA picks the active profile. 56 gives the 56 mm profile's 26 columns, 57 gives the
  // 80 mm profile's 40, and 55 is refused, so the default 80 stays.
  auto colunasAtivas = [](const P& p) { return Texto(p.perfilAtivo.colunasTextoCabecalho); };
  auto porta = [](const P& p) { return p.porta; };
  // Each `de` keeps the fixture's three-space indent and its CR, so it matches a whole line, while
  // `para` drops indent and spacing to show the reader does not need them. Where a key occurs in
  // several sections, `de` also takes the line after it. Examples are the COLUNAS_TEXTO_CABECALHO
  // of 40 or 26 that marks the 80 mm or 56 mm profile, or the [SAT] header that follows [NFCE].
  const CasoLeitura casos[] = {
      {"LOG in range", "   LOG = 0", "LOG=3", log, "3"},
      {"LOG not a number reads 0", "   LOG = 0", "LOG = abc", log, "0"},
      {"LOG leading number", "   LOG = 0", "LOG = 2 (rastro)", log, "2"},
      {"LOG above its range", "   LOG = 0", "LOG = 7", log, "0"},
      {"LOG below its range", "   LOG = 0", "LOG = -1", log, "0"},
      {"lower-case key", "   LOG = 0", "log = 1", log, "1"},
      {"VELOCIDADE not allowed", "   VELOCIDADE = 115200", "VELOCIDADE = 1200", velocidade,
       "115200"},
      {"VELOCIDADE allowed", "   VELOCIDADE = 115200", "VELOCIDADE = 9600", velocidade, "9600"},
      {"SALVAR_INI sim", "   SALVAR_INI = 1", "SALVAR_INI = sIm", salvar, "1"},
      {"SALVAR_INI nao", "   SALVAR_INI = 1", "SALVAR_INI = NAO", salvar, "0"},
      {"SALVAR_INI false", "   SALVAR_INI = 1", "SALVAR_INI = false", salvar, "0"},
      {"SALVAR_INI other word keeps the default", "   SALVAR_INI = 1", "SALVAR_INI = off", salvar,
       "1"},
      {"PORTA null", "   PORTA = \r", "PORTA = null\r", porta, ""},
      {"PORTA text", "   PORTA = \r", "PORTA = /dev/ttyUSB0\r", porta, "/dev/ttyUSB0"},
      {"PORTA repeated: the last", "   PORTA = \r", "PORTA = 1\r\nPORTA = 2\r", porta, "2"},
      {"ISO 8859-1", "CONJUNTO_CARACTERES = UTF8", "CONJUNTO_CARACTERES = ISO 8859-1", conjunto,
       "25"},
      {"iso88591", "CONJUNTO_CARACTERES = UTF8", "CONJUNTO_CARACTERES = iso88591", conjunto, "25"},
      {"Iso8859-1", "CONJUNTO_CARACTERES = UTF8", "CONJUNTO_CARACTERES = Iso8859-1", conjunto,
       "25"},
      {"utf-8", "CONJUNTO_CARACTERES = UTF8", "CONJUNTO_CARACTERES = utf-8", conjunto, "256"},
      {"unicode", "CONJUNTO_CARACTERES = UTF8", "CONJUNTO_CARACTERES = Unicode", conjunto, "256"},
      {"wpc1252", "CONJUNTO_CARACTERES = UTF8", "CONJUNTO_CARACTERES = wpc1252", conjunto, "6"},
      {"CP850 is no word", "CONJUNTO_CARACTERES = UTF8", "CONJUNTO_CARACTERES = CP850", conjunto,
       "0"},
      {"ethernet", "METODO_DE_COMUNICACAO = SERIAL", "METODO_DE_COMUNICACAO = ethernet", metodo,
       "2"},
      {"first word only", "METODO_DE_COMUNICACAO = SERIAL",
       "METODO_DE_COMUNICACAO = Ethernet 10.0.0.1", metodo, "2"},
      {"unknown method", "METODO_DE_COMUNICACAO = SERIAL", "METODO_DE_COMUNICACAO = WIFI", metodo,
       "0"},
      {"56 mm paper", "LARGURA_BOBINA = 80", "LARGURA_BOBINA = 56", colunasAtivas, "26"},
      {"57 mm paper", "LARGURA_BOBINA = 80", "LARGURA_BOBINA = 57", colunasAtivas, "40"},
      {"55 mm is out of range", "LARGURA_BOBINA = 80", "LARGURA_BOBINA = 55", colunasAtivas, "40"},
      {"TAMANHO_QRCODE above 16", "TAMANHO_QRCODE = 3", "TAMANHO_QRCODE = 17",
       [](const P& p) { return Texto(p.tamanhoQRCode); }, "3"},
      {"ESPACAMENTO_XML below 1", "ESPACAMENTO_XML = 4", "ESPACAMENTO_XML = 0",
       [](const P& p) { return Texto(p.espacamentoXml); }, "4"},
      {"TIMEOUT unlimited", "TIMEOUT = 30000", "TIMEOUT = -5",
       [](const P& p) { return Texto(p.timeout); }, "-5"},
      {"FONTE_PADRAO 12 in 80 mm", "FONTE_PADRAO = 9\r\n   COLUNAS_TEXTO_CABECALHO = 40",
       "FONTE_PADRAO = 12\r\n   COLUNAS_TEXTO_CABECALHO = 40",
       [](const P& p) { return Texto(p.bobina80mm.fontePadrao); }, "12"},
      {"FONTE_PADRAO 12 in 56 mm", "FONTE_PADRAO = 9\r\n   COLUNAS_TEXTO_CABECALHO = 26",
       "FONTE_PADRAO = 12\r\n   COLUNAS_TEXTO_CABECALHO = 26",
       [](const P& p) { return Texto(p.bobina56mm.fontePadrao); }, "9"},
      {"NFCE width above 80", "LARGURA_MINIMA_DESCRICAO = 20\r\n\r\n[SAT]",
       "LARGURA_MINIMA_DESCRICAO = 81\r\n\r\n[SAT]",
       [](const P& p) { return Texto(p.nfce.larguraMinimaDescricao); }, "20"},
      {"SAT same key name, own section", "   LARGURA_MINIMA_DESCRICAO = 20\r\n   APLICATIVO",
       "   LARGURA_MINIMA_DESCRICAO = 0\r\n   APLICATIVO",
       [](const P& p) {
         // The two sections fill separate fields: the SAT key reads 0 while the NFCE one keeps 20.
         return Texto(p.sat.larguraMinimaDescricao) + "/" + Texto(p.nfce.larguraMinimaDescricao);
       },
       "0/20"},
      {"lower-case section", "[SISTEMA]", "[sistema]", [](const P& p) { return p.pastaLog; },
       "./"},
      {"MACHINE_ADDRESS read", "   PORTA = 6001", "   PORTA = 6001\r\nMACHINE_ADDRESS = caixa-2",
       [](const P& p) { return p.impressorasRede[0].machineAddress; }, "caixa-2"},
      {"MODELO read", "   VELOCIDADE = 115200", "   VELOCIDADE = 115200\r\nMODELO=VX478",
       [](const P& p) { return p.modelo; }, "VX478"},
  };
  // Each case gets a fresh folder and file, so no case sees another's writes.
  for (const auto& c : casos) {
    teste::PastaTemporaria pasta;
    const std::string caminho = pasta.Arquivo("CONVERSOR.ini");
    teste::Escrever(caminho, GoldenCom(c.de, c.para));
    Configuracao ini(caminho);
    EXPECT_TRUE(ini.Carregar()) << c.nome;
    EXPECT_EQ(c.campo(ini), c.esperado) << c.nome;
    EXPECT_EQ(ini.escritas, 0) << c.nome;  // every key there: nothing rewritten
  }
}

TEST(ParametrosDoArquivoInicializacao, MissingKeysComeBackWithTheirDefaults) {
  teste::PastaTemporaria pasta;
  const std::string caminho = pasta.Arquivo("CONVERSOR.ini");
  // LOG invalid ('=' last), a comment, and no [NFCE] at all.
  std::string texto = GoldenCom("   LOG = 0\r\n", "; comentario\r\nLOG=\n");
  const auto nfce = texto.find("\r\n[NFCE]");
  const auto sat = texto.find("\r\n[SAT]");
  // Cuts from the CRLF before [NFCE] up to the one before [SAT]. This removes the header and all
  // its keys, while [SAT] keeps its line break.
  texto.erase(nfce, sat - nfce);
  teste::Escrever(caminho, texto);
  Configuracao ini(caminho);
  ASSERT_TRUE(ini.Carregar());
  // Missing keys and a missing section together still cost a single rewrite.
  EXPECT_EQ(ini.escritas, 1);
  // LOG comes back at the end of [SISTEMA], [NFCE] at the end of the file.
  std::string esperado = GoldenCom("   LOG = 0\r\n   PASTA_LOG = ./\r\n",
                                   "   PASTA_LOG = ./\r\n   LOG = 0\r\n");
  // The expected file is the fixture with LOG moved after PASTA_LOG and the [NFCE] block, with its
  // leading CRLF, moved to the end. Neither the comment nor the empty LOG line appears in it, so
  // the rewrite drops both.
  const auto nfceEsperado = esperado.find("\r\n[NFCE]");
  const auto satEsperado = esperado.find("\r\n[SAT]");
  const auto bloco = esperado.substr(nfceEsperado, satEsperado - nfceEsperado);
  esperado.erase(nfceEsperado, satEsperado - nfceEsperado);
  esperado += bloco;
  EXPECT_EQ(teste::Ler(caminho), esperado);
}

TEST(ParametrosDoArquivoInicializacao, LogoFallsBackToPathLogoXml) {
  teste::PastaTemporaria pasta;
  const std::string caminho = pasta.Arquivo("CONVERSOR.ini");
  // PATH_LOGO_XML is planted right after the first empty CABECALHO line, in whichever section that
  // line belongs to.
  std::string texto = GoldenCom("   CABECALHO = \r\n", "   CABECALHO = \r\nPATH_LOGO_XML=logo.bmp\r\n");
  // No logo key in [BOBINA_80MM]; 56 mm has its own.
  const auto p80 = texto.find("[BOBINA_80MM]");
  // The search starts at the [BOBINA_80MM] header, so only that profile's logo line is removed.
  const auto logo80 = texto.find("   ARQUIVO_IMAGEM_LOGOMARCA = \r\n", p80);
  texto.erase(logo80, std::string("   ARQUIVO_IMAGEM_LOGOMARCA = \r\n").size());
  texto = [&] {
    // With the 80 mm line gone, the first remaining empty logo line is the one the test gives the
    // 56 mm value.
    const auto p56 = texto.find("   ARQUIVO_IMAGEM_LOGOMARCA = \r\n");
    // 32 is the length of the matched line: three spaces, 24 letters and underscores, ' = ' and
    // CRLF. So the whole empty line is swapped for one with a value.
    return texto.replace(p56, 32, "   ARQUIVO_IMAGEM_LOGOMARCA = p56.bmp\r\n");
  }();
  teste::Escrever(caminho, texto);

  Configuracao ini(caminho);
  ASSERT_TRUE(ini.Carregar());
  EXPECT_EQ(ini.escritas, 0);  // the 80 mm logo key is not added
  EXPECT_EQ(ini.bobina80mm.arquivoImagemLogomarca, "logo.bmp");
  EXPECT_EQ(ini.bobina56mm.arquivoImagemLogomarca, "p56.bmp");
  // The active profile is the 80 mm one here, because LARGURA_BOBINA is still the fixture's 80.
  EXPECT_EQ(ini.perfilAtivo.arquivoImagemLogomarca, "logo.bmp");

  // With both keys present, a save keeps PATH_LOGO_XML as it was: the active
  // profile's own logo does not overwrite the other profile's fallback.
  ini.larguraBobina = 56;
  ASSERT_TRUE(ini.Salvar());
  // After Salvar the active profile follows the new larguraBobina, so it now reports the 56 mm
  // logo.
  EXPECT_EQ(ini.perfilAtivo.arquivoImagemLogomarca, "p56.bmp");
  const std::string salvo = teste::Ler(caminho);
  // The saved line takes the library's own indented ' = ' form, not the bare form planted above.
  EXPECT_NE(salvo.find("   PATH_LOGO_XML = logo.bmp\r\n"), std::string::npos);
  Configuracao depois(caminho);
  ASSERT_TRUE(depois.Carregar());
  EXPECT_EQ(depois.bobina80mm.arquivoImagemLogomarca, "logo.bmp");
  EXPECT_EQ(depois.bobina56mm.arquivoImagemLogomarca, "p56.bmp");
}

TEST(ParametrosDoArquivoInicializacao, NetworkSectionsBeyondTheFirstOnlyWhenPresent) {
  teste::PastaTemporaria pasta;
  const std::string caminho = pasta.Arquivo("CONVERSOR.ini");
  // Only [impressora_rede_3] is appended, in lower case and with just NOME. Network sections
  // beyond the first appear only when the file declares them.
  teste::Escrever(caminho, Golden() + "\r\n[impressora_rede_3]\r\nNOME=Cozinha\r\n");
  Configuracao ini(caminho);
  // Set before loading, to show that a load leaves alone the entry of an undeclared section.
  ini.impressorasRede[1].nome = "anterior";
  ASSERT_TRUE(ini.Carregar());
  EXPECT_EQ(ini.impressorasRede[1].nome, "anterior");  // section 2 not declared
  // Entries count from 0 while section names count from 1, so index 2 is section 3.
  EXPECT_EQ(ini.impressorasRede[2].nome, "Cozinha");
  EXPECT_EQ(ini.impressorasRede[2].porta, "6001");
  // The rewrite keeps the header's lower case, reformats NOME and appends the missing ENDERECO_IP
  // and PORTA with their defaults.
  EXPECT_EQ(teste::Ler(caminho),
            Golden() + "\r\n[impressora_rede_3]\r\n   NOME = Cozinha\r\n   ENDERECO_IP = \r\n"
                       "   PORTA = 6001\r\n");
  EXPECT_EQ(teste::LidoPeloConfigparser(caminho).find("ERRO"), std::string::npos);
}

TEST(ParametrosDoArquivoInicializacao, SaveWritesSettingsBackOnce) {
  teste::PastaTemporaria pasta;
  const std::string caminho = pasta.Arquivo("CONVERSOR.ini");
  teste::Escrever(caminho, Golden());
  Configuracao ini(caminho);
  ASSERT_TRUE(ini.Carregar());
  ini.tabulacao = "10,20";
  ini.enterAutomatico = false;
  ini.modelo = "VX693 rev. B";  // written once it is not empty
  ini.porta = "3";
  ini.conjuntoCaracteres = ConjuntoCaracteres::ISO8859_1;
  ASSERT_TRUE(ini.Salvar());
  // One Salvar is one write, however many fields changed.
  EXPECT_EQ(ini.escritas, 1);
  // Every changed key stays in its place in the expected file. Only MODELO, which the fixture
  // lacks, is added after MOEDA_PLURAL.
  std::string esperado = GoldenCom("   TABULACAO = \r\n", "   TABULACAO = 10,20\r\n");
  esperado = [&] {
    std::string t = esperado;
    auto trocar = [&](const std::string& de, const std::string& para) {
      t.replace(t.find(de), de.size(), para);
    };
    trocar("   ENTERAUTOMATICO = 1", "   ENTERAUTOMATICO = 0");
    trocar("   PORTA = \r\n", "   PORTA = 3\r\n");
    // The enum is written back as the text 'ISO 8859-1', inner space included.
    trocar("= UTF8", "= ISO 8859-1");
    trocar("   MOEDA_PLURAL = REAIS\r\n", "   MOEDA_PLURAL = REAIS\r\n   MODELO = VX693 rev. B\r\n");
    return t;
  }();
  EXPECT_EQ(teste::Ler(caminho), esperado);

  Configuracao depois(caminho);
  ASSERT_TRUE(depois.Carregar());
  EXPECT_EQ(depois.escritas, 0);
  EXPECT_EQ(depois.tabulacao, "10,20");
  EXPECT_EQ(depois.conjuntoCaracteres, ConjuntoCaracteres::ISO8859_1);
  EXPECT_EQ(depois.modelo, "VX693 rev. B");
  const std::string lido = teste::LidoPeloConfigparser(caminho);
  EXPECT_NE(lido.find("VX693.MODELO=VX693 rev. B\n"), std::string::npos) << lido;
  // configparser keeps the inner spaces of both values.
  EXPECT_NE(lido.find("VX693.CONJUNTO_CARACTERES=ISO 8859-1\n"), std::string::npos);
}

TEST(ParametrosDoArquivoInicializacao, InjectedTextsPlantNoKeysOrSections) {
  struct Caso {
    std::string valor;
  } casos[] = {
      {"1\r\n[IMPRESSORA_REDE_2]\r\nENDERECO_IP=10.0.0.66"},
      {"x\nLOG=3"},
      {"[SISTEMA]"},
      {"a\rPASTA_LOG = /tmp"},
  };
  // Each value would start a new line, key or section if written raw: CRLF, a bare LF, a bare CR,
  // or a text shaped like a section header.
  for (const auto& c : casos) {
    teste::PastaTemporaria pasta;
    const std::string caminho = pasta.Arquivo("CONVERSOR.ini");
    teste::Escrever(caminho, Golden());
    Configuracao ini(caminho);
    ASSERT_TRUE(ini.Carregar());
    EXPECT_FALSE(Misc::ArquivoINI::TextoAceitavel(c.valor));  // a host's text is refused
    ini.tabulacao = c.valor;  // what a caller that skipped the check would store
    ini.modelo = c.valor;
    // Salvar still has to write these values without any piece of them reaching the file as a key
    // or header. The reload and configparser below check that.
    ASSERT_TRUE(ini.Salvar());

    Configuracao depois(caminho);
    ASSERT_TRUE(depois.Carregar());
    // LOG, PASTA_LOG and the first network port keep their defaults, so no injected key took
    // effect.
    EXPECT_EQ(depois.log, 0) << c.valor;
    EXPECT_EQ(depois.pastaLog, "./") << c.valor;
    EXPECT_FALSE(depois.SecaoExiste("IMPRESSORA_REDE_2")) << c.valor;
    EXPECT_EQ(depois.impressorasRede[0].porta, "6001") << c.valor;
    const std::string lido = teste::LidoPeloConfigparser(caminho);
    EXPECT_EQ(lido.find("ERRO"), std::string::npos) << lido;
    EXPECT_EQ(lido.find("IMPRESSORA_REDE_2."), std::string::npos) << lido;
    EXPECT_EQ(lido.find("SISTEMA.LOG=3"), std::string::npos) << lido;
  }
}

TEST(ParametrosDoArquivoInicializacao, LoggerLevelAndLogPath) {
  // Levels 1, 2 and 3 map to 3, 4 and 5; 0 and anything outside 1 to 3 map to 0.
  const int niveis[][2] = {{0, 0}, {1, 3}, {2, 4}, {3, 5}, {4, 0}, {-1, 0}};
  for (const auto& n : niveis) EXPECT_EQ(PALVO_KORAX::NivelRegistrador(n[0]), n[1]) << n[0];
  struct Caso {
    std::string pasta, caminho;
  } casos[] = {{"./", "./log.txt"},
               {"/var/log/korax", "/var/log/korax/log.txt"},
               {"/var/log/korax/", "/var/log/korax/log.txt"},
               {"logs//", "logs//log.txt"},  // each replacement searches on after itself
               {"", "/log.txt"}};
  // The expected paths match joining the folder to '/log.txt' and collapsing each '//' once. For
  // example, '/var/log/korax/' gives '/var/log/korax//log.txt', then '/var/log/korax/log.txt', and
  // an empty folder leaves '/log.txt'.
  for (const auto& c : casos) EXPECT_EQ(PALVO_KORAX::CaminhoArquivoLog(c.pasta), c.caminho);
  EXPECT_EQ(PALVO_KORAX::CaminhoConfiguracao(), "./CONVERSOR.ini");
}

TEST(ParametrosDoArquivoInicializacao, HostAndDeviceTextsForTheSettings) {
  ParametrosDoArquivoInicializacao p;
  // DefinirTabulacao stores the text only when it holds no line break or tab, and returns whether
  // it did.
  EXPECT_TRUE(PALVO_KORAX::DefinirTabulacao(p, "4,8,12"));
  EXPECT_EQ(p.tabulacao, "4,8,12");
  EXPECT_TRUE(PALVO_KORAX::DefinirTabulacao(p, ""));  // an empty text is accepted
  EXPECT_EQ(p.tabulacao, "");
  EXPECT_TRUE(PALVO_KORAX::DefinirTabulacao(p, "x"));
  EXPECT_FALSE(PALVO_KORAX::DefinirTabulacao(p, "1\r\n[SAT]"));
  EXPECT_FALSE(PALVO_KORAX::DefinirTabulacao(p, "\t"));
  EXPECT_EQ(p.tabulacao, "x");  // unchanged by a refused text
  // GuardarImpressoraDetectada refuses nothing; it drops CR, LF and brackets instead. So
  // 'VX693\r\n[SISTEMA]' is kept as 'VX693SISTEMA'.
  PALVO_KORAX::GuardarImpressoraDetectada(p, "VX693\r\n[SISTEMA]", "COM3\n");
  EXPECT_EQ(p.modelo, "VX693SISTEMA");
  EXPECT_EQ(p.porta, "COM3");
}

}  // namespace

namespace {

// Random files from fragments that stress the line rules (headers of every
// shape, '=' at the ends, CR inside lines, brackets in values, duplicates):
// a load never fails, the file it leaves is stable (a second load rewrites
// nothing and reads what a third reads), and configparser reads it.
TEST(ParametrosDoArquivoInicializacao, RandomFilesSettleAfterOneLoad) {
  const char* const fragmentos[] = {
      "[SISTEMA]", "[vx693]", "[BOBINA_56MM] x", "[NFCE", "NFCE]", "[]", "[[SAT]]",
      "[IMPRESSORA_REDE_4]", "LOG=2", "log = 9", "LOG=", "=1", "PORTA = a\rb", "PORTA=[x]",
      "TABULACAO = ]y[", "MODELO=VX478", "CONJUNTO_CARACTERES=iso 8859-1", "SALVAR_INI=Sim",
      "LARGURA_BOBINA=56", "PATH_LOGO_XML=l.bmp", "ARQUIVO_IMAGEM_LOGOMARCA=null",
      "NOME = Balcao", "   ", "; comment", "\t", "K\r=V", "a=b=c", "\xC3\xA7=\xE7",
      "FONTE_PADRAO=12", "X = [Y] ]", "\x01\x02", "IP_E_PORTA=1.2.3.4:9100",
  };
  // Lines end in LF, CRLF, CR CR LF or nothing; the empty end glues two fragments onto one line.
  const char* const fins[] = {"\n", "\r\n", "\r\r\n", ""};
  // A fixed seed makes every run build the same 60 files, so a failing text printed by the test
  // can be rebuilt.
  std::uint32_t estado = 12345;
  auto proximo = [&](std::uint32_t n) {
    // This is a 32-bit linear congruential step, wrapping modulo 2^32 through unsigned overflow.
    // The low bits of such a generator cycle quickly, so the shift by 8 drops them before the
    // remainder is taken.
    estado = estado * 1664525u + 1013904223u;
    return (estado >> 8) % n;
  };
  for (int arquivo = 0; arquivo < 60; ++arquivo) {
    std::string texto;
    // Between 0 and 29 lines, so an empty file is among the inputs.
    const auto linhas = proximo(30);
    for (std::uint32_t i = 0; i < linhas; ++i) {
      texto += fragmentos[proximo(std::size(fragmentos))];
      texto += fins[proximo(std::size(fins))];
    }
    teste::PastaTemporaria pasta;
    const std::string caminho = pasta.Arquivo("CONVERSOR.ini");
    teste::Escrever(caminho, texto);
    // The first load may rewrite the file; from then on the file must stay put.
    Configuracao primeira(caminho);
    ASSERT_TRUE(primeira.Carregar()) << texto;
    Configuracao segunda(caminho);
    ASSERT_TRUE(segunda.Carregar());
    EXPECT_EQ(segunda.escritas, 0) << texto;
    // A third load must read what the second did, so the settled file means the same on every
    // load.
    Configuracao terceira(caminho);
    ASSERT_TRUE(terceira.Carregar());
    EXPECT_EQ(terceira.porta, segunda.porta);
    EXPECT_EQ(terceira.tabulacao, segunda.tabulacao);
    EXPECT_EQ(terceira.perfilAtivo.arquivoImagemLogomarca,
              segunda.perfilAtivo.arquivoImagemLogomarca);
    if (arquivo % 6 == 0) {  // python3 costs a few milliseconds a file
      const std::string lido = teste::LidoPeloConfigparser(caminho);
      EXPECT_EQ(lido.find("python3 falhou"), std::string::npos);
      EXPECT_EQ(lido.find("ERRO ParsingError"), std::string::npos) << lido;
    }
  }
}

}  // namespace
