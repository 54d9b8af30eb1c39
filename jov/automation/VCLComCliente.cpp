/*
 * Reads the client identification that a marked argument carries and strips that argument from a
 * call's arguments. Ler checks the mark, keeps up to 50 characters after it and sets the kind.
 * Campo then slices the fixed positions in kPosicoes, with the operator and connection-id fields
 * gated by the kind, and Endereco formats the first four bytes. TirarInformacaoCliente looks at
 * the second argument before the first.
 */
#include "jov/automation/VCLComCliente.hpp"

#include <array>

namespace jov {

using platform::component::Variant;
using platform::component::VarType;

namespace {

struct Posicao {
  std::size_t inicio;  // 1-based, as the clients count
  std::size_t tamanho;
};

// Indexed by CampoCliente.
constexpr std::array<Posicao, 5> kPosicoes = {{
    {1, 4},    // Endereco
    {5, 15},   // Maquina
    {20, 10},  // Aplicacao
    {30, 12},  // Operador
    {42, 5},   // IdConexao
}};

// Exactly this much information carries a connection id.
constexpr std::size_t kTamanhoComIdConexao = 46;

}  // namespace

InformacaoCliente InformacaoCliente::Ler(std::string_view texto) {
  InformacaoCliente info;
  const bool operador = texto.starts_with(kMarcaOperador);
  if (!operador && !texto.starts_with(kMarcaCliente)) return info;
  // Both marks are three bytes long, so the size of kMarcaCliente skips either one.
  info.texto_ = std::string(texto.substr(kMarcaCliente.size(), kTamanhoInformacaoCliente));
  // Only an operator text of exactly 46 characters gets the connection-id kind; one of 50
  // characters stays Operador.
  if (!operador) info.tipo_ = TipoCliente::Estacao;
  else if (info.texto_.size() == kTamanhoComIdConexao) info.tipo_ = TipoCliente::OperadorConexao;
  else info.tipo_ = TipoCliente::Operador;
  return info;
}

std::string_view InformacaoCliente::Campo(CampoCliente campo) const {
  if (campo == CampoCliente::Operador && tipo_ != TipoCliente::Operador && tipo_ != TipoCliente::OperadorConexao) return {};
  if (campo == CampoCliente::IdConexao && tipo_ != TipoCliente::OperadorConexao) return {};
  const Posicao p = kPosicoes[static_cast<std::size_t>(campo)];
  const std::string_view t = texto_;
  // The start is 1-based. For example, Operador starts at 30: on a 35-character text it gives the
  // six characters 30 to 35, and on a 29-character text it gives nothing.
  if (t.size() < p.inicio) return {};
  return t.substr(p.inicio - 1, p.tamanho);
}

std::string InformacaoCliente::Endereco() const {
  const std::string_view bytes = Campo(CampoCliente::Endereco);
  if (bytes.size() < 4) return {};
  std::string r;
  for (std::size_t i = 0; i < 4; ++i) {
    if (i) r += '.';
    // The cast through unsigned char makes bytes above 127 print as 128 to 255 instead of negative
    // numbers.
    r += std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  return r;
}

bool TextoMarcado(const Variant& argumento) {
  if (argumento.Type() != VarType::String) return false;
  const std::string s = argumento.AsString();
  return s.starts_with(kMarcaCliente) || s.starts_with(kMarcaOperador);
}

InformacaoCliente TirarInformacaoCliente(std::vector<Variant>& argumentos) {
  // The second argument is checked first. When it is marked, the first argument is removed as
  // well, whatever it holds.
  if (argumentos.size() >= 2 && TextoMarcado(argumentos[1])) {
    InformacaoCliente info = InformacaoCliente::Ler(argumentos[1].AsString());
    argumentos.erase(argumentos.begin(), argumentos.begin() + 2);
    return info;
  }
  if (!argumentos.empty() && TextoMarcado(argumentos[0])) {
    InformacaoCliente info = InformacaoCliente::Ler(argumentos[0].AsString());
    argumentos.erase(argumentos.begin());
    return info;
  }
  return {};
}

}  // namespace jov
