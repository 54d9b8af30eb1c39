// The NFC-e DANFE through the recording driver, from a fixture of its own:
// the three situations, contingency and protocol, the test environment,
// totals, payments and change, the consumer block, the three places of the
// QR code, its text against python3's hashlib, and documents without key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "korax/base/ExecutarComando.hpp"
#include "korax/documents/model/ConteudoNaoImpresso.hpp"
#include "korax/documents/printouts/DANFE.hpp"
#include "tests/fixtures/documents/Documentos.hpp"
#include "tests/korax/documents/Papel.hpp"
#include "tests/korax/printer/SymbolReader.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace DANFE_test {

using namespace Palvo::DocumentoFiscal;
using Palvo::NFCe::DANFE;
using Palvo::NFCe::ParametrosEmissaoDANFE;
using test_support::RecordingDriver;
using test_support::RecordingMetrics;
using Linhas = std::vector<std::string>;

using documentos_teste::Trocar;
// Reads a fixture document by its file name.
std::string Fixture(const char* nome) { return documentos_teste::Texto(nome); }

// True only when some printed line equals the given line exactly.
bool Tem(const Linhas& papel, const std::string& linha) {
    return std::find(papel.begin(), papel.end(), linha) != papel.end();
}

// The lines in a row on the paper, from where the first of them stands.
::testing::AssertionResult EmSequencia(const Linhas& papel, const Linhas& linhas) {
    // Only the first occurrence of the first line is tried. The length check keeps std::equal from
    // reading past the end of the paper when too few lines follow.
    const auto inicio = std::find(papel.begin(), papel.end(), linhas.front());
    if (inicio == papel.end()) return ::testing::AssertionFailure() << "no line \"" << linhas.front() << "\"";
    if (static_cast<std::size_t>(papel.end() - inicio) < linhas.size() ||
        !std::equal(linhas.begin(), linhas.end(), inicio))
        return ::testing::AssertionFailure() << "other lines follow \"" << linhas.front() << "\"";
    return ::testing::AssertionSuccess();
}

// Emission parameters with a test CSC and its id. The amount paid is 55.00, which against the
// 50,00 total gives the 5,00 change the tests expect.
ParametrosEmissaoDANFE Emissao(int situacao = 0) {
    ParametrosEmissaoDANFE e;
    e.csc = "CSC-DE-TESTE-0001";
    e.idCsc = "000001";
    e.situacao = situacao;
    e.valorPago = A2("55.00");
    return e;
}

// Defaults: the danfe_nfce.xml fixture, no options, the default emission for situation 0, and an
// empty protocol.
struct Pedido {
    std::string xml = Fixture("danfe_nfce.xml");
    int opcoes = 0;
    ParametrosEmissaoDANFE emissao = Emissao();
    ProtocoloAutorizacao protocolo;
};

// Prints the request on the driver (12-dot characters: 48 columns on the
// default 576 dots) and returns the paper.
Linhas Imprimir(RecordingDriver& d, const Pedido& pedido) {
    // The file name is empty because the XML is given afterwards through ImprimirXML.
    DANFE danfe(ParametrosImpressao(ParametrosCabecalho("", 24, 128, 0), "R$", pedido.opcoes, 1, 1, 80, 0,
                                    0, 0, &d),
                pedido.emissao, pedido.protocolo, "");
    // A fixed clock makes the printing date predictable; the cancelled situation prints it as
    // 17/12/2026 09:05:07.
    danfe.relogio = [] { return Misc::DataHora{2026, 12, 17, 9, 5, 7}; };
    danfe.ImprimirXML(pedido.xml);
    // Lays out the driver's recorded calls as text in 12-dot characters.
    return test_support::Imprimido(d, 12).Linhas();
}

const std::string kContingencia = "EMITIDA EM CONTING\xCA" "NCIA";
const std::string kPendente = "Pendente de autoriza\xE7\xE3o";

