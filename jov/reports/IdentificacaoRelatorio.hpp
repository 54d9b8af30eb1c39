#pragma once
// The identification blocks with which the report files begin: the
// company's (after "Z1", "U1", "W1"), the software house's (after "Z2",
// "W2") and the application's (after "Z3", "W3").

#include <string>
#include <string_view>

#include "platform/data/ClientDataSet.hpp"

namespace jov {

// The company block's four fields, each already at its width.
struct IdentificacaoEmpresa {
  std::string cnpj;                // 14, right-aligned digits
  std::string inscricaoEstadual;   // 14, left-aligned
  std::string inscricaoMunicipal;  // 14, left-aligned
  std::string nome;                // 50, left-aligned, letter case as stored
  // The 92 characters of the block.
  [[nodiscard]] std::string Bloco() const { return cnpj + inscricaoEstadual + inscricaoMunicipal + nome; }
};

// From the first row of the company query's result (an empty result gives
// fourteen zeros and blanks): each registration the company's own, or the
// branch's when the company's is empty (a value of blanks counts as there).
[[nodiscard]] IdentificacaoEmpresa LerIdentificacaoEmpresa(platform::data::ClientDataSet& empresa);

// The tax number of the software house that made the application.
inline constexpr std::string_view kCnpjSoftwareHouse = "48170352000190";

inline constexpr std::size_t kLarguraBlocoEmpresa = 92;
inline constexpr std::size_t kLarguraBlocoSoftwareHouse = 92;
inline constexpr std::size_t kLarguraBlocoAplicativo = 60;

// The software house's 92 characters.
[[nodiscard]] std::string BlocoSoftwareHouse();
// The application's 60 characters: its name in upper case in 50, its
// version in 10.
[[nodiscard]] std::string BlocoAplicativo(std::string_view nomePaf, std::string_view versaoPaf);

}  // namespace jov
