// Fiscal XML as the three XML exports receive it: a document text or the
// path of a file holding one, its kind, its access key, and the NFC-e
// emission record the exports hand to the print service.
#pragma once

#include <cstddef>
#include <string>

namespace PALVO_KORAX {

// Kinds of fiscal XML (TipoDocumentoXML). A name may carry a namespace
// prefix: "<nfe:infNFe" is an NFC-e too.
namespace TipoXML {
constexpr int Nenhum = 0;
constexpr int NFCe = 1;           // "<infNFe" present (tested first)
constexpr int CFeVenda = 3;       // "<infCFe" present
constexpr int CFeCancelamento = 4;  // "<infCFe" and "<CFeCanc" present
}  // namespace TipoXML

// What the NFC-e export passes with the document: every text borrowed from
// the caller for the call. csc and idCsc are the issuer's secrets: they
// never reach the log.
struct RegistroEmissaoNFCe {
    int tipo = TipoXML::NFCe;               // the kind the caller expects
    const char* csc = nullptr;              // at least 1 character
    const char* idCsc = nullptr;            // at least 6 characters
    const char* protocolo = nullptr;        // used when the XML carries none; may be null or empty
    const char* dataHoraProtocolo = nullptr;  // YYYY-MM-DDTHH:MM:SS, read only with a protocol
    const char* valorPago = nullptr;        // decimal with a comma or a point; null: 0
};

// Bits of the NFC-e options the exports derive from their p4 and p7.
namespace OpcaoNFCe {
constexpr int SemItens = 0x01;          // p4 1: the DANFE without the item table
constexpr int ExibicaoUm = 0x02;        // p7 1
constexpr int ExibicaoZero = 0x04;      // p7 0
constexpr int OmitirConsumidor = 0x08;  // never set by the exports
constexpr int SemCorte = 0x10;          // never set by the exports
constexpr int Cancelada = 0x20;         // p4 2: the DANFE of a cancelled NFC-e
}  // namespace OpcaoNFCe

// The largest fiscal document read, as a text or as a file (4 MiB): real
// ones are under 1 MiB, and one is held in memory several times over while
// it is parsed and printed. A larger one is refused before it is read.
constexpr std::size_t TamanhoMaximoDocumentoXML = 4u << 20;

// The detail of a refused document: "O documento XML tem mais de 4194304
// bytes (4 MiB) e não foi lido." (UTF-8, for the call record).
[[nodiscard]] std::string MensagemDocumentoGrandeDemais();

// Whether the text is longer than TamanhoMaximoDocumentoXML; reads no byte
// past the bound.
[[nodiscard]] bool DocumentoGrandeDemais(const char* texto);

// The kind of the text; Nenhum for null.
[[nodiscard]] int TipoDocumentoXML(const char* texto);

// Whether the text of a document of kind `tipo` parses whole (nothing the
// parser stops at, no element left open) and holds the information element
// the kind's reader reads: infNFe under its root, "CFe/infCFe" or
// "CFeCanc/infCFe".
[[nodiscard]] bool DocumentoXMLInteiro(const char* texto, int tipo);

// The kind of `texto`; when it has none, `texto` is taken as the path of a
// regular file, which is read whole into `conteudo`, and when that content
// has a kind, `texto` is moved to it. Nenhum when the file cannot be read,
// and for a document that is not whole (DocumentoXMLInteiro): it would
// print only as far as it could be read. A file larger than
// TamanhoMaximoDocumentoXML is not read: Nenhum with `grandeDemais` set.
// The caller refuses a text past that bound before it asks.
[[nodiscard]] int LerDocumentoXML(const char*& texto, std::string& conteudo, bool& grandeDemais);

// The run of letters and digits after the first `Id="` that follows the
// earliest of "infCFe", "infNFe", "CFeCanc" in the text; empty without.
[[nodiscard]] std::string ChaveAcessoXML(const char* texto);

}  // namespace PALVO_KORAX
