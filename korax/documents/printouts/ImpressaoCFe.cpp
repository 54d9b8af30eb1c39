/*
 * Prints the sections that the CF-e SAT sale and cancellation extracts share, reading every header
 * field through Cabecalho, which points at an empty header until the derived class calls
 * UsarCabecalho. The QR text joins five fields with "|": the key without its three-character
 * prefix, date and time run together, the total from the derived class's ValorTotal, the
 * consumer's document and the header's signature. VerificarChaveEQRCode runs the same key and
 * raster checks that ImprimirChaveAcesso and ImprimirQRCode repeat while printing, so a caller
 * that verifies first gets ConteudoNaoImpresso before any paper is used.
 */
#include "korax/documents/printouts/ImpressaoCFe.hpp"

#include "korax/base/Texto.hpp"
#include "korax/documents/format/DadoFormatado.hpp"
#include "korax/documents/format/FluxoImpressora.hpp"
#include "korax/documents/leitura/Conversoes.hpp"
#include "korax/documents/model/ConteudoNaoImpresso.hpp"
#include "korax/printer/Driver.hpp"
#include "korax/printer/QRCodeRaster.hpp"

namespace Palvo::CFe {

using namespace DocumentoFiscal;
using Printer::operator<<;

namespace {
constexpr std::size_t kTamanhoChave = 47;
constexpr std::size_t kTamanhoPrefixo = 3;
constexpr int kAmbienteTeste = 2;
constexpr int kObservacoesFisco = DadosDocumentoFiscalEletronico::MaximoObservacoesFisco;
}  // namespace

// Drops the first three characters, so "CFe123" gives "123"; a text of three characters or fewer
// gives an empty string, not an exception.
std::string ImpressaoCFe::SemPrefixo(const std::string& chave) {
    return chave.size() > kTamanhoPrefixo ? chave.substr(kTamanhoPrefixo) : std::string();
}

// A key of exactly three characters is not treated as missing, but its prefix-stripped form is
// empty.
bool ImpressaoCFe::SemChave(const std::string& chave) { return chave.size() < kTamanhoPrefixo; }

std::string ImpressaoCFe::DocumentoConsumidor() {
    // CNPJ wins when both are set; with neither, the consumer field of the QR text is empty
    // between its separators.
    return !Cabecalho().dest.CNPJ.empty() ? Cabecalho().dest.CNPJ : Cabecalho().dest.CPF;
}

bool ImpressaoCFe::AmbienteTeste() { return Cabecalho().tpAmb == kAmbienteTeste; }

// In the test environment the printed number is six zeros, whatever nCFe holds.
std::string ImpressaoCFe::NumeroExtrato() { return AmbienteTeste() ? "000000" : Cabecalho().nCFe; }

std::string ImpressaoCFe::TextoQRCode() {
    const DadosCupomFiscalEletronico& h = Cabecalho();
    // With an Id of "CFe" and 44 characters, the text starts with those 44; date and time are
    // joined with no separator.
    if (SemChave(h.Id)) return {};
    return SemPrefixo(h.Id) + "|" + h.dEmi + h.hEmi + "|" + ValorTotal().Texto() + "|" +
           DocumentoConsumidor() + "|" + h.assinaturaQRCODE;
}

namespace {

// Always throws; the message shows the key with control bytes removed.
void ChaveInvalida(const std::string& chave) {
    throw ConteudoNaoImpresso("A chave de acesso do documento (" + Leitura::SemBytesControle(chave) +
                              ") n\xE3o tem 47 caracteres (CFe e 44).\n");
}

}  // namespace

void ImpressaoCFe::ImprimirChaveAcesso(const std::string& chave) {
    if (chave.size() != kTamanhoChave) ChaveInvalida(chave);
    const std::string semPrefixo = chave.substr(kTamanhoPrefixo);
    ImpressaoDocumento::ImprimirChaveAcesso(semPrefixo);
    ImprimirCodigoBarras(semPrefixo);
}

void ImpressaoCFe::VerificarChaveEQRCode(const std::string& chave, const std::string& textoQRCode) {
    if (chave.size() != kTamanhoChave) ChaveInvalida(chave);
    (void)SimbolosCodigoBarras(chave.substr(kTamanhoPrefixo));  // result dropped: throws where it cannot print
    // Uses the same RasterQRCode as ImprimirQRCode, so a text accepted here yields the same raster
    // when printed.
    if (RasterQRCode(textoQRCode).IsEmpty())
        throw ConteudoNaoImpresso("O QR Code do documento n\xE3o p\xF4" "de ser gerado no tamanho do extrato.\n");
}

void ImpressaoCFe::ImprimirTituloExtrato() {
    Printer::Driver& p = Impressora();
    // The title is bold only when it shares the body font, so it still stands out when no separate
    // title font is set.
    const bool negrito = fonteTitulo == fonte;
    p.SelectFont(fonteTitulo);
    p.SetJustification(1);
    p.SetEmphasized(negrito);
    p << "Extrato N\xBA: " << NumeroExtrato() << '\n';
    ImprimirCampo(titulo, Campo::kOmitirVazio, {}, {});
    ImprimirCampo(subtitulo, Campo::kFinalizar, " - ", {});
    p.SetEmphasized(false);
    // Justification and font are restored so the next section starts left-aligned in the body
    // font.
    p.SetJustification(0);
    p.SelectFont(fonte);
}

void ImpressaoCFe::ImprimirTeste() {
    if (!AmbienteTeste()) return;
    Printer::Driver& p = Impressora();
    AvancarMeiaLinha();
    p.SetJustification(1);
    p.DoubleWidth();
    p.SetEmphasized(true);
    p << "= TESTE =" << '\n';
    p.SetEmphasized(false);
    p.HalveWidth();
    const int largura = p.GetFontWidth();
    // Fills the paper width with '>': 576 dots at a 12-dot font gives 48 characters; a zero font
    // width gives lines holding only the newline instead of dividing by zero.
    const int n = largura > 0 ? p.dotsPerLine / largura : 0;
    const std::string linha = std::string(n > 0 ? static_cast<std::size_t>(n) : 0u, '>') + "\n";
    for (int i = 0; i < 3; ++i) p << linha;
}

void ImpressaoCFe::ImprimirConsumidorCFe(const Destinatario& consumidor) {
    // The whole block, separator included, is left out when CPF, CNPJ and name are all empty.
    if (consumidor.CPF.empty() && consumidor.CNPJ.empty() && consumidor.xNome.empty()) return;
    Impressora().SetJustification(0);
    const int f = Campo::kOmitirVazio | Campo::kFinalizar;
    if (!consumidor.CPF.empty())
        ImprimirCampoFormatado(CPF(consumidor.CPF), f, {}, "CPF/CNPJ: ");
    else
        ImprimirCampoFormatado(CNPJ(consumidor.CNPJ), f, {}, "CPF/CNPJ: ");
    ImprimirCampo(consumidor.xNome, f, {}, "Raz\xE3o Social/Nome: ");
    ImprimirSeparador();
}

void ImpressaoCFe::ImprimirObservacoesFisco() {
    bool primeira = true;
    for (int i = 0; i < kObservacoesFisco; ++i) {
        const ObservacaoFisco& o = Cabecalho().obsFisco[static_cast<std::size_t>(i)];
        // Entries named "xCampo1" or texted "xTexto1", and those whose text is blank after
        // trimming, are skipped.
        if (o.xCampo == "xCampo1" || o.xTexto == "xTexto1" || Misc::Aparar(o.xTexto).empty()) continue;
        // The half-line space comes only before the first observation printed.
        if (primeira) AvancarMeiaLinha();
        primeira = false;
        ImprimirCampo(o.xCampo, Campo::kOmitirVazio, {}, {});
        ImprimirCampo(o.xTexto, Campo::kOmitirVazio | Campo::kFinalizar, " ", {});
    }
}

void ImpressaoCFe::ImprimirNumeroSerieSAT() {
    if (Cabecalho().nserieSAT.empty()) return;
    Printer::Driver& p = Impressora();
    p.SetJustification(1);
    p << "SAT N\xBA: ";
    p.SetEmphasized(true);
    p << SAT::NumeroSerie(Cabecalho().nserieSAT) << '\n';
    p.SetEmphasized(false);
}

void ImpressaoCFe::ImprimirDataHora(const std::string& data, const std::string& hora) {
    if (data.empty() || hora.empty()) return;
    Impressora() << Data(data) << ' ' << Horario(hora) << '\n';
}

Printer::RasterImage ImpressaoCFe::RasterQRCode(const std::string& texto) {
    const Printer::Driver& p = Impressora();
    Printer::RasterImage r = Printer::QRCodeToRaster({1, texto, 1, 0});
    // 40 mm in dots from the dots-per-inch resolution: at 203 dpi, 203 × 40 / 25.4 = 319.68,
    // truncated to 319.
    const unsigned quarentaMm = static_cast<unsigned>(p.verticalResolution * 40 / 25.4);
    const int largura = p.GetPrintableWidth();
    // A printable width of zero or less makes the side 0, so any non-empty raster is rejected
    // below.
    const unsigned lado = std::min(largura > 0 ? static_cast<unsigned>(largura) : 0u, quarentaMm);
    // A raster already wider than the side would lose modules when scaled down, so it is refused
    // rather than shrunk.
    if (r.IsEmpty() || r.width > lado) return {};
    r.Scale(lado, lado);
    return r;
}

void ImpressaoCFe::ImprimirQRCode(const std::string& texto) {
    Printer::Driver& p = Impressora();
    const Printer::RasterImage r = RasterQRCode(texto);
    if (r.IsEmpty())
        throw ConteudoNaoImpresso("O QR Code do documento n\xE3o p\xF4" "de ser gerado no tamanho do extrato.\n");
    // A 5 mm margin above and below the symbol, 39 dots at 203 dpi.
    const unsigned d = static_cast<unsigned>(p.verticalResolution * 5 / 25.4);
    p.FeedDots(d);
    p.PrintRaster(0, r, 1);
    p.FeedDots(d);
}

void ImpressaoCFe::ImprimirTextoConsulta() {
    ImprimirQuebrandoLinhas("Consulte o QR Code pelo aplicativo ");
    // The application name is quoted and followed by a comma, and moves to a new line whole when
    // it does not fit.
    ImprimirCampo("\"" + NomeAplicativoConsulta() + "\",", Campo::kValorNovaLinha, " ", {});
    ImprimirQuebrandoLinhas(" dispon\xEDvel na AppStore (Apple) e PlayStore (Android)\n");
}

}  // namespace Palvo::CFe
