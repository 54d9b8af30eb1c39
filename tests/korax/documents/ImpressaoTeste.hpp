// A fiscal printout on the recording driver, as the tests of the printed
// paper read it: the lines rebuilt from the driver's calls (Papel.hpp), and
// whether it ended with its cut.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korax/documents/printouts/DANFE.hpp"
#include "korax/documents/printouts/ImpressaoCFeSaida.hpp"
#include "korax/printer/image/RasterImage.hpp"
#include "tests/korax/documents/Papel.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace impressao_teste {

enum class Documento { CFe, NFCe };

struct Pedido {
    Documento documento = Documento::NFCe;
    std::string xml;
    int opcoes = 0;     // Opcao:: bits; the QR code always below the blocks
    int largura = 576;  // dots: 48 columns of 12 dots, 80 mm paper
    int larguraFonte = 12;  // dots a character
    int situacao = Palvo::NFCe::Situacao::kCompleto;
    Palvo::DocumentoFiscal::A2 valorPago;
};

struct Impressao {
    std::vector<std::string> linhas;
    std::size_t cortes = 0;
    bool cortouNoFim = false;  // the last call that prints is the cut
    // The raster the driver drew for each bar code, in order.
    std::vector<Palvo::Printer::RasterImage> codigosBarras;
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

// Prints the request; exceptions pass to the caller, as to the print service.
inline Impressao Imprimir(const Pedido& pedido) {
    using namespace Palvo::DocumentoFiscal;
    test_support::RecordingMetrics metricas;
    metricas.printableWidth = pedido.largura;
    metricas.fontWidth = pedido.larguraFonte;
    test_support::RecordingDriver d(metricas);
    const ParametrosImpressao parametros(ParametrosCabecalho("", 24, 128, 0), "R$",
                                         pedido.opcoes | Opcao::kLeiautePadraoNFCe, 1, 1, 80, 0, 0, 0, &d);
    if (pedido.documento == Documento::CFe) {
        Palvo::CFe::ImpressaoCFeSaida extrato(parametros);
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
    Impressao r;
    r.linhas = test_support::Imprimido(d, metricas.fontWidth).Linhas();
    r.cortes = d.Count("Cut");
    r.codigosBarras = CodigosBarras(d);
    for (auto c = d.Calls().rbegin(); c != d.Calls().rend(); ++c) {
        if (c->depth != 0) continue;
        if (c->name == "Cut") r.cortouNoFim = true;
        if (c->name == "Cut" || c->name == "PrintTextStream" || c->name == "PrintFormatted" ||
            c->name == "PrintRaster" || c->name == "FeedLines")
            break;
    }
    return r;
}

}  // namespace impressao_teste
