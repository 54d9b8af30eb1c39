/*
 * Copies the elements of a parsed CF-e or NFC-e into the record structs, one reader per element
 * kind, built on the setters of Conversoes, so an absent child leaves its field as it was. Most
 * readers first assign a default record, so that an earlier document's values cannot survive;
 * LerDeclaracaoXML, LerDestinatario, LerObservacoesFisco and LerAssinatura do not. LerItem
 * combines LerICMS, LerPISCOFINS and LerISSQN, and LerItens runs it over the det siblings while
 * summing net values. Counts beyond the fixed tables throw ConteudoNaoImpresso.
 */
#include "korax/documents/leitura/LeitoresElementos.hpp"

#include <string>

#include "korax/documents/leitura/Conversoes.hpp"
#include "korax/documents/model/ConteudoNaoImpresso.hpp"

namespace Palvo::DocumentoFiscal::Leitura {

namespace {

// The processing instruction "xml" among the document's top-level nodes.
[[nodiscard]] const XML::_Node* Declaracao(const XML::_Node& documento) {
    // Only top-level children are searched and the first match wins; returning &XML::NullNode
    // instead of nullptr lets LerDeclaracaoXML call GetAttribute on the result directly.
    for (const XML::_Node* no = documento.FirstChild(); !no->IsNull(); no = no->Next())
        if (no->Type() == XML::_Node::ProcessingInstructionKind && no->Value() == "xml") return no;
    return &XML::NullNode;
}

}  // namespace

void LerDeclaracaoXML(const XML::_Node& documento, VersaoXML& versao) {
    const XML::_Node* xml = Declaracao(documento);
    LerTexto(xml->GetAttribute("version"), versao.version);
    LerTexto(xml->GetAttribute("encoding"), versao.encoding);
}

void LerEmitente(const XML::_Node* emit, Emitente& emitente) {
    // Without this reset, an issuer field missing here would keep the previous document's value,
    // since each setter skips absent nodes.
    emitente = Emitente();
    LerTexto(emit->Child("CNPJ"), emitente.CNPJ);
    LerTexto(emit->Child("xNome"), emitente.xNome);
    LerTexto(emit->Child("xFant"), emitente.xFant);
    LerTexto(emit->Child("IE"), emitente.IE);
    LerTexto(emit->Child("IM"), emitente.IM);
    LerInteiro(emit->Child("cRegTrib"), emitente.cRegTrib);
    LerInteiro(emit->Child("cRegTribISSQN"), emitente.cRegTribISSQN);
    const XML::_Node* rateio = emit->Child("indRatISSQN");
    // Only 'S' or 'N' is taken; any other first character, or an empty element, leaves the default
    // of Emitente().
    if (!rateio->IsNull() && !rateio->Value().empty()) {
        const char c = rateio->Value()[0];
        if (c == 'S' || c == 'N') emitente.indRatISSQN = c;
    }
    LerEndereco(emit->Child("enderEmit"), emitente.enderEmit);
}

void LerDestinatario(const XML::_Node* dest, Destinatario& destinatario) {
    LerTexto(dest->Child("xNome"), destinatario.xNome);
    LerTexto(dest->Child("CNPJ"), destinatario.CNPJ);
    LerTexto(dest->Child("CPF"), destinatario.CPF);
    LerTexto(dest->Child("idEstrangeiro"), destinatario.idEstrangeiro);
}

void LerEndereco(const XML::_Node* elemento, Endereco& endereco) {
    endereco = Endereco();
    LerTexto(elemento->Child("xLgr"), endereco.xLgr);
    LerTexto(elemento->Child("nro"), endereco.nro);
    LerTexto(elemento->Child("xCpl"), endereco.xCpl);
    LerTexto(elemento->Child("xBairro"), endereco.xBairro);
    LerTexto(elemento->Child("xMun"), endereco.xMun);
    LerTexto(elemento->Child("CEP"), endereco.CEP);
    LerTexto(elemento->Child("UF"), endereco.UF);
}

void LerObservacoesFisco(
    const XML::_Node* obs,
    std::array<ObservacaoFisco, DadosDocumentoFiscalEletronico::MaximoObservacoesFisco>& observacoes) {
    for (ObservacaoFisco& entrada : observacoes) {
        // The run ends at the first null sibling; entries past it are not touched and keep their
        // earlier contents.
        if (obs->IsNull()) return;
        LerTexto(obs->GetAttribute("xCampo"), entrada.xCampo);
        LerTexto(obs->Child("xTexto"), entrada.xTexto);
        obs = obs->NextSameName();  // whatever lies between: nothing ends the run
    }
    // A non-null obs here is an eleventh obsFisco; the ten entries already filled stay filled when
    // this throws.
    if (!obs->IsNull())
        throw ConteudoNaoImpresso("O documento tem mais de " + std::to_string(observacoes.size()) +
                                  " observa\xE7\xF5" "es do fisco (obsFisco).\n");
}

void LerAssinatura(const XML::_Node* assinatura, Assinatura& destino) {
    LerTexto(assinatura->Child("SignatureValue"), destino.SignatureValue);
    LerTexto(assinatura->Child("KeyInfo/X509Data/X509Certificate"), destino.X509Certificate);
    // URI is an attribute of Reference, so the element is reached first and the attribute is read
    // from it.
    LerTexto(assinatura->Child("SignedInfo/Reference")->GetAttribute("URI"), destino.URI);
    LerTexto(assinatura->Child("SignedInfo/Reference/DigestValue"), destino.DigestValue);
}

void LerICMS(const XML::_Node* grupo, GrupoICMS& icms) {
    icms = GrupoICMS();
    LerCaractere(grupo->Child("Orig"), icms.Orig);
    LerInteiro(grupo->Child("CST"), icms.CST);
    // CSOSN writes the same CST field after CST, so when both exist the CSOSN value is kept.
    LerInteiro(grupo->Child("CSOSN"), icms.CST);
    LerValor(grupo->Child("pICMS"), icms.pICMS);
    LerValor(grupo->Child("vICMS"), icms.vICMS);
}

void LerPISCOFINS(const XML::_Node* grupo, const char* palavra, GrupoPIS& destino) {
    destino = GrupoPIS();
    const std::string w = palavra;
    LerInteiro(grupo->Child("CST"), destino.CST);
    // palavra forms the tag names: for "COFINS" the rate comes from pCOFINS and the amount from
    // vCOFINS.
    LerValor(grupo->Child("p" + w), destino.aliquota);
    LerValor(grupo->Child("vBC"), destino.vBC);
    LerValor(grupo->Child("qBCProd"), destino.qBCProd);
    LerValor(grupo->Child("vAliqProd"), destino.vAliqProd);
    LerValor(grupo->Child("v" + w), destino.valor);
}

void LerISSQN(const XML::_Node* imposto, GrupoISSQN& issqn) {
    issqn = GrupoISSQN();
    const XML::_Node* grupo = imposto->Child("ISSQN");
    LerValor(grupo->Child("vDeducISSQN"), issqn.vDeducISSQN);
    LerValor(grupo->Child("vBC"), issqn.vBC);
    LerValor(grupo->Child("vAliq"), issqn.vAliq);
    LerValor(grupo->Child("vISSQN"), issqn.vISSQN);
    LerTexto(grupo->Child("cMunFG"), issqn.cMunFG);
    LerTexto(grupo->Child("cListServ"), issqn.cListServ);
    LerTexto(grupo->Child("cServTribMun"), issqn.cServTribMun);
    LerInteiro(grupo->Child("cNatOp"), issqn.cNatOp);
    LerCaractere(grupo->Child("indIncFisc"), issqn.indIncFisc);
}

void LerItem(const XML::_Node* det, DadosItem& item) {
    item = DadosItem();
    if (det->IsNull()) return;
    const XML::_Node* n = det->GetAttribute("nItem");
    if (!n->IsNull()) item.nItem = static_cast<int>(Inteiro64DoTexto(n->Value()));

    const XML::_Node* prod = det->Child("prod");
    LerTexto(prod->Child("cProd"), item.cProd);
    LerTexto(prod->Child("cEAN"), item.cEAN);
    LerTexto(prod->Child("xProd"), item.xProd);
    LerTexto(prod->Child("NCM"), item.impostos.NCM);
    LerTexto(prod->Child("CEST"), item.impostos.CEST);
    LerTexto(prod->Child("CFOP"), item.impostos.CFOP);
    LerTexto(prod->Child("uCom"), item.uCom);
    LerValor(prod->Child("qCom"), item.qCom);
    const XML::_Node* vUnCom = prod->Child("vUnCom");
    LerValor(vUnCom, item.vUnCom);
    // vUnCom keeps A3::decimais decimals; the decimals after them, up to DecimaisPreco, are kept
    // apart so that ValorProduto prices with all of them. LerValor has already thrown on a
    // non-numeric text, so DecimaisAlem only sees a valid number.
    if (!vUnCom->IsNull()) item.vUnComResto = DecimaisAlem(SemBrancosXML(vUnCom->Value()), A3::decimais,
                                                           DadosItem::DecimaisPreco);
    const XML::_Node* regra = prod->Child("indRegra");
    if (!regra->IsNull() && !regra->Value().empty()) {
        const char c = regra->Value()[0];
        // Only 'A' or 'T' replaces the default; ValorProduto rounds under this rule.
        if (c == 'A' || c == 'T') item.indRegra = c;
    }
    LerValor(prod->Child("vDesc"), item.vDesc);
    LerValor(prod->Child("vOutro"), item.vOutro);
    LerValor(prod->Child("vRatDesc"), item.vRatDesc);
    LerValor(prod->Child("vRatAcr"), item.vRatAcr);
    LerValor(prod->Child("vFrete"), item.vFrete);
    LerValor(prod->Child("vSeg"), item.vSeg);

    const XML::_Node* imposto = det->Child("imposto");
    ImpostosItem& impostos = item.impostos;
    const XML::_Node* icms = imposto->Child("ICMS");
    // XML::Find chooses the ICMS group among the listed names, as it does below for PIS and
    // COFINS; their ST groups are direct children of imposto.
    LerICMS(XML::Find(*icms, {"ICMS00", "ICMSSN900", "ICMS40", "ICMSSN102"}), impostos.ICMS);
    const XML::_Node* pis = imposto->Child("PIS");
    LerPISCOFINS(XML::Find(*pis, {"PISAliq", "PISQtde", "PISNT", "PISSN", "PISOutr"}), "PIS",
                 impostos.PIS);
    // PISST reuses "PIS", so it reads pPIS and vPIS inside that group.
    LerPISCOFINS(imposto->Child("PISST"), "PIS", impostos.PISST);
    const XML::_Node* cofins = imposto->Child("COFINS");
    LerPISCOFINS(XML::Find(*cofins, {"COFINSAliq", "COFINSQtde", "COFINSNT", "COFINSSN", "COFINSOutr"}),
                 "COFINS", impostos.COFINS);
    LerPISCOFINS(imposto->Child("COFINSST"), "COFINS", impostos.COFINSST);
    LerISSQN(imposto, impostos.ISSQN);
    LerValor(imposto->Child("vItem12741"), impostos.vItem12741);

    LerTexto(det->Child("infAdProd"), item.infAdProd);
}

void LerTotalICMS(const XML::_Node* total, TotalICMS& destino) {
    destino = TotalICMS();
    LerValor(total->Child("vICMS"), destino.vICMS);
    LerValor(total->Child("vProd"), destino.vProd);
    LerValor(total->Child("vDesc"), destino.vDesc);
    LerValor(total->Child("vPIS"), destino.vPIS);
    LerValor(total->Child("vCOFINS"), destino.vCOFINS);
    LerValor(total->Child("vPISST"), destino.vPISST);
    LerValor(total->Child("vCOFINSST"), destino.vCOFINSST);
    LerValor(total->Child("vOutro"), destino.vOutro);
    LerValor(total->Child("vFrete"), destino.vFrete);
    LerValor(total->Child("vSeg"), destino.vSeg);
    LerValor(total->Child("vST"), destino.vST);
    LerValor(total->Child("vFCPST"), destino.vFCPST);
    LerValor(total->Child("vII"), destino.vII);
    LerValor(total->Child("vIPI"), destino.vIPI);
    LerValor(total->Child("vIPIDevol"), destino.vIPIDevol);
    LerValor(total->Child("vICMSDeson"), destino.vICMSDeson);
}

void LerTotalISSQN(const XML::_Node* total, TotalISSQN& destino) {
    destino = TotalISSQN();
    LerValor(total->Child("vBC"), destino.vBC);
    LerValor(total->Child("vISS"), destino.vISS);
    LerValor(total->Child("vPIS"), destino.vPIS);
    LerValor(total->Child("vCOFINS"), destino.vCOFINS);
    LerValor(total->Child("vPISST"), destino.vPISST);
    LerValor(total->Child("vCOFINSST"), destino.vCOFINSST);
}

A2 LerItens(const XML::_Node* det, DadosVenda& venda,
            std::array<A2, DadosVenda::MaximoItens>& valoresItens) {
    venda.quantidadeItens = 0;
    A2 total;
    for (; !det->IsNull(); det = det->NextSameName()) {
        const int posicao = venda.quantidadeItens;
        // Checked before the slot is written: the throw comes at the det past MaximoItens, and the
        // items before it stay read.
        if (posicao == DadosVenda::MaximoItens)
            throw ConteudoNaoImpresso("O documento tem mais de " + std::to_string(DadosVenda::MaximoItens) +
                                      " itens (det).\n");
        DadosItem& item = venda.itens.Item(posicao);
        LerItem(det, item);
        const XML::_Node* vProd = det->Child("prod/vProd");
        // The document's vProd wins; only without it is the value computed from quantity and
        // price, which can throw ValorForaDoLimite.
        const A2 valor = vProd->IsNull() ? item.ValorProduto() : ValorDoNo<std::int64_t, 2>(*vProd);
        valoresItens[static_cast<std::size_t>(posicao)] = valor;
        total = total.SomaVerificada(item.ValorLiquido(valor));
        // Counted only after the item, its value and the sum succeed, so a throw leaves
        // quantidadeItens at the items read whole.
        venda.quantidadeItens = posicao + 1;
    }
    return total;
}

Pagamento& LerPagamento(const XML::_Node* no, const char* codigo, const char* valor, DadosVenda& venda) {
    if (venda.quantidadePagamentos == DadosVenda::MaximoPagamentos)
        throw ConteudoNaoImpresso("O documento tem mais de " + std::to_string(DadosVenda::MaximoPagamentos) +
                                  " pagamentos.\n");
    // The post-increment uses the current count as the slot and counts this payment before its
    // children are read; the reset then clears whatever an earlier read left in it.
    Pagamento& pagamento = venda.pagamentos[static_cast<std::size_t>(venda.quantidadePagamentos++)];
    pagamento = Pagamento();
    int c = 0;
    LerInteiro(no->Child(codigo), c);
    // A missing or non-numeric code reads as 0; that, or codes such as 6 or 100, leaves cMP at its
    // default.
    if ((c >= 1 && c <= 5) || (c >= 10 && c <= 99)) pagamento.cMP = c;
    LerValor(no->Child(valor), pagamento.vMP);
    return pagamento;
}

bool CortarDataHora(const std::string& dataHora, std::string& data, std::string& hora) {
    if (dataHora.size() < 19) return false;
    // Takes characters 0-3, 5-6 and 8-9, then 11-12, 14-15 and 17-18. The separators between them
    // are skipped unchecked, and anything after the seconds, such as a zone offset, is ignored.
    data = dataHora.substr(0, 4) + dataHora.substr(5, 2) + dataHora.substr(8, 2);
    hora = dataHora.substr(11, 2) + dataHora.substr(14, 2) + dataHora.substr(17, 2);
    return true;
}

}  // namespace Palvo::DocumentoFiscal::Leitura