// With no protocol, the note prints both the contingency and the pending-authorisation lines
// twice: after the address and again before the closing message.
TEST(DANFE, NotaSemProtocoloCompleta) {
    RecordingDriver d;
    Pedido pedido;
    pedido.opcoes = Opcao::kLeiautePadraoNFCe;  // the blocks at full width, above the QR code
    const Linhas esperado = {
        "CNPJ: 12.345.678/0001-95 Emp\xF3rio Exemplo Ltda",
        "Rua Um, 10 - Centro, Campinas-SP, CEP: 13010-000",
        kContingencia,
        kPendente,
        "C\xF3" "digo Descri\xE7\xE3o       Qtde UN Vl Item  Vl Total",
        "7      Suco de uva             2 un  5,50  11,00",
        "8      Queijo minas        1,500 KG 20,00  30,00",
        "9      P\xE3o de queijo           3 UN  3,00   9,00",
        "Qtde. total de itens                           6",  // 2 un + 1 KG line + 3 UN
        "Valor a Pagar R$                           50,00",
        "FORMA PAGAMENTO                    VALOR PAGO R$",
        "Cart\xE3o Cr\xE9" "dito                             30,00",
        "Dinheiro                                   25,00",  // 20,00 and the change
        "Troco R$                                    5,00",
        "3526 1212 3456 7800 0195",
        "6500 1000 0012 3410 0001 2342",
        "CONSUMIDOR-CPF: 123.456.789-09 - Maria Teste",
        "NFC-e n\xBA: 1234 S\xE9rie: 1",
        "16/12/2026 10:15:30",
        kContingencia,
        kPendente,
        "Volte sempre",
    };
    EXPECT_EQ(Imprimir(d, pedido), esperado);
    // The printout has to select code page 25.
    EXPECT_EQ(d.Find("SetCodePage")->args[0], 25);
    EXPECT_EQ(d.Count("PrintBarcode"), 0u);  // the key has no bar code on a DANFE
    const std::vector<std::string> nomes = d.TopLevelNames();
    ASSERT_GE(nomes.size(), 3u);
    // The cut has to be the third-to-last top-level call, so exactly two calls follow it. Its
    // first argument has to be 9.
    EXPECT_EQ(nomes[nomes.size() - 3], "Cut");
    EXPECT_EQ(d.Find("Cut")->args[0], 9);
}

// A protocol handed in by the caller is used only when the document carries none of its own.
// Either way the contingency line disappears and the authorisation header lines appear.
TEST(DANFE, ProtocoloDoChamadorQuandoADocumentoNaoTemUm) {
    ProtocoloAutorizacao chamador;
    chamador.nProt = "135260000000777";
    chamador.dataRecebimento = "20261216";
    chamador.horaRecebimento = "101532";
    struct Caso {
        const char* nome;
        std::string xml;
        const char* protocolo;
        const char* data;
    } casos[] = {
        // Read after construction, the note without envelope keeps the caller's protocol.
        {"sem envelope", Fixture("danfe_nfce.xml"), "Protocolo de autoriza\xE7\xE3o: 135260000000777",
         "Data de autoriza\xE7\xE3o: 16/12/2026 10:15:32"},
        // The note's own protocol wins.
        {"com envelope", Fixture("nfce_proc.xml"), "Protocolo de autoriza\xE7\xE3o: 135260000000001",
         "Data de autoriza\xE7\xE3o: 16/12/2026 10:15:32"},
    };
    for (const Caso& c : casos) {
        RecordingDriver d;
        Pedido pedido;
        pedido.xml = c.xml;
        pedido.opcoes = Opcao::kLeiautePadraoNFCe;
        pedido.protocolo = chamador;
        const Linhas papel = Imprimir(d, pedido);
        // Once there is a protocol, nothing about contingency is printed.
        EXPECT_FALSE(Tem(papel, kContingencia)) << c.nome;
        EXPECT_TRUE(Tem(papel, "DANFE NFC-e - Documento Auxiliar da Nota")) << c.nome;
        EXPECT_TRUE(Tem(papel, "Fiscal de Consumidor Eletr\xF4nica")) << c.nome;
        EXPECT_TRUE(Tem(papel, "N\xE3o permite aproveitamento de cr\xE9" "dito de ICMS")) << c.nome;
        EXPECT_TRUE(Tem(papel, c.protocolo)) << c.nome;
        EXPECT_TRUE(Tem(papel, c.data)) << c.nome;
    }
}

