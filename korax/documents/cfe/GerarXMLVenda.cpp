// The sale data of a CF-e to be issued, as a SAT device takes it.
#include "korax/base/CodificacaoTexto.hpp"
#include "korax/documents/cfe/CupomFiscalEletronico.hpp"
#include "korax/documents/cfe/EscritaXML.hpp"

namespace Palvo::CFe {

using namespace DocumentoFiscal;
using namespace Escrita;

namespace {

// Writes one det: prod, then imposto, then infAdProd. Optional fields are left out when empty or
// zero, and the others are appended even when empty.
void EscreverItem(XML::_Node& inf, const DadosItem& item) {
    XML::_Node* det = Filho(inf, "det");
    det->Append(std::make_unique<XML::Attribute>("nItem", item.nItem));

    XML::_Node* prod = Filho(*det, "prod");
    Acrescentar(*prod, "cProd", item.cProd);
    FilhoSePreenchido(*prod, "cEAN", item.cEAN);
    Acrescentar(*prod, "xProd", item.xProd);
    FilhoSePreenchido(*prod, "NCM", item.impostos.NCM);
    FilhoSePreenchido(*prod, "CEST", item.impostos.CEST);
    Acrescentar(*prod, "CFOP", item.impostos.CFOP);
    Acrescentar(*prod, "uCom", item.uCom);
    Acrescentar(*prod, "qCom", item.qCom);
    Acrescentar(*prod, "vUnCom", item.vUnCom);
    // The cast keeps a character above 127 from reaching TextoCaractere as a negative int. An
    // indRegra of 0 gives an empty element.
    Acrescentar(*prod, "indRegra", TextoCaractere(static_cast<unsigned char>(item.indRegra)));
    FilhoSePreenchido(*prod, "vDesc", item.vDesc);
    FilhoSePreenchido(*prod, "vOutro", item.vOutro);

    XML::_Node* imposto = Filho(*det, "imposto");
    FilhoSePreenchido(*imposto, "vItem12741", item.impostos.vItem12741);
    // Each plain group must come before its ST group, because EscreverPISCOFINS writes an ST group
    // (CST -2) only beside an existing plain group of the same word.
    EscreverICMS(*imposto, item.impostos.ICMS);
    EscreverPISCOFINS(*imposto, "PIS", item.impostos.PIS);
    EscreverPISCOFINS(*imposto, "PIS", item.impostos.PISST);
    EscreverPISCOFINS(*imposto, "COFINS", item.impostos.COFINS);
    EscreverPISCOFINS(*imposto, "COFINS", item.impostos.COFINSST);

    FilhoSePreenchido(*det, "infAdProd", item.infAdProd);
}

}  // namespace

// Writes the sale input: ide, emit, dest, entrega, the items, the subtotal adjustments, the
// payments and infCpl. vCFe, ICMSTot and ISSQNtot are not written, even when they were read.
std::string CupomFiscalEletronico::GerarXML() const {
    XML::Document documento;
    Declaracao(documento, versaoXML);
    XML::_Node* cfe = Filho(documento, "CFe");
    XML::_Node* inf = Filho(*cfe, "infCFe");
    // versaoDadosEnt is the only infCFe attribute written. Id, versao and versaoSB from a CF-e
    // that was read are left out.
    inf->Append(std::make_unique<XML::Attribute>("versaoDadosEnt", versaoDadosEnt));

    XML::_Node* ide = Filho(*inf, "ide");
    Acrescentar(*ide, "CNPJ", CNPJ);
    Acrescentar(*ide, "signAC", signAC);
    Acrescentar(*ide, "numeroCaixa", numeroCaixa);

    XML::_Node* emitente = Filho(*inf, "emit");
    Acrescentar(*emitente, "CNPJ", emit.CNPJ);
    Acrescentar(*emitente, "IE", emit.IE);
    Acrescentar(*emitente, "IM", emit.IM);
    Acrescentar(*emitente, "cRegTribISSQN", emit.cRegTribISSQN);
    Acrescentar(*emitente, "indRatISSQN", TextoCaractere(emit.indRatISSQN));

    // dest and entrega are always appended, as bare elements when none of their fields is filled.
    XML::_Node* destinatario = Filho(*inf, "dest");
    FilhoSePreenchido(*destinatario, "CNPJ", dest.CNPJ);
    FilhoSePreenchido(*destinatario, "CPF", dest.CPF);
    FilhoSePreenchido(*destinatario, "xNome", dest.xNome);

    XML::_Node* entrega = Filho(*inf, "entrega");
    const Endereco& e = dest.endereco;
    FilhoSePreenchido(*entrega, "xLgr", e.xLgr);
    FilhoSePreenchido(*entrega, "nro", e.nro);
    FilhoSePreenchido(*entrega, "xCpl", e.xCpl);
    FilhoSePreenchido(*entrega, "xBairro", e.xBairro);
    FilhoSePreenchido(*entrega, "xMun", e.xMun);
    FilhoSePreenchido(*entrega, "CEP", e.CEP);
    FilhoSePreenchido(*entrega, "UF", e.UF);

    // Items are written in position order, from 0 to quantidadeItens - 1.
    for (int i = 0; i < quantidadeItens; ++i) EscreverItem(*inf, itens.Consultar(i));

    XML::_Node* total = Filho(*inf, "total");
    // DescAcrEntr is written only when one of the two amounts is non-zero. For example, a discount
    // with no surcharge writes DescAcrEntr holding vDescSubtot alone.
    if (!vDescSubtot.EhZero() || !vAcresSubtot.EhZero()) {
        XML::_Node* ajuste = Filho(*total, "DescAcrEntr");
        FilhoSePreenchido(*ajuste, "vDescSubtot", vDescSubtot);
        FilhoSePreenchido(*ajuste, "vAcresSubtot", vAcresSubtot);
    }
    FilhoSePreenchido(*total, "vCFeLei12741", vCFeLei12741);

    // pgto is created at the first payment with a non-zero vMP, so a sale with no such payment has
    // no pgto. All MP elements go under that single pgto, even if they were read from several.
    XML::_Node* pgto = nullptr;
    for (const Pagamento& p : pagamentos) {
        if (p.vMP.EhZero()) continue;
        if (!pgto) pgto = Filho(*inf, "pgto");
        XML::_Node* mp = Filho(*pgto, "MP");
        Acrescentar(*mp, "cMP", p.cMP);
        Acrescentar(*mp, "vMP", p.vMP);
        Acrescentar(*mp, "cAdmC", p.cAdmC);
    }

    // infAdic exists only to hold infCpl, so an empty infCpl writes neither element.
    if (!infCpl.empty()) Acrescentar(*Filho(*inf, "infAdic"), "infCpl", infCpl);

    // The texts are held as Latin-1 and converted to UTF-8 on writing, matching the encoding that
    // Declaracao always declares.
    return documento.Write(0, Misc::Latin1ParaUtf8);
}

}  // namespace Palvo::CFe
