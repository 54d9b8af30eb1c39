// A fiscal printout on the recording driver, as the tests of the printed
// paper read it: the lines rebuilt from the driver's calls (Papel.hpp), and
// whether it ended with its cut; or the printout that failed, and whether
// anything of it reached the driver.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "korax/documents/printouts/DANFE.hpp"
#include "korax/documents/printouts/ImpressaoCFeCanc.hpp"
#include "korax/documents/printouts/ImpressaoCFeSaida.hpp"
#include "korax/printer/image/RasterImage.hpp"
#include "tests/korax/documents/Papel.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace impressao_teste {

enum class Documento { CFe, NFCe, CFeCancelamento };

struct Pedido {
    Documento documento = Documento::NFCe;
    std::string xml;
    int opcoes = 0;     // Opcao:: bits; the QR code always below the blocks
    int largura = 576;  // dots: 48 columns of 12 dots, 80 mm paper
    int larguraFonte = 12;  // dots a character
    int situacao = Palvo::NFCe::Situacao::kCompleto;
    Palvo::DocumentoFiscal::A2 valorPago;
    std::string logotipo;         // the header's logo file; none when empty
    int centralizarLogotipo = 0;  // 1: above the issuer's block, else beside it
};

struct Impressao {
    std::vector<std::string> linhas;
    std::size_t cortes = 0;
    bool cortouNoFim = false;  // the last call that prints is the cut
    // The raster the driver drew for each bar code, in order.
    std::vector<Palvo::Printer::RasterImage> codigosBarras;
    std::size_t imagens = 0;  // images the printout itself printed (logo, QR code)
};

// The raster of each PrintBarcode: the first PrintRasterImage inside it.
inline std::vector<Palvo::Printer::RasterImage> CodigosBarras(const test_support::RecordingDriver& d) {
    std::vector<Palvo::Printer::RasterImage> r;
    int dentro = -1;  // the depth of the bar code being drawn
    for (const auto& c : d.Calls()) {
        if (dentro >= 0 && c.depth <= dentro) dentro = -1;
        if (c.name == "PrintBarcode") {
            dentro = c.depth;
        } else if (dentro >= 0 && c.name == "PrintRasterImage" && c.args.size() >= 3) {
            const auto largura = static_cast<std::uint32_t>(c.args[1]), altura = static_cast<std::uint32_t>(c.args[2]);
            const std::uint32_t porLinha = (largura + 7) / 8;
            Palvo::Printer::RasterImage imagem(largura, altura);
            for (std::uint32_t y = 0; y < altura; ++y)
                for (std::uint32_t x = 0; x < largura; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * porLinha + x / 8;
                    if (i < c.bytes.size() && (static_cast<unsigned char>(c.bytes[i]) >> (7 - x % 8)) & 1)
                        imagem.SetDot(x, y);
                }
            r.push_back(imagem);
            dentro = -1;
        }
    }
    return r;
}

// Prints the request on the driver; exceptions pass to the caller, as to
// the print service.
inline void ImprimirEm(test_support::RecordingDriver& d, const Pedido& pedido) {
    using namespace Palvo::DocumentoFiscal;
    const ParametrosImpressao parametros(ParametrosCabecalho(pedido.logotipo, 24, 128, 0), "R$",
                                         pedido.opcoes | Opcao::kLeiautePadraoNFCe, 1, 1, 80, 0,
                                         pedido.centralizarLogotipo, 0, &d);
    if (pedido.documento == Documento::CFe) {
        Palvo::CFe::ImpressaoCFeSaida extrato(parametros);
        extrato.ImprimirXML(pedido.xml);
    } else if (pedido.documento == Documento::CFeCancelamento) {
        Palvo::CFe::ImpressaoCFeCanc extrato(parametros);
        extrato.ImprimirXML(pedido.xml);
    } else {
        Palvo::NFCe::ParametrosEmissaoDANFE emissao;
        emissao.csc = "CSC-DE-TESTE-0001";
        emissao.idCsc = "000001";
        emissao.situacao = pedido.situacao;
        emissao.valorPago = pedido.valorPago;
        Palvo::NFCe::DANFE danfe(parametros, emissao, {}, "");
        danfe.relogio = [] { return Misc::DataHora{2026, 12, 17, 9, 5, 7}; };
        danfe.ImprimirXML(pedido.xml);
    }
}

inline test_support::RecordingMetrics Metricas(const Pedido& pedido) {
    test_support::RecordingMetrics metricas;
    metricas.printableWidth = pedido.largura;
    metricas.fontWidth = pedido.larguraFonte;
    return metricas;
}

inline Impressao Lida(const test_support::RecordingDriver& d, int larguraFonte) {
    Impressao r;
    r.linhas = test_support::Imprimido(d, larguraFonte).Linhas();
    r.cortes = d.Count("Cut");
    r.codigosBarras = CodigosBarras(d);
    for (const auto& c : d.Calls())
        if (c.depth == 0 && c.name == "PrintRaster") ++r.imagens;
    for (auto c = d.Calls().rbegin(); c != d.Calls().rend(); ++c) {
        if (c->depth != 0) continue;
        if (c->name == "Cut") r.cortouNoFim = true;
        if (c->name == "Cut" || c->name == "PrintTextStream" || c->name == "PrintFormatted" ||
            c->name == "PrintRaster" || c->name == "FeedLines")
            break;
    }
    return r;
}

inline Impressao Imprimir(const Pedido& pedido) {
    test_support::RecordingDriver d(Metricas(pedido));
    ImprimirEm(d, pedido);
    return Lida(d, pedido.larguraFonte);
}

// A printout that may fail: its paper, or its error and whether the driver
// got any of it (text, a line feed, an image, a bar code, a cut).
struct Resultado {
    Impressao impressao;
    std::optional<std::string> erro;
    bool algoImpresso = false;
};

inline Resultado Tentar(const Pedido& pedido) {
    test_support::RecordingDriver d(Metricas(pedido));
    Resultado r;
    try {
        ImprimirEm(d, pedido);
    } catch (const std::exception& e) {
        r.erro = e.what();
    }
    r.impressao = Lida(d, pedido.larguraFonte);
    for (const auto& c : d.Calls())
        if (c.name == "PrintTextStream" || c.name == "PrintFormatted" || c.name == "PrintText" ||
            c.name == "PrintRasterImage" || c.name == "PrintBarcode" || c.name == "FeedLines" || c.name == "Cut" ||
            c.name == "WriteRaw")
            r.algoImpresso = true;
    return r;
}

}  // namespace impressao_teste
