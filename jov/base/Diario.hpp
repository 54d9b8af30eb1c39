#pragma once
// The library's log: what the shop must see although no export returns a
// text (a report not written and why, a file left unsigned). Each record is
// one line on the host's standard error, "jov: Erro: " or "jov: Aviso: "
// and the message (Windows-1252), its control bytes escaped so that one
// message is always one line. No secret ever goes in a message: key texts
// and connection strings stay out.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace jov {

enum class NivelDiario : std::uint8_t { Erro, Aviso };

void RegistrarErro(std::string_view mensagem) noexcept;
void RegistrarAviso(std::string_view mensagem) noexcept;
// The same error line in a child (fork) of the process that loaded the
// library: straight to the standard error in one write, without the log's
// lock or the C library's stream, either of which the child may have found
// held by a thread it does not have.
void RegistrarErroNoFilho(std::string_view mensagem) noexcept;

// A message as its line shows it: tab, line feed and carriage return as
// "\t", "\n", "\r"; every other byte below 0x20, DEL and the bytes 0x80 to
// 0x9F (C1 controls when the log is read as Latin-1, and the Windows-1252
// code page leaves five of them undefined) as "\x" and two lower-case
// hexadecimal digits. Letters and signs of Windows-1252 from 0xA0 up stay
// as they are, so "não" and "AÇÃO" read as written; a backslash stays too.
[[nodiscard]] std::string EscaparLinhaDiario(std::string_view mensagem);

// Across a fork of the process: the log's lock held, so that the child
// finds it free (let go of in the parent and in the child). Not for a fork
// on a thread inside an export, which may hold it.
void TravarDiarioParaFork() noexcept;
void LiberarDiarioAposFork() noexcept;

// Where the records go, unescaped; an empty one restores the standard
// error. Returns the one before (tests).
using DestinoDiario = std::function<void(NivelDiario nivel, std::string_view mensagem)>;
[[nodiscard]] DestinoDiario DefinirDestinoDiario(DestinoDiario destino);

}  // namespace jov
