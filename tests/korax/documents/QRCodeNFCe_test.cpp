// The NFC-e QR code text and symbol size. The expected hash was computed
// apart with python3's hashlib:
//   hashlib.sha1((P + "SEGREDO123").encode()).hexdigest().upper()
#include <gtest/gtest.h>

#include <string>

#include "korax/documents/printouts/QRCodeNFCe.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace QRCodeNFCe_test {

using namespace Palvo::NFCe;
using Palvo::DocumentoFiscal::A2;
using Palvo::DocumentoFiscal::DadosVendaDocumentoFiscalEletronico;

// Header h and sale data v, filled with the values that kParametros expects. vICMS is taken from
// the sale totals, not from the header.
struct Nota {
    DadosNotaFiscalEletronica h;
    DadosVendaDocumentoFiscalEletronico v;
    Nota() {
        h.Id = "NFe35190111111111000191650010000001231000001234";
        h.tpAmb = 2;
        h.dest.CPF = "12345678909";
        h.dhEmi = "2019-01-02T10:20:30-03:00";
        h.vCFe = A2("15.00");
        h.assinatura.DigestValue = "abc+/=";
        v.ICMSTot.vICMS = A2("1.80");
    }
};

// The expected query parameters, in the order TextoQRCodeNFCe writes them; kHash follows them.
const std::string kParametros =
    "chNFe=35190111111111000191650010000001231000001234&nVersao=100&tpAmb=2&cDest=12345678909"
    "&dhEmi=323031392D30312D30325431303A32303A33302D30333A3030&vNF=15.00&vICMS=1.80"
    "&digVal=6162632B2F3D&cIdToken=000001";
const std::string kHash = "&cHashQRCode=E037B1288C376238E7B136EA50D33A00A7B7BC07";

// With no URL the text is just the parameters. A URL gets a "?" appended unless it already ends in
// one, so both URL cases give the same text.
TEST(TextoQRCodeNFCe, CasosDoTexto) {
    Nota n;
    struct Caso {
        const char* url;
        std::string esperado;
    } casos[] = {
        {"", kParametros + kHash},
        {"https://exemplo.gov.br/qrcode", "https://exemplo.gov.br/qrcode?" + kParametros + kHash},
        {"https://exemplo.gov.br/qrcode?", "https://exemplo.gov.br/qrcode?" + kParametros + kHash},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TextoQRCodeNFCe(n.h, n.v, "000001", "SEGREDO123", c.url), c.esperado) << c.url;
    // The secret only feeds the hash and never appears in the text.
    EXPECT_EQ(TextoQRCodeNFCe(n.h, n.v, "000001", "SEGREDO123", "").find("SEGREDO"), std::string::npos);
}

// With the CPF cleared, cDest is omitted. An idEstrangeiro takes the same place in the text. A QR
// code already in the supplement is returned unchanged, and the URL is ignored.
TEST(TextoQRCodeNFCe, ConsumidorNaoIdentificadoEQRCodeDoDocumento) {
    Nota n;
    n.h.dest.CPF.clear();
    EXPECT_EQ(TextoQRCodeNFCe(n.h, n.v, "000001", "x", "").find("&cDest="), std::string::npos);
    // A foreign consumer is identified by the id.
    n.h.dest.idEstrangeiro = "P123";
    EXPECT_NE(TextoQRCodeNFCe(n.h, n.v, "000001", "x", "").find("&tpAmb=2&cDest=P123&dhEmi="), std::string::npos);
    n.h.suplemento.qrCode = "https://sefaz/qr?p=pronto";
    EXPECT_EQ(TextoQRCodeNFCe(n.h, n.v, "000001", "x", "https://outra"), "https://sefaz/qr?p=pronto");
}

TEST(PrepararQRCodeNFCe, LadoDePeloMenos22mm) {
    for (int resolucao : {203, 180}) {
        test_support::RecordingDriver d;
        d.SetResolution(resolucao);
        const QRCodePreparado q = PrepararQRCodeNFCe(kParametros + kHash, d);
        ASSERT_FALSE(q.imagem.IsEmpty());
        // 22 mm in dots, truncated: 203 × 22 / 25.4 gives 175, and 180 gives 155.
        const unsigned m = static_cast<unsigned>(resolucao * 22 / 25.4);
        EXPECT_GE(q.imagem.width, m);
        // One dot fewer per module would be narrower than 22 mm.
        const unsigned modulos = q.imagem.width / static_cast<unsigned>(q.ajustes.moduleSize);
        EXPECT_LT(q.imagem.width - modulos, m);
        EXPECT_EQ(q.imagem.width % static_cast<unsigned>(q.ajustes.moduleSize), 0u);
        EXPECT_EQ(q.ajustes.errorLevel, 1);
        // The advance is 3 mm in dots: 203 gives 23, and 180 gives 21.
        EXPECT_EQ(q.avanco, static_cast<unsigned>(resolucao * 3 / 25.4));
    }
    test_support::RecordingDriver d;
    // Empty text yields an empty image, the fixed default settings and an advance of 8.
    const QRCodePreparado vazio = PrepararQRCodeNFCe("", d);
    EXPECT_TRUE(vazio.imagem.IsEmpty());
    EXPECT_EQ(vazio.ajustes, (Palvo::Printer::QRCodeSettings{1, "", 2, 0}));
    EXPECT_EQ(vazio.avanco, 8u);
}

}  // namespace QRCodeNFCe_test
