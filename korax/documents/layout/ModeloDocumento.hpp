// The fixed template of one kind of fiscal printout, the three templates,
// and the three texts of the printouts that the settings may replace.
#pragma once

#include <array>
#include <string>

namespace Palvo::DocumentoFiscal {

// Bits of ModeloDocumento::opcoesLeiaute.
namespace Leiaute {
inline constexpr int kColunaNumero = 0x01;         // the item number column
inline constexpr int kRateioSubtotal = 0x04;       // shares of the subtotal adjustments
inline constexpr int kDescricaoSobCodigo = 0x08;   // two-line layout wraps under the code
inline constexpr int kColunaTributos = 0x20;       // the " (taxes)" column
inline constexpr int kLinhasISSQN = 0x40;          // ISSQN deduction and base rows
inline constexpr int kCabecalhoNegrito = 0x80;     // the heading row in bold
}  // namespace Leiaute

// Column order of cabecalhosColunas: number, code, description, quantity,
// unit, unit price, item taxes, item total.
inline constexpr int kColunasCabecalho = 8;

struct ModeloDocumento {
    std::string titulo;
    std::string subtitulo;
    int opcoesLeiaute = 0;
    std::array<std::string, kColunasCabecalho> cabecalhosColunas;
};

// The three templates (Latin-1 texts).
extern const ModeloDocumento ModeloCFeCancelamento;
extern const ModeloDocumento ModeloCFeVenda;
extern const ModeloDocumento ModeloDANFE;

// Texts the library context replaces from the settings when the setting is
// not empty; a printout reads them unchanged while it prints. Each is built
// on first use: the library context writes them while the library loads,
// before the globals of other files may have been built.
[[nodiscard]] std::string& NomeAplicativoConsulta();  // default "De olho na nota"
[[nodiscard]] std::string& UrlConsultaNFCe();         // default empty
[[nodiscard]] std::string& UrlQRCodeNFCe();           // default empty

}  // namespace Palvo::DocumentoFiscal
