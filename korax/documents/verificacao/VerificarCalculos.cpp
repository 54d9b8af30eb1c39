#include "korax/documents/verificacao/VerificarCalculos.hpp"

#include <stdexcept>
#include <string>

namespace Palvo::DocumentoFiscal {

void VerificarCalculosCFe(const XML::_Node& documento, const DadosVenda& venda,
                          const DadosDocumentoFiscal& cabecalho) {
    const A2 liquido = venda.TotalLiquidoItens();
    if (!(liquido == cabecalho.vCFe)) {
        const bool ajusteNoSubtotal = !venda.vAcresSubtot.EhZero() || !venda.vDescSubtot.EhZero();
        const bool semRateio = liquido == venda.TotalItensSemRateio();
        if (!(ajusteNoSubtotal && semRateio))
            throw std::runtime_error(
                "O valor do documento (" + cabecalho.vCFe.Texto() +
                ") n\xE3o confere com a somat\xF3ria dos valores l\xEDquidos do itens registrados (" +
                liquido.Texto() + ").\n");
    }

    venda.Validar();

    const XML::_Node* det = documento.Child("CFe/infCFe/det");
    for (int i = 0; i < venda.quantidadeItens && !det->IsNull(); ++i, det = det->Sibling(1)) {
        const DadosItem& item = venda.itens.Consultar(i);
        const A2 bruto = item.ValorProduto();
        const XML::_Node* vProd = det->Child("prod/vProd");
        if (!vProd->IsNull() && !(A2(vProd->Value()) == bruto))
            throw std::runtime_error("Item " + std::to_string(i + 1) +
                                     ": Valor do produto (vProd) n\xE3o confere: " + vProd->Value() +
                                     "\n");
        const XML::_Node* vItem = det->Child("prod/vItem");
        const A2 liquidoItem = bruto - item.vDesc - item.vRatDesc + item.vRatAcr + item.vOutro;
        if (!vItem->IsNull() && !(A2(vItem->Value()) == liquidoItem))
            throw std::runtime_error("Item " + std::to_string(i + 1) +
                                     ": Valor l\xEDquido do item (vItem) n\xE3o confere: " +
                                     vItem->Value() + "\n");
    }
}

}  // namespace Palvo::DocumentoFiscal