// Situations 0, 1 and 2. Only situation 0 prints the item table, and 2 prints the cancellation
// layout.
TEST(DANFE, TresSituacoes) {
    struct Caso {
        int situacao;
        bool tabela;
        Linhas presentes;
        Linhas ausentes;
    } casos[] = {
        {0, true,
         {"Qtde. total de itens                           6", "Valor a Pagar R$                           50,00",
          "Troco R$                                    5,00", kContingencia},
         {"CANCELAMENTO"}},
        // Without the item table, still the count, totals, payments and change.
        {1, false,
         {"Qtde. total de itens                           6", "Valor a Pagar R$                           50,00",
          "FORMA PAGAMENTO                    VALOR PAGO R$", "Troco R$                                    5,00"},
         {"CANCELAMENTO"}},
        // Cancelled: the printing date and time, no heading over the payments,
        // the currency before each amount, no change, no contingency.
        {2, false,
         {"CANCELAMENTO", "17/12/2026 09:05:07", "Qtde. total de itens                           6",
          "TOTAL CANCELADO                         R$ 50,00", "Cart\xE3o Cr\xE9" "dito                          R$ 30,00",
          "Dinheiro                                R$ 25,00", "NFC-e n\xBA: 1234 S\xE9rie: 1"},
         {"FORMA PAGAMENTO                    VALOR PAGO R$", "Troco R$                                    5,00",
          kContingencia, kPendente}},
    };
    for (const Caso& c : casos) {
        RecordingDriver d;
        Pedido pedido;
        pedido.opcoes = Opcao::kLeiautePadraoNFCe;
        pedido.emissao = Emissao(c.situacao);
        const Linhas papel = Imprimir(d, pedido);
        // The item row appears exactly when the row expects the table.
        EXPECT_EQ(Tem(papel, "8      Queijo minas        1,500 KG 20,00  30,00"), c.tabela) << c.situacao;
        for (const std::string& linha : c.presentes) EXPECT_TRUE(Tem(papel, linha)) << c.situacao << ": " << linha;
        for (const std::string& linha : c.ausentes) EXPECT_FALSE(Tem(papel, linha)) << c.situacao << ": " << linha;
        // The short rule above the total only when not cancelled.
        std::size_t regrasCurtas = 0;
        // Counts top-level horizontal lines whose first argument is not zero. There must be
        // exactly one, except in the cancelled situation, which has none.
        for (const auto& chamada : d.TopLevel())
            if (chamada.name == "PrintHorizontalLine" && chamada.args[0] != 0) ++regrasCurtas;
        EXPECT_EQ(regrasCurtas, c.situacao == 2 ? 0u : 1u) << c.situacao;
    }
}

// The test-environment banner wraps by width. At 576 dots (48 columns) it takes two lines; at 768
// dots (768 / 12 = 64 columns) it fits on one.
TEST(DANFE, AmbienteDeHomologacao) {
    const std::string xml = Trocar(Fixture("danfe_nfce.xml"), "<tpAmb>1", "<tpAmb>2");
    struct Caso {
        int largura;
        Linhas linhas;
    } casos[] = {
        {576, {"EMITIDA EM AMBIENTE DE HOMOLOGA\xC7\xC3O", "SEM VALOR FISCAL"}},
        {768, {"EMITIDA EM AMBIENTE DE HOMOLOGA\xC7\xC3O - SEM VALOR FISCAL"}},  // 64 columns
    };
    for (const Caso& c : casos) {
        // The recorded printable width sets how many 12-dot columns the layout gets.
        RecordingMetrics metricas;
        metricas.printableWidth = c.largura;
        RecordingDriver d(metricas);
        Pedido pedido;
        pedido.xml = xml;
        pedido.opcoes = Opcao::kLeiautePadraoNFCe;
        const Linhas papel = Imprimir(d, pedido);
        EXPECT_TRUE(EmSequencia(papel, c.linhas)) << c.largura;
    }
}

