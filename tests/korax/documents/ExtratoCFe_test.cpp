// The CF-e SAT sale extract through the recording driver, from a fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "korax/documents/model/ConteudoNaoImpresso.hpp"
#include "korax/documents/printouts/ImpressaoCFeCanc.hpp"
#include "korax/documents/printouts/ImpressaoCFeSaida.hpp"
#include "tests/fixtures/documents/Documentos.hpp"
#include "tests/korax/documents/Papel.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace ExtratoCFe_test {

using namespace Palvo::DocumentoFiscal;
using Palvo::CFe::ImpressaoCFeSaida;
using test_support::RecordingDriver;
using Linhas = std::vector<std::string>;

// Returns the text of the named fixture through documentos_teste::Texto, so each test starts from
// the same document and edits its own copy.
std::string Fixture(const char* nome) { return documentos_teste::Texto(nome); }

// Every test shares these header, currency and layout arguments and differs only in its options;
// the printout is handed d's address, so the test reads back from d the calls that printing makes.
ParametrosImpressao Parametros(RecordingDriver& d, int opcoes) {
    return ParametrosImpressao(ParametrosCabecalho("", 24, 128, 0), "R$", opcoes, 1, 1, 80, 0, 0, 0, &d);
}

TEST(ExtratoCFeVenda, ExtratoCompletoDoFixture) {
    RecordingDriver d;  // 576 dots, 12-dot characters: 48 columns
    ImpressaoCFeSaida extrato(Parametros(d, 0x4000));
    extrato.ImprimirXML(Fixture("extrato_cfe_venda.xml"));
    // Rebuilding whole lines at 12 dots a character checks each text's column as well as its
    // words: the amounts in the total and payment rows must end at column 48.
    const Linhas papel = test_support::Imprimido(d, 12).Linhas();
    const Linhas esperado = {
        "Padaria S\xE3o Jo\xE3o",
        "Rua das Ac\xE1" "cias, 1500 - Centro, S\xE3o Paulo-SP",
        "CEP: 01415-000",
        "CNPJ: 11.111.111/0001-91   I.E.: 111.111.111.111",
        "Extrato N\xBA: 000123",
        "CUPOM FISCAL ELETR\xD4" "NICO - SAT",
        "#|COD|DESC|QTD|UN|VL UN R$            VL ITEM R$",
        "1 0001 P\xE3o franc\xEAs         1,500 kg 10,00  15,00",
        "Total R$                                   15,00",
        "Dinheiro                                   20,00",
        "Outros                                      1,00",  // code 7 is not in the table
        "Troco R$                                    5,00",
        "SAT N\xBA: 900.012.345",
        "16/12/2026 10:15:30",
        "3526 1211 1111 1100 0191",
        "5900 0012 3450 0000 1234 5671",
        "Consulte o QR Code pelo aplicativo",
        "\"De olho na nota\", dispon\xEDvel na AppStore",
        "(Apple) e PlayStore (Android)",
    };
    EXPECT_EQ(papel, esperado);
    // Find is dereferenced here without a check, so the fixture must lead to at least one
    // SetCodePage and one Cut call.
    EXPECT_EQ(d.Find("SetCodePage")->args[0], 25);
    EXPECT_EQ(d.Find("Cut")->args[0], 9);
    // The key's bar code: one CODE128 symbol of 22 digit pairs.
    ASSERT_NE(d.Find("PrintBarcode"), nullptr);
    EXPECT_EQ(d.Find("PrintBarcode")->args[1], 23);
    // The QR code, centred and 40 mm wide at most.
    const auto* qr = d.Find("PrintRaster");
    // Stops the test before qr is dereferenced when no raster was recorded.
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->args.back(), 1);
}

TEST(ExtratoCFeVenda, TextoDoQRCodeEOpcoes) {
    RecordingDriver d;
    ImpressaoCFeSaida extrato(Parametros(d, 0x100));
    // CarregarTexto loads the document without printing, so the QR text can be read alone: the
    // key's 44 digits, the emission date and time joined, the total 15.00 with a dot, an empty
    // field, then the signature.
    EXPECT_TRUE(extrato.documento.CarregarTexto(Fixture("extrato_cfe_venda.xml")));
    EXPECT_EQ(extrato.TextoQRCode(),
              "35261211111111000191590000123450000012345671|20261216101530|15.00||QRSIG");
    // With these options, printing records no Cut and leaves the kColunaTributos bit of
    // opcoesLeiaute clear.
    extrato.Imprimir();
    EXPECT_EQ(d.Count("Cut"), 0u);
    EXPECT_EQ(extrato.opcoesLeiaute & Leiaute::kColunaTributos, 0);
}

