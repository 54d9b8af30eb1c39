#include "korax/settings/IniFormato.hpp"

#include <algorithm>

#include "korax/base/Texto.hpp"

namespace Misc::ArquivoINI {
namespace {

[[nodiscard]] constexpr bool Controle(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

[[nodiscard]] constexpr bool QuebraLinha(char c) { return c == '\r' || c == '\n'; }

// The header rule of ClassificarLinha.
[[nodiscard]] bool FormaDeSecao(std::string_view texto) {
  const auto abre = texto.find('[');
  const auto fecha = texto.find(']');
  return abre != std::string_view::npos && fecha != std::string_view::npos && abre < fecha;
}

template <class Descartar>
void Acrescentar(std::string& saida, std::string_view texto, Descartar descartar) {
  for (const char c : texto) {
    if (!descartar(c)) saida.push_back(c);
  }
}

}  // namespace

[[nodiscard]] Linha ClassificarLinha(std::string_view linha) {
  Linha resultado;
  const auto abre = linha.find('[');
  const auto fecha = linha.find(']');
  if (abre != std::string_view::npos && fecha != std::string_view::npos && abre < fecha) {
    // A name holding a line break is no header: it would be written back
    // without it, as another section's name.
    const std::string_view nome = linha.substr(abre + 1, fecha - abre - 1);
    if (std::any_of(nome.begin(), nome.end(), QuebraLinha)) return resultado;
    resultado.tipo = TipoLinha::Secao;
    resultado.nome = nome;
    return resultado;
  }
  const auto igual = linha.find('=');
  if (igual == std::string_view::npos || igual == 0 || igual + 1 == linha.size()) {
    return resultado;
  }
  const std::string_view chave = Aparar(linha.substr(0, igual));
  // The same for a key name: written back without its line break it would
  // be another key.
  if (chave.empty() || std::any_of(chave.begin(), chave.end(), QuebraLinha)) return resultado;
  resultado.tipo = TipoLinha::Chave;
  resultado.nome = chave;
  resultado.valor = Aparar(linha.substr(igual + 1));
  return resultado;
}

void EscreverSecao(std::string& saida, std::string_view nome) {
  saida += "\r\n[";
  Acrescentar(saida, nome, QuebraLinha);
  saida += "]\r\n";
}

void EscreverChave(std::string& saida, std::string_view chave, std::string_view valor) {
  const std::size_t inicio = saida.size();
  saida += "   ";
  Acrescentar(saida, chave, QuebraLinha);
  saida += " = ";
  const std::size_t inicioValor = saida.size();
  Acrescentar(saida, valor, QuebraLinha);
  if (FormaDeSecao(std::string_view(saida).substr(inicio))) {
    // Only a value can give the line a header's shape: a key read from a
    // key line cannot, and declared keys hold no brackets.
    saida.resize(inicioValor);
    Acrescentar(saida, valor, [](char c) { return QuebraLinha(c) || c == '[' || c == ']'; });
  }
  saida += "\r\n";
}

[[nodiscard]] bool TextoAceitavel(std::string_view texto) {
  for (const char c : texto) {
    if (Controle(c)) return false;
  }
  return !FormaDeSecao(texto);
}

[[nodiscard]] std::string LimparTexto(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  const bool semColchetes = FormaDeSecao(texto);
  Acrescentar(saida, texto,
              [&](char c) { return Controle(c) || (semColchetes && (c == '[' || c == ']')); });
  return saida;
}

}  // namespace Misc::ArquivoINI