// The consumer block for CPF, CNPJ, foreign id, no id, and omitted. A separator and the name share
// the line only when they fit; otherwise the name goes on the next line.
TEST(DANFE, BlocoDoConsumidor) {
    const std::string base = Fixture("danfe_nfce.xml");
    const std::string cpf = "<CPF>12345678909</CPF>";
    struct Caso {
        const char* nome;
        std::string xml;
        bool omitir;
        Linhas linhas;
    } casos[] = {
        {"CPF", base, false, {"CONSUMIDOR-CPF: 123.456.789-09 - Maria Teste"}},
        {"CNPJ", Trocar(base, cpf, "<CNPJ>98765432000198</CNPJ>"), false,
         {"CONSUMIDOR-CNPJ: 98.765.432/0001-98", "Maria Teste"}},  // no room for " - " and the name
        {"sem documento", Trocar(base, cpf, ""), false, {"CONSUMIDOR N\xC3O IDENTIFICADO"}},
        // A foreign consumer: the id and the name where the CPF's stand.
        {"estrangeiro", Trocar(base, cpf, "<idEstrangeiro>P123</idEstrangeiro>"), false,
         {"CONSUMIDOR-ID ESTRANGEIRO: P123 - Maria Teste"}},
        {"estrangeiro, id longo", Trocar(base, cpf, "<idEstrangeiro>AB12345678901234567X</idEstrangeiro>"), false,
         {"CONSUMIDOR-ID ESTRANGEIRO: AB12345678901234567X", "Maria Teste"}},
        {"estrangeiro sem id", Trocar(base, cpf, "<idEstrangeiro/>"), false, {"CONSUMIDOR N\xC3O IDENTIFICADO"}},
        {"omitido", base, true, {}},
    };
    for (const Caso& c : casos) {
        RecordingDriver d;
        Pedido pedido;
        pedido.xml = c.xml;
        pedido.opcoes = Opcao::kLeiautePadraoNFCe;
        pedido.emissao.omitirConsumidor = c.omitir;
        const Linhas papel = Imprimir(d, pedido);
        const auto serie = std::find(papel.begin(), papel.end(), "NFC-e n\xBA: 1234 S\xE9rie: 1");
        ASSERT_NE(serie, papel.end()) << c.nome;
        // The consumer lines come right before the number and series.
        const auto inicio = serie - static_cast<long>(c.linhas.size());
        EXPECT_EQ(Linhas(inicio, serie), c.linhas) << c.nome;
        // In every row, including the omitted one, the last line of the access key comes just
        // before the consumer block.
        EXPECT_EQ(*(inicio - 1), "6500 1000 0012 3410 0001 2342") << c.nome;
    }
}

TEST(DANFE, TotaisComDescontoEAcrescimo) {
    std::string xml = Fixture("danfe_nfce.xml");
    // Adds an item discount of 1.00 and a surcharge of 0.50, and below a subtotal discount of
    // 1.00. The default layout shows 50,00 − 2,00 + 0,50 = 48,50. With item detail the item
    // adjustments are shown on the item: 50,00 − 1,00 + 0,50 = 49,50, less the subtotal's 1,00,
    // again 48,50.
    xml = Trocar(xml, "<vProd>11.00</vProd>", "<vProd>11.00</vProd><vDesc>1.00</vDesc><vOutro>0.50</vOutro>");
    xml = Trocar(xml, "<vNF>50.00</vNF>", "<vNF>48.50</vNF>");
    xml = Trocar(xml, "</ICMSTot>", "</ICMSTot><DescAcrEntr><vDescSubtot>1.00</vDescSubtot></DescAcrEntr>");
    struct Caso {
        int opcoes;
        Linhas linhas;
    } casos[] = {
        // The items' discounts and surcharges join the subtotal's; the
        // total is the items' gross.
        {0,
         {"Valor total R$                             50,00", "Desconto R$                                -2,00",
          "Acr\xE9scimo R$                               +0,50", "Valor a Pagar R$                           48,50"}},
        // With the item detail rows they are shown there instead.
        {Opcao::kDetalheItem,
         {"Valor total R$                             49,50", "Desconto R$                                -1,00",
          "Valor a Pagar R$                           48,50"}},
    };
    for (const Caso& c : casos) {
        RecordingDriver d;
        Pedido pedido;
        pedido.xml = xml;
        // Each row's options are added on top of the standard NFC-e layout.
        pedido.opcoes = Opcao::kLeiautePadraoNFCe | c.opcoes;
        const Linhas papel = Imprimir(d, pedido);
        EXPECT_TRUE(EmSequencia(papel, c.linhas)) << c.opcoes;
    }
}

