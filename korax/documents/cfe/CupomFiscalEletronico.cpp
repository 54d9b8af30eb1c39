#include "korax/documents/cfe/CupomFiscalEletronico.hpp"

#include "korax/documents/leitura/Conversoes.hpp"
#include "korax/documents/leitura/LeitoresElementos.hpp"
#include "korax/documents/verificacao/LimitesValores.hpp"

namespace Palvo::CFe {

using namespace DocumentoFiscal;
using namespace DocumentoFiscal::Leitura;

namespace {

void LerPagamentos(const XML::_Node* pgto, DadosVenda& venda) {
    const XML::_Node* mp = pgto->Child("MP");
    for (Pagamento& entrada : venda.pagamentos) {
        entrada = Pagamento();
        if (mp->IsNull()) continue;
        int codigo = 0;
        LerInteiro(mp->Child("cMP"), codigo);
        if ((codigo >= 1 && codigo <= 5) || (codigo >= 10 && codigo <= 99)) entrada.cMP = codigo;
        LerValor(mp->Child("vMP"), entrada.vMP);
        LerInteiro(mp->Child("cAdmC"), entrada.cAdmC);
        mp = mp->NextSameName();  // whatever lies between: nothing ends the run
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

    LerPagamentos(inf->Child("pgto"), *this);
    LerValor(inf->Child("pgto/vTroco"), vTroco);

    if (inf->Child("total/vCFe")->IsNull()) vCFe = totalItens;
    VerificarLimitesValores(*this, Cabecalho(), valoresItens);
    return true;
}

}  // namespace Palvo::CFe
