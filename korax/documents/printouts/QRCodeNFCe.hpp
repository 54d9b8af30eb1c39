// The QR code of the NFC-e DANFE: its text (the document's own, or the
// version 100 query text signed with SHA-1 over the parameters and the
// issuer's security code) and its symbol, at least 22 mm wide.
#pragma once

#include <string>

#include "korax/documents/model/DadosDocumentoFiscal.hpp"
#include "korax/documents/model/DadosVenda.hpp"
#include "korax/printer/QRCodeSettings.hpp"
#include "korax/printer/image/RasterImage.hpp"

namespace Palvo::Printer {
class Driver;
}

namespace Palvo::NFCe {

// The text of the QR code. urlQRCode is the configured prefix
// (UrlQRCodeNFCe); a "?" is added when it does not end with one. The
// security code enters only the hash, never the text.
[[nodiscard]] std::string TextoQRCodeNFCe(const DadosNotaFiscalEletronica& h,
                            const DocumentoFiscal::DadosVendaDocumentoFiscalEletronico& v,
                            const std::string& idCsc, const std::string& csc,
                            const std::string& urlQRCode);

struct QRCodePreparado {
    Printer::QRCodeSettings ajustes;  // {1, empty, 2, 0} when nothing is printed
    unsigned avanco = 8;              // dots fed above and below the symbol
    Printer::RasterImage imagem;      // empty when nothing is printed
};

// The settings, feed and raster for a text: one dot per module enlarged to
// the smallest module size that makes the side at least 22 mm at the
// printer's vertical resolution, and a feed of 3 mm.
[[nodiscard]] QRCodePreparado PrepararQRCodeNFCe(const std::string& texto, const Printer::Driver& impressora);

}  // namespace Palvo::NFCe
