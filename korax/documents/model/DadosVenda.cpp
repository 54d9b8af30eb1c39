/*
 * Sums and checks over a sale's items. Each DadosVenda total hands one per-item value to Somar,
 * which walks slots 0 to quantidadeItens - 1 through Consultar and adds with SomaVerificada, so an
 * uncreated item or an overflowing sum throws. The electronic sale's freight and insurance prefer
 * the ICMS total and fall back to the items' own, while OutrosEncargos chains the remaining total
 * charges through checked additions. Validar checks that items are numbered in slot order and that
 * their subtotal shares match the subtotal adjustments.
 */
#include "korax/documents/model/DadosVenda.hpp"

#include <stdexcept>
#include <string>

namespace Palvo::DocumentoFiscal {

A2 DadosVenda::TotalLiquidoItens() const {
    return Somar([](const DadosItem& i) { return i.ValorLiquido(); });
}

A2 DadosVenda::TotalItensSemRateio() const {
    return Somar([](const DadosItem& i) { return i.ValorSemRateio(); });
}

A2 DadosVenda::TotalBrutoItens() const {
    return Somar([](const DadosItem& i) { return i.ValorProduto(); });
}

A2 DadosVenda::TotalDescontosItens() const {
    return Somar([](const DadosItem& i) { return i.vDesc; });
}

A2 DadosVenda::TotalOutrosItens() const {
    return Somar([](const DadosItem& i) { return i.vOutro; });
}

A2 DadosVenda::TotalTributosItens() const {
    return Somar([](const DadosItem& i) { return i.impostos.vItem12741; });
}

A2 DadosVendaDocumentoFiscalEletronico::Frete() const {
    // A nonzero total wins outright, and item freight is then ignored; only a zero total makes the
    // items count. For example, a total of 0,00 with items of 1,50 and 2,00 gives 3,50.
    if (!ICMSTot.vFrete.EhZero()) return ICMSTot.vFrete;
    A2 soma;
    for (int i = 0; i < quantidadeItens; ++i) soma = soma.SomaVerificada(itens.Consultar(i).vFrete);
    return soma;
}

A2 DadosVendaDocumentoFiscalEletronico::Seguro() const {
    if (!ICMSTot.vSeg.EhZero()) return ICMSTot.vSeg;
    A2 soma;
    for (int i = 0; i < quantidadeItens; ++i) soma = soma.SomaVerificada(itens.Consultar(i).vSeg);
    return soma;
}

A2 DadosVendaDocumentoFiscalEletronico::OutrosEncargos() const {
    return ICMSTot.vST.SomaVerificada(ICMSTot.vFCPST)
        .SomaVerificada(ICMSTot.vII)
        .SomaVerificada(ICMSTot.vIPI)
        .SomaVerificada(ICMSTot.vIPIDevol);
}

void DadosVenda::Validar() const {
    A2 acrescimos, descontos;
    for (int i = 0; i < quantidadeItens; ++i) {
        const DadosItem& item = itens.Consultar(i);
        // Items must carry nItem 1, 2, 3… in slot order, so slot 0 holding nItem 2 fails on the
        // first pass.
        if (item.nItem != i + 1)
            throw std::runtime_error("Elemento " + std::to_string(i + 1) +
                                     " Valor sequencial do item (nItem) n\xE3o confere:  " +
                                     std::to_string(item.nItem) + "\n");
        acrescimos = acrescimos.SomaVerificada(item.vRatAcr);
        descontos = descontos.SomaVerificada(item.vRatDesc);
    }
    // A zero sum passes whatever vAcresSubtot holds, so a sale whose items carry no shares is
    // accepted; only shares that exist must match exactly.
    if (!acrescimos.EhZero() && !(acrescimos == vAcresSubtot))
        throw std::runtime_error(
            "A somat\xF3ria dos acr\xE9scimos distribuido nos itens (" + acrescimos.Texto() +
            ") n\xE3o confere com o valor de acr\xE9scimo no subtotal (" + vAcresSubtot.Texto() +
            ").\n");
    if (!descontos.EhZero() && !(descontos == vDescSubtot))
        throw std::runtime_error(
            "A somat\xF3ria dos descontos distribuido nos itens (" + descontos.Texto() +
            ") n\xE3o confere com o valor de desconto no subtotal (" + vDescSubtot.Texto() +
            ").\n");
}

}  // namespace Palvo::DocumentoFiscal
