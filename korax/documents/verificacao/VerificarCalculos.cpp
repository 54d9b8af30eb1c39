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
std::string TextoCitado(const XML::_Node& no) { return Leitura::SemBytesControle(no.Value()); }

// The document total against the items' net total: a difference is
// accepted only where a subtotal surcharge or discount was not shared out
// among the items. semRateio is that total without the shares.
void VerificarTotal(const DadosVenda& venda, const DadosDocumentoFiscal& cabecalho, const A2& liquido,
                    const A2& semRateio) {
    if (liquido == cabecalho.vCFe) return;
    const bool ajusteNoSubtotal = !venda.vAcresSubtot.EhZero() || !venda.vDescSubtot.EhZero();
    if (ajusteNoSubtotal && liquido == semRateio) return;
    throw std::runtime_error(
        "O valor do documento (" + cabecalho.vCFe.Texto() +
        ") n\xE3o confere com a somat\xF3ria dos valores l\xEDquidos do itens registrados (" +
        liquido.Texto() + ").\n");
}

}  // namespace

void VerificarCalculosNFCe(const DadosVendaDocumentoFiscalEletronico& venda,
                           const DadosDocumentoFiscal& cabecalho,
                           const std::array<A2, DadosVenda::MaximoItens>& valoresItens) {
    A2 liquido, semRateio;
    for (int i = 0; i < venda.quantidadeItens; ++i) {
        const DadosItem& item = venda.itens.Consultar(i);
        const A2& valor = valoresItens[static_cast<std::size_t>(i)];
        liquido = liquido.SomaVerificada(item.ValorLiquido(valor));
        semRateio = semRateio.SomaVerificada(item.ValorSemRateio(valor));
    }
    const A2 encargos = venda.Frete().SomaVerificada(venda.Seguro()).SomaVerificada(venda.OutrosEncargos());
    liquido = liquido.SomaVerificada(encargos);
    semRateio = semRateio.SomaVerificada(encargos);
    const A2& desonerado = venda.ICMSTot.vICMSDeson;
    if (desonerado.EhZero() || !(liquido.SubtracaoVerificada(desonerado) == cabecalho.vCFe))
        VerificarTotal(venda, cabecalho, liquido, semRateio);
    venda.Validar();
}

void VerificarCalculosCFe(const XML::_Node& documento, const DadosVenda& venda,
                          const DadosDocumentoFiscal& cabecalho) {
    VerificarTotal(venda, cabecalho, venda.TotalLiquidoItens(), venda.TotalItensSemRateio());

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
