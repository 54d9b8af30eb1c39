// The totals and the payment lines of the CF-e sale extract and of the
// NFC-e DANFE, read back from the recording driver: the totals lines add up
// to the amount to pay whatever the discounts and surcharges, and every
// payment code prints a name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "korax/documents/printouts/DANFE.hpp"
#include "korax/documents/printouts/ImpressaoCFeSaida.hpp"
#include "tests/fixtures/documents/Documentos.hpp"
#include "tests/korax/documents/Papel.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace TotaisPagamentos_test {

using namespace Palvo::DocumentoFiscal;
using documentos_teste::Trocar;
using test_support::RecordingDriver;
using test_support::RecordingMetrics;
using Linhas = std::vector<std::string>;

enum class Impresso { ExtratoCFe, DANFE };

// The paper of one printout (12-dot characters). The totals check is on,
// so a case whose document does not add up fails here, not on the paper.
Linhas Imprimir(Impresso qual, const std::string& xml, int largura = 576) {
    RecordingMetrics metricas;
    metricas.printableWidth = largura;
    RecordingDriver d(metricas);
    const ParametrosImpressao parametros(ParametrosCabecalho("", 24, 128, 0), "R$",
                                         Opcao::kVerificarCalculos | Opcao::kLeiautePadraoNFCe, 1, 1, 80, 0,
                                         0, 0, &d);
    if (qual == Impresso::ExtratoCFe) {
        Palvo::CFe::ImpressaoCFeSaida extrato(parametros);
        extrato.ImprimirXML(xml);
    } else {
        Palvo::NFCe::ParametrosEmissaoDANFE emissao;
        emissao.csc = "CSC-DE-TESTE-0001";
        emissao.idCsc = "000001";
        Palvo::NFCe::DANFE danfe(parametros, emissao, {}, "");
        danfe.ImprimirXML(xml);
    }
    return test_support::Imprimido(d, 12).Linhas();
}

// The lines in a row on the paper, from where the first of them stands.
::testing::AssertionResult EmSequencia(const Linhas& papel, const Linhas& linhas) {
    const auto inicio = std::find(papel.begin(), papel.end(), linhas.front());
    if (inicio == papel.end()) return ::testing::AssertionFailure() << "no line \"" << linhas.front() << "\"";
    if (static_cast<std::size_t>(papel.end() - inicio) < linhas.size() ||
        !std::equal(linhas.begin(), linhas.end(), inicio)) {
        ::testing::AssertionResult falha = ::testing::AssertionFailure();
        falha << "after \"" << linhas.front() << "\" come:";
        for (auto l = inicio + 1; l != papel.end() && l - inicio < static_cast<long>(linhas.size()); ++l)
            falha << "\n  \"" << *l << "\"";
        return falha;
    }
    return ::testing::AssertionSuccess();
}

// The CF-e fixture sells one item of 15,00 (1,5 kg at 10,00); the NFC-e
// fixture three items of 11,00, 30,00 and 9,00.
const std::string kCFe = documentos_teste::Texto("extrato_cfe_venda.xml");
const std::string kNFCe = documentos_teste::Texto("danfe_nfce.xml");

std::string CFe(const std::string& prod, const char* vCFe, const std::string& subtotal = "") {
    std::string xml = Trocar(kCFe, "<vItem>15.00</vItem>", prod);
    xml = Trocar(xml, "<vCFe>15.00</vCFe>", std::string("<vCFe>") + vCFe + "</vCFe>" + subtotal);
    return xml;
}

std::string NFCe(const std::string& item1, const std::string& item3, const char* vNF,
                 const std::string& subtotal = "") {
    std::string xml = Trocar(kNFCe, "<vProd>11.00</vProd>", "<vProd>11.00</vProd>" + item1);
    xml = Trocar(xml, "<vProd>9.00</vProd>", "<vProd>9.00</vProd>" + item3);
    xml = Trocar(xml, "<vNF>50.00</vNF>", std::string("<vNF>") + vNF + "</vNF>");
    if (!subtotal.empty()) xml = Trocar(xml, "</ICMSTot>", "</ICMSTot>" + subtotal);
    return xml;
}

