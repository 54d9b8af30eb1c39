// Small parts of an electronic document's header: the signature, the tax
// authority's observations, the NFC-e QR-code supplement and protocol, the
// XML declaration.
#pragma once

#include <string>

namespace Palvo::DocumentoFiscal {

// The XML signature.
struct Assinatura {
    std::string URI;  // the "Reference" attribute
    std::string DigestValue;
    std::string SignatureValue;
    std::string X509Certificate;
};

// One "obsFisco" entry.
struct ObservacaoFisco {
    std::string xCampo;
    std::string xTexto;
};

// NFC-e "infNFeSupl".
struct SuplementoQRCode {
    std::string qrCode;
    std::string urlChave;
};

// The XML declaration; the document classes set "1.0" and "utf-8".
struct VersaoXML {
    std::string version;
    std::string encoding;
};

// NFC-e "infProt".
struct ProtocoloAutorizacao {
    std::string nProt;
    std::string dataRecebimento;  // "YYYYMMDD", cut from dhRecbto
    std::string horaRecebimento;  // "HHMMSS", cut from dhRecbto
    int tpAmb = 0;
    std::string digVal;
    std::string verAplic;
    std::string chNFe;
    std::string cStat;    // the authority's status: 100 and 150 authorise the use
    std::string xMotivo;  // its text
    // Read from the document's own protocol (infProt), not given by the
    // caller: only such a protocol states whether the use is authorised.
    bool doDocumento = false;
};

}  // namespace Palvo::DocumentoFiscal
