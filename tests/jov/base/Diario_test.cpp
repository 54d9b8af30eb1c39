// The log's lines: one message is one line, whatever bytes an argument or
// a driver's message brings, and the shop's Windows-1252 letters stay
// readable.

#include "jov/base/Diario.hpp"

#include <gtest/gtest.h>

namespace jov {
namespace {

TEST(Diario, ControlBytesAreEscapedAndLettersStay) {
  const struct {
    std::string mensagem, linha;
  } casos[] = {
      // 1: a line feed that would forge a second record
      {"MesAno '01/2026\njov: Erro: falso'", "MesAno '01/2026\\njov: Erro: falso'"},
      // 2: a driver's message over several lines, CR LF and a tab
      {"ERROR: x;\r\nError while executing\tthe query", "ERROR: x;\\r\\nError while executing\\tthe query"},
      // 3: the other bytes below 0x20, DEL, and NUL inside the text
      {std::string("a\x01" "b\x1b[2Jc\x7f" "d\0e", 12), "a\\x01b\\x1b[2Jc\\x7fd\\x00e"},
      // 4: 0x80 to 0x9F (C1 controls in Latin-1; NEL 0x85 breaks lines in
      // some readers), lower-case hexadecimal digits
      {"x\x85y\x80\x9f\x9d", "x\\x85y\\x80\\x9f\\x9d"},
      // 5: Windows-1252 letters and signs from 0xA0 up, and a backslash, as
      // they are
      {"n\xE3o A\xC7\xC3O \xAA\xBA\xA0\xFF C:\\PAF\\", "n\xE3o A\xC7\xC3O \xAA\xBA\xA0\xFF C:\\PAF\\"},
      // 6: nothing to escape
      {"", ""},
  };
  for (std::size_t i = 0; i < std::size(casos); ++i)
    EXPECT_EQ(EscaparLinhaDiario(casos[i].mensagem), casos[i].linha) << "case " << i + 1;
}

}  // namespace
}  // namespace jov