TEST(TotaisImpressos, AsLinhasDeTotaisSomamOValorAPagar) {
    const std::string descontoSubtotal = "<DescAcrEntr><vDescSubtot>1.00</vDescSubtot></DescAcrEntr>";
    struct Caso {
        const char* nome;
        Impresso impresso;
        std::string xml;
        Linhas linhas;
    } casos[] = {
        // A note whose items carry discounts: the gross of the items, the
        // discounts, the amount to pay (77,18 - 1,74 = 75,44 in the audit's
        // note; here 50,00 - 1,74 = 48,26).
        {"NFC-e, item discount", Impresso::DANFE, NFCe("<vDesc>1.74</vDesc>", "", "48.26"),
         {"Valor total R$                             50,00", "Desconto R$                                -1,74",
          "Valor a Pagar R$                           48,26"}},
        {"NFC-e, item surcharge", Impresso::DANFE, NFCe("", "<vOutro>2.00</vOutro>", "52.00"),
         {"Valor total R$                             50,00", "Acr\xE9scimo R$                               +2,00",
          "Valor a Pagar R$                           52,00"}},
        {"NFC-e, both", Impresso::DANFE, NFCe("<vDesc>1.00</vDesc>", "<vOutro>0.50</vOutro>", "49.50"),
         {"Valor total R$                             50,00", "Desconto R$                                -1,00",
          "Acr\xE9scimo R$                               +0,50", "Valor a Pagar R$                           49,50"}},
        {"NFC-e, subtotal discount and item discount", Impresso::DANFE,
         NFCe("<vDesc>1.00</vDesc>", "", "48.00", descontoSubtotal),
         {"Valor total R$                             50,00", "Desconto R$                                -2,00",
          "Valor a Pagar R$                           48,00"}},
        {"CF-e, item discount", Impresso::ExtratoCFe, CFe("<vDesc>1.74</vDesc><vItem>13.26</vItem>", "13.26"),
         {"Total bruto de itens                       15,00",
          "Total acr\xE9scimos/descontos sobre item      -1,74", "Total R$                                   13,26"}},
        {"CF-e, item surcharge", Impresso::ExtratoCFe, CFe("<vOutro>2.00</vOutro><vItem>17.00</vItem>", "17.00"),
         {"Total bruto de itens                       15,00",
          "Total acr\xE9scimos/descontos sobre item       2,00", "Total R$                                   17,00"}},
        {"CF-e, both", Impresso::ExtratoCFe,
         CFe("<vDesc>1.00</vDesc><vOutro>0.50</vOutro><vItem>14.50</vItem>", "14.50"),
         {"Total bruto de itens                       15,00",
          "Total acr\xE9scimos/descontos sobre item      -0,50", "Total R$                                   14,50"}},
        {"CF-e, subtotal discount", Impresso::ExtratoCFe,
         CFe("<vRatDesc>1.00</vRatDesc><vItem>14.00</vItem>", "14.00", descontoSubtotal),
         {"Total bruto de itens                       15,00", "Desconto sobre subtotal                    -1,00",
          "Total R$                                   14,00"}},
        {"CF-e, subtotal discount and item surcharge", Impresso::ExtratoCFe,
         CFe("<vOutro>2.00</vOutro><vRatDesc>1.00</vRatDesc><vItem>16.00</vItem>", "16.00", descontoSubtotal),
         {"Total bruto de itens                       15,00",
          "Total acr\xE9scimos/descontos sobre item       2,00", "Desconto sobre subtotal                    -1,00",
          "Total R$                                   16,00"}},
    };
    for (const Caso& c : casos) {
        Linhas papel;
        ASSERT_NO_THROW(papel = Imprimir(c.impresso, c.xml)) << c.nome;
        EXPECT_TRUE(EmSequencia(papel, c.linhas)) << c.nome;
    }
}

