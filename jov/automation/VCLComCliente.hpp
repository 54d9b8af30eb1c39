#pragma once
// The client identification that a point-of-sale client appends to the
// arguments of an automated call: a text that begins with "«#»" or "«$»"
// (Windows-1252 bytes AB 23 BB or AB 24 BB). What follows the mark, cut to
// 50 characters, is read by position:
//
//   1-4    the client's IPv4 address, four raw bytes
//   5-19   machine name            20-29  application
//   30-41  operator ("«$»" only)   42-46  connection id ("«$»" with exactly
//                                          46 characters of information)
//
// A field that the information is too short for reads as far as it goes
// (the address as nothing): nothing is read past its end.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/Variant.hpp"

namespace jov {

inline constexpr std::string_view kMarcaCliente = "\xAB#\xBB";
inline constexpr std::string_view kMarcaOperador = "\xAB$\xBB";
inline constexpr std::size_t kTamanhoInformacaoCliente = 50;

// 0 without a marked argument; 3 "«#»"; 4 "«$»"; 5 "«$»" with a connection id.
enum class TipoCliente : std::uint8_t { Nenhum = 0, Estacao = 3, Operador = 4, OperadorConexao = 5 };

enum class CampoCliente : std::uint8_t { Endereco, Maquina, Aplicacao, Operador, IdConexao };

class InformacaoCliente {
 public:
  InformacaoCliente() = default;
  // A marked text; kind Nenhum and no information for any other text.
  [[nodiscard]] static InformacaoCliente Ler(std::string_view texto);

  [[nodiscard]] TipoCliente Tipo() const { return tipo_; }
  [[nodiscard]] const std::string& Texto() const { return texto_; }
  [[nodiscard]] bool Vazia() const { return texto_.empty(); }

  // The raw characters of a field; the operator only for kinds 4 and 5, the
  // connection id only for kind 5 (empty otherwise).
  [[nodiscard]] std::string_view Campo(CampoCliente campo) const;
  // The address bytes as decimal numbers joined by "." ("192.168.0.10");
  // empty when the information holds fewer than four characters.
  [[nodiscard]] std::string Endereco() const;

 private:
  TipoCliente tipo_ = TipoCliente::Nenhum;
  std::string texto_;
};

// Whether an argument is a text that begins with one of the two marks.
[[nodiscard]] bool TextoMarcado(const platform::component::Variant& argumento);

// Takes the client identification out of a call's arguments (in call order):
// a marked second argument is taken and the first two are removed; else a
// marked first argument is taken and removed; else nothing changes.
[[nodiscard]] InformacaoCliente TirarInformacaoCliente(std::vector<platform::component::Variant>& argumentos);

}  // namespace jov
