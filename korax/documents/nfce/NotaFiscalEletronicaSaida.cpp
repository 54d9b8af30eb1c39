#include "korax/documents/nfce/NotaFiscalEletronicaSaida.hpp"

#include "korax/documents/leitura/Conversoes.hpp"
#include "korax/documents/leitura/LeitoresElementos.hpp"
#include "korax/documents/verificacao/LimitesValores.hpp"

namespace Palvo::NFCe {

using namespace DocumentoFiscal;
using namespace DocumentoFiscal::Leitura;

namespace {

// The payments of every "pag" of the run, in the document's order: each
// "detPag" of a "pag" that has them (one "pag" holding them all), or the
// "pag" itself (each "pag" one payment), and both where a "pag" holds a
// payment of its own beside its "detPag" (its own first); whatever lies
// between them ends no run. The change is the sum of the "vTroco" of the pag elements, when any
// has one. True when some "pag" had "detPag".
[[nodiscard]] bool LerPagamentos(const XML::_Node* inf, DadosVendaDocumentoFiscalEletronico& venda) {
    bool detalhado = false;
    for (const XML::_Node* pag = inf->Child("pag"); !pag->IsNull(); pag = pag->NextSameName()) {
        const XML::_Node* det = pag->Child("detPag");
        if (det->IsNull() || !pag->Child("tPag")->IsNull() || !pag->Child("vPag")->IsNull())
            (void)LerPagamento(pag, "tPag", "vPag", venda);  // result dropped: appended; nothing more to set
        if (!det->IsNull()) detalhado = true;
        // result dropped: each payment is appended, with nothing more to set
        for (; !det->IsNull(); det = det->NextSameName()) (void)LerPagamento(det, "tPag", "vPag", venda);
        const XML::_Node* troco = pag->Child("vTroco");
        if (troco->IsNull()) continue;
        A2 valor;
        LerValor(troco, valor);
        venda.vTroco = venda.vTroco.SomaVerificada(valor);
        venda.trocoInformado = true;
    }
    return detalhado;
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

    possuiDetPag = LerPagamentos(inf, *this);

    if (inf->Child("total/ICMSTot/vNF")->IsNull()) vCFe = totalItens;
    VerificarLimitesValores(*this, Cabecalho(), valoresItens);
    return true;
}

}  // namespace Palvo::NFCe
