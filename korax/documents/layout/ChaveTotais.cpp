// The access key in groups of four characters with its CODE128 bar code,
// and the total and change lines.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "korax/documents/format/FluxoImpressora.hpp"
#include "korax/documents/layout/ImpressaoDocumento.hpp"
#include "korax/documents/leitura/Conversoes.hpp"
#include "korax/documents/model/ConteudoNaoImpresso.hpp"
#include "korax/printer/Driver.hpp"
#include "korax/printer/barcode/Code128Text.hpp"
#include "korax/printer/barcode/StandardBarCodePrinter.hpp"

namespace Palvo::DocumentoFiscal {

using Printer::operator<<;

namespace {

constexpr int kSistemaCode128 = 8;
// Below this printable width the key's bar code is split in two symbols.
constexpr int kLarguraUmSimbolo = 512;
// A key that holds letters takes more room (one value a letter, not one a
// pair of digits): it is split into more symbols, as many as it needs up
// to this many, before the call fails.
constexpr std::size_t kMaximoSimbolos = 4;
constexpr int kModulo = 2;
// Modules of a Code 128 value (the check value too) and of the stop pattern.
constexpr std::size_t kModulosValor = 11, kModulosParada = 13;

[[nodiscard]] std::string Juntar(const std::vector<std::string>& grupos, std::size_t de, std::size_t ate) {
    std::string texto;
    for (std::size_t i = de; i < ate; ++i) {
        if (i > de) texto += ' ';
        texto += grupos[i];
    }
    return texto;
}

}  // namespace

void ImpressaoDocumento::ImprimirChaveAcesso(const std::string& chave) {
    Printer::Driver& p = Impressora();
    p.SetJustification(1);
    std::vector<std::string> grupos;
    for (std::size_t i = 0; i + 4 <= chave.size(); i += 4) grupos.push_back(chave.substr(i, 4));
    const std::string agrupado = Juntar(grupos, 0, grupos.size());
    const int larguraFonte = p.GetFontWidth();
    const std::size_t caracteres =
        larguraFonte > 0 && p.dotsPerLine > 0 ? static_cast<std::size_t>(p.dotsPerLine / larguraFonte)
                                              : agrupado.size();
    if (agrupado.size() > caracteres) {
        const std::size_t metade = grupos.size() / 2;
        ImprimirCampo(Juntar(grupos, 0, metade), Campo::kOmitirVazio, {}, {});
        ImprimirCampo(Juntar(grupos, metade, grupos.size()), Campo::kFinalizar, {}, {});
    } else {
        ImprimirCampo(agrupado, Campo::kFinalizar, {}, {});
    }
    p.SetJustification(0);
}

unsigned ImpressaoDocumento::AlturaCodigoBarras() const {
    return static_cast<unsigned>(Impressora().verticalResolution * 6 / 25.4);
}

bool ImpressaoDocumento::CodigoBarrasNoGerador(std::size_t simbolos) const {
    return simbolos == 1 && modeloPadrao == 0 && Impressora().GetPrintableWidth() >= kLarguraUmSimbolo;
}

std::vector<std::string> ImpressaoDocumento::SimbolosCodigoBarras(const std::string& chave) {
    Printer::Driver& p = Impressora();
    const unsigned h = AlturaCodigoBarras();
    p.SetBarcodeHeight(h);
    p.SetBarcodeWidth(kModulo);
    const Printer::BarCodePrintSettings ajustes{kModulo, static_cast<std::uint16_t>(h), 1, 0, 0, 0};
    const std::size_t minimo = p.GetPrintableWidth() < kLarguraUmSimbolo ? 2 : 1;
    const bool soDigitos = std::all_of(chave.begin(), chave.end(), [](char c) { return c >= '0' && c <= '9'; });
    for (std::size_t k = minimo; k <= kMaximoSimbolos && k <= chave.size(); ++k) {
        std::vector<std::string> simbolos;
        bool cabem = true;
        for (std::size_t i = 0; i < k && cabem; ++i) {
            // Parts of (nearly) equal length: the halves of a key of digits
            // are its halves of digit pairs.
            const std::size_t de = chave.size() * i / k, ate = chave.size() * (i + 1) / k;
            const std::optional<std::string> valores = Printer::Code128Values(chave.substr(de, ate - de));
            if (!valores)
                throw ConteudoNaoImpresso("A chave de acesso " + Leitura::SemBytesControle(chave) +
                                          " tem caracteres que o c\xF3" "digo de barras n\xE3o codifica.\n");
            const char* dados = valores->data();
            const auto tamanho = static_cast<unsigned>(valores->size());
            Printer::BarCodeCheck resultado;
            if (CodigoBarrasNoGerador(k)) {
                Printer::StandardBarCodePrinter gerador(p);
                resultado = gerador.Check(kSistemaCode128, &ajustes, dados, tamanho);
            } else {
                resultado = p.CheckBarcode(kSistemaCode128, dados, static_cast<int>(tamanho));
            }
            // A key of digits may be squeezed to the paper as the printer
            // does it (its 554 dots onto 512 keep every bar readable); one
            // with letters takes more values, and squeezed that far its bars
            // grow too uneven for some readers: it is split instead.
            const std::size_t modulos = (valores->size() + 1) * kModulosValor + kModulosParada;
            cabem = resultado == Printer::BarCodeCheck::kPrints &&
                    (soDigitos || modulos * kModulo <= static_cast<std::size_t>(std::max(LarguraUtil(), 0)));
            simbolos.push_back(*valores);
        }
        if (cabem) return simbolos;
    }
    throw ConteudoNaoImpresso("O c\xF3" "digo de barras da chave de acesso " + Leitura::SemBytesControle(chave) +
                              " n\xE3o cabe no papel.\n");
}

void ImpressaoDocumento::ImprimirCodigoBarras(const std::string& chave) {
    Printer::Driver& p = Impressora();
    const std::vector<std::string> simbolos = SimbolosCodigoBarras(chave);
    const unsigned h = AlturaCodigoBarras();
    const unsigned f = static_cast<unsigned>(p.verticalResolution * 1.5 / 25.4);
    for (const std::string& valores : simbolos) {
        p.FeedDots(f);
        alturaUsada += f;
        VerificarFimRegiao();
        if (CodigoBarrasNoGerador(simbolos.size())) {
            const Printer::BarCodePrintSettings ajustes{kModulo, static_cast<std::uint16_t>(h), 1, 0, 0, 0};
            Printer::StandardBarCodePrinter gerador(p);
            // Checked to print just above; a refusal now would be a fault
            // of the printer, and is reported as one.
            if (!gerador.Generate(kSistemaCode128, &ajustes, valores.data(), static_cast<unsigned>(valores.size())))
                throw ConteudoNaoImpresso("O c\xF3" "digo de barras da chave de acesso n\xE3o foi impresso.\n");
            continue;
        }
        Printer::BarcodeRequest pedido;
        pedido.system = kSistemaCode128;
        pedido.data = valores.data();
        pedido.length = static_cast<int>(valores.size());
        pedido.justification = 1;
        pedido.moduleWidth = kModulo;
        pedido.height = static_cast<int>(h);
        p.PrintBarcodeWithSettings(pedido);
    }
}

void ImpressaoDocumento::ImprimirTotal() {
    Printer::Driver& p = Impressora();
    p.DoubleWidth();
    p << "Total " << simboloMoeda;
    p.HalveWidth();
    p.SetEmphasized(true);
    ImprimirValorDireita(ValorTotal().TextoMonetario());
    p.SetEmphasized(false);
}

void ImpressaoDocumento::ImprimirTroco(A2 valor) {
    if (valor.valor == 0) return;
    ImprimirRotuloValor(std::string("Troco ") + simboloMoeda, valor.TextoMonetario());
}

}  // namespace Palvo::DocumentoFiscal