TEST(DANFE, PagamentosETroco) {
    const std::string base = Fixture("danfe_nfce.xml");
    // Must match the fixture's two pag groups exactly, including the newline and the indentation,
    // for Trocar to find them.
    const std::string pagamentos = "<pag><tPag>03</tPag><vPag>30.00</vPag></pag>\n"
                                   "    <pag><tPag>01</tPag><vPag>20.00</vPag></pag>";
    struct Caso {
        const char* nome;
        std::string xml;
        const char* valorPago;
        const char* troco;
        Linhas linhas;
    } casos[] = {
        {"cash takes the change", base, "55.00", "5.00",
         {"Cart\xE3o Cr\xE9" "dito                             30,00", "Dinheiro                                   25,00",
          "Troco R$                                    5,00"}},
        {"without cash the last one takes it",
         Trocar(base, pagamentos,
                "<pag><tPag>03</tPag><vPag>30.00</vPag></pag><pag><tPag>04</tPag><vPag>20.00</vPag></pag>"),
         "52.50", "2.50",
         {"Cart\xE3o Cr\xE9" "dito                             30,00", "Cart\xE3o D\xE9" "bito                              22,50",
          "Troco R$                                    2,50"}},
        {"paid no more than the total", base, "50.00", "0.00",
         {"Cart\xE3o Cr\xE9" "dito                             30,00", "Dinheiro                                   20,00",
          "3526 1212 3456 7800 0195"}},
        // With detPag the amounts and the change are the note's own.
        {"detPag", Trocar(base, pagamentos,
                          "<pag><detPag><tPag>01</tPag><vPag>52.00</vPag></detPag><vTroco>2.00</vTroco></pag>"),
         "99.00", "2.00",
         {"Dinheiro                                   52,00", "Troco R$                                    2,00"}},
    };
    // Each row checks the printed lines and, separately, the change amount. Without detPag the
    // change is amount paid minus total and goes onto the cash payment, or onto the last payment
    // when there is no cash: 52,50 − 50,00 = 2,50 turns the 20,00 debit into 22,50.
    for (const Caso& c : casos) {
        RecordingDriver d;
        Pedido pedido;
        pedido.xml = c.xml;
        pedido.opcoes = Opcao::kLeiautePadraoNFCe;
        pedido.emissao.valorPago = A2(c.valorPago);
        const Linhas papel = Imprimir(d, pedido);
        EXPECT_TRUE(EmSequencia(papel, c.linhas)) << c.nome;

        // A second DANFE on its own driver only loads the XML and asks for the change directly,
        // without printing.
        RecordingDriver outra;
        DANFE danfe(ParametrosImpressao(ParametrosCabecalho("", 24, 128, 0), "R$", 0, 1, 1, 80, 0, 0, 0, &outra),
                    pedido.emissao, {}, "");
        EXPECT_TRUE(danfe.documento.Carregar(c.xml));
        // The change is compared as text with a decimal point, such as "5.00". With detPag it is
        // the note's vTroco even though 99.00 was passed as paid.
        EXPECT_EQ(danfe.ValorTroco().Texto(), c.troco) << c.nome;
    }
}

