/*
 * Adds every amount a printout or a check may combine into one 64-bit running sum that throws at
 * its first overflow, so a sale that gets through has a whole sum that fits. Magnitude keeps the
 * sum. VerificarLimitesValores feeds it the items' amounts, the ICMS total's charges, the
 * payments, the change, the document total and the subtotal adjustments. Nothing is returned, and
 * the sum is discarded.
 */
#include "korax/documents/verificacao/LimitesValores.hpp"

namespace Palvo::DocumentoFiscal {

namespace {

class Magnitude {
public:
    void operator+=(const A2& valor) {
        // __builtin_add_overflow stores the wrapped result and returns true when the exact sum
        // does not fit in int64_t, so the sum is never used past that point.
        if (__builtin_add_overflow(soma_, valor.valor, &soma_))
            throw ValorForaDoLimite("A somat\xF3ria dos valores do documento excede o limite suportado.\n");
    }

private:
    std::int64_t soma_ = 0;
};

}  // namespace

void VerificarLimitesValores(const DadosVendaDocumentoFiscalEletronico& venda, const DadosDocumentoFiscal& cabecalho,
                             const std::array<A2, DadosVenda::MaximoItens>& valoresItens) {
    Magnitude soma;
    for (int i = 0; i < venda.quantidadeItens; ++i) {
        const DadosItem& item = venda.itens.Consultar(i);
        // Each item enters twice, once with the value given for it and once with the value
        // computed from its product.
        soma += valoresItens[static_cast<std::size_t>(i)];
        soma += item.ValorProduto();
        soma += item.vOutro;
        soma += item.vDesc;
        soma += item.vRatAcr;
        soma += item.vRatDesc;
        soma += item.impostos.vItem12741;
        soma += item.vFrete;
        soma += item.vSeg;
    }
    const TotalICMS& t = venda.ICMSTot;
    // These are the charges of the ICMS total that the printouts add to or take from the items.
    for (const A2* encargo : {&t.vFrete, &t.vSeg, &t.vST, &t.vFCPST, &t.vII, &t.vIPI, &t.vIPIDevol, &t.vICMSDeson})
        soma += *encargo;
    for (int i = 0; i < venda.quantidadePagamentos; ++i) soma += venda.pagamentos[static_cast<std::size_t>(i)].vMP;
    soma += venda.vTroco;
    soma += cabecalho.vCFe;
    soma += venda.vDescSubtot;
    soma += venda.vAcresSubtot;
}

}  // namespace Palvo::DocumentoFiscal
