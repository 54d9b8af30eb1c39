#pragma once
// The library in a child (fork) of the process that loaded it.
//
// The child has a copy of the library's memory (the report data module, its
// open database connections) but the connections' sockets are shared with
// the parent: a statement the child sent would reach the parent's database
// session. So every export in a child answers -1, and says why in a
// "jov: Erro:" line; nothing of the library is used, and its exit has nothing
// of the library's to end. The fork handlers hold the library's locks (the
// exports' lock, then the log's) while the process is copied, so that the
// child finds them free.

#include <string>

namespace jov {

// Registers the fork handlers once; after the initialisations.
void RegistrarTratadoresFork() noexcept;

// The line of an export refused in a child: the export's name and this
// text (Windows-1252).
inline constexpr const char* kMensagemProcessoFilho =
    " n\xE3o gerado: este processo foi criado por fork do processo que carregou a biblioteca, "
    "e as conex\xF5" "es com o banco de dados s\xE3o daquele processo.";

}  // namespace jov