// The count rules traced: 2 un, plus 1 for the 1.5 KG line, plus 3 UN gives 6. A fractional 2.5 UN
// counts 1, giving 4. Changing un to CX makes that line count 1, giving 5.
TEST(DANFE, QuantidadeTotalDeItens) {
    const std::string base = Fixture("danfe_nfce.xml");
    struct Caso {
        const char* nome;
        std::string xml;
        int quantidade;
    } casos[] = {
        {"2 un, 1.5 KG, 3 UN", base, 6},
        {"a fraction of UN counts one", Trocar(base, "<qCom>3.0000</qCom>", "<qCom>2.5000</qCom>"), 4},
        {"a whole quantity of another unit counts one", Trocar(base, "<uCom>un</uCom>", "<uCom>CX</uCom>"), 5},
    };
    for (const Caso& c : casos) {
        RecordingDriver d;
        DANFE danfe(ParametrosImpressao(ParametrosCabecalho("", 24, 128, 0), "R$", 0, 1, 1, 80, 0, 0, 0, &d),
                    Emissao(), {}, "");
        EXPECT_TRUE(danfe.documento.Carregar(c.xml));
        EXPECT_EQ(danfe.QuantidadeTotalItens(), c.quantidade) << c.nome;
    }
}

// The three places of the QR code.
TEST(DANFE, LugarDoQRCode) {
    struct Caso {
        const char* nome;
        int opcoes;
        int largura;
        const char* comandos;
        bool paginado;   // page mode with the blocks beside the symbol
        bool centrado;   // centred below the blocks
        bool faixas;     // bands beside text without page mode
    } casos[] = {
        {"beside the text in page mode", 0, 576, "Esc/POS for VX693", true, false, false},
        {"standard layout: centred", Opcao::kLeiautePadraoNFCe, 576, "Esc/POS for VX693", false, true, false},
        {"fewer than 24 characters beside it: centred", 0, 384, "Esc/POS for VX693", false, true, false},
        {"Talma: canvas beside the text", 0, 576, "Palvo Talma", false, false, true},
    };
    // Each row sets width and command set. The checks follow the row's flags: page mode, centred
    // below, or bands.
    for (const Caso& c : casos) {
        RecordingMetrics metricas;
        metricas.printableWidth = c.largura;
        metricas.commandSet = c.comandos;
        RecordingDriver d(metricas);
        Pedido pedido;
        pedido.opcoes = c.opcoes;
        Imprimir(d, pedido);
        const std::vector<RecordingDriver::Call> chamadas = d.TopLevel();
        auto primeira = [&](const std::string& nome) {
            return std::find_if(chamadas.begin(), chamadas.end(),
                                [&](const RecordingDriver::Call& x) { return x.name == nome; });
        };
        const auto pagina = primeira("SelectPageMode");
        EXPECT_EQ(pagina != chamadas.end(), c.paginado) << c.nome;
        const auto raster = primeira("PrintRaster");
        const auto consumidor = std::find_if(chamadas.begin(), chamadas.end(), [](const RecordingDriver::Call& x) {
            return x.bytes.rfind("CONSUMIDOR", 0) == 0;
        });
        ASSERT_NE(consumidor, chamadas.end()) << c.nome;
        if (c.paginado) {
            ASSERT_NE(raster, chamadas.end());
            EXPECT_EQ(raster->args.back(), 0) << c.nome;  // at the left
            // 3 mm in dots at 203 dpi: 203 × 3 / 25.4 ≈ 23.98, truncated to 23.
            const unsigned f = static_cast<unsigned>(203 * 3 / 25.4);
            EXPECT_LT(raster, consumidor) << c.nome;
            // The blocks in a column starting right of the symbol and its feed.
            const auto margem = std::find_if(raster, chamadas.end(), [](const RecordingDriver::Call& x) {
                return x.name == "SetLeftMargin";
            });
            ASSERT_NE(margem, chamadas.end());
            // The left margin of the text column must equal the raster's second argument plus
            // those 23 dots.
            EXPECT_EQ(margem->args[0], static_cast<long long>(f + raster->args[1])) << c.nome;
            EXPECT_NE(primeira("PrintPageData"), chamadas.end()) << c.nome;
        }
        if (c.centrado) {
            ASSERT_NE(raster, chamadas.end());
            // A last raster argument of 1, rather than 0 for the left, marks the centred symbol,
            // and it comes after the consumer block.
            EXPECT_EQ(raster->args.back(), 1) << c.nome;
            EXPECT_GT(raster, consumidor) << c.nome;  // below the blocks
        }
        if (c.faixas) {
            EXPECT_EQ(raster, chamadas.end()) << c.nome;
            const auto faixa = primeira("PrintBitImage");
            ASSERT_NE(faixa, chamadas.end()) << c.nome;
            // The canvas: 12 dots wider than the symbol, 48 rows higher, in 24-row bands.
            RecordingDriver outra;
            DANFE danfe(
                ParametrosImpressao(ParametrosCabecalho("", 24, 128, 0), "R$", 0, 1, 1, 80, 0, 0, 0, &outra),
                Emissao(), {}, "");
            EXPECT_TRUE(danfe.documento.Carregar(pedido.xml));
            const auto qr = danfe.PrepararQRCode();
            // The canvas is the symbol's width plus 12 dots. The number of 24-row bands is the
            // height plus 48 rows, rounded up: a height of 200 gives 248 rows, and (248 + 23) / 24
            // = 11 bands.
            EXPECT_EQ(faixa->args[1], static_cast<long long>(qr.imagem.width + 12)) << c.nome;
            EXPECT_EQ(d.Count("PrintBitImage"), (qr.imagem.height + 48 + 23) / 24) << c.nome;
        }
    }
}

