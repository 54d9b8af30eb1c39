/*
 * Defines the three printout templates and the three texts the settings may replace. Each text is
 * a function-local static, built on its first call. The returned reference lets the library
 * context overwrite it before a printout reads it.
 */
#include "korax/documents/layout/ModeloDocumento.hpp"

namespace Palvo::DocumentoFiscal {

namespace {
// "CUPOM FISCAL ELETRÔNICO"
constexpr const char* kTituloCFe = "CUPOM FISCAL ELETR\xD4" "NICO";
}  // namespace

const ModeloDocumento ModeloCFeCancelamento{kTituloCFe, "SAT CANCELAMENTO", 0, {}};

const ModeloDocumento ModeloCFeVenda{
    kTituloCFe, "SAT",
    Leiaute::kColunaNumero | Leiaute::kRateioSubtotal | Leiaute::kDescricaoSobCodigo |
        Leiaute::kColunaTributos | Leiaute::kLinhasISSQN,
    {}};

// The DANFE has no title or subtitle and prints its heading row in bold; its taxes heading is
// empty.
const ModeloDocumento ModeloDANFE{
    "", "", Leiaute::kCabecalhoNegrito,
    {"#", "C\xF3" "digo", "Descri\xE7\xE3" "o", "Qtde", "UN", "Vl Item", "", "Vl Total"}};

std::string& NomeAplicativoConsulta() {
    static std::string texto = "De olho na nota";
    return texto;
}

std::string& UrlConsultaNFCe() {
    static std::string texto;
    return texto;
}

std::string& UrlQRCodeNFCe() {
    static std::string texto;
    return texto;
}

}  // namespace Palvo::DocumentoFiscal
