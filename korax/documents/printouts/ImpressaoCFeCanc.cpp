/*
 * Prints the extract of a CF-e SAT cancellation in two blocks: the cancelled sale, keyed by chCanc
 * with the sale's date and time, and the cancellation itself, keyed by the header's Id.
 * ImprimirXML loads the text, then verifies both keys and both QR texts before Imprimir puts
 * anything on paper.
 */
#include "korax/documents/printouts/ImpressaoCFeCanc.hpp"

#include "korax/printer/Driver.hpp"

namespace Palvo::CFe {

using namespace DocumentoFiscal;

ImpressaoCFeCanc::ImpressaoCFeCanc(const ParametrosImpressao& parametros)
    : ImpressaoCFe(ModeloCFeCancelamento, parametros) {
    // Without this the base class reads its empty default header, and every shared section prints
    // blank fields.
    UsarCabecalho(documento.Cabecalho());
}

void ImpressaoCFeCanc::ImprimirXML(const std::string& xml) {
    documento.CarregarTextoInteiro(xml);
    // The sale's key and QR text are checked first, then the cancellation's; either failure throws
    // before printing.
    VerificarChaveEQRCode(documento.Dados().chCanc, TextoQRCodeVenda());
    VerificarChaveEQRCode(documento.Cabecalho().Id, TextoQRCode());
    Imprimir();
}

A2 ImpressaoCFeCanc::ValorTotal() { return documento.Cabecalho().vCFe; }

std::string ImpressaoCFeCanc::TextoQRCodeVenda() {
    const DadosCupomFiscalCancelamento& c = documento.Dados();
    if (SemChave(c.chCanc)) return {};
    // The sale's QR text takes its key, date and time from the cancellation data, but its total,
    // consumer document and signature from the cancellation header.
    return SemPrefixo(c.chCanc) + "|" + c.dEmi + c.hEmi + "|" + ValorTotal().Texto() + "|" +
           DocumentoConsumidor() + "|" + documento.Cabecalho().assinaturaQRCODE;
}

void ImpressaoCFeCanc::ImprimirTotalCancelado() {
    Impressora().SetEmphasized(true);
    ImprimirRotuloValor("TOTAL", std::string(simboloMoeda) + " " + documento.Cabecalho().vCFe.TextoMonetario());
    Impressora().SetEmphasized(false);
}

void ImpressaoCFeCanc::Imprimir() {
    Printer::Driver& p = Impressora();
    const DadosCupomFiscalEletronico& h = documento.Cabecalho();
    const DadosCupomFiscalCancelamento& c = documento.Dados();
    // The state returned here is what ConcluirImpressao restores at the end.
    const EstadoAnterior anterior = IniciarImpressao(h.emit);
    ImprimirSeparador();
    ImprimirTituloExtrato();
    ImprimirTeste();
    ImprimirSeparador();
    p.SetJustification(1);
    p.SetEmphasized(true);
    ImprimirQuebrandoLinhas("DADOS DO CUPOM FISCAL ELETR\xD4" "NICO CANCELADO\n");
    p.SetEmphasized(false);
    AvancarLinhaVazia();
    ImprimirConsumidorCFe(h.dest);
    ImprimirTotalCancelado();
    AvancarLinhaVazia();
    ImprimirNumeroSerieSAT();
    ImprimirDataHora(c.dEmi, c.hEmi);
    AvancarMeiaLinha();
    ImprimirChaveAcesso(c.chCanc);
    ImprimirQRCode(TextoQRCodeVenda());
    ImprimirSeparador();
    p.SetJustification(1);
    p.SetEmphasized(true);
    ImprimirQuebrandoLinhas("DADOS DO CUPOM FISCAL ELETR\xD4" "NICO DE CANCELAMENTO\n");
    p.SetEmphasized(false);
    AvancarMeiaLinha();
    ImprimirNumeroSerieSAT();
    ImprimirDataHora(h.dEmi, h.hEmi);
    AvancarLinhaVazia();
    ImprimirChaveAcesso(h.Id);
    ImprimirQRCode(TextoQRCode());
    ImprimirTextoConsulta();
    p.SetJustification(0);
    ConcluirImpressao(anterior);
}

}  // namespace Palvo::CFe
