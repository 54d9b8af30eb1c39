/*
 * Reads the CF-e header that sales and cancellations share. LerCabecalhoCFe reads the XML
 * declaration, then finds the sale's infCFe or, failing that, the cancellation's. It reads that
 * element's attributes and groups through the shared element readers, and last derives the
 * issuer's UF from cUF.
 */
#include "korax/documents/cfe/CupomEletronico.hpp"

#include "korax/base/UnidadeFederativa.hpp"
#include "korax/documents/leitura/Conversoes.hpp"
#include "korax/documents/leitura/LeitoresElementos.hpp"

namespace Palvo::CFe {

using namespace DocumentoFiscal::Leitura;

// Also called after each reset of the header, because the reset clears these values.
void IniciarVersaoXML(DocumentoFiscal::VersaoXML& versao) {
    versao.version = "1.0";
    versao.encoding = "utf-8";
}

const XML::_Node* InfCFeVenda(const XML::_Node& documento) { return documento.Child("CFe/infCFe"); }

const XML::_Node* InfCFeCancelamento(const XML::_Node& documento) { return documento.Child("CFeCanc/infCFe"); }

namespace {

void LerIdentificacao(const XML::_Node* ide, DadosCupomFiscalEletronico& c) {
    LerInteiro(ide->Child("cUF"), c.cUF);
    LerTexto(ide->Child("cNF"), c.cNF);
    LerTexto(ide->Child("mod"), c.mod);
    LerTexto(ide->Child("nserieSAT"), c.nserieSAT);
    LerTexto(ide->Child("nCFe"), c.nCFe);
    LerTexto(ide->Child("dEmi"), c.dEmi);
    LerTexto(ide->Child("hEmi"), c.hEmi);
    LerInteiro(ide->Child("tpAmb"), c.tpAmb);
    LerTexto(ide->Child("CNPJ"), c.CNPJ);
    LerTexto(ide->Child("signAC"), c.signAC);
    LerTexto(ide->Child("assinaturaQRCODE"), c.assinaturaQRCODE);
    LerInteiro(ide->Child("numeroCaixa"), c.numeroCaixa);
}

}  // namespace

void LerCabecalhoCFe(const XML::_Node& documento, DadosCupomFiscalEletronico& c) {
    LerDeclaracaoXML(documento, c.versaoXML);
    const XML::_Node* inf = InfCFeVenda(documento);
    // A cancellation has no CFe/infCFe, so the null node sends the read to CFeCanc/infCFe.
    if (inf->IsNull()) inf = InfCFeCancelamento(documento);
    LerVersao(inf->GetAttribute("versaoDadosEnt"), c.versaoDadosEnt);
    LerTexto(inf->GetAttribute("versaoSB"), c.versaoSB);
    LerVersao(inf->GetAttribute("versao"), c.versao);
    LerTexto(inf->GetAttribute("Id"), c.Id);
    LerIdentificacao(inf->Child("ide"), c);
    LerEmitente(inf->Child("emit"), c.emit);
    LerDestinatario(inf->Child("dest"), c.dest);
    LerEndereco(inf->Child("entrega"), c.dest.endereco);
    LerValor(inf->Child("total/vCFe"), c.vCFe);
    // infCpl comes from infAdic/infCpl or from an infCpl directly under infCFe, whichever of the
    // listed paths XML::Find gives.
    LerTexto(XML::Find(*inf, {"infAdic/infCpl", "infCpl"}), c.infCpl);
    LerObservacoesFisco(inf->Child("infAdic/obsFisco"), c.obsFisco);
    // The signature is looked up only under CFe, so for a cancellation assinatura keeps the value
    // it had before this call.
    LerAssinatura(documento.Child("CFe/Signature"), c.assinatura);
    // This must stay after LerIdentificacao, which reads cUF. It replaces whatever UF LerEmitente
    // left in enderEmit.
    c.emit.enderEmit.UF = Misc::UFPorCodigo(c.cUF);
}

}  // namespace Palvo::CFe
