#include "korax/documents/verificacao/VerificarCalculos.hpp"

#include <stdexcept>
#include <string>

#include "korax/documents/cfe/CupomEletronico.hpp"
#include "korax/documents/leitura/Conversoes.hpp"

namespace Palvo::DocumentoFiscal {

using Leitura::ValorDoNo;

namespace {

// The text of an element as the document writes it, quoted in a message:
// its control bytes are blanks, as in every text of the document that is
// printed, so that no byte of it (a NUL above all) cuts the message short.
[[nodiscard]] std::string TextoCitado(const XML::_Node& no) { return Leitura::SemBytesControle(no.Value()); }

// The document total against the items' net total and the subtotal's
// surcharge and discount: each is in the items' net values where the items
// carry its shares, and is added to them where they carry none. Only that
// unshared adjustment may set the total apart from the items; the relieved
// ICMS (deduzivel) is taken off or not, as the document's items say. The
// message names the items' net sum, as it always has.
void VerificarTotal(const DadosVenda& venda, const DadosDocumentoFiscal& cabecalho, const A2& liquido,
                    const A2& deduzivel) {
    A2 acrescimos, descontos;
    for (int i = 0; i < venda.quantidadeItens; ++i) {
        const DadosItem& item = venda.itens.Consultar(i);
        acrescimos = acrescimos.SomaVerificada(item.vRatAcr);
        descontos = descontos.SomaVerificada(item.vRatDesc);
    }
    A2 esperado = liquido;
    if (acrescimos.EhZero()) esperado = esperado.SomaVerificada(venda.vAcresSubtot);
    if (descontos.EhZero()) esperado = esperado.SubtracaoVerificada(venda.vDescSubtot);
    if (esperado == cabecalho.vCFe) return;
    if (!deduzivel.EhZero() && esperado.SubtracaoVerificada(deduzivel) == cabecalho.vCFe) return;
    throw std::runtime_error(
        "O valor do documento (" + cabecalho.vCFe.Texto() +
        ") n\xE3o confere com a somat\xF3ria dos valores l\xEDquidos do itens registrados (" +
        liquido.Texto() + ").\n");
}

}  // namespace

void VerificarCalculosNFCe(const DadosVendaDocumentoFiscalEletronico& venda,
                           const DadosDocumentoFiscal& cabecalho,
                           const std::array<A2, DadosVenda::MaximoItens>& valoresItens) {
    A2 liquido;
    for (int i = 0; i < venda.quantidadeItens; ++i) {
        const DadosItem& item = venda.itens.Consultar(i);
        liquido = liquido.SomaVerificada(item.ValorLiquido(valoresItens[static_cast<std::size_t>(i)]));
    }
    const A2 encargos = venda.Frete().SomaVerificada(venda.Seguro()).SomaVerificada(venda.OutrosEncargos());
    VerificarTotal(venda, cabecalho, liquido.SomaVerificada(encargos), venda.ICMSTot.vICMSDeson);
    venda.Validar();
}

void VerificarCalculosCFe(const XML::_Node& documento, const DadosVenda& venda,
                          const DadosDocumentoFiscal& cabecalho) {
    VerificarTotal(venda, cabecalho, venda.TotalLiquidoItens(), A2());

    venda.Validar();

    const XML::_Node* det = CFe::InfCFeVenda(documento)->Child("det");
    for (int i = 0; i < venda.quantidadeItens && !det->IsNull(); ++i, det = det->NextSameName()) {
        const DadosItem& item = venda.itens.Consultar(i);
        const XML::_Node* vProd = det->Child("prod/vProd");
        if (!vProd->IsNull() && !(ValorDoNo<std::int64_t, 2>(*vProd) == item.ValorProduto()))
            throw std::runtime_error("Item " + std::to_string(i + 1) +
                                     ": Valor do produto (vProd) n\xE3o confere: " + TextoCitado(*vProd) + "\n");
        const XML::_Node* vItem = det->Child("prod/vItem");
        if (!vItem->IsNull() && !(ValorDoNo<std::int64_t, 2>(*vItem) == item.ValorLiquido()))
            throw std::runtime_error("Item " + std::to_string(i + 1) +
                                     ": Valor l\xEDquido do item (vItem) n\xE3o confere: " + TextoCitado(*vItem) +
                                     "\n");
    }
}

}  // namespace Palvo::DocumentoFiscal
