/*
 * Builds the NFC-e QR code's text and turns it into a raster for the printer. TextoQRCodeNFCe
 * returns the document's own text when it carries one. Otherwise it appends the parameters in a
 * fixed order, hashes that text followed by the security code, appends the hash and puts the URL
 * prefix in front. PrepararQRCodeNFCe renders the text at one dot per module, then enlarges it by
 * a whole factor.
 */
#include "korax/documents/printouts/QRCodeNFCe.hpp"

#include "korax/base/Texto.hpp"
#include "korax/documents/hash/SHA1.hpp"
#include "korax/printer/Driver.hpp"
#include "korax/printer/QRCodeRaster.hpp"

namespace Palvo::NFCe {

namespace {
constexpr const char* kVersaoQRCode = "100";
constexpr std::size_t kTamanhoPrefixo = 3;
}  // namespace

std::string TextoQRCodeNFCe(const DadosNotaFiscalEletronica& h,
                            const DocumentoFiscal::DadosVendaDocumentoFiscalEletronico& v,
                            const std::string& idCsc, const std::string& csc,
                            const std::string& urlQRCode) {
    // A text carried by the document is returned as is; the security code and the URL are not used
    // then.
    if (!h.suplemento.qrCode.empty()) return h.suplemento.qrCode;
    std::string p = "chNFe=";
    // The first three characters of Id are dropped; an Id of three characters or fewer gives an
    // empty key.
    if (h.Id.size() > kTamanhoPrefixo) p += h.Id.substr(kTamanhoPrefixo);
    p += "&nVersao=";
    p += kVersaoQRCode;
    p += "&tpAmb=" + std::to_string(h.tpAmb);
    // The first non-empty of CNPJ, CPF and the foreign id is used; when all three are empty, cDest
    // is left out.
    const std::string& documento = !h.dest.CNPJ.empty()  ? h.dest.CNPJ
                                   : !h.dest.CPF.empty() ? h.dest.CPF
                                                         : h.dest.idEstrangeiro;
    if (!documento.empty()) p += "&cDest=" + documento;
    p += "&dhEmi=" + Misc::Maiusculas(Misc::TextoHexadecimal(h.dhEmi));
    p += "&vNF=" + h.vCFe.Texto();
    p += "&vICMS=" + v.ICMSTot.vICMS.Texto();
    p += "&digVal=" + Misc::Maiusculas(Misc::TextoHexadecimal(h.assinatura.DigestValue));
    p += "&cIdToken=" + idCsc;
    Misc::SHA1 sha1;
    // The hash covers the parameter text and then the security code, with no separator, while p
    // itself never receives the code.
    sha1.Update(p.data(), static_cast<unsigned>(p.size()));
    sha1.Update(csc.data(), static_cast<unsigned>(csc.size()));
    p += "&cHashQRCode=" + Misc::Maiusculas(sha1.HexDigest());
    std::string prefixo = urlQRCode;
    // An empty prefix leaves the bare parameters, and a prefix already ending in "?" is not
    // doubled.
    if (!prefixo.empty() && prefixo.back() != '?') prefixo += '?';
    return prefixo + p;
}

QRCodePreparado PrepararQRCodeNFCe(const std::string& texto, const Printer::Driver& impressora) {
    QRCodePreparado q;
    if (texto.empty()) return q;
    const Printer::QRCodeSettings ajustes{1, texto, 1, 1};
    Printer::RasterImage imagem = Printer::QRCodeToRaster(ajustes);
    // An empty raster returns the default settings and an empty image, so nothing is printed.
    if (imagem.IsEmpty()) return q;
    const int r = impressora.verticalResolution;
    // 22 mm expressed in dots: at 203 dots per inch, 203 * 22 / 25.4 = 175.8, truncated to 175.
    const unsigned m = static_cast<unsigned>(r * 22 / 25.4);
    const unsigned c = imagem.width;
    // Rounds the module size up: with 25 modules and m = 175, d = (175 + 24) / 25 = 7, giving a
    // side of 175 dots.
    const unsigned d = (m + c - 1) / c;
    imagem.Scale(c * d, c * d);
    q.ajustes = {1, texto, static_cast<int>(d), 1};
    // A 3 mm feed: at 203 dots per inch, 203 * 3 / 25.4 = 23.97, truncated to 23 dots.
    q.avanco = static_cast<unsigned>(r * 3 / 25.4);
    q.imagem = std::move(imagem);
    return q;
}

}  // namespace Palvo::NFCe
