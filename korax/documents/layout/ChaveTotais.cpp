// The access key in groups of four digits with its CODE128 bar code, and
// the total and change lines.
#include <string>
#include <vector>

#include "korax/documents/format/FluxoImpressora.hpp"
#include "korax/documents/layout/ImpressaoDocumento.hpp"
#include "korax/printer/Driver.hpp"
#include "korax/printer/barcode/StandardBarCodePrinter.hpp"

namespace Palvo::DocumentoFiscal {

using Printer::operator<<;

namespace {

constexpr int kSistemaCode128 = 8;
// Start character of CODE128 code set C: digit pairs.
constexpr char kInicioCodigoC = 105;
constexpr std::size_t kMaximoPares = 247;
// Below this printable width the key's bar code is split in two symbols.
constexpr int kLarguraUmSimbolo = 512;

std::string Juntar(const std::vector<std::string>& grupos, std::size_t de, std::size_t ate) {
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

void ImpressaoDocumento::ImprimirCodigoBarras(const std::string& digitos) {
    Printer::Driver& p = Impressora();
    std::vector<char> pares;
    for (std::size_t i = 0; i + 1 < digitos.size() && pares.size() < kMaximoPares; i += 2)
        pares.push_back(static_cast<char>((digitos[i] - '0') * 10 + (digitos[i + 1] - '0')));

    const int resolucao = p.verticalResolution;
    const unsigned h = static_cast<unsigned>(resolucao * 6 / 25.4);
    const unsigned f = static_cast<unsigned>(resolucao * 1.5 / 25.4);
    auto avancar = [&] {
        p.FeedDots(f);
        alturaUsada += f;
        VerificarFimRegiao();
    };
    auto simbolo = [&](std::size_t de, std::size_t ate) {
        std::vector<char> dados{kInicioCodigoC};
        dados.insert(dados.end(), pares.begin() + static_cast<std::ptrdiff_t>(de),
                     pares.begin() + static_cast<std::ptrdiff_t>(ate));
        Printer::BarcodeRequest pedido;
        pedido.system = kSistemaCode128;
        pedido.data = dados.data();
        pedido.length = static_cast<int>(dados.size());
        pedido.justification = 1;
        pedido.moduleWidth = 2;
        pedido.height = static_cast<int>(h);
        p.PrintBarcodeWithSettings(pedido);
    };

    avancar();
    if (p.GetPrintableWidth() < kLarguraUmSimbolo) {
        const std::size_t metade = pares.size() / 2;
        simbolo(0, metade);
        avancar();
        simbolo(metade, 2 * metade);
    } else if (modeloPadrao == 1) {
        simbolo(0, pares.size());
    } else {
        std::vector<char> dados{kInicioCodigoC};
        dados.insert(dados.end(), pares.begin(), pares.end());
        Printer::BarCodePrintSettings ajustes{2, static_cast<std::uint16_t>(h), 1, 0, 0, 0};
        Printer::StandardBarCodePrinter impressor(p);
        impressor.Generate(kSistemaCode128, &ajustes, dados.data(),
                           static_cast<unsigned>(dados.size()));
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
