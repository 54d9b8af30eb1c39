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

}  // namespace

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
