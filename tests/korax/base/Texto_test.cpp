// Code-page converters, case, trimming, replacement, hexadecimal texts, the
// state table and the date and time texts.
#include <string>

#include <gtest/gtest.h>

#include "korax/base/CodificacaoTexto.hpp"
#include "korax/base/DataHora.hpp"
#include "korax/base/ExecutarComando.hpp"
#include "korax/base/Texto.hpp"
#include "korax/base/UnidadeFederativa.hpp"

namespace {

using namespace Misc;

TEST(Utf8ParaLatin1, Cases) {
  struct Caso {
    std::string entrada, esperado;
  } casos[] = {
      {"\xC3\xA7\xC3\xA3o", "\xE7\xE3o"},
      {"a\xC3", "a\xC3"},                      // lone lead byte at the end
      {"\xC3" "A", "\xC3" "A"},                // lead byte followed by ASCII
      {"\xC2\xA0\xC2\xBF", "\xA0\xBF"},
      {"\xC3\x80\xC3\xBF", "\xC0\xFF"},
      {"\xC1\x81", "\x41"},                    // overlong form wraps as it did
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      // The characters the page holds at 0x80 to 0x9F are those bytes
      // (euro, trade mark, ellipsis, quotes, dashes, bullet, S and Y with
      // their marks); one it lacks is one "?" (a CJK ideograph, an emoji,
      // U+0100, U+07FF).
      {"\xE2\x82\xAC\xE2\x84\xA2\xE2\x80\xA6\xE4\xB8\xAD", "\x80\x99\x85?"},
      {"\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\x93\xE2\x80\x94\xE2\x80\xA2",
       "\x91\x92\x93\x94\x96\x97\x95"},
      {"\xC5\xA0\xC5\xB8\xC6\x92", "\x8A\x9F\x83"},
      {"R\xF0\x9F\x98\x80!", "R?!"},
      {"\xC4\x80\xDF\xBF", "??"},
      // The C1 controls are blanks, as the C0 ones are where texts print.
      {"a\xC2\x80\xC2\x85\xC2\x9F" "b", "a   b"},
      // Bytes that start no well-formed sequence are kept: Latin-1 text
      // ("a\xE7\xE3o"), a sequence cut short, an overlong form, a
      // surrogate, a code above U+10FFFF, a lone continuation byte.
      {"a\xE7\xE3o", "a\xE7\xE3o"},
      {"\xE2\x82", "\xE2\x82"},
      {"\xE2\x82" "A", "\xE2\x82" "A"},
      {"\xE0\x80\x80", "\xE0\x80\x80"},
      {"\xF0\x80\x80\x80", "\xF0\x80\x80\x80"},
      {"\xED\xA0\x80", "\xED\xA0\x80"},
      {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
      {"\xF5\x80\x80\x80", "\xF5\x80\x80\x80"},
      {"\xC0\x80", "\xC0\x80"},
      {"\x80" "a", "\x80" "a"},
      // A combining mark after the letter it makes one of the page's with
      // is that letter; after any other, or a second one, a "?".
      {"Cafe\xCC\x81 p\xC3\xA3o", "Caf\xE9 p\xE3o"},
      {"Ac\xCC\xA7" "a\xCC\x83o", "A\xE7\xE3o"},
      {"e\xCC\x81\xCC\x81", "\xE9?"},
      {"1\xCC\x81", "1?"},
      {"\xCC\x81" "a", "?a"},
      {"b\xCC\x81", "b?"},
      {"q\xCC\x8C", "q?"},
  };
  for (const auto& c : casos) EXPECT_EQ(Utf8ParaLatin1(c.entrada), c.esperado);
}

// Every scalar value as UTF-8 against python3's codecs: the C1 controls
// become blanks, the characters of Windows-1252 (Latin-1's and those it
// puts at 0x80 to 0x9F) their byte, every other one a single "?".
TEST(Utf8ParaLatin1, EveryCharacterAgainstPythonCodecs) {
  std::string saida;
  ASSERT_TRUE(ExecutarComando(
      {"/usr/bin/python3", "-c",
       "import sys\n"
       "t = ''.join(chr(c) for c in range(1, 0x110000) if not 0xD800 <= c <= 0xDFFF)\n"
       "u = t.encode('utf-8')\n"
       "p = ''.join(' ' if 0x80 <= ord(c) <= 0x9F else c for c in t).encode('cp1252', 'replace')\n"
       "sys.stdout.buffer.write(len(u).to_bytes(4, 'big') + u + p)\n"},
      saida));
  ASSERT_GE(saida.size(), 4u);
  const std::size_t tamanho = (static_cast<std::size_t>(static_cast<unsigned char>(saida[0])) << 24) |
                              (static_cast<std::size_t>(static_cast<unsigned char>(saida[1])) << 16) |
                              (static_cast<std::size_t>(static_cast<unsigned char>(saida[2])) << 8) |
                              static_cast<unsigned char>(saida[3]);
  ASSERT_GT(saida.size(), 4 + tamanho);
  const std::string utf8 = saida.substr(4, tamanho);
  const std::string latin1 = saida.substr(4 + tamanho);
  ASSERT_EQ(latin1.size(), 0x10FFFFu - 0x800u);
  EXPECT_TRUE(Utf8ParaLatin1(utf8) == latin1);  // a 1.1 MB text: no dump of it
}

// Every letter of the page that is an ASCII letter and one combining mark,
// decomposed as python3's unicodedata has it (NFD), is its byte.
TEST(Utf8ParaLatin1, DecomposedLettersAgainstPythonUnicodedata) {
  std::string saida;
  ASSERT_TRUE(ExecutarComando(
      {"/usr/bin/python3", "-c",
       "import sys, unicodedata\n"
       "u, p = b'', b''\n"
       "for b in range(0x80, 0x100):\n"
       "    try: c = bytes([b]).decode('cp1252')\n"
       "    except UnicodeDecodeError: continue\n"
       "    d = unicodedata.normalize('NFD', c)\n"
       "    if len(d) == 2 and d[0] < '\\x80': u, p = u + d.encode('utf-8'), p + bytes([b])\n"
       "sys.stdout.buffer.write(bytes([len(p)]) + u + p)\n"},
      saida));
  ASSERT_GE(saida.size(), 1u);
  const std::size_t letras = static_cast<unsigned char>(saida[0]);
  ASSERT_EQ(letras, 58u);  // the page's 53 Latin-1 letters and its 5 of 0x80 to 0x9F
  ASSERT_EQ(saida.size(), 1 + letras * 3 + letras);
  EXPECT_EQ(Utf8ParaLatin1(saida.substr(1, letras * 3)), saida.substr(1 + letras * 3));
}

// Every byte of the page against python3's cp1252 codec: a character's
// byte is its UTF-8 and reads back as itself; the five bytes that hold none
// are their Latin-1 reading, C1 controls, which read back as blanks.
TEST(Latin1ParaUtf8, EveryByteRoundTrips) {
  std::string todos, relidos;
  for (int b = 0; b < 256; ++b) {
    todos.push_back(static_cast<char>(b));
    const bool semCaractere = b >= 0x80 && b <= 0x9F && kPaginaLatin1Extras[b - 0x80] == 0;
    relidos.push_back(semCaractere ? ' ' : static_cast<char>(b));
  }
  std::string python;
  ASSERT_TRUE(ExecutarComando(
      {"/usr/bin/python3", "-c",
       "import sys\n"
       "sys.stdout.buffer.write(b''.join(bytes([b]).decode('cp1252', 'strict').encode('utf-8')\n"
       "    if b not in (0x81, 0x8D, 0x8F, 0x90, 0x9D) else chr(b).encode('utf-8') for b in range(256)))\n"},
      python));
  const std::string utf8 = Latin1ParaUtf8(todos);
  EXPECT_EQ(utf8, python);
  EXPECT_EQ(utf8.substr(128, 5), "\xE2\x82\xAC\xC2\x81");
  EXPECT_EQ(utf8.substr(utf8.size() - 2), "\xC3\xBF");
  EXPECT_EQ(Utf8ParaLatin1(utf8), relidos);
}

TEST(Maiusculas, AsciiOnly) {
  EXPECT_EQ(Maiusculas("aZ09_z{\xE7\xC3\xA7"), "AZ09_Z{\xE7\xC3\xA7");
  EXPECT_TRUE(IguaisSemCaixa("Sistema", "SISTEMA"));
  EXPECT_FALSE(IguaisSemCaixa("\xE7", "\xC7"));  // no Latin-1 case folding
  EXPECT_FALSE(IguaisSemCaixa("LOG", "LOGS"));
}

TEST(Aparar, Cases) {
  EXPECT_EQ(Aparar(std::string("  \t\r\n")), "");
  EXPECT_EQ(Aparar(std::string("\x01 a b \x20\r")), "a b");
  EXPECT_EQ(Aparar(std::string("\xA0x\xA0")), "\xA0x\xA0");  // bytes >= 0x80 stay
  EXPECT_EQ(Aparar(std::string("\0x\0", 3)), "x");
}

TEST(SubstituirTodos, Cases) {
  struct Caso {
    std::string texto, de, para;
    unsigned limite;
    std::string esperado;
    int contagem;
  } casos[] = {
      {"a\nb\n", "\n", "\n\t", 3, "a\n\tb\n", 1},
      {"a\nb\n", "\n", "\n\t", kSemLimite, "a\n\tb\n\t", 2},
      {"//a//b", "//", "/", kSemLimite, "/a/b", 2},
      {"aaa", "a", "aa", kSemLimite, "aaaaaa", 3},   // no rescan of inserted text
      {"abcabc", "abc", "", 3, "abc", 1},            // the limit shrinks with the text
      {"x", "", "y", kSemLimite, "x", 0},
      {"x", "x", "y", 0, "x", 0},
  };
  for (auto& c : casos) {
    EXPECT_EQ(SubstituirTodos(c.texto, c.de, c.para, 0, 0, c.limite), c.contagem);
    EXPECT_EQ(c.texto, c.esperado);
  }
}

TEST(TextoHexadecimal, LowerCaseHighNibbleFirst) {
  EXPECT_EQ(TextoHexadecimal(std::string("\x00\x0F\xA5\xFF", 4)), "000fa5ff");
  EXPECT_EQ(TextoHexadecimal(""), "");
  EXPECT_EQ(HexaByte(0xC3), "c3");
  EXPECT_EQ(HexaByte(0x07), "07");
}

TEST(UFPorCodigo, Table) {
  EXPECT_STREQ(UFPorCodigo(35), "SP");
  EXPECT_STREQ(UFPorCodigo(11), "RO");
  EXPECT_STREQ(UFPorCodigo(53), "DF");
  EXPECT_STREQ(UFPorCodigo(34), "");
  EXPECT_STREQ(UFPorCodigo(0), "");
}

TEST(DataHora, Texts) {
  DataHora d;
  d.ano = 2026;
  d.mes = 3;
  d.dia = 7;
  d.hora = 9;
  d.minuto = 5;
  d.segundo = 0;
  EXPECT_EQ(d.TextoData(), "07/03/2026");
  EXPECT_EQ(d.TextoHorario(), "09:05:00");
  const DataHora agora = DataHora::Agora();
  EXPECT_GE(agora.ano, 2024);
  EXPECT_GE(agora.mes, 1);
  EXPECT_LE(agora.mes, 12);
}

TEST(ExecutarComando, AppendsOutputAndReportsFailures) {
  std::string saida = ">";
  EXPECT_TRUE(ExecutarComando({"/bin/sh", "-c", "printf 'Page 1\\n'; exit 1"}, saida));
  EXPECT_EQ(saida, ">Page 1\n");  // exit status not looked at
  EXPECT_FALSE(ExecutarComando({"/no/such/gs"}, saida));
  platform::ProcessLimits curto;
  curto.timeLimit = std::chrono::milliseconds(100);
  EXPECT_FALSE(ExecutarComando({"/bin/sleep", "10"}, saida, curto));
}

}  // namespace
