#pragma once
// The library's log: what the shop must see although no export returns a
// text (a report not written and why, a file left unsigned). Each record is
// one line on the host's standard error, "jov: Erro: " or "jov: Aviso: "
// and the message (Latin-1). No secret ever goes in a message: key texts
// and connection strings stay out.

#include <cstdint>
#include <functional>
#include <string_view>

namespace jov {

enum class NivelDiario : std::uint8_t { Erro, Aviso };

void RegistrarErro(std::string_view mensagem) noexcept;
void RegistrarAviso(std::string_view mensagem) noexcept;

// Where the records go; an empty one restores the standard error. Returns
// the one before (tests).
using DestinoDiario = std::function<void(NivelDiario nivel, std::string_view mensagem)>;
DestinoDiario DefinirDestinoDiario(DestinoDiario destino);

}  // namespace jov
