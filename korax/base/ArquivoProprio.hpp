// The files korax writes on its own ("log.txt", the kept image, the dump
// file): what is said when one of them cannot be written because a
// symbolic link stands at its name. Such a link is never followed (the file
// it names could be any file the host's user may write), and the refusal
// is said on the host's standard error, and in the log when a session's
// log is open.
#pragma once

#include <string>

namespace Misc {

// "O arquivo '<caminho>' é uma ligação simbólica e não foi gravado, nem o
// arquivo para o qual ela aponta." (UTF-8)
std::string MensagemLigacaoRecusada(const std::string& caminho);
// The same for the log itself, whose records are then lost.
std::string MensagemLogLigacao(const std::string& caminho);

// The refusal of a link at `caminho`: on the standard error, and as a
// level-3 record written whatever the log level, when a session is open.
void RecusarLigacao(const std::string& caminho);

}  // namespace Misc
