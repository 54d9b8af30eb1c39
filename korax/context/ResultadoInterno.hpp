// The internal result of a print service, which the export frame maps to
// the export's code (CodigoRetornoInterno, korax/services/CodigosRetorno.hpp):
// a type of its own, so that no path hands it to the host unmapped, and one
// that no caller may drop.
#pragma once

namespace PALVO_KORAX {

// The refusals past 13 are the services' own; like every value the mapping
// names no row for, they give 0 "FALSE".
enum class [[nodiscard]] ResultadoInterno : int {
    Sucesso = 0,
    ParametroForaDaFaixa = 2,
    ParametroNulo = 3,
    ParametroVazio = 4,
    TipoDocumentoDiferente = 5,
    FalhaAberturaArquivo = 8,
    ErroIndefinido = 10,
    ErroIndefinidoServico = 13,
    // The PDF renderer is missing.
    RenderizadorAusente = 26,
    // No page of the renderer's output read as an image.
    PDFSemPaginas = 27,
    // The data of a QR code with text beside it fits no QR code.
    QRCodeNaoGerado = 28,
    // The QR code with text beside it is wider than the paper.
    QRCodeMaisLargoQueOPapel = 29,
};

}  // namespace PALVO_KORAX
