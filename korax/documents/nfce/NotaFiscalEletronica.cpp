/*
 * Reads the NFC-e header from a parsed XML document into a DadosNotaFiscalEletronica.
 * LerCabecalhoNFCe locates the root through Raiz and fills in the identification, parties, vNF,
 * additional information, QR-code supplement and signature. It then rejects a repeated protocol
 * with VerificarProtocoloUnico before LerProtocolo reads it, so a doubled protocol never reaches
 * the record. The date and time of issue are cut from dhEmi only after ide has set it, and the
 * issuer's UF is derived from cUF.
 */
#include "korax/documents/nfce/NotaFiscalEletronica.hpp"

#include "korax/base/UnidadeFederativa.hpp"
#include "korax/documents/leitura/Conversoes.hpp"
#include "korax/documents/leitura/LeitoresElementos.hpp"
#include "korax/documents/model/ConteudoNaoImpresso.hpp"

namespace Palvo::NFCe {

using namespace DocumentoFiscal::Leitura;

namespace {

void LerIdentificacao(const XML::_Node* ide, DadosNotaFiscalEletronica& c) {
    LerInteiro(ide->Child("cUF"), c.cUF);
    LerTexto(ide->Child("cNF"), c.cNF);
    LerTexto(ide->Child("mod"), c.mod);
    LerTexto(ide->Child("serie"), c.serie);
    // The note number nNF is stored in nCFe, which is the field ImprimirNumeroSerie prints.
    LerTexto(ide->Child("nNF"), c.nCFe);
    LerTexto(ide->Child("dhEmi"), c.dhEmi);
    LerTexto(ide->Child("dhSaiEnt"), c.dhSaiEnt);
    LerInteiro(ide->Child("tpAmb"), c.tpAmb);
}

[[nodiscard]] const XML::_Node* Raiz(const XML::_Node& documento) {
    // The order of the paths decides which root wins when several exist: a processed note before a
    // bare one, and a note before a cancellation.
    return XML::Find(documento, {"nfeProc/NFe", "NFe", "nfeProc/NFeCanc", "NFeCanc"});
}

// A note has one protocol: a second protNFe, a second infProt in it, or its
// status, key or number given twice could deny what the first grants, and
// the paper would show the first alone.
void VerificarProtocoloUnico(const XML::_Node& documento) {
    const XML::_Node* prot = documento.Child("nfeProc/protNFe");
    const XML::_Node* inf = prot->Child("infProt");
    // NextSameName of the first protNFe or infProt finds a following sibling of the same name; a
    // non-null one means the element is repeated.
    bool repetido = !prot->NextSameName()->IsNull() || !inf->NextSameName()->IsNull();
    for (const char* campo : {"cStat", "chNFe", "nProt", "xMotivo"})
        repetido = repetido || !inf->Child(campo)->NextSameName()->IsNull();
    if (repetido)
        throw DocumentoFiscal::ConteudoNaoImpresso(
            "O documento tem mais de um protocolo de autoriza\xE7\xE3o, ou um protocolo com campos repetidos.\n");
}

void LerProtocolo(const XML::_Node* infProt, DocumentoFiscal::ProtocoloAutorizacao& p) {
    // Anything whose local name is not infProt leaves p untouched, with doDocumento false.
    if (XML::LocalName(infProt->Name()) != "infProt") return;
    LerInteiro(infProt->Child("tpAmb"), p.tpAmb);
    LerTexto(infProt->Child("nProt"), p.nProt);
    LerTexto(infProt->Child("digVal"), p.digVal);
    LerTexto(infProt->Child("verAplic"), p.verAplic);
    LerTexto(infProt->Child("chNFe"), p.chNFe);
    LerTexto(infProt->Child("cStat"), p.cStat);
    LerTexto(infProt->Child("xMotivo"), p.xMotivo);
    // This flag is set before dhRecbto is read, so a protocol without a usable receipt time still
    // counts as the document's own.
    p.doDocumento = true;
    std::string recebimento;
    LerTexto(infProt->Child("dhRecbto"), recebimento);
    (void)CortarDataHora(recebimento, p.dataRecebimento, p.horaRecebimento);  // result dropped: a short date leaves the default
}

}  // namespace

const XML::_Node* InfNFe(const XML::_Node& documento) { return Raiz(documento)->Child("infNFe"); }

void LerCabecalhoNFCe(const XML::_Node& documento, DadosNotaFiscalEletronica& c) {
    LerDeclaracaoXML(documento, c.versaoXML);
    const XML::_Node* raiz = Raiz(documento);
    const XML::_Node* inf = raiz->Child("infNFe");
    LerTexto(inf->GetAttribute("Id"), c.Id);
    LerIdentificacao(inf->Child("ide"), c);
    LerEmitente(inf->Child("emit"), c.emit);
    LerDestinatario(inf->Child("dest"), c.dest);
    LerEndereco(inf->Child("dest/enderDest"), c.dest.endereco);
    LerValor(inf->Child("total/ICMSTot/vNF"), c.vCFe);
    LerTexto(inf->Child("infAdic/infCpl"), c.infCpl);
    LerObservacoesFisco(inf->Child("infAdic/obsFisco"), c.obsFisco);
    LerTexto(raiz->Child("infNFeSupl/qrCode"), c.suplemento.qrCode);
    LerTexto(raiz->Child("infNFeSupl/urlChave"), c.suplemento.urlChave);
    LerAssinatura(raiz->Child("Signature"), c.assinatura);
    VerificarProtocoloUnico(documento);
    LerProtocolo(documento.Child("nfeProc/protNFe/infProt"), c.protocolo);
    (void)CortarDataHora(c.dhEmi, c.dEmi, c.hEmi);  // result dropped: a short date leaves the default
    // This overwrites any UF that LerEmitente read from the issuer's address.
    c.emit.enderEmit.UF = Misc::UFPorCodigo(c.cUF);
}

}  // namespace Palvo::NFCe
