// The DANFE's item table, item count, totals, payments and change.
#include <cstdint>
#include <limits>
#include <string>

#include "korax/base/Texto.hpp"
#include "korax/documents/printouts/DANFE.hpp"
#include "korax/documents/printouts/NomesPagamento.hpp"
#include "korax/documents/printouts/PagamentosImpressos.hpp"
#include "korax/printer/Driver.hpp"

namespace Palvo::NFCe {

using namespace DocumentoFiscal;

A2 DANFE::ValorTroco() { return CalcularPagamentos(documento.Dados(), ValorTotal(), valorPago).troco; }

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
    if (situacao != Situacao::kCancelado) ImprimirTroco(ValorTroco());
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

std::vector<DANFE::Ajuste> DANFE::AjustesTotais() {
    const DadosVendaDocumentoFiscalEletronico& v = documento.Dados();
    const TotalICMS& t = v.ICMSTot;
    A2 desconto = v.vDescSubtot, acrescimo = v.vAcresSubtot;
    if (!DetalhesNaTabela()) {
        desconto = desconto.SomaVerificada(v.TotalDescontosItens());
        acrescimo = acrescimo.SomaVerificada(v.TotalOutrosItens());
    }
    // Each figure of the document under its own name, in the order its
    // total adds them; nothing is computed to make the lines reach the
    // amount to pay.
    std::vector<Ajuste> a = {
        {"Desconto ", "-", desconto},
        {"Acr\xE9scimo ", "+", acrescimo},
        {"Frete ", "+", v.Frete()},
        {"Seguro ", "+", v.Seguro()},
        {"ICMS-ST ", "+", t.vST},
        {"FCP-ST ", "+", t.vFCPST},
        {"Imposto de importa\xE7\xE3o ", "+", t.vII},
        {"IPI ", "+", t.vIPI},
        {"IPI devolvido ", "+", t.vIPIDevol},
    };
    // The relieved ICMS is taken off the total only where the document
    // deducts it (its items say so): its figures tell, as the totals check
    // reads them. It is shown but where the total is reached without it.
    A2 linhas = ValorTotalItens();
    for (const Ajuste& ajuste : a)
        linhas = *ajuste.sinal == '-' ? linhas.SubtracaoVerificada(ajuste.valor) : linhas.SomaVerificada(ajuste.valor);
    if (!t.vICMSDeson.EhZero() && !(linhas == ValorTotal())) a.push_back({"ICMS desonerado ", "-", t.vICMSDeson});
    std::erase_if(a, [](const Ajuste& ajuste) { return ajuste.valor.EhZero(); });
    return a;
}

void DANFE::ImprimirTotais() {
    const std::vector<Ajuste> ajustes = AjustesTotais();
    const A2 itens = ValorTotalItens();
    if (ajustes.empty() && itens == ValorTotal()) return;
    const std::string moeda = simboloMoeda;
    ImprimirRotuloValor("Valor total " + moeda, itens.TextoMonetario());
    for (const Ajuste& a : ajustes) ImprimirRotuloValor(a.rotulo + moeda, a.sinal + a.valor.TextoMonetario());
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
    return CalcularPagamentos(documento.Dados(), ValorTotal(), valorPago).valores;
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