// The text of the QR code, read back from its symbol, and its hash
// recomputed by python3's hashlib.
TEST(DANFE, TextoDoQRCodeConfereComHashlib) {
    RecordingDriver d;
    const ParametrosEmissaoDANFE emissao = Emissao();
    DANFE danfe(ParametrosImpressao(ParametrosCabecalho("", 24, 128, 0), "R$", 0, 1, 1, 80, 0, 0, 0, &d), emissao,
                {}, "");
    EXPECT_TRUE(danfe.documento.Carregar(Fixture("danfe_nfce.xml")));
    const std::string texto = danfe.TextoQRCode();
    // The hash follows this marker. Everything before it is the parameter text that gets hashed.
    const std::size_t marca = texto.find("&cHashQRCode=");
    ASSERT_NE(marca, std::string::npos);
    const std::string parametros = texto.substr(0, marca);
    EXPECT_EQ(parametros,
              "chNFe=35261212345678000195650010000012341000012342&nVersao=100&tpAmb=1&cDest=12345678909"
              "&dhEmi=323032362D31322D31365431303A31353A33302D30333A3030&vNF=50.00&vICMS=0.00"
              "&digVal=713177326533723474357936753769386F3970303D&cIdToken=000001");
    // The CSC itself must never appear in the printed text.
    EXPECT_EQ(texto.find(emissao.csc), std::string::npos);

    std::string hash;
    // python3 takes the SHA-1 of the parameters followed by the CSC, in uppercase hex with no
    // newline. marca + 13 skips the 13 characters of "&cHashQRCode=".
    ASSERT_TRUE(Misc::ExecutarComando(
        {"/usr/bin/python3", "-c",
         "import hashlib,sys; print(hashlib.sha1((sys.argv[1]+sys.argv[2]).encode()).hexdigest().upper(), end='')",
         parametros, emissao.csc},
        hash));
    EXPECT_EQ(texto.substr(marca + 13), hash);

    const auto qr = danfe.PrepararQRCode();
    ASSERT_FALSE(qr.imagem.IsEmpty());
    // The symbol is decoded only where ZXingReader is installed as an executable; otherwise this
    // check is skipped.
    if (::access("/usr/bin/ZXingReader", X_OK) == 0) {
        const auto lido = raster_test::Decode(qr.imagem, "QRCode", 1, 8);
        ASSERT_TRUE(lido);
        EXPECT_EQ(*lido, texto);
    }

    // The note's own QR text is printed as it stands.
    EXPECT_TRUE(danfe.documento.Carregar(Fixture("nfce_proc.xml")));
    // A note that carries its own qrCode gets exactly that text, not one built from its fields.
    EXPECT_EQ(danfe.TextoQRCode(), danfe.documento.suplemento.qrCode);
}

