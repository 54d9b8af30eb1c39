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
    // The amount paid is the host's: its difference with the amount to pay
    // is checked.
    const A2 total = ValorTotal();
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

bool DANFE::DetalhesNaTabela() const {
    return (opcoes & Opcao::kDetalheItem) != 0 && situacao == Situacao::kCompleto;
}

A2 DANFE::ValorTotalItens() {
    const DadosVendaDocumentoFiscalEletronico& v = documento.Dados();
    A2 total = SomaValoresItens(v);
    if (DetalhesNaTabela())
        total = total.SomaVerificada(v.TotalOutrosItens()).SubtracaoVerificada(v.TotalDescontosItens());
    return total;
}

bool DANFE::Ajustes::Nenhum() const {
    return desconto.EhZero() && acrescimo.EhZero() && frete.EhZero() && seguro.EhZero() && st.EhZero();
}

DANFE::Ajustes DANFE::AjustesTotais() {
    const DadosVendaDocumentoFiscalEletronico& v = documento.Dados();
    Ajustes a{v.vDescSubtot, v.vAcresSubtot, v.Frete(), v.Seguro(), v.ICMSTot.vST};
    if (!DetalhesNaTabela()) {
        a.desconto = a.desconto.SomaVerificada(v.TotalDescontosItens());
        a.acrescimo = a.acrescimo.SomaVerificada(v.TotalOutrosItens());
    }
    // What the lines above leave between the items and the amount to pay
    // (the ST's poverty fund, import duty, IPI, relieved ICMS, or a total
    // that does not add up) is shown too, so that the lines add up to it.
    const A2 linhas = ValorTotalItens()
                          .SubtracaoVerificada(a.desconto)
                          .SomaVerificada(a.acrescimo)
                          .SomaVerificada(a.frete)
                          .SomaVerificada(a.seguro)
                          .SomaVerificada(a.st);
    const A2 resto = ValorTotal().SubtracaoVerificada(linhas);
    if (resto.valor > 0)
        a.acrescimo = a.acrescimo.SomaVerificada(resto);
    else
        a.desconto = a.desconto.SubtracaoVerificada(resto);
    return a;
}

void DANFE::ImprimirTotais() {
    const Ajustes a = AjustesTotais();
    if (a.Nenhum()) return;
    const std::string moeda = simboloMoeda;
    ImprimirRotuloValor("Valor total " + moeda, ValorTotalItens().TextoMonetario());
    const struct {
        const char* rotulo;
        const char* sinal;
        const A2& valor;
    } linhas[] = {
        {"Desconto ", "-", a.desconto},
        {"Acr\xE9scimo ", "+", a.acrescimo},
        {"Frete ", "+", a.frete},
        {"Seguro ", "+", a.seguro},
        {"ICMS-ST ", "+", a.st},
    };
    for (const auto& linha : linhas)
        if (!linha.valor.EhZero())
            ImprimirRotuloValor(linha.rotulo + moeda, linha.sinal + linha.valor.TextoMonetario());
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
