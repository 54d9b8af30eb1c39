// The DANFE's item table, item count, totals, payments and change.
#include <cstdint>
#include <limits>
#include <string>

#include "korax/base/Texto.hpp"
#include "korax/documents/printouts/DANFE.hpp"
#include "korax/documents/printouts/NomesPagamento.hpp"
#include "korax/printer/Driver.hpp"

namespace Palvo::NFCe {

using namespace DocumentoFiscal;

namespace {
constexpr int kCodigoDinheiro = 1;
}  // namespace

A2 DANFE::ValorTroco() {
    const DadosVendaDocumentoFiscalEletronico& v = documento.Dados();
    if (documento.possuiDetPag) return v.vTroco;
    const A2 total = v.TotalItensSemRateio() - v.vDescSubtot + v.vAcresSubtot;
    // The amount paid is the host's, and the total can be below zero (an
    // item's discount above its value): their difference is checked.
    return valorPago.valor > total.valor ? valorPago.SubtracaoVerificada(total) : A2();
}

int DANFE::QuantidadeTotalItens() {
    const DadosVendaDocumentoFiscalEletronico& v = documento.Dados();
    // Quantities come from outside: summed in 64 bits (1000 items of at
    // most 2^63 / 10^4 units each cannot overflow) and held at int's limits.
    std::int64_t soma = 0;
    for (int i = 0; i < v.quantidadeItens; ++i) {
        const DadosItem& item = v.itens.Consultar(i);
        const bool inteiro = item.qCom.valor % static_cast<std::int64_t>(A4::escala) == 0;
        soma += Misc::Maiusculas(item.uCom) == "UN" && inteiro
                    ? item.qCom.valor / static_cast<std::int64_t>(A4::escala)
                    : 1;
    }
    constexpr std::int64_t maximo = std::numeric_limits<int>::max();
    constexpr std::int64_t minimo = std::numeric_limits<int>::min();
    return static_cast<int>(soma > maximo ? maximo : soma < minimo ? minimo : soma);
}

void DANFE::ImprimirItensTotais() {
    if (situacao == Situacao::kCompleto) ImprimirTabela(documento.Dados());
    AvancarMeiaLinha();
    ImprimirRotuloValor("Qtde. total de itens", std::to_string(QuantidadeTotalItens()));
    AvancarLinhaVazia();
    ImprimirTotais();
    if (situacao != Situacao::kCancelado) ImprimirSeparadorValor();
    ImprimirTotal();
    ImprimirPagamentos();
    if (documento.Dados().pagamentos[0].vMP.valor != 0 && situacao != Situacao::kCancelado)
        ImprimirTroco(ValorTroco());
    ImprimirSeparador();
}

DANFE::Ajustes DANFE::AjustesTotais() {
    const DadosVendaDocumentoFiscalEletronico& v = documento.Dados();
    Ajustes ajustes{v.vDescSubtot, v.vAcresSubtot};
    // With the item detail rows, the items' own discounts and surcharges
    // are shown there.
    if ((opcoes & Opcao::kDetalheItem) == 0) {
        ajustes.desconto += v.TotalDescontosItens();
        ajustes.acrescimo += v.TotalOutrosItens();
    }
    return ajustes;
}

void DANFE::ImprimirTotais() {
    const Ajustes ajustes = AjustesTotais();
    if (ajustes.desconto.EhZero() && ajustes.acrescimo.EhZero()) return;
    const std::string moeda = simboloMoeda;
    ImprimirRotuloValor("Valor total " + moeda, ValorTotalItens().TextoMonetario());
    if (!ajustes.desconto.EhZero())
        ImprimirRotuloValor("Desconto " + moeda, "-" + ajustes.desconto.TextoMonetario());
    if (!ajustes.acrescimo.EhZero())
        ImprimirRotuloValor("Acr\xE9scimo " + moeda, "+" + ajustes.acrescimo.TextoMonetario());
}

void DANFE::ImprimirTotal() {
    Impressora().SetEmphasized(true);
    const std::string moeda = simboloMoeda;
    if (situacao == Situacao::kCancelado)
        ImprimirRotuloValor("TOTAL CANCELADO ", moeda + " " + ValorTotal().TextoMonetario());
    else
        ImprimirRotuloValor("Valor a Pagar " + moeda, ValorTotal().TextoMonetario());
    Impressora().SetEmphasized(false);
}

std::vector<A2> DANFE::ValoresPagamentos() {
    const auto& pagamentos = documento.Dados().pagamentos;
    std::size_t n = 0;
    while (n < pagamentos.size() && pagamentos[n].vMP.valor != 0) ++n;
    std::vector<A2> valores;
    if (n == 0) return valores;
    const A2 troco = ValorTroco();
    // Without detPag the amounts are what was tendered: the change goes
    // back into the cash line, or into the last one when none is cash.
    bool trocoSomado = documento.possuiDetPag;
    for (std::size_t i = 0; i < n; ++i) {
        A2 valor = pagamentos[i].vMP;
        if (!trocoSomado && (pagamentos[i].cMP == kCodigoDinheiro || i + 1 == n)) {
            valor = valor.SomaVerificada(troco);
            trocoSomado = true;
        }
        valores.push_back(valor);
    }
    return valores;
}

void DANFE::ImprimirPagamentos() {
    const auto& pagamentos = documento.Dados().pagamentos;
    const std::vector<A2> valores = ValoresPagamentos();
    if (valores.empty()) return;
    if (situacao != Situacao::kCancelado)
        ImprimirRotuloValor("FORMA PAGAMENTO", std::string("VALOR PAGO ") + simboloMoeda);
    for (std::size_t i = 0; i < valores.size(); ++i) ImprimirPagamento(pagamentos[i].cMP, valores[i]);
}

void DANFE::ImprimirPagamento(int codigo, A2 valor) {
    const std::string nome = NomeDoPagamento(codigo);
    if (situacao == Situacao::kCancelado)
        ImprimirRotuloValor(nome, std::string(simboloMoeda) + " " + valor.TextoMonetario());
    else
        ImprimirRotuloValor(nome, valor.TextoMonetario());
}

}  // namespace Palvo::NFCe
