#pragma once
// The line format of the INI files, as read and as written.
//
// Read: the bytes are split at LF; a CR before the LF stays in the line.
//   - header: the first '[' comes before the first ']'; the name is the text
//     between them as it is; what follows the ']' is ignored;
//   - key line: any other line whose first '=' is neither its first nor its
//     last byte; key and value are the texts around it, trimmed of bytes up
//     to 0x20; an empty key makes the line invalid;
//   - every other line is invalid (dropped when the file is rewritten).
// Written: a header as CR LF "[" name "]" CR LF; a key line as three blanks,
// the key, " = ", the value, CR LF.
//
// No value is ever written with a line break in it, nor so that its line
// would read back as a header: such bytes would let a value plant keys or
// sections of its own.

#include <string>
#include <string_view>

namespace Misc::ArquivoINI {

enum class TipoLinha { Invalida, Secao, Chave };

struct Linha {
  TipoLinha tipo = TipoLinha::Invalida;
  std::string_view nome;   // section name or key
  std::string_view valor;  // key lines only
};

// `linha` without its LF.
[[nodiscard]] Linha ClassificarLinha(std::string_view linha);

void EscreverSecao(std::string& saida, std::string_view nome);
void EscreverChave(std::string& saida, std::string_view chave, std::string_view valor);

// Whether a text from a host may be stored as a value as it is: no control
// byte (0x00 to 0x1F, 0x7F) and no '[' before a ']'. A host text that fails
// is refused with the parameter error.
[[nodiscard]] bool TextoAceitavel(std::string_view texto);

// A text from a device made safe to store: control bytes removed, and the
// brackets too when a '[' comes before a ']'.
[[nodiscard]] std::string LimparTexto(std::string_view texto);

}  // namespace Misc::ArquivoINI
