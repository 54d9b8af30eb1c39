#include "korax/documents/cfe/CupomFiscalEletronico.hpp"

#include "korax/documents/leitura/Conversoes.hpp"
#include "korax/documents/leitura/LeitoresElementos.hpp"
#include "korax/documents/verificacao/LimitesValores.hpp"

namespace Palvo::CFe {

using namespace DocumentoFiscal;
using namespace DocumentoFiscal::Leitura;

namespace {

// Every "MP" of the run, whatever lies between them.
void LerPagamentos(const XML::_Node* pgto, DadosVenda& venda) {
    for (const XML::_Node* mp = pgto->Child("MP"); !mp->IsNull(); mp = mp->NextSameName())
        LerInteiro(mp->Child("cAdmC"), LerPagamento(mp, "cMP", "vMP", venda).cAdmC);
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

    LerPagamentos(inf->Child("pgto"), *this);
    const XML::_Node* troco = inf->Child("pgto/vTroco");
    LerValor(troco, vTroco);
    trocoInformado = !troco->IsNull();

    if (inf->Child("total/vCFe")->IsNull()) vCFe = totalItens;
    VerificarLimitesValores(*this, Cabecalho(), valoresItens);
    return true;
}

}  // namespace Palvo::CFe
