// The files korax writes on its own ("log.txt", the kept image, the dump
// file): what is said when one of them cannot be written because another
// file stands at its name: a symbolic link, or a file with other hard links
// (another name of a file elsewhere). Neither is ever written through (the
// file could be any file the host's user may write), and the refusal is
// said on the host's standard error, and in the log when a session's log is
// open.
#pragma once

#include <string>

#include "platform/file/RegularFile.hpp"
#include "platform/file/ReplaceFile.hpp"

namespace Misc {

// Whether an opening or a rewrite was refused for what stands at the name
// (a symbolic link, a file with other hard links).
[[nodiscard]] bool RecusadoPorLigacao(platform::file::FileError motivo);
[[nodiscard]] bool RecusadoPorLigacao(platform::file::Replacement motivo);

// "O arquivo '<caminho>' é uma ligação simbólica e não foi gravado, nem o
// arquivo para o qual ela aponta." or "O arquivo '<caminho>' tem outras
// ligações físicas (outros nomes do mesmo arquivo) e não foi gravado."
// (UTF-8), for a motivo RecusadoPorLigacao holds.
[[nodiscard]] std::string MensagemLigacaoRecusada(const std::string& caminho, platform::file::FileError motivo);
[[nodiscard]] std::string MensagemLigacaoRecusada(const std::string& caminho, platform::file::Replacement motivo);
// The same for the log itself, whose records are then lost.
[[nodiscard]] std::string MensagemLogLigacao(const std::string& caminho, platform::file::FileError motivo);

// The refusal of the file at `caminho`: on the standard error, and as a
// level-3 record written whatever the log level, when a session is open.
void RecusarLigacao(const std::string& caminho, platform::file::FileError motivo);

}  // namespace Misc
