// The INI engine over a small settings structure of its own: line format,
// key rules, the three modes, one write per load or save, and the safe
// replacement of the file.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "korax/settings/IniArquivo.hpp"
#include "korax/settings/IniFormato.hpp"
#include "tests/korax/settings/ArquivosTeste.hpp"

namespace {

// Settings structure the engine fills in. Its member initializers are the defaults: 5, "padrao",
// true and the empty text, which the key walk below reads through a default-built instance.
struct Mini {
  int numero = 5;
  std::string texto = "padrao";
  bool logico = true;
  std::string opcional;
};

}  // namespace

namespace Misc::ArquivoINI {

// [A] NUMERO (0 to 10), TEXTO; [B] LOGICO, OPCIONAL (not written when missing).
template <>
void INIFile<Mini>::PercorrerChaves() {
  // A default-built Mini supplies every key's default. It is static so that the default pointers
  // stay valid through every pass of the walk.
  static const Mini d;
  // The bounds are passed by pointer, so they need static storage too. NUMERO=11 falls outside 0
  // to 10 and takes the default 5, as the load cases show.
  static constexpr int kMin = 0;
  static constexpr int kMax = 10;
  // With the trailing true, a missing NUMERO or TEXTO is written with its default: the empty-file
  // case gets "   NUMERO = 5" and "   TEXTO = padrao".
  ChaveInteiro("A", "NUMERO", &numero, &d.numero, &kMin, &kMax, true);
  ChaveTexto("A", "TEXTO", &texto, &d.texto, true);
  ChaveLogico("B", "LOGICO", &logico, &d.logico);
  // The trailing false means a missing OPCIONAL gets no line at a save, and the field goes back to
  // its default afterwards.
  ChaveTexto("B", "OPCIONAL", &opcional, &d.opcional, false);
}

}  // namespace Misc::ArquivoINI

namespace {

using namespace Misc::ArquivoINI;

// Counts the file writes and can refuse them.
class MiniArquivo : public INIFile<Mini> {
 public:
  using INIFile<Mini>::INIFile;
  // Counts every call to GravarArquivo, refused ones included. The tests compare it with 0 or 1 to
  // show that a load or a save replaces the file at most once.
  int escritas = 0;
  // When set, each write reports Failed with ENOSPC and leaves the file untouched.
  bool falhar = false;
  // Lets a test switch section and key names to exact, case-sensitive comparison.
  void SensivelCaixa(bool s) { DefinirSensivelCaixa(s); }

