// The DANFE: construction and reading, the printout in its order, the title,
// the contingency notice, the QR code with the blocks beside it, and the
// consumer and authorisation blocks.
#include "korax/documents/printouts/DANFE.hpp"

#include <cstdio>

#include "korax/base/Texto.hpp"
#include "korax/documents/format/DadoFormatado.hpp"
#include "korax/documents/format/FluxoImpressora.hpp"
#include "korax/documents/leitura/Conversoes.hpp"
#include "korax/documents/model/ConteudoNaoImpresso.hpp"
#include "korax/documents/verificacao/VerificarAutorizacao.hpp"
#include "korax/documents/verificacao/VerificarCalculos.hpp"
#include "korax/documents/xml/Document.hpp"
#include "korax/printer/Driver.hpp"

namespace Palvo::NFCe {

using namespace DocumentoFiscal;
using Printer::operator<<;

namespace {

// This is the length of the Id attribute: a prefix of kTamanhoPrefixo characters followed by the
// 44 characters that ImprimirChaveAcesso prints.
constexpr std::size_t kTamanhoChave = 47;
constexpr std::size_t kTamanhoPrefixo = 3;
// ImprimirAmbiente prints its no-fiscal-value warning only for this tpAmb.
constexpr int kAmbienteHomologacao = 2;
// Below this many characters beside the QR code, it goes below the blocks.
constexpr int kCaracteresAoLado = 24;
// The canvas of the QR code beside text on a Talma printer.
constexpr int kMargemCanvas = 12;
// ExtendCanvas adds this to the image height, while kMargemCanvas is added to its width.
constexpr int kAlturaExtraCanvas = 48;
// Font of the contingency title.
constexpr int kFonteContingencia = 1;
constexpr const char* kQRCodeNaoGerado = "O QR Code do documento n\xE3o p\xF4" "de ser gerado na largura do papel.\n";

}  // namespace

// Passes csc and idCsc to ApagarTexto on destruction; this also runs for the copy that a DANFE
// holds as its base.
ParametrosEmissaoDANFE::~ParametrosEmissaoDANFE() {
    Misc::ApagarTexto(csc);
    Misc::ApagarTexto(idCsc);
}

DANFE::DANFE(const ParametrosImpressao& parametros, const ParametrosEmissaoDANFE& emissao,
             const ProtocoloAutorizacao& protocolo, const std::string& caminho)
    : ImpressaoDocumento(ModeloDANFE, parametros),
      ParametrosEmissaoDANFE(emissao),
      protocoloChamador(protocolo) {
    // A given path is read and checked in the constructor, so a bad file fails here rather than at
    // print time; an empty path leaves reading to ImprimirXML.
    if (!caminho.empty() && !LerArquivo(caminho))
        throw DocumentoFiscal::ConteudoNaoImpresso("O documento XML do arquivo n\xE3o foi lido inteiro.\n");
    // With no reading done, or with a note lacking its own protocol, the document takes the
    // caller's protocol.
    if (documento.protocolo.nProt.empty()) documento.protocolo = protocoloChamador;
}

void DANFE::ConcluirLeitura() {
    // The note's own protocol must authorise it; a note without one is a
    // contingency note.
    VerificarAutorizacao(documento.Cabecalho());
    // A reading replaces the whole header, protocol included; the caller's
    // protocol is for a note read without its processing envelope.
    if (documento.protocolo.nProt.empty()) documento.protocolo = protocoloChamador;
    if ((opcoes & Opcao::kVerificarCalculos) != 0)
        VerificarCalculosNFCe(documento.Dados(), documento.Cabecalho(), documento.valoresItens);
    // The change and the payment lines add the host's amount paid to the
    // document's, and the totals lines take the items to the amount to
    // pay: a sum that cannot be held fails before anything prints.
    (void)ValoresPagamentos();  // result dropped: called for its throw
    (void)AjustesTotais();  // result dropped: called for its throw
    // The key and the QR code must print whole, or nothing does.
    const std::string& id = documento.Id;
    // Checked here so that a bad key fails before any printing starts; Imprimir repeats the check
    // before it prints the key.
    if (id.size() != kTamanhoChave)
        throw ConteudoNaoImpresso("A chave de acesso do documento (" + Leitura::SemBytesControle(id) +
                                  ") n\xE3o tem 47 caracteres (NFe e 44).\n");
    if (!QRCodeCabe(PrepararQRCode()))
        throw ConteudoNaoImpresso(kQRCodeNaoGerado);
}

bool DANFE::QRCodeCabe(const QRCodePreparado& qr) {
    // An empty image means the QR code was not produced, and a wider image would exceed the usable
    // width; either case counts as not fitting.
    return !qr.imagem.IsEmpty() && static_cast<int>(qr.imagem.width) <= LarguraUtil();
}

bool DANFE::LerArquivo(const std::string& caminho) {
    if (!documento.CarregarArquivo(caminho)) return false;
    ConcluirLeitura();
    return true;
}

void DANFE::ImprimirXML(const std::string& xml) {
    documento.CarregarTextoInteiro(xml);
    ConcluirLeitura();
    Imprimir();
}

A2 DANFE::ValorItem(int posicao) {
    // Positions outside valoresItens give a zero amount instead of throwing.
    if (posicao < 0 || posicao >= DadosVenda::MaximoItens) return {};
    return documento.valoresItens[static_cast<std::size_t>(posicao)];
}

A2 DANFE::ValorTotal() { return documento.vCFe; }


std::string DANFE::TextoQRCode() {
    return TextoQRCodeNFCe(documento.Cabecalho(), documento.Dados(), idCsc, csc, UrlQRCodeNFCe());
}

QRCodePreparado DANFE::PrepararQRCode() { return PrepararQRCodeNFCe(TextoQRCode(), Impressora()); }

// --- The printout ------------------------------------------------------------

void DANFE::Imprimir() {
    const DadosNotaFiscalEletronica& h = documento.Cabecalho();
    // The state returned here is what ConcluirImpressao receives at the end.
    const EstadoAnterior anterior = IniciarImpressao(h.emit);
    ImprimirTituloDANFE();
    ImprimirSeparador();
    ImprimirItensTotais();
    ImprimirConsultaChave();
    if (h.Id.size() != kTamanhoChave)
        throw ConteudoNaoImpresso("A chave de acesso do documento n\xE3o tem 47 caracteres (NFe e 44).\n");
    // Prints the 44 characters that follow the prefix.
    ImpressaoDocumento::ImprimirChaveAcesso(h.Id.substr(kTamanhoPrefixo));
    const QRCodePreparado qr = PrepararQRCode();
    // PrepararQRCode runs again here, under the same check that ConcluirLeitura applied.
    if (!QRCodeCabe(qr)) throw ConteudoNaoImpresso(kQRCodeNaoGerado);
    ImprimirQRCodeEBlocos(qr);
    ImprimirInformacoesComplementares();
    ConcluirImpressao(anterior);
}

void DANFE::ImprimirQRCodeEBlocos(const QRCodePreparado& qr) {
    Printer::Driver& p = Impressora();
    const int f = static_cast<int>(qr.avanco);
    const int w = static_cast<int>(qr.imagem.width);
    const int cw = p.GetCharacterWidth();
    // k is how many whole characters fit beside the symbol and its feed f. For example, a usable
    // width of 576, f of 16, w of 264 and cw of 12 gives (576 - 16 - 264) / 12 = 24, just enough
    // for the side layout. A zero character width gives 0.
    const int k = cw > 0 ? (LarguraUtil() - f - w) / cw : 0;
    // Too few characters beside the symbol, or the standard-layout option, put the blocks first
    // and the centred symbol below them.
    if (k < kCaracteresAoLado || (opcoes & Opcao::kLeiautePadraoNFCe) != 0) {
        p.SetJustification(1);
        AvancarMeiaLinha();
        ImprimirConsumidorEAutorizacao();
        p.FeedDots(qr.avanco);
        p.PrintRaster(0, qr.imagem, 1);
        p.FeedDots(qr.avanco);
    } else if (modeloPadrao == 1) {
        // Page mode: the symbol at the left, the blocks in a column beside
        // it; what runs past the symbol's height goes on centred below.
        const unsigned meiaLinha = static_cast<unsigned>(p.GetCharacterHeight()) / 2;
        p.SelectPageMode();
        p.FeedDots(qr.avanco);
        p.PrintRaster(0, qr.imagem, 0);
        p.FeedDots(qr.avanco);
        p.SetJustification(0);
        p.SetPagePosition(0, static_cast<int>(meiaLinha));
        // The column starts right of the symbol and its feed, half a line down, k characters wide
        // and as tall as the symbol plus a feed on each side. The lambda passed last sets centred
        // justification.
        AbrirRegiaoColuna(static_cast<unsigned>(f + w), meiaLinha, static_cast<unsigned>(cw * k),
                          static_cast<unsigned>(w + 2 * f), [this] { Impressora().SetJustification(1); });
        ImprimirConsumidorEAutorizacao();
        p.PrintPageData();
        IniciarColunaInteira();
    } else {
        // Otherwise a copy of the symbol is widened and heightened to make room, and
        // ImprimirImagemComTexto prints the blocks beside it.
        Printer::RasterImage canvas = qr.imagem;
        canvas.ExtendCanvas(w + kMargemCanvas, static_cast<int>(qr.imagem.height) + kAlturaExtraCanvas);
        ImprimirImagemComTexto(canvas, [this] { ImprimirConsumidorEAutorizacao(); }, 1);
    }
}

void DANFE::ImprimirEmitente(const Emitente& emitente) {
    Impressora().SelectFont(fonte);
    // Ends any open line so the CNPJ starts on a fresh line in the selected font.
    FinalizarLinhaPendente();
    ImprimirCampoFormatado(CNPJ(emitente.CNPJ), Campo::kOmitirVazio, " ", "CNPJ: ");
    ImprimirCampo(emitente.xNome, Campo::kOmitirVazio | Campo::kFinalizar, " ", {});
    ImprimirEndereco(emitente.enderEmit);
}

void DANFE::ImprimirTituloDANFE() {
    Printer::Driver& p = Impressora();
    ImprimirSeparador();
    p.SetJustification(1);
    // Cancellation takes precedence; a note without a protocol number gets the contingency title,
    // and an authorised note gets the standard DANFE title.
    if (situacao == Situacao::kCancelado) {
        p.DoubleWidth();
        p << "CANCELAMENTO\n";
        p.HalveWidth();
        p.SetEmphasized(false);
        // relogio, when set, replaces the system clock for the cancellation time.
        const Misc::DataHora agora = relogio ? relogio() : Misc::DataHora::Agora();
        p << agora.TextoData() + " " + agora.TextoHorario() + "\n";
    } else if (documento.protocolo.nProt.empty()) {
        ImprimirContingencia();
    } else {
        p.SelectFont(fonte);
        p.SetEmphasized(false);
        ImprimirCampoTexto("DANFE NFC-e", Campo::kOmitirVazio, {}, {});
        ImprimirCampoTexto("Documento Auxiliar da Nota", Campo::kValorNovaLinhaSeCabe, " - ", {});
        ImprimirCampoTexto("Fiscal de Consumidor Eletr\xF4nica", Campo::kFinalizar, " ", {});
        p.SetEmphasized(true);
        ImprimirCampoTexto("N\xE3o permite aproveitamento", Campo::kOmitirVazio, {}, {});
        ImprimirCampoTexto("de cr\xE9" "dito de ICMS", Campo::kFinalizar, " ", {});
        p.SetEmphasized(false);
    }
    p.SetJustification(0);
}

void DANFE::ImprimirContingencia() {
    // ImprimirAutorizacao calls this as well, so the guard sits here; an authorised note prints
    // nothing.
    if (!documento.protocolo.nProt.empty()) return;
    Printer::Driver& p = Impressora();
    // The block is printed with regiaoSuspensa set, and VerificarFimRegiao is called only after it
    // is cleared; ImprimirAmbiente and ImprimirNumeroSerie follow the same pattern.
    regiaoSuspensa = true;
    p.SelectFont(kFonteContingencia);
    p.DoubleWidth();
    ImprimirQuebrandoLinhas("EMITIDA EM CONTING\xCA" "NCIA\n");
    p.HalveWidth();
    p.SelectFont(fonte);
    p.SetEmphasized(true);
    ImprimirQuebrandoLinhas("Pendente de autoriza\xE7\xE3o\n");
    p.SetEmphasized(false);
    regiaoSuspensa = false;
    VerificarFimRegiao();
}

void DANFE::ImprimirConsultaChave() {
    const std::string& url =
        !documento.suplemento.urlChave.empty() ? documento.suplemento.urlChave : UrlConsultaNFCe();
    if (url.empty()) return;
    Printer::Driver& p = Impressora();
    p.SetJustification(1);
    ImprimirQuebrandoLinhas("Consulte pela Chave de Acesso em:");
    ImprimirCampo(url, Campo::kFinalizar | Campo::kOmitirVazio | Campo::kValorNovaLinhaSeCabe, " ", {});
    AvancarLinhaVazia();
    p.SetJustification(0);
}

void DANFE::ImprimirConsumidorEAutorizacao() {
    // omitirConsumidor drops the consumer block and its half-line, but never the authorisation
    // block.
    if (!omitirConsumidor) {
        ImprimirConsumidor(documento.dest);
        AvancarMeiaLinha();
    }
    ImprimirAutorizacao();
}

void DANFE::ImprimirAutorizacao() {
    ImprimirAmbiente(documento.tpAmb);
    ImprimirNumeroSerie();
    // A cancelled note stops after the environment and number lines, with no contingency notice
    // and no protocol.
    if (situacao == Situacao::kCancelado) return;
    // Without a protocol number, the contingency notice is printed again among the blocks beside
    // the QR code, between half-line feeds; ImprimirProtocolo then prints nothing.
    if (documento.protocolo.nProt.empty()) {
        AvancarMeiaLinha();
        ImprimirContingencia();
        AvancarMeiaLinha();
    }
    ImprimirProtocolo();
}

void DANFE::ImprimirAmbiente(int tpAmb) {
    // Only this environment prints the warning; any other tpAmb prints nothing.
    if (tpAmb != kAmbienteHomologacao) return;
    regiaoSuspensa = true;
    Impressora().SetEmphasized(true);
    ImprimirCampoTexto("EMITIDA EM AMBIENTE DE HOMOLOGA\xC7\xC3O", Campo::kOmitirVazio, {}, {});
    ImprimirCampoTexto("SEM VALOR FISCAL", Campo::kFinalizar | Campo::kValorNovaLinhaSeCabe, " - ", {});
    Impressora().SetEmphasized(false);
    AvancarLinhaVazia();
    regiaoSuspensa = false;
    VerificarFimRegiao();
}

void DANFE::ImprimirNumeroSerie() {
    const DadosNotaFiscalEletronica& h = documento.Cabecalho();
    regiaoSuspensa = true;
    ImprimirCampo(h.nCFe, Campo::kOmitirVazio, {}, "NFC-e n\xBA: ");
    ImprimirCampo(h.serie, Campo::kOmitirVazio | Campo::kFinalizar, " ", "S\xE9rie: ");
    ImprimirCampoFormatado(Data(h.dEmi), Campo::kOmitirVazio, {}, {});
    ImprimirCampoFormatado(Horario(h.hEmi), Campo::kOmitirVazio | Campo::kFinalizar, " ", {});
    AvancarLinhaVazia();
    regiaoSuspensa = false;
    VerificarFimRegiao();
}

void DANFE::ImprimirProtocolo() {
    const ProtocoloAutorizacao& protocolo = documento.protocolo;
    if (protocolo.nProt.empty()) return;
    ImprimirCampo(protocolo.nProt, Campo::kFinalizar | Campo::kOmitirVazio | Campo::kValorNovaLinha, {},
                  "Protocolo de autoriza\xE7\xE3o: ");
    AvancarMeiaLinha();
    // Built from the date and time cut from dhRecbto; when that text was too short to cut, the
    // fields keep their defaults, and those are what gets formatted.
    ImprimirCampo(Data(protocolo.dataRecebimento).Formatar() + " " +
                      Horario(protocolo.horaRecebimento).Formatar(),
                  Campo::kFinalizar | Campo::kValorNovaLinhaSeCabe, {}, "Data de autoriza\xE7\xE3o: ");
}

void DANFE::ImprimirInformacoesComplementares() {
    const std::string& infCpl = documento.infCpl;
    if (infCpl.empty()) return;
    Impressora().SetJustification(0);
    // Line breaks in infCpl are converted before printing, and the pending line is closed
    // afterwards.
    ImprimirTexto(ConverterQuebrasLinha(infCpl));
    FinalizarLinhaPendente();
    AvancarMeiaLinha();
}

}  // namespace Palvo::NFCe
