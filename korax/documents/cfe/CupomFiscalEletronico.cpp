#include "korax/documents/cfe/CupomFiscalEletronico.hpp"

#include "korax/documents/leitura/Conversoes.hpp"
#include "korax/documents/leitura/LeitoresElementos.hpp"
#include "korax/documents/verificacao/LimitesValores.hpp"

namespace Palvo::CFe {

using namespace DocumentoFiscal;
using namespace DocumentoFiscal::Leitura;

namespace {

// Every "MP" of every "pgto", in the document's order, whatever lies
// between them: a sale's payments in two groups are all its payments. The
// change is the sum of the groups' "vTroco", when any has one.
void LerPagamentos(const XML::_Node* inf, DadosVendaDocumentoFiscalEletronico& venda) {
    for (const XML::_Node* pgto = inf->Child("pgto"); !pgto->IsNull(); pgto = pgto->NextSameName()) {
        for (const XML::_Node* mp = pgto->Child("MP"); !mp->IsNull(); mp = mp->NextSameName())
            LerInteiro(mp->Child("cAdmC"), LerPagamento(mp, "cMP", "vMP", venda).cAdmC);
        const XML::_Node* troco = pgto->Child("vTroco");
        if (troco->IsNull()) continue;
        A2 valor;
        LerValor(troco, valor);
        venda.vTroco = venda.vTroco.SomaVerificada(valor);
        venda.trocoInformado = true;
    }
}

}  // namespace

bool CupomFiscalEletronico::Ler(const XML::_Node& documento) {
    Dados() = DadosVendaDocumentoFiscalEletronico();
    Cabecalho() = DadosCupomFiscalEletronico();
    IniciarVersaoXML(versaoXML);
    valoresItens.fill(A2());

    LerCabecalhoCFe(documento, *this);

    const XML::_Node* inf = InfCFeVenda(documento);
    const A2 totalItens = LerItens(inf->Child("det"), *this, valoresItens);

    const XML::_Node* total = inf->Child("total");
    LerTotalICMS(total->Child("ICMSTot"), ICMSTot);
    LerTotalISSQN(total->Child("ISSQNtot"), ISSQNtot);
    LerValor(total->Child("vCFeLei12741"), vCFeLei12741);
    LerValor(total->Child("DescAcrEntr/vDescSubtot"), vDescSubtot);
    LerValor(total->Child("DescAcrEntr/vAcresSubtot"), vAcresSubtot);

    LerPagamentos(inf, *this);

    if (inf->Child("total/vCFe")->IsNull()) vCFe = totalItens;
    VerificarLimitesValores(*this, Cabecalho(), valoresItens);
    return true;
}

}  // namespace Palvo::CFe
