// A fiscal printout on the recording driver, as the tests of the printed
// paper read it: the lines rebuilt from the driver's calls (Papel.hpp), and
// whether it ended with its cut.
#pragma once

#include <string>
#include <vector>

#include "korax/documents/printouts/DANFE.hpp"
#include "korax/documents/printouts/ImpressaoCFeSaida.hpp"
#include "tests/korax/documents/Papel.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace impressao_teste {

enum class Documento { CFe, NFCe };

struct Pedido {
    Documento documento = Documento::NFCe;
    std::string xml;
    int opcoes = 0;     // Opcao:: bits; the QR code always below the blocks
    int largura = 576;  // dots: 48 columns of 12 dots, 80 mm paper
    int situacao = Palvo::NFCe::Situacao::kCompleto;
    Palvo::DocumentoFiscal::A2 valorPago;
};

struct Impressao {
    std::vector<std::string> linhas;
    std::size_t cortes = 0;
    bool cortouNoFim = false;  // the last call that prints is the cut
};

// Prints the request; exceptions pass to the caller, as to the print service.
inline Impressao Imprimir(const Pedido& pedido) {
    using namespace Palvo::DocumentoFiscal;
    test_support::RecordingMetrics metricas;
    metricas.printableWidth = pedido.largura;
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