TEST(ExtratoCFeVenda, AmbienteDeTesteEPagamentoDesconhecido) {
    RecordingDriver d;
    ImpressaoCFeSaida extrato(Parametros(d, 0));
    std::string xml = Fixture("extrato_cfe_venda.xml");
    // Both edits rely on the fixture holding "<tpAmb>1" and "<cMP>01": if find returns npos,
    // replace throws std::out_of_range.
    xml.replace(xml.find("<tpAmb>1"), 8, "<tpAmb>2");
    xml.replace(xml.find("<cMP>01"), 7, "<cMP>77");
    extrato.ImprimirXML(xml);
    const Linhas papel = test_support::Imprimido(d, 12).Linhas();
    const std::vector<std::string> textos = test_support::Textos(d);
    // The test-environment marks are searched among the raw texts sent, not among the rebuilt
    // lines; the paper must also hold three full-width rules of 48 '>' characters.
    EXPECT_NE(std::find(textos.begin(), textos.end(), "000000"), textos.end());
    EXPECT_NE(std::find(textos.begin(), textos.end(), "= TESTE ="), textos.end());
    EXPECT_EQ(std::count(papel.begin(), papel.end(), std::string(48, '>')), 3);
    // An unknown payment code prints "Outros" with its amount.
    EXPECT_NE(std::find(papel.begin(), papel.end(), "Outros                                     20,00"),
              papel.end());
}

TEST(ExtratoCFeVenda, VerificacaoDeTotaisFalhaAntesDeImprimir) {
    RecordingDriver d;
    ImpressaoCFeSaida extrato(Parametros(d, Opcao::kVerificarCalculos));
    std::string xml = Fixture("extrato_cfe_venda.xml");
    // Raising vCFe from 15.00 to 16.00 makes the total disagree with the 15,00 item, so
    // kVerificarCalculos must throw.
    xml.replace(xml.find("<vCFe>15.00"), 11, "<vCFe>16.00");
    // Clearing first means any text recorded afterwards came from ImprimirXML; an empty list shows
    // the check fails before anything is sent.
    d.Clear();
    EXPECT_THROW(extrato.ImprimirXML(xml), std::runtime_error);
    EXPECT_TRUE(test_support::Textos(d).empty());
}

// A text that is no sale has no key to print: nothing is printed.
TEST(ExtratoCFeVenda, TextoEstranhoNadaImprime) {
    RecordingDriver d;
    ImpressaoCFeSaida extrato(Parametros(d, 0));
    EXPECT_THROW(extrato.ImprimirXML("<nada/>"), ConteudoNaoImpresso);
    EXPECT_EQ(d.Count("PrintBarcode"), 0u);
    EXPECT_EQ(d.Count("Cut"), 0u);
}

}  // namespace ExtratoCFe_test

