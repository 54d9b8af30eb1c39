// The tag table of the markup, in the order the interpreter tries the tags.
//
// Each row: the content rules, the name, and the actions (opening, closing,
// content, number). Pair tags have an opening action; content tags act on
// their content at the closing tag.

#include <iostream>
#include <string>

#include "korax/base/DataHora.hpp"
#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/printer/QRCodeRaster.hpp"
#include "korax/printer/barcode/BarCodeGenerator.hpp"
#include "korax/services/CodigosRetorno.hpp"
#include "korax/services/Marcacao.hpp"

namespace PALVO_KORAX {

namespace {

using Palvo::Printer::Driver;

[[nodiscard]] Driver& Impressora(ContextoBiblioteca& c) REQUIRES(c.mutexApi)
{
    return *c.ImpressoraAtual();
}

// Bar-code systems of Driver::PrintBarcodeString.
namespace Sistema {
constexpr int UpcA = 0;
constexpr int Ean13 = 2;
constexpr int Ean8 = 3;
constexpr int Code39 = 4;
constexpr int Itf = 5;
constexpr int Codabar = 6;
constexpr int Code93 = 7;
constexpr int Code128 = 8;
}  // namespace Sistema

constexpr int CorteMarcacao = 9;

// The tag of each bar-code system, indexed by the system (UPC-E has none).
constexpr std::array<const char*, Palvo::Printer::kBarCodeSystems> TagDoSistema{
    "upc-a", "", "ean13", "ean8", "code39", "i2of5", "codabar", "code93", "code128",
};

[[nodiscard]] std::string Marca(std::string_view nome)
{
    return "<" + std::string(nome) + ">";
}

// A symbol too wide for the paper (which the printer would drop) is refused
// like a content that breaks a tag's rules: nothing is printed, and the
// call fails. Data the symbology refuses is left to the printer, which
// prints nothing and records it.
template <int sistema>
void CodigoBarras(ContextoBiblioteca& c, const std::string& conteudo) REQUIRES(c.mutexApi)
{
    Driver& impressora = Impressora(c);
    if (impressora.CheckBarcode(sistema, conteudo.data(), static_cast<int>(conteudo.size())) ==
        Palvo::Printer::BarCodeCheck::kTooWide) {
        std::cerr << "Erro tag '<" << TagDoSistema[sistema] << ">': O código de barras excede a largura do papel."
                  << std::endl;
        c.descartes.Registrar(Misc::Descarte::CodigoBarrasMaisLargoQueOPapel, Marca(TagDoSistema[sistema]));
        return;
    }
    impressora.PrintBarcodeString(sistema, conteudo);
    c.larguraPendente = 0;
}

void Intercalado2de5(ContextoBiblioteca& c, const std::string& conteudo) REQUIRES(c.mutexApi)
{
    if (conteudo.size() % 2 != 0) {
        std::cerr << "Erro tag '<i2of5>': Requer número par de dígitos." << std::endl;
        c.descartes.Registrar(Misc::Descarte::CodigoBarrasDigitosImpares);
        return;
    }
    CodigoBarras<Sistema::Itf>(c, conteudo);
}

// Data that no QR code holds is refused like a content that breaks a
// tag's rules: nothing is printed, not even the feeds around a symbol.
void CodigoQR(ContextoBiblioteca& c, const std::string& conteudo) REQUIRES(c.mutexApi)
{
    Palvo::Printer::QRCodeSettings qr = Impressora(c).GetQRCodeSettings();
    qr.data = conteudo;
    if (Palvo::Printer::QRCodeToRaster(qr).IsEmpty()) {
        std::cerr << "Erro tag '<qrcode>': Os dados excedem a capacidade do QR Code." << std::endl;
        c.descartes.Registrar(Misc::Descarte::QRCodeAlemDaCapacidade, "<qrcode>");
        return;
    }
    Impressora(c).StoreQRData(conteudo);
    Impressora(c).PrintStoredQRCode();
    c.larguraPendente = 0;
}

void Alinhar(ContextoBiblioteca& c, int justificacao) REQUIRES(c.mutexApi)
{
    (void)c.FinalizarLinhaMarcacao();  // result dropped: with or without a line, the alignment starts the next
    Impressora(c).SetJustification(justificacao);
}

// One line feed: the line in progress, or an empty one.
void AvancarLinha(ContextoBiblioteca& c) REQUIRES(c.mutexApi)
{
    if (c.saidaFiscal == nullptr || !c.FinalizarLinhaMarcacao())
        Impressora(c).FeedLines(1);
    c.larguraPendente = 0;
}

// n line feeds, the first ending the line in progress.
void AvancarLinhas(ContextoBiblioteca& c, int n) REQUIRES(c.mutexApi)
{
    const bool emCurso = c.saidaFiscal != nullptr && c.FinalizarLinhaMarcacao();
    const unsigned linhas = static_cast<unsigned>(n) - (emCurso ? 1u : 0u);
    if (linhas > 0)
        Impressora(c).FeedLines(linhas);
    c.larguraPendente = 0;
}

void ImprimirTexto(ContextoBiblioteca& c, const std::string& texto) REQUIRES(c.mutexApi)
{
    c.ImprimirTextoQuebrado(texto.data(), static_cast<unsigned>(texto.size()));
}

constexpr RegrasTag Livre{};
constexpr RegrasTag Bruto{.bruto = true};

[[nodiscard]] constexpr RegrasTag Bytes(unsigned minimo, unsigned maximo)
{
    return {.tamanhoMinimo = minimo, .tamanhoMaximo = maximo};
}

[[nodiscard]] constexpr RegrasTag Digitos(unsigned minimo, unsigned maximo)
{
    return {.numerico = 1,
            .tamanhoMinimo = minimo,
            .tamanhoMaximo = maximo,
            .valorMinimo = 0,
            .valorMaximo = RegrasTag::SemMaximo};
}

[[nodiscard]] constexpr RegrasTag Numero(unsigned minimo, unsigned maximo)
{
    return {.numerico = 1, .tamanhoMinimo = 1, .valorMinimo = minimo, .valorMaximo = maximo};
}

// A row whose tag may act inside a fiscal document's text.
[[nodiscard]] constexpr DescritorTag Formata(DescritorTag tag)
{
    tag.formatacao = true;
    return tag;
}

using C = ContextoBiblioteca;
using T = const std::string&;

// Every action runs inside the interpreter, under the API mutex of the
// context it is given (which the table's function pointers cannot say).
#define COM_SESSAO REQUIRES(c.mutexApi)

constexpr std::array<DescritorTag, QuantidadeTags> Tabela{{
    // Formata(...): the row's tag also acts inside a fiscal document's text.
    // 1-9: pair tags
    Formata({Livre, "b", [](C& c) COM_SESSAO { Impressora(c).SetEmphasized(true); },
             [](C& c) COM_SESSAO { Impressora(c).SetEmphasized(false); }}),
    Formata({Livre, "c", [](C& c) COM_SESSAO { Impressora(c).SelectFont(c.fonteTagCondensada); },
             [](C& c) COM_SESSAO { Impressora(c).SelectFont(c.fonteTagNormal); }}),
    Formata({Livre, "s", [](C& c) COM_SESSAO { Impressora(c).SetUnderline(true); },
             [](C& c) COM_SESSAO { Impressora(c).SetUnderline(false); }}),
    Formata({Livre, "e", [](C& c) COM_SESSAO { Impressora(c).DoubleWidth(); },
             [](C& c) COM_SESSAO { Impressora(c).HalveWidth(); }}),
    Formata({Livre, "da", [](C& c) COM_SESSAO { Impressora(c).DoubleHeight(); },
             [](C& c) COM_SESSAO { Impressora(c).HalveHeight(); }}),
    Formata({Livre, "xl", [](C& c) COM_SESSAO { Impressora(c).SetCharacterSize(1, 1); },
             [](C& c) COM_SESSAO { Impressora(c).SetCharacterSize(0, 0); }}),
    Formata({Livre, "n",
     [](C& c) COM_SESSAO {
         Impressora(c).SelectFont(c.configuracao.perfilAtivo.fontePadrao - 8);
         Impressora(c).SetCharacterSize(0, 0);
     }}),
    Formata({Livre, "ad", [](C& c) COM_SESSAO { Alinhar(c, 2); }, [](C& c) COM_SESSAO { Alinhar(c, 0); }}),
    Formata({Livre, "ce", [](C& c) COM_SESSAO { Alinhar(c, 1); }, [](C& c) COM_SESSAO { Alinhar(c, 0); }}),
    // 10: opening only
    Formata({Livre, "l", AvancarLinha}),
    // 11-17: content tags
    {.regras = Livre, .nome = "gui", .aoTexto = [](C& c, T) COM_SESSAO {
         Impressora(c).Cut(CorteMarcacao);
         c.larguraPendente = 0;
     }},
    {.regras = Livre, .nome = "ibmp", .aoTexto = [](C& c, T caminho) COM_SESSAO {
         EntradaLog semRegistro(nullptr, NivelLog::Rastro);
         if (c.ImprimirArquivoImagem(caminho.c_str(), semRegistro) != ResultadoInterno::Sucesso)
             c.descartes.Registrar(Misc::Descarte::ImagemMarcacaoIlegivel, caminho);
     }},
    Formata({.regras = Livre, .nome = "tb", .aoTexto = [](C& c, T conteudo) COM_SESSAO { c.AcaoTabulacao(conteudo); }}),
    Formata({.regras = Livre, .nome = "mg", .aoTexto = [](C&, T) {}}),
    {.regras = Livre, .nome = "dt", .aoTexto = [](C& c, T) COM_SESSAO {
         ImprimirTexto(c, Misc::DataHora::Agora().TextoData());
     }},
    {.regras = Livre, .nome = "hr", .aoTexto = [](C& c, T) COM_SESSAO {
         ImprimirTexto(c, Misc::DataHora::Agora().TextoHorario());
     }},
    Formata({.regras = Livre, .nome = "ln", .aoTexto = [](C& c, T) COM_SESSAO { c.AcaoLinhaHorizontal(); }}),
    // 18-27: bar codes, PDF417, QR code
    {.regras = Digitos(11, 12), .nome = "upc-a", .aoTexto = CodigoBarras<Sistema::UpcA>},
    {.regras = Digitos(7, 8), .nome = "ean8", .aoTexto = CodigoBarras<Sistema::Ean8>},
    {.regras = Digitos(12, 13), .nome = "ean13", .aoTexto = CodigoBarras<Sistema::Ean13>},
    {.regras = Bytes(1, 64), .nome = "code39", .aoTexto = CodigoBarras<Sistema::Code39>},
    {.regras = Bytes(1, 64), .nome = "code93", .aoTexto = CodigoBarras<Sistema::Code93>},
    {.regras = Bytes(1, 0), .nome = "codabar", .aoTexto = CodigoBarras<Sistema::Codabar>},
    {.regras = Bytes(1, 64), .nome = "code128", .aoTexto = CodigoBarras<Sistema::Code128>},
    {.regras = Bytes(1, 0), .nome = "pdf", .aoTexto = [](C& c, T conteudo) COM_SESSAO { c.AcaoPDF417(conteudo); }},
    {.regras = Digitos(1, 0), .nome = "i2of5", .aoTexto = Intercalado2de5},
    {.regras = Bytes(1, 0), .nome = "qrcode", .aoTexto = CodigoQR},
    // 28: repeated character
    Formata({.regras = Bytes(1, 1), .nome = "tc",
             .aoTexto = [](C& c, T conteudo) COM_SESSAO { c.AcaoRepetirCaractere(conteudo); }}),
    // 29: the raw tag
    {.regras = Bruto, .nome = "cabecalho", .aoTexto = [](C& c, T conteudo) COM_SESSAO {
         c.ImprimirCabecalho(conteudo.empty() ? nullptr : conteudo.c_str());
     }},
    // 30-34: number tags
    Formata({.regras = Numero(0, 255), .nome = "cespl", .aoNumero = [](C& c, int valor) COM_SESSAO {
         Impressora(c).SetLineSpacing(static_cast<unsigned>(valor / 2));
     }}),
    Formata({.regras = Numero(1, 255), .nome = "sl", .aoNumero = AvancarLinhas}),
    Formata({.regras = Numero(1, 255), .nome = "sp", .aoNumero = [](C& c, int valor) COM_SESSAO {
         c.ImprimirTextoMarcacao(std::string(static_cast<std::size_t>(valor), ' '));
     }}),
    {.regras = Numero(1, 255), .nome = "altbarras", .aoNumero = [](C& c, int valor) COM_SESSAO {
         Impressora(c).SetBarcodeHeight(static_cast<unsigned>(valor));
     }},
    {.regras = Numero(1, 6), .nome = "largbarras", .aoNumero = [](C& c, int valor) COM_SESSAO {
         Impressora(c).SetBarcodeWidth(static_cast<unsigned>(valor));
     }},
}};

#undef COM_SESSAO

}  // namespace

const std::array<DescritorTag, QuantidadeTags>& TabelaTags()
{
    return Tabela;
}

}  // namespace PALVO_KORAX