TEST(DANFE, ConsultaPelaChave) {
    const std::string base = Fixture("danfe_nfce.xml");
    struct Caso {
        const char* nome;
        std::string xml;
        std::string global;
        Linhas linhas;
    } casos[] = {
        {"the note's own address", Trocar(base, "</infNFe>", "</infNFe><infNFeSupl><urlChave>www.nfce.exemplo.gov.br/consulta</urlChave></infNFeSupl>"),
         "www.outra.exemplo", {"Consulte pela Chave de Acesso em:", "www.nfce.exemplo.gov.br/consulta"}},
        {"the configured address", base, "www.outra.exemplo", {"Consulte pela Chave de Acesso em:", "www.outra.exemplo"}},
        {"none", base, "", {}},
    };
    for (const Caso& c : casos) {
        // Sets the global consultation address for this row and clears it right after printing, so
        // later rows and tests start without one.
        UrlConsultaNFCe() = c.global;
        RecordingDriver d;
        Pedido pedido;
        pedido.xml = c.xml;
        const Linhas papel = Imprimir(d, pedido);
        UrlConsultaNFCe().clear();
        // The consultation lines, if any, come just before the first line of the key. The note's
        // own urlChave takes precedence over the global address, and when both are empty no lines
        // are printed.
        const auto chave = std::find(papel.begin(), papel.end(), "3526 1212 3456 7800 0195");
        ASSERT_NE(chave, papel.end()) << c.nome;
        EXPECT_EQ(Linhas(chave - static_cast<long>(c.linhas.size()), chave), c.linhas) << c.nome;
    }
}

// A note whose access key is missing or of another length cannot print its
// key: nothing of it is printed, and the message names the key.
TEST(DANFE, SemChaveDeAcesso) {
    const std::string base = Fixture("danfe_nfce.xml");
    const std::string id = "Id=\"NFe35261212345678000195650010000012341000012342\"";
    // Five bad Id values: no attribute, empty, "NF" only, too short, and the real key with one
    // extra digit.
    for (const std::string& novo : {std::string(), std::string("Id=\"\""), std::string("Id=\"NF\""),
                                    std::string("Id=\"NFe123\""),
                                    std::string("Id=\"NFe352612123456780001956500100000123410000123420\"")}) {
        RecordingDriver d;
        Pedido pedido;
        pedido.xml = Trocar(base, id, novo);
        try {
            Imprimir(d, pedido);
            ADD_FAILURE() << "no exception: " << novo;
        } catch (const ConteudoNaoImpresso& erro) {
            EXPECT_NE(std::string(erro.what()).find("chave de acesso"), std::string::npos) << erro.what();
        }
        // Nothing is recorded, whether text, cut or raster: the key is checked before anything is
        // sent to the driver.
        EXPECT_TRUE(test_support::Textos(d).empty()) << novo;
        EXPECT_EQ(d.Count("Cut"), 0u) << novo;
        EXPECT_EQ(d.Count("PrintRaster"), 0u) << novo;
    }
}

TEST(DANFE, VerificacaoDeTotaisFalhaAntesDeImprimir) {
    RecordingDriver d;
    Pedido pedido;
    // The note's total becomes 51.00 while its items still add up to 50.00. With
    // kVerificarCalculos this must fail.
    pedido.xml = Trocar(Fixture("danfe_nfce.xml"), "<vNF>50.00", "<vNF>51.00");
    pedido.opcoes = Opcao::kVerificarCalculos;
    d.Clear();
    try {
        Imprimir(d, pedido);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& erro) {
        // The message gives both amounts with a decimal point and ends in a newline; no text and
        // no cut may reach the driver.
        EXPECT_STREQ(erro.what(),
                     "O valor do documento (51.00) n\xE3o confere com a somat\xF3ria dos valores l\xEDquidos do itens "
                     "registrados (50.00).\n");
    }
    EXPECT_TRUE(test_support::Textos(d).empty());
    EXPECT_EQ(d.Count("Cut"), 0u);
}

}  // namespace DANFE_test