namespace ExtratoCFe_test {

using Palvo::CFe::ImpressaoCFeCanc;

TEST(ExtratoCFeCancelamento, DoisBlocosComSuasDatasEChaves) {
    RecordingDriver d;
    // The totals check is never run for a cancellation.
    ImpressaoCFeCanc extrato(Parametros(d, Opcao::kVerificarCalculos));
    extrato.ImprimirXML(Fixture("cfe_cancelamento.xml"));
    const Linhas papel = test_support::Imprimido(d, 12).Linhas();
    // Yields the line's index, or papel.size() when the line is absent, which is why the
    // cancellation block's position is checked against the size.
    auto posicao = [&](const std::string& linha) {
        return std::find(papel.begin(), papel.end(), linha) - papel.begin();
    };
    const auto venda = posicao("DADOS DO CUPOM FISCAL ELETR\xD4" "NICO CANCELADO");
    const auto cancelamento = posicao("DADOS DO CUPOM FISCAL ELETR\xD4" "NICO DE CANCELAMENTO");
    ASSERT_LT(venda, cancelamento);
    ASSERT_LT(cancelamento, static_cast<long>(papel.size()));
    // The cancelled sale's date and time in the first block, the cancellation's in the second.
    const auto horaVenda = posicao("16/12/2026 10:15:30");
    const auto horaCancelamento = posicao("16/12/2026 10:20:45");
    EXPECT_GT(horaVenda, venda);
    EXPECT_LT(horaVenda, cancelamento);
    EXPECT_GT(horaCancelamento, cancelamento);
    // The first test shows the key printed as two lines of four-digit groups; here the second
    // group line must follow the first directly.
    EXPECT_EQ(posicao("5900 0012 3450 0000 1234 5671"), posicao("3526 1211 1111 1100 0191") + 1);
    EXPECT_EQ(d.Count("PrintBarcode"), 2u);
    const std::vector<std::string> nomes = d.TopLevelNames();
    EXPECT_EQ(std::count(nomes.begin(), nomes.end(), "PrintRaster"), 2);  // the two QR codes
    // 60 characters are the 44-digit key, a bar, the 14-digit date and time and a bar (44 + 1 + 14
    // + 1).
    EXPECT_EQ(extrato.TextoQRCodeVenda().substr(0, 60),
              "35261211111111000191590000123450000012345671|20261216101530|");
    EXPECT_EQ(d.Find("Cut")->args[0], 9);
}

}  // namespace ExtratoCFe_test

namespace ExtratoCFe_test {

// A key missing or of another length than 47 cannot be printed, nor its bar
// code: nothing of the extract is printed, and the message names the key.
TEST(ExtratoCFe, ChaveAusenteOuCurta) {
    const std::string venda = Fixture("extrato_cfe_venda.xml");
    const std::string cancelamento = Fixture("cfe_cancelamento.xml");
    // After "CFe" each key has 44 digits, 47 characters in all; the cases below blank these
    // attributes, shorten them or add a digit.
    const std::string idVenda = "Id=\"CFe35261211111111000191590000123450000012345671\"";
    const std::string idCancelamento = "Id=\"CFe35261211111111000191590000123450000012400017\"";
    const std::string chCanc = "chCanc=\"CFe35261211111111000191590000123450000012345671\"";
    const auto trocar = documentos_teste::Trocar;
    struct Caso {
        const char* nome;
        bool cancelamento;
        std::string xml;
    } casos[] = {
        {"sale without Id", false, trocar(venda, idVenda, "")},
        {"sale with Id C", false, trocar(venda, idVenda, "Id=\"C\"")},
        {"sale with Id CFe", false, trocar(venda, idVenda, "Id=\"CFe\"")},
        {"sale with a key one too long", false,
         trocar(venda, idVenda, "Id=\"CFe352612111111110001915900001234500000123456710\"")},
        {"cancellation of a sale without key", true, trocar(cancelamento, chCanc, "chCanc=\"CF\"")},
        {"cancellation without its own key", true, trocar(cancelamento, idCancelamento, "Id=\"\"")},
        {"cancellation without keys", true, trocar(trocar(cancelamento, chCanc, ""), idCancelamento, "Id=\"\"")},
    };
    // A fresh driver for each case, so the counts checked below belong to that case alone.
    for (const Caso& c : casos) {
        RecordingDriver d;
        try {
            if (c.cancelamento) {
                ImpressaoCFeCanc extrato(Parametros(d, 0));
                extrato.ImprimirXML(c.xml);
            } else {
                ImpressaoCFeSaida extrato(Parametros(d, 0));
                extrato.ImprimirXML(c.xml);
            }
            // Reached only when no exception was thrown; an exception of another type leaves the
            // loop and fails the test.
            ADD_FAILURE() << "no exception: " << c.nome;
        } catch (const ConteudoNaoImpresso& erro) {
            // The message must name the access key, whichever key is missing or of the wrong
            // length.
            EXPECT_NE(std::string(erro.what()).find("chave de acesso"), std::string::npos) << c.nome;
        }
        // Checked whether or not the case threw, so a case that prints part of an extract before
        // failing is also caught.
        EXPECT_TRUE(test_support::Textos(d).empty()) << c.nome;
        EXPECT_EQ(d.Count("Cut"), 0u) << c.nome;
    }
}

}  // namespace ExtratoCFe_test
