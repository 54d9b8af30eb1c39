/*
 * Builds a printout's payment lines and its change from the sale's payments, the amount to pay and
 * the amount the host reports as paid. The lines are the payments' amounts in order. A change the
 * document gives wins outright. Otherwise any part of the host's amount beyond the payments' sum
 * goes into one line, and the change is whatever was paid beyond the amount to pay.
 */
#include "korax/documents/printouts/PagamentosImpressos.hpp"

namespace Palvo::DocumentoFiscal {

namespace {
constexpr int kCodigoDinheiro = 1;
}  // namespace

PagamentosImpressos CalcularPagamentos(const DadosVendaDocumentoFiscalEletronico& venda, const A2& aPagar,
                                       const A2& valorPago) {
    PagamentosImpressos r;
    A2 soma;
    for (int i = 0; i < venda.quantidadePagamentos; ++i) {
        const A2& valor = venda.pagamentos[static_cast<std::size_t>(i)].vMP;
        r.valores.push_back(valor);
        soma = soma.SomaVerificada(valor);
    }
    // The document's own change is taken as it stands, and the lines are left exactly as read.
    if (venda.trocoInformado) {
        r.troco = venda.vTroco;
        return r;
    }
    // With no line to receive the excess, the host's amount is ignored and there is no change.
    if (r.valores.empty()) return r;
    A2 pago = soma;
    // Example: payments 30.00 and 20.00 (sum 50.00), valorPago 60.00, aPagar 50.00: the 10.00 goes
    // into the cash line, pago becomes 60.00 and the change is 10.00.
    if (valorPago.valor > soma.valor) {
        std::size_t linha = r.valores.size() - 1;
        bool achada = false;
        for (std::size_t i = 0; i < r.valores.size() && !achada; ++i)
            if (venda.pagamentos[i].cMP == kCodigoDinheiro) linha = i, achada = true;
        // This runs only when no cash line was found, scanning from the end for a non-zero line;
        // if every line is zero, the last line is kept.
        for (std::size_t i = r.valores.size(); i-- > 0 && !achada;)
            if (!r.valores[i].EhZero()) linha = i, achada = true;
        r.valores[linha] = r.valores[linha].SomaVerificada(valorPago.SubtracaoVerificada(soma));
        pago = valorPago;
    }
    if (pago.valor > aPagar.valor) r.troco = pago.SubtracaoVerificada(aPagar);
    return r;
}

}  // namespace Palvo::DocumentoFiscal
