/*
 * Prints the extract of a CF-e SAT sale. ImprimirXML loads the text into the document and an XML
 * tree, optionally checks its calculations against that tree, verifies the key and QR code, and
 * runs the payment sums once for their exceptions, all before Imprimir starts. Imprimir first sets
 * or clears the tax column flag, which both the item table header and the tax note at the foot
 * read; then it prints the sections from header to QR code.
 */
#include "korax/documents/printouts/ImpressaoCFeSaida.hpp"

#include "korax/base/Texto.hpp"
#include "korax/documents/printouts/NomesPagamento.hpp"
#include "korax/documents/printouts/PagamentosImpressos.hpp"
#include "korax/documents/verificacao/VerificarCalculos.hpp"
#include "korax/documents/xml/Document.hpp"
#include "korax/printer/Driver.hpp"

namespace Palvo::CFe {

using namespace DocumentoFiscal;

ImpressaoCFeSaida::ImpressaoCFeSaida(const ParametrosImpressao& parametros)
    : ImpressaoCFe(ModeloCFeVenda, parametros) {
    UsarCabecalho(documento.Cabecalho());
}

void ImpressaoCFeSaida::ImprimirXML(const std::string& xml) {
    XML::Document arvore;
    // The tree is kept only for the calculation check below.
    documento.CarregarTextoInteiro(xml, &arvore);
    if ((opcoes & Opcao::kVerificarCalculos) != 0)
        VerificarCalculosCFe(arvore, documento.Dados(), documento.Cabecalho());
    VerificarChaveEQRCode(documento.Cabecalho().Id, TextoQRCode());
    // The payment lines sum amounts: one that cannot be held fails here.
    (void)CalcularPagamentos(documento.Dados(), ValorTotal(), {});  // result dropped: called for its throw
    Imprimir();
}

A2 ImpressaoCFeSaida::ValorItem(int posicao) {
    // A position outside the item range gives a default-constructed value instead of an
    // out-of-bounds read.
    if (posicao < 0 || posicao >= DadosVenda::MaximoItens) return {};
    return documento.valoresItens[static_cast<std::size_t>(posicao)];
}

A2 ImpressaoCFeSaida::ValorTotal() { return documento.Cabecalho().vCFe; }

A2 ImpressaoCFeSaida::ValorTotalItens() {
    // Rebuilt from the total: a total of 100.00 with a 5.00 subtotal discount and a 2.00 subtotal
    // surcharge gives 103.00.
    return documento.Cabecalho().vCFe + documento.Dados().vDescSubtot - documento.Dados().vAcresSubtot;
}

void ImpressaoCFeSaida::Imprimir() {
    Printer::Driver& p = Impressora();
    const DadosCupomFiscalEletronico& h = documento.Cabecalho();
    // Must come first, since the table header and ImprimirTributosLei12741 both read the flag it
    // sets.
    MarcarTributosItem();
    const EstadoAnterior anterior = IniciarImpressao(h.emit);
    ImprimirSeparador();
    ImprimirTituloExtrato();
    ImprimirTeste();
    ImprimirSeparador();
    ImprimirConsumidorCFe(h.dest);
    ImprimirItensTotais();
    ImprimirObservacoesFisco();
    ImprimirSeparador();
    // The consumer's address block prints only when a street is given.
    if (!h.dest.endereco.xLgr.empty()) {
        p.SetJustification(1);
        ImprimirEndereco(h.dest.endereco);
        ImprimirSeparador();
    }
    // The contributor's observations take precedence; the tax note prints only when they did not,
    // and a separator follows whichever printed.
    bool impresso = ImprimirObservacoesContribuinte();
    if (!impresso) impresso = ImprimirTributosLei12741();
    if (impresso) ImprimirSeparador();
    ImprimirNumeroSerieSAT();
    ImprimirDataHora(h.dEmi, h.hEmi);
    AvancarLinhaVazia();
    ImprimirChaveAcesso(h.Id);
    ImprimirQRCode(TextoQRCode());
    ImprimirTextoConsulta();
    p.SetJustification(0);
    ConcluirImpressao(anterior);
}

void ImpressaoCFeSaida::MarcarTributosItem() {
    const auto& v = documento.Dados();
    // The flag lives in a member across prints, so it is cleared explicitly when both the item
    // taxes and the document's figure are zero.
    if (v.TotalTributosItens().valor != 0 || v.vCFeLei12741.valor != 0)
        opcoesLeiaute |= Leiaute::kColunaTributos;
    else
        opcoesLeiaute &= ~Leiaute::kColunaTributos;
}

void ImpressaoCFeSaida::ImprimirItensTotais() {
    const std::string c = simboloMoeda;
    std::string esquerda = "#|COD|DESC|QTD|UN|VL UN " + c;
    std::string direita = "VL ITEM " + c;
    if ((opcoesLeiaute & Leiaute::kColunaTributos) != 0) direita = "(VL TR " + c + ")*|" + direita;
    // With modeloPadrao 0, the column headers use spaces in place of "|".
    if (modeloPadrao == 0) {
        (void)Misc::SubstituirTodos(esquerda, "|", " ", 0, 0, Misc::kSemLimite);  // result dropped: a count, not a failure
        (void)Misc::SubstituirTodos(direita, "|", " ", 0, 0, Misc::kSemLimite);  // result dropped: a count, not a failure
    }
    Impressora().SetJustification(0);
    ImprimirQuebrandoLinhas(esquerda);
    ImprimirValorDireita(direita);
    ImprimirSeparador();
    ImprimirTabela(documento.Dados());
    ImprimirResumoTotais();
    ImprimirSeparadorValor();
    ImprimirTotal();
    ImprimirPagamentos();
    // The change is computed with no host amount paid, so it comes only from the document's own
    // payment figures.
    ImprimirTroco(CalcularPagamentos(documento.Dados(), ValorTotal(), {}).troco);
}

void ImpressaoCFeSaida::ImprimirResumoTotais() {
    const auto& v = documento.Dados();
    const A2 outros = v.TotalOutrosItens();
    const A2 descontos = v.TotalDescontosItens();
    // When all four figures are zero the summary is left out, since the table's gross already
    // equals the total.
    if (v.vDescSubtot.valor == 0 && v.vAcresSubtot.valor == 0 && outros.valor == 0 &&
        descontos.valor == 0)
        return;
    ImprimirSeparadorValor();
    // The gross of the item values printed above, so that these lines add
    // up from the table to the total.
    ImprimirRotuloValor("Total bruto de itens ", SomaValoresItens(v).TextoMonetario());
    if (outros.valor != 0 || descontos.valor != 0) {
        ImprimirCampoTexto("Total acr\xE9scimos/descontos sobre item ", Campo::kOmitirVazio, {}, {});
        // Printed as one net figure: 3.00 of item surcharges and 1.00 of item discounts print
        // 2.00.
        ImprimirCampo((outros - descontos).TextoMonetario(),
                      Campo::kDireita | Campo::kValorNovaLinha | Campo::kFinalizar, " ", {});
    }
    if (v.vDescSubtot.valor != 0)
        ImprimirRotuloValor("Desconto sobre subtotal", "-" + v.vDescSubtot.TextoMonetario());
    if (v.vAcresSubtot.valor != 0)
        ImprimirRotuloValor("Acr\xE9scimo sobre subtotal ", "+" + v.vAcresSubtot.TextoMonetario());
}

void ImpressaoCFeSaida::ImprimirPagamentos() {
    const auto& pagamentos = documento.Dados().pagamentos;
    // The same computation ImprimirXML ran before printing, so a sum that cannot be held has
    // already thrown.
    const std::vector<A2> valores = CalcularPagamentos(documento.Dados(), ValorTotal(), {}).valores;
    for (std::size_t i = 0; i < valores.size(); ++i)
        ImprimirRotuloValor(NomeDoPagamento(pagamentos[i].cMP), valores[i].TextoMonetario());
}

bool ImpressaoCFeSaida::ImprimirObservacoesContribuinte() {
    const DadosCupomFiscalEletronico& h = documento.Cabecalho();
    // Nothing prints when the text is blank after trimming or the options suppress it; false lets
    // the tax note print instead.
    if (Misc::Aparar(h.infCpl).empty() || (opcoes & Opcao::kSemObservacoesContribuinte) != 0)
        return false;
    Printer::Driver& p = Impressora();
    p.SetJustification(1);
    ImprimirQuebrandoLinhas("OBSERVA\xC7\xD5" "ES DO CONTRIBUINTE");
    FinalizarLinhaPendente();
    p.SetJustification(0);
    // Line breaks in infCpl are converted before the text is wrapped.
    ImprimirTexto(ConverterQuebrasLinha(h.infCpl));
    FinalizarLinhaPendente();
    AvancarMeiaLinha();
    return true;
}

bool ImpressaoCFeSaida::ImprimirTributosLei12741() {
    // Only when the tax column is shown, so the asterisk note matches a column on the page.
    if ((opcoesLeiaute & Leiaute::kColunaTributos) == 0) return false;
    Impressora().SetJustification(0);
    ImprimirQuebrandoLinhas("*Valor aproximado dos tributos do item.\n");
    AvancarMeiaLinha();
    ImprimirCampoTexto("Valor aproximado dos tributos deste cupom", Campo::kOmitirVazio, {}, {});
    ImprimirCampo(std::string("(conforme Lei Fed. 12.741/2012) ") + simboloMoeda + " " +
                      documento.Dados().vCFeLei12741.TextoMonetario(),
                  Campo::kFinalizar | Campo::kValorNovaLinhaSeCabe, " ", {});
    return true;
}

}  // namespace Palvo::CFe
