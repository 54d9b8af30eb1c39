#include "korax/documents/nfce/NotaFiscalEletronicaSaida.hpp"

#include "korax/documents/leitura/Conversoes.hpp"
#include "korax/documents/leitura/LeitoresElementos.hpp"
#include "korax/documents/verificacao/LimitesValores.hpp"

namespace Palvo::NFCe {

using namespace DocumentoFiscal;
using namespace DocumentoFiscal::Leitura;

namespace {

// The first child of node that is an element: comments and instructions
// before it are no payment layout.
const XML::_Node* PrimeiroElemento(const XML::_Node* no) {
    const XML::_Node* filho = no->FirstChild();
    while (!filho->IsNull() && filho->Type() != XML::_Node::ElementKind) filho = filho->Next();
    return filho;
}

// Either every payment is a "detPag" of one "pag", or every "pag" of a run
// holds one payment.
void LerPagamentos(const XML::_Node* inf, DadosVenda& venda) {
    const XML::_Node* pag = inf->Child("pag");
    const bool detalhado = XML::LocalName(PrimeiroElemento(pag)->Name()) == "detPag";
    const XML::_Node* no = detalhado ? pag->Child("detPag") : pag;
    for (Pagamento& entrada : venda.pagamentos) {
        entrada = Pagamento();
        if (no->IsNull()) continue;
        const std::string_view nome = XML::LocalName(no->Name());
        if (nome == "pag" || nome == "detPag") {
            int codigo = 0;
            LerInteiro(no->Child("tPag"), codigo);
            if ((codigo >= 1 && codigo <= 5) || (codigo >= 10 && codigo <= 99)) entrada.cMP = codigo;
            LerValor(no->Child("vPag"), entrada.vMP);
        }
        no = no->NextSameName();  // whatever lies between: nothing ends the run
    }
}

}  // namespace

bool NotaFiscalEletronicaSaida::Carregar(const std::string& texto) {
    return static_cast<InterfaceXML&>(*this).CarregarTexto(texto);
}

bool NotaFiscalEletronicaSaida::Ler(const XML::_Node& documento) {
    Dados() = DadosVendaDocumentoFiscalEletronico();
    Cabecalho() = DadosNotaFiscalEletronica();
    versaoXML.version = "1.0";
    versaoXML.encoding = "utf-8";
    possuiDetPag = false;
    valoresItens.fill(A2());

    LerCabecalhoNFCe(documento, *this);

    const XML::_Node* inf = XML::Find(documento, {"nfeProc/NFe/infNFe", "NFe/infNFe"});
    const A2 totalItens = LerItens(inf->Child("det"), *this, valoresItens);

    const XML::_Node* total = inf->Child("total");
    LerTotalICMS(total->Child("ICMSTot"), ICMSTot);
    LerTotalISSQN(total->Child("ISSQNtot"), ISSQNtot);
    LerValor(total->Child("vCFeLei12741"), vCFeLei12741);
    LerValor(total->Child("DescAcrEntr/vDescSubtot"), vDescSubtot);
    LerValor(total->Child("DescAcrEntr/vAcresSubtot"), vAcresSubtot);

    LerPagamentos(inf, *this);
    LerValor(inf->Child("pag/vTroco"), vTroco);
    possuiDetPag = !inf->Child("pag/detPag")->IsNull();

    if (inf->Child("total/ICMSTot/vNF")->IsNull()) vCFe = totalItens;
    VerificarLimitesValores(*this, Cabecalho(), valoresItens);
    return true;
}

}  // namespace Palvo::NFCe