// The note's total with charges besides discounts and other charges: each
// stands on the paper under its own name (none folded into another, none
// invented), and the lines from the items' gross add up to the amount to
// pay. The totals check passes each note.
TEST(TotaisImpressos, FreteSeguroESTNoDANFE) {
    const auto nota = [](const std::string& item1, const std::string& item3, const char* vNF,
                         const std::string& icmsTot) {
        return Trocar(NFCe(item1, item3, vNF), "<vProd>50.00</vProd>", "<vProd>50.00</vProd>" + icmsTot);
    };
    const char* total = "Valor total R$                             50,00";
    struct Caso {
        const char* nome;
        std::string xml;
        Linhas linhas;
    } casos[] = {
        // The note in small: gross 50,00, discount 14,17, other
        // charges 1,50, freight 4,80, insurance 0,35, ST 13,95.
        {"every charge", nota("<vDesc>14.17</vDesc>", "<vFrete>4.80</vFrete><vSeg>0.35</vSeg><vOutro>1.50</vOutro>",
                              "56.43", "<vFrete>4.80</vFrete><vSeg>0.35</vSeg><vST>13.95</vST><vDesc>14.17</vDesc>"
                                       "<vOutro>1.50</vOutro>"),
         {total, "Desconto R$                               -14,17", "Acr\xE9scimo R$                               +1,50",
          "Frete R$                                   +4,80", "Seguro R$                                  +0,35",
          "ICMS-ST R$                                +13,95", "Valor a Pagar R$                           56,43"}},
        {"freight given only on the items", nota("<vFrete>2.00</vFrete>", "<vFrete>3.00</vFrete>", "55.00", ""),
         {total, "Frete R$                                   +5,00", "Valor a Pagar R$                           55,00"}},
        {"the ST's poverty fund and IPI, with the other charges",
         nota("", "", "51.50", "<vFCPST>1.00</vFCPST><vIPI>0.50</vIPI>"),
         {total, "FCP-ST R$                                  +1,00", "IPI R$                                     +0,50",
          "Valor a Pagar R$                           51,50"}},
        // Each charge of its own: imports, the IPI given back.
        {"import tax and IPI given back", nota("", "", "53.25", "<vII>3.00</vII><vIPIDevol>0.25</vIPIDevol>"),
         {total, "Imposto de importa\xE7\xE3o R$" "                   +3,00", "IPI devolvido R$                           +0,25",
          "Valor a Pagar R$                           53,25"}},
        {"relieved ICMS taken off", nota("", "", "48.00", "<vICMSDeson>2.00</vICMSDeson>"),
         {total, "ICMS desonerado R$                         -2,00", "Valor a Pagar R$                           48,00"}},
        {"relieved ICMS not taken off", nota("", "", "50.00", "<vICMSDeson>2.00</vICMSDeson>"),
         {"Valor a Pagar R$                           50,00"}},
    };
    for (const Caso& c : casos) {
        Linhas papel;
        ASSERT_NO_THROW(papel = Imprimir(Impresso::DANFE, c.xml)) << c.nome;
        EXPECT_TRUE(EmSequencia(papel, c.linhas)) << c.nome;
    }
}

TEST(TotaisImpressos, NomesDosMeiosDePagamento) {
    struct Caso {
        const char* codigo;
        Linhas linhas;  // on the 48 columns of 80 mm paper; the amount at the right edge
    } casos[] = {
        {"01", {"Dinheiro                                   20,00"}},
        {"13", {"Vale Combust\xEDvel                           20,00"}},
        {"15", {"Boleto Banc\xE1rio                            20,00"}},
        {"16", {"Dep\xF3sito Banc\xE1rio                          20,00"}},
        {"17", {"Pagamento Instant\xE2neo (PIX)                20,00"}},
        {"18", {"Transfer\xEAncia banc\xE1ria, Carteira Digital   20,00"}},
        // Wider than the line: the name wraps after a blank, the amount at
        // the right edge of its last line.
        {"19", {"Programa de fidelidade, Cashback, Cr\xE9" "dito", "Virtual                                    20,00"}},
        {"90", {"Sem pagamento                              20,00"}},
        {"99", {"Outros                                     20,00"}},
        // A code still unknown.
        {"07", {"Outros                                     20,00"}},
        {"14", {"Outros                                     20,00"}},
        {"77", {"Outros                                     20,00"}},
    };
    for (const Caso& c : casos) {
        const std::string codigo = c.codigo;
        const Linhas cfe = Imprimir(Impresso::ExtratoCFe, Trocar(kCFe, "<cMP>01</cMP>", "<cMP>" + codigo + "</cMP>"));
        EXPECT_TRUE(EmSequencia(cfe, c.linhas)) << "CF-e " << codigo;
        // On the DANFE the 20,00 in cash becomes this code.
        const Linhas danfe = Imprimir(Impresso::DANFE, Trocar(kNFCe, "<tPag>01</tPag>", "<tPag>" + codigo + "</tPag>"));
        EXPECT_TRUE(EmSequencia(danfe, c.linhas)) << "DANFE " << codigo;
    }
}

// On 56 mm paper (32 columns) the long names wrap the same way.
TEST(TotaisImpressos, NomesLongosEmPapelEstreito) {
    const Linhas papel = Imprimir(Impresso::ExtratoCFe, Trocar(kCFe, "<cMP>01</cMP>", "<cMP>18</cMP>"), 384);
    EXPECT_TRUE(EmSequencia(papel, {"Transfer\xEAncia banc\xE1ria, Carteira", "Digital                    20,00"}));
}

}  // namespace TotaisPagamentos_test