 protected:
  // Intercepts every replacement the engine makes. It counts the call first, then either refuses
  // or hands the contents to the base class.
  platform::file::ReplaceResult GravarArquivo(const std::string& conteudo) override {
    ++escritas;
    if (falhar) return {platform::file::Replacement::Failed, ENOSPC};
    return INIFile<Mini>::GravarArquivo(conteudo);
  }
};

// ClassificarLinha as a table. A '[' followed later by a ']' anywhere makes a header, so "a=[b]"
// names section "b". A key needs a non-empty name and some character after '='. A CR inside the
// line makes it invalid, so that writing it back cannot silently drop the CR.
TEST(IniFormato, ClassificarLinha) {
  struct Caso {
    std::string linha;
    TipoLinha tipo;
    std::string nome, valor;
  } casos[] = {
      {"[SISTEMA]", TipoLinha::Secao, "SISTEMA", ""},
      {"[SISTEMA]\r", TipoLinha::Secao, "SISTEMA", ""},
      {"  [ Vx693 ] ; comment", TipoLinha::Secao, " Vx693 ", ""},  // name not trimmed
      {"a=[b]", TipoLinha::Secao, "b", ""},          // '[' before ']' anywhere
      {"[]", TipoLinha::Secao, "", ""},
      {"]x[=1", TipoLinha::Chave, "]x[", "1"},       // ']' first: not a header
      {"[x=1", TipoLinha::Chave, "[x", "1"},
      {"  LOG = 2 \r", TipoLinha::Chave, "LOG", "2"},
      {"K=a=b", TipoLinha::Chave, "K", "a=b"},
      {"LOG=\r", TipoLinha::Chave, "LOG", ""},       // CR follows: '=' not last
      {"LOG=", TipoLinha::Invalida, "", ""},
      {"=2", TipoLinha::Invalida, "", ""},
      {" =2", TipoLinha::Invalida, "", ""},          // empty key
      {"; comment", TipoLinha::Invalida, "", ""},
      {"", TipoLinha::Invalida, "", ""},
      {"\r", TipoLinha::Invalida, "", ""},
      {"[VX693\r]", TipoLinha::Invalida, "", ""},   // would be written back as [VX693]
      {"POR\rTA=1", TipoLinha::Invalida, "", ""},   // would be written back as PORTA
  };
  // Streaming the line into each expectation names the failing case.
  for (const auto& c : casos) {
    const Linha l = ClassificarLinha(c.linha);
    EXPECT_EQ(l.tipo, c.tipo) << c.linha;
    EXPECT_EQ(l.nome, c.nome) << c.linha;
    EXPECT_EQ(l.valor, c.valor) << c.linha;
  }
}

// EscreverChave always writes three spaces, the key, " = ", the value and CRLF. It strips CR, LF
// and any bracket pair that would read back as a header, while "a]b[" and a tab stay.
TEST(IniFormato, WrittenFormsNeverCarryALineBreakOrAHeader) {
  struct Caso {
    std::string chave, valor, esperado;
  } casos[] = {
      {"LOG", "0", "   LOG = 0\r\n"},
      {"PORTA", "", "   PORTA = \r\n"},
      {"T", "a\r\n[IMPRESSORA_REDE_2]\r\nNOME=x", "   T = aIMPRESSORA_REDE_2NOME=x\r\n"},
      {"T", "[X]", "   T = X\r\n"},
      {"T", "a]b[c", "   T = a]b[c\r\n"},          // reads back as a key line: kept
      {"T", "tab\there", "   T = tab\there\r\n"},  // not a line break
  };
  for (const auto& c : casos) {
    std::string saida;
    EscreverChave(saida, c.chave, c.valor);
    EXPECT_EQ(saida, c.esperado);
    // Only the final '\n' is cut, leaving the '\r' that ClassificarLinha trims. So each written
    // line must read back as a key: "   T = X\r" is a key line because the brackets of "[X]" were
    // removed.
    const Linha l = ClassificarLinha(std::string_view(saida).substr(0, saida.size() - 1));
    EXPECT_EQ(l.tipo, TipoLinha::Chave) << c.valor;
  }
  std::string secao;
  // Section names lose their CR as well, and each header is preceded by an empty CRLF line.
  EscreverSecao(secao, "A\rB");
  EXPECT_EQ(secao, "\r\n[AB]\r\n");
}

// TextoAceitavel rejects control characters (CR, LF, tab, DEL) and a '[' before a ']'. LimparTexto
// removes exactly those, and multi-byte UTF-8 passes untouched.
TEST(IniFormato, HostAndDeviceTexts) {
  struct Caso {
    std::string texto;
    bool aceitavel;
    std::string limpo;
  } casos[] = {
      {"10,20,30", true, "10,20,30"},
      {"", true, ""},
      {"a\rb", false, "ab"},
      {"a\nb", false, "ab"},
      {"a\tb", false, "ab"},
      {"x\x7F", false, "x"},
      {"[SAT]", false, "SAT"},
      {"VX693 [rev 2]", false, "VX693 rev 2"},
      {"a]b[", true, "a]b["},
      {"Impressora \xC3\xA7", true, "Impressora \xC3\xA7"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(TextoAceitavel(c.texto), c.aceitavel) << c.texto;
    EXPECT_EQ(LimparTexto(c.texto), c.limpo) << c.texto;
    // For every case, cleaning must yield a text that is acceptable.
    EXPECT_TRUE(TextoAceitavel(LimparTexto(c.texto))) << c.texto;
  }
}

// InteiroInicial reads an optional sign and the digits that follow it, stops at the first other
// character, and gives 0 when no digit follows. "- 3" gives 0 because a space follows the sign.
// Overflow saturates: "99999999999" gives 2147483647.
TEST(IniChave, IntegerText) {
  struct Caso {
    std::string texto;
    int valor;
  } casos[] = {{"12", 12}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"-3", -3}, {"+4", 4},
               {"- 3", 0}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
  for (const auto& c : casos) EXPECT_EQ(InteiroInicial(c.texto), c.valor) << c.texto;
}

// Restaurar runs before each case, so "0", "10" and "x" all leave the field at the default 7
// rather than at a clamped bound.
TEST(IniChave, LimitsAndAllowedValues) {
  int campo = 0;
  const int padrao = 7;
  const int minimo = 1;
  const int maximo = 9;
  Chave<int> limitada("K", &campo, &padrao, &minimo, &maximo);
  struct Caso {
    std::string texto;
    int esperado;
  } casos[] = {{"1", 1}, {"9", 9}, {"0", 7}, {"10", 7}, {"x", 7}};
  for (const auto& c : casos) {
    limitada.Restaurar();
    limitada.DeTexto(c.texto);
    EXPECT_EQ(campo, c.esperado) << c.texto;
  }

  // With a list of allowed values, the list decides. 115200 is accepted above the maximum 9, and
  // 5, though inside 1 to 9, leaves the field at 115200.
  const int lista[] = {9600, 115200};
  Chave<int> permitida("V", &campo, &padrao, &minimo, &maximo, lista);
  permitida.Restaurar();
  permitida.DeTexto("115200");  // the list wins over the limits
  EXPECT_EQ(campo, 115200);
  permitida.DeTexto("5");
  EXPECT_EQ(campo, 115200);

  std::string texto;
  const std::string textoPadrao = "d";
  const std::string palavras[] = {"Alfa", "Beta"};
  // A text list matches regardless of case and stores the list's spelling. An unlisted word leaves
  // the field as it was, and "null" gives the empty text.
  Chave<std::string> porLista("T", &texto, &textoPadrao, nullptr, nullptr, palavras);
  porLista.DeTexto("aLFA");
  EXPECT_EQ(texto, "Alfa");  // in the list's own spelling
  porLista.DeTexto("Gama");
  EXPECT_EQ(texto, "Alfa");
  porLista.DeTexto("null");
  EXPECT_EQ(texto, "");

  const std::string de = "b";
  const std::string ate = "d";
  // Text bounds compare bytes: "c" lies within "b" to "d", while "e" leaves the field at "c".
  Chave<std::string> porFaixa("T", &texto, &textoPadrao, &de, &ate);
  porFaixa.DeTexto("c");
  EXPECT_EQ(texto, "c");
  porFaixa.DeTexto("e");  // beyond "d" by byte comparison
  EXPECT_EQ(texto, "c");
}

// True words are 1, TRUE and sim in any case; false words are 0, false and nao. Any other text,
// "yes", "2" and the empty text among them, keeps the field's earlier value. ParaTexto always
// gives "1" or "0".
TEST(IniChave, BooleanWords) {
  bool campo = false;
  const bool padrao = false;
  Chave<bool> chave("B", &campo, &padrao);
  struct Caso {
    std::string texto;
    bool antes, depois;
  } casos[] = {
      {"1", false, true},    {"TRUE", false, true}, {"sim", false, true}, {"SiM", false, true},
      {"0", true, false},    {"false", true, false}, {"Nao", true, false},
      {"yes", true, true},   {"yes", false, false},  {"2", true, true},   {"", false, false},
  };
  for (const auto& c : casos) {
    campo = c.antes;
    chave.DeTexto(c.texto);
    EXPECT_EQ(campo, c.depois) << c.texto;
    EXPECT_EQ(chave.ParaTexto(), c.depois ? "1" : "0");
  }
}

// One load scenario: the file before, the file after, and the three field values expected.
struct CasoCarga {
  const char* nome;
  std::string arquivo;
  std::string esperado;  // the file after the load
  int numero;
  std::string texto;
  bool logico;
};

// A file is rewritten only when a key that must be written is missing. A rewrite lays out every
// line with CRLF, the three-space indent and an empty line before each header, drops comments,
// blank lines and invalid keys, and appends a missing key at the end of its section or adds a new
// section at the end.
TEST(IniArquivo, LoadCases) {
  const CasoCarga casos[] = {
      {"every key present: nothing rewritten, comments stay",
       "; settings\n[A]\nNUMERO=3\nTEXTO=t\n[B]\nLOGICO=nao\n",
       "; settings\n[A]\nNUMERO=3\nTEXTO=t\n[B]\nLOGICO=nao\n", 3, "t", false},
      {"empty file",
       "",
       "\r\n[A]\r\n   NUMERO = 5\r\n   TEXTO = padrao\r\n\r\n[B]\r\n   LOGICO = 1\r\n", 5,
       "padrao", true},
      {"missing key added at the end of its section, spelling kept",
       "[a]\r\nnumero=4\r\n[b]\r\nlogico = 0\r\n",
       "\r\n[a]\r\n   numero = 4\r\n   TEXTO = padrao\r\n\r\n[b]\r\n   logico = 0\r\n", 4,
       "padrao", false},
      {"comments, blank lines and invalid keys dropped at a rewrite",
       "[A]\n; c\n\nNUMERO=\nTEXTO=x\n=y\n[B]\nLOGICO=1\n",
       "\r\n[A]\r\n   TEXTO = x\r\n   NUMERO = 5\r\n\r\n[B]\r\n   LOGICO = 1\r\n", 5, "x", true},
      {"out of range and unreadable values take the default, file untouched",
       "[A]\nNUMERO=11\nTEXTO=NuLL\n[B]\nLOGICO=talvez\n",
       "[A]\nNUMERO=11\nTEXTO=NuLL\n[B]\nLOGICO=talvez\n", 5, "", true},
      {"a repeated key takes its last value",
       "[A]\nNUMERO=1\nNUMERO=2\nTEXTO=t\n[B]\nLOGICO=0\n",
       "[A]\nNUMERO=1\nNUMERO=2\nTEXTO=t\n[B]\nLOGICO=0\n", 2, "t", false},
      {"a key outside its section is not found",
       "NUMERO=1\n[B]\nLOGICO=0\nTEXTO=z\n",
       "   NUMERO = 1\r\n\r\n[B]\r\n   LOGICO = 0\r\n   TEXTO = z\r\n\r\n[A]\r\n"
       "   NUMERO = 5\r\n   TEXTO = padrao\r\n",
       5, "padrao", false},
      {"an empty header ends the section and is dropped",
       "[A]\nTEXTO=t\n[]\nNUMERO=1\n[B]\nLOGICO=0\n",
       "\r\n[A]\r\n   TEXTO = t\r\n   NUMERO = 5\r\n   NUMERO = 1\r\n\r\n[B]\r\n   LOGICO = 0\r\n",
       5, "t", false},
      // NUMERO's pass rewrites the file first: TEXTO's pass reads the value
      // as written, without its carriage return.
      {"a carriage return inside a value is dropped by a rewrite, for the later keys too",
       "[A]\nTEXTO=a\rb\n[B]\nLOGICO=0\n",
       "\r\n[A]\r\n   TEXTO = ab\r\n   NUMERO = 5\r\n\r\n[B]\r\n   LOGICO = 0\r\n", 5, "ab", false},
      {"a header name is not trimmed",
       "[ A ]\nNUMERO=1\nTEXTO=t\n[B]\nLOGICO=0\n",
       "\r\n[ A ]\r\n   NUMERO = 1\r\n   TEXTO = t\r\n\r\n[B]\r\n   LOGICO = 0\r\n\r\n[A]\r\n"
       "   NUMERO = 5\r\n   TEXTO = padrao\r\n",
       5, "padrao", false},
      {"CR before LF is trimmed from keys and values",
       "[A]\r\nNUMERO = 7 \r\nTEXTO=x\r\n[B]\r\nLOGICO=SIM\r\n",
       "[A]\r\nNUMERO = 7 \r\nTEXTO=x\r\n[B]\r\nLOGICO=SIM\r\n", 7, "x", true},
      {"a last line without LF is read",
       "[A]\nNUMERO=8\nTEXTO=x\n[B]\nLOGICO=0", "[A]\nNUMERO=8\nTEXTO=x\n[B]\nLOGICO=0", 8, "x",
       false},
  };
  for (const auto& c : casos) {
    teste::PastaTemporaria pasta;
    const std::string caminho = pasta.Arquivo("mini.ini");
    teste::Escrever(caminho, c.arquivo);
    MiniArquivo ini(caminho);
    EXPECT_TRUE(ini.Carregar()) << c.nome;
    EXPECT_EQ(teste::Ler(caminho), c.esperado) << c.nome;
    // When the expected text equals the input, the load must not write at all; any change must
    // take exactly one write.
    EXPECT_EQ(ini.escritas, c.esperado == c.arquivo ? 0 : 1) << c.nome;
    EXPECT_EQ(ini.numero, c.numero) << c.nome;
    EXPECT_EQ(ini.texto, c.texto) << c.nome;
    EXPECT_EQ(ini.logico, c.logico) << c.nome;
  }
}

// In the default mode "[a]" answered for "A" (the load cases). Once exact comparison is switched
// on, only "a" finds the section, for keys and for SecaoExiste alike.
TEST(IniArquivo, CaseSensitiveModeComparesNamesExactly) {
  teste::PastaTemporaria pasta;
  const std::string caminho = pasta.Arquivo("mini.ini");
  teste::Escrever(caminho, "[a]\nNUMERO=3\n");
  MiniArquivo ini(caminho);
  ini.SensivelCaixa(true);
  bool encontrada = false;
  // The field doubles as its own default, there are no limits, and false means the key is not
  // written when missing. The last argument reports whether the key was found.
  ini.ChaveInteiro("a", "NUMERO", &ini.numero, &ini.numero, nullptr, nullptr, false, {}, &encontrada);
  EXPECT_TRUE(encontrada);
  EXPECT_EQ(ini.numero, 3);
  ini.ChaveInteiro("A", "NUMERO", &ini.numero, &ini.numero, nullptr, nullptr, false, {}, &encontrada);
  EXPECT_FALSE(encontrada);
  EXPECT_TRUE(ini.SecaoExiste("a"));
  EXPECT_FALSE(ini.SecaoExiste("A"));
}

// A path with no file leaves the fields as they were, makes Carregar and Salvar return false,
// creates nothing and makes no write. A directory at the path counts as no file.
TEST(IniArquivo, MissingFileChangesNothingAndCreatesNothing) {
  teste::PastaTemporaria pasta;
  const std::string caminho = pasta.Arquivo("mini.ini");
  MiniArquivo ini(caminho);
  ini.numero = 9;
  ini.texto = "mantido";
  EXPECT_FALSE(ini.ArquivoExiste());
  EXPECT_FALSE(ini.Carregar());
  EXPECT_EQ(ini.numero, 9);
  EXPECT_EQ(ini.texto, "mantido");
  EXPECT_FALSE(ini.Salvar());
  EXPECT_FALSE(ini.SecaoExiste("A"));
  EXPECT_FALSE(std::filesystem::exists(caminho));
  EXPECT_EQ(ini.escritas, 0);

  std::filesystem::create_directory(caminho);  // not a regular file
  EXPECT_FALSE(ini.ArquivoExiste());
  EXPECT_FALSE(ini.Carregar());
}

// A save rewrites the whole file in the library's layout with one write, holding each field once.
TEST(IniArquivo, SaveWritesFieldsOnceAndDropsUnwrittenMissingKeys) {
  teste::PastaTemporaria pasta;
  const std::string caminho = pasta.Arquivo("mini.ini");
  teste::Escrever(caminho, "[A]\nNUMERO=3\nTEXTO=t\n[B]\nLOGICO=0\n");
  MiniArquivo ini(caminho);
  ASSERT_TRUE(ini.Carregar());
  ini.numero = 10;
  ini.texto = "novo valor";
  ini.logico = true;
  ini.opcional = "sem chave no arquivo";
  EXPECT_TRUE(ini.Salvar());
  EXPECT_EQ(ini.escritas, 1);
  EXPECT_EQ(teste::Ler(caminho),
            "\r\n[A]\r\n   NUMERO = 10\r\n   TEXTO = novo valor\r\n\r\n[B]\r\n   LOGICO = 1\r\n");
  EXPECT_EQ(ini.opcional, "");  // missing and not written: back to its default
  EXPECT_EQ(ini.numero, 10);

  ini.numero = 11;  // outside 0 to 10: refused, the file's value stays
  EXPECT_TRUE(ini.Salvar());
  EXPECT_EQ(ini.numero, 10);
  EXPECT_NE(teste::Ler(caminho).find("   NUMERO = 10\r\n"), std::string::npos);

  // Remembers the count, so the next save, whose contents are unchanged, can be shown to make no
  // call at all.
  const int antes = ini.escritas;
  EXPECT_TRUE(ini.Salvar());  // same contents: nothing to replace
  EXPECT_EQ(ini.escritas, antes);
}

// With writes refused, Carregar still returns true and keeps the values it read. Salvar returns
// false, leaves the field as the caller set it, and the file keeps its original bytes.
TEST(IniArquivo, FailedWriteLeavesTheFileAsItWas) {
  teste::PastaTemporaria pasta;
  const std::string caminho = pasta.Arquivo("mini.ini");
  const std::string original = "[A]\nNUMERO=3\n";
  teste::Escrever(caminho, original);
  MiniArquivo ini(caminho);
  ini.falhar = true;
  EXPECT_TRUE(ini.Carregar());  // TEXTO and [B] missing: a rewrite is refused
  EXPECT_EQ(ini.escritas, 1);
  EXPECT_EQ(ini.numero, 3);     // the values read are kept
  ini.texto = "x";
  EXPECT_FALSE(ini.Salvar());
  EXPECT_EQ(ini.texto, "x");
  EXPECT_EQ(teste::Ler(caminho), original);
}

// No text the next load would read as missing is written: a save whose
// file would pass the bound by one byte leaves the file as it was, says so,
// and reports it; one that reaches the bound exactly is written and reads
// back.
TEST(IniArquivo, SaveNeverWritesAFileTooLargeToReadBack) {
  teste::PastaTemporaria pasta;
  const std::string caminho = pasta.Arquivo("mini.ini");
  const std::string linhas = "[A]\r\n   NUMERO = 5\r\n   TEXTO = \r\n\r\n[B]\r\n   LOGICO = 1\r\n";
  // The saved file is "\r\n", then linhas, with TEXTO's value inserted. So 2 + linhas.size() +
  // resto equals kTamanhoMaximo exactly, and excesso 1 makes it one byte over.
  const std::size_t resto = INIFileBase::kTamanhoMaximo - linhas.size() - 2;  // "\r\n" before [A]
  // Byte 0 over must be written and read back. Byte 1 over must be refused.
  for (const std::size_t excesso : {std::size_t{0}, std::size_t{1}}) {
    SCOPED_TRACE(excesso);
    const std::string original = "[A]\nNUMERO=5\nTEXTO=\n[B]\nLOGICO=1\n";
    teste::Escrever(caminho, original);
    MiniArquivo ini(caminho);
    std::vector<std::string> avisos;
    ini.DefinirAviso([&](const std::string& m) { avisos.push_back(m); });
    ASSERT_TRUE(ini.Carregar());
    // The file as the load left it, which a refused save must keep byte for byte.
    const std::string carregado = teste::Ler(caminho);
    ini.texto = std::string(resto + excesso, 't');
    EXPECT_EQ(ini.Salvar(), excesso == 0);
    // RecusadoPorTamanho sets the size refusal apart from other failed saves.
    EXPECT_EQ(ini.RecusadoPorTamanho(), excesso != 0);
    if (excesso == 0) {
      EXPECT_EQ(std::filesystem::file_size(caminho), INIFileBase::kTamanhoMaximo);
      MiniArquivo releitura(caminho);
      EXPECT_TRUE(releitura.Carregar());
      EXPECT_EQ(releitura.texto, ini.texto);
      EXPECT_TRUE(avisos.empty());
    } else {
      EXPECT_EQ(teste::Ler(caminho), carregado);
      // The warning gives the refused size, 4194305, against the bound of 4194304, so
      // kTamanhoMaximo is 4194304.
      EXPECT_EQ(avisos, std::vector<std::string>{"O arquivo de configura\xC3\xA7\xC3\xA3o '" + caminho +
                                                 "' ficaria com 4194305 bytes, mais do que os 4194304 que podem ser "
                                                 "lidos, e foi mantido como estava."});
    }
  }
}

// SecaoExiste matches headers regardless of case by default and ignores text after the ']'. The
// empty header counts as no section, and a lookup leaves the file's bytes as they were.
TEST(IniArquivo, SectionLookup) {
  teste::PastaTemporaria pasta;
  const std::string caminho = pasta.Arquivo("mini.ini");
  teste::Escrever(caminho, "[A]\n[rede_3] trailing\nX=1\n[]\n");
  MiniArquivo ini(caminho);
  EXPECT_TRUE(ini.SecaoExiste("A"));
  EXPECT_TRUE(ini.SecaoExiste("REDE_3"));
  EXPECT_FALSE(ini.SecaoExiste("REDE_2"));
  EXPECT_FALSE(ini.SecaoExiste(""));  // an empty header is no section
  EXPECT_EQ(teste::Ler(caminho), "[A]\n[rede_3] trailing\nX=1\n[]\n");
}

}  // namespace
