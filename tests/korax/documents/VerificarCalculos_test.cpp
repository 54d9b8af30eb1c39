// The totals check on documents read from XML: each message exactly, and
// the cases that must pass.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "korax/documents/cfe/CupomFiscalEletronico.hpp"
#include "korax/documents/nfce/NotaFiscalEletronicaSaida.hpp"
#include "korax/documents/verificacao/VerificarCalculos.hpp"

namespace VerificarCalculos_test {

using Palvo::CFe::CupomFiscalEletronico;
using Palvo::DocumentoFiscal::VerificarCalculosCFe;

// The message thrown, or "(passed)".
std::string VerificarCFe(const std::string& xml) {
    // The coupon both reads the XML and is handed to the check as the sale, so the figures
    // compared come from the same load that fills the tree beside it.
    CupomFiscalEletronico cupom;
    XML::Document documento;
    // A failed load is recorded but does not stop the case; the check still runs, and its message
    // becomes the result.
    EXPECT_TRUE(cupom.CarregarTexto(xml, &documento));
    try {
        // Only std::runtime_error is caught. Every expected message ends in a line feed, so none
        // of them can be mistaken for "(passed)".
        VerificarCalculosCFe(documento, cupom, cupom.Cabecalho());
    } catch (const std::runtime_error& e) {
        // Building a std::string from what() stops at the first NUL. The NUL case keeps its line
        // feed only because the message shows control bytes as blanks: \x1F and the NUL become the
        // two blanks in "(  2.39)".
        return e.what();
    }
    return "(passed)";
}

// The sale has no Id attribute, and the check runs without one.
std::string Venda(const std::string& corpo) { return "<CFe><infCFe>" + corpo + "</infCFe></CFe>"; }

// The check compares nItem with the item's place: Det(1) followed by Det(3) gives "Elemento 2 ...
// 3".
std::string Det(int n, const std::string& prod) {
    return "<det nItem=\"" + std::to_string(n) + "\"><prod>" + prod + "</prod></det>";
}

// Any adjustment, such as DescAcrEntr, goes after vCFe inside total.
std::string Total(const char* vCFe, const std::string& ajuste = "") {
    return "<total><vCFe>" + std::string(vCFe) + "</vCFe>" + ajuste + "</total>";
}

// Half up would give 10.01, so "total off by a cent" also shows the rounding rule. With no vProd
// written, the item's gross is taken from these two values.
const std::string kTresVezes = "<qCom>3.0000</qCom><vUnCom>3.335</vUnCom>";  // 10.005, half to even 10.00

// Shared by both message tables: the case name, its XML, and either the exact message or
// "(passed)".
struct Caso {
    const char* nome;
    std::string xml;
    std::string mensagem;
};

TEST(VerificarCalculos, Messages) {
    // Traced cases: in "vItem", item 2 nets 10.00 - 1.00 + 0.30 + 0.20 - 0.10 = 9.40, so 9.41
    // fails while 10.00 + 9.40 = 19.40 matches the total. In "quoted as written", 3 × 3.337 =
    // 10.011 rounds to 10.01, but vProd 10.006 cuts to 10.00 and is quoted unchanged. "numbering,
    // before the shares" also has unmatched shares, yet only the numbering error is reported.
    const Caso casos[] = {
        {"total matches", Venda(Det(1, kTresVezes) + Total("10.00")), "(passed)"},
        {"total off by a cent", Venda(Det(1, kTresVezes) + Total("10.01")),
         "O valor do documento (10.01) n\xE3o confere com a somat\xF3ria dos valores l\xEDquidos do itens "
         "registrados (10.00).\n"},
        {"a subtotal discount without shares explains the difference",
         Venda(Det(1, kTresVezes) + Total("9.50", "<DescAcrEntr><vDescSubtot>0.50</vDescSubtot></DescAcrEntr>")),
         "(passed)"},
        {"a subtotal surcharge with shares does not",
         Venda(Det(1, kTresVezes + "<vRatAcr>0.10</vRatAcr>") +
               Total("10.50", "<DescAcrEntr><vAcresSubtot>0.10</vAcresSubtot></DescAcrEntr>")),
         "O valor do documento (10.50) n\xE3o confere com a somat\xF3ria dos valores l\xEDquidos do itens "
         "registrados (10.10).\n"},
        {"numbering, before the shares",
         Venda(Det(1, "<vRatAcr>0.10</vRatAcr>") + Det(3, "") + Total("0.10")),
         "Elemento 2 Valor sequencial do item (nItem) n\xE3o confere:  3\n"},
        {"surcharge shares",
         Venda(Det(1, "<vRatAcr>0.10</vRatAcr>") + Det(2, "<vRatAcr>0.20</vRatAcr>") +
               Total("0.30", "<DescAcrEntr><vAcresSubtot>0.40</vAcresSubtot></DescAcrEntr>")),
         "A somat\xF3ria dos acr\xE9scimos distribuido nos itens (0.30) n\xE3o confere com o valor de "
         "acr\xE9scimo no subtotal (0.40).\n"},
        // Without shares a subtotal adjustment is the difference between
        // the items and the total, exactly: the extract prints the items,
        // the adjustment and the total on lines that must add up.
        {"no shares: the subtotal surcharge is in the total",
         Venda(Det(1, kTresVezes) + Total("10.40", "<DescAcrEntr><vAcresSubtot>0.40</vAcresSubtot></DescAcrEntr>")),
         "(passed)"},
        {"no shares: a total without the subtotal surcharge",
         Venda(Det(1, kTresVezes) + Total("10.00", "<DescAcrEntr><vAcresSubtot>0.40</vAcresSubtot></DescAcrEntr>")),
         "O valor do documento (10.00) n\xE3o confere com a somat\xF3ria dos valores l\xEDquidos do itens "
         "registrados (10.00).\n"},
        {"no shares: a subtotal discount that is not the difference",
         Venda(Det(1, kTresVezes) + Total("3.00", "<DescAcrEntr><vDescSubtot>1.00</vDescSubtot></DescAcrEntr>")),
         "O valor do documento (3.00) n\xE3o confere com a somat\xF3ria dos valores l\xEDquidos do itens "
         "registrados (10.00).\n"},
        {"no shares: both adjustments in the total",
         Venda(Det(1, kTresVezes) + Total("9.75", "<DescAcrEntr><vDescSubtot>0.50</vDescSubtot>"
                                                  "<vAcresSubtot>0.25</vAcresSubtot></DescAcrEntr>")),
         "(passed)"},
        {"the surcharge shared, the discount not: each where it is",
         Venda(Det(1, kTresVezes + "<vRatAcr>0.25</vRatAcr>") +
               Total("9.75", "<DescAcrEntr><vDescSubtot>0.50</vDescSubtot><vAcresSubtot>0.25</vAcresSubtot>"
                             "</DescAcrEntr>")),
         "(passed)"},
        {"discount shares",
         Venda(Det(1, kTresVezes + "<vRatDesc>0.25</vRatDesc>") +
               Total("9.75", "<DescAcrEntr><vDescSubtot>0.20</vDescSubtot></DescAcrEntr>")),
         "A somat\xF3ria dos descontos distribuido nos itens (0.25) n\xE3o confere com o valor de desconto "
         "no subtotal (0.20).\n"},
        {"vProd with a third decimal is cut", Venda(Det(1, kTresVezes + "<vProd>10.006</vProd>") + Total("10.00")),
         "(passed)"},
        {"vProd that differs is quoted as written",
         Venda(Det(1, "<qCom>3.0000</qCom><vUnCom>3.337</vUnCom><vProd>10.006</vProd>") + Total("10.01")),
         "Item 1: Valor do produto (vProd) n\xE3o confere: 10.006\n"},
        {"vItem",
         Venda(Det(1, kTresVezes) +
               Det(2, kTresVezes + "<vDesc>1.00</vDesc><vOutro>0.30</vOutro><vRatAcr>0.20</vRatAcr>"
                                   "<vRatDesc>0.10</vRatDesc><vItem>9.41</vItem>") +
               Total("19.40", "<DescAcrEntr><vDescSubtot>0.10</vDescSubtot><vAcresSubtot>0.20</vAcresSubtot>"
                              "</DescAcrEntr>")),
         "Item 2: Valor l\xEDquido do item (vItem) n\xE3o confere: 9.41\n"},
        {"vItem that matches",
         Venda(Det(1, kTresVezes + "<vDesc>1.00</vDesc><vOutro>0.30</vOutro><vItem>9.30</vItem>") +
               Total("9.30")),
         "(passed)"},
        {"no items, no total", Venda(""), "(passed)"},
        {"vProd and vItem with blanks around them",
         Venda(Det(1, kTresVezes + "<vProd> 10.00\n</vProd><vItem>\t10.00 </vItem>") + Total(" 10.00 ")), "(passed)"},
        {"an item after a comment is compared too",
         Venda(Det(1, kTresVezes) + "<!-- -->" + Det(2, "<qCom>1</qCom><vUnCom>1.00</vUnCom><vProd>2.00</vProd>") +
               Total("11.00")),
         "Item 2: Valor do produto (vProd) n\xE3o confere: 2.00\n"},
        // A NUL read as the end of the message would cut off its line feed.
        {"a quoted text with control bytes and a NUL",
         Venda(Det(1, kTresVezes + "<vItem>\x1F" + std::string(1, '\0') + "2.39</vItem>") + Total("10.00")),
         "O valor de vItem (  2.39) n\xE3o \xE9 um valor v\xE1lido.\n"},
        {"a quoted text with blanks around the number",
         Venda(Det(1, kTresVezes + "<vItem>\t2.39 </vItem>") + Total("10.00")),
         "Item 1: Valor l\xEDquido do item (vItem) n\xE3o confere:  2.39 \n"},
    };
    // Each case loads its own coupon, and the message must match byte for byte, line feed
    // included.
    for (const Caso& caso : casos) EXPECT_EQ(VerificarCFe(caso.xml), caso.mensagem) << caso.nome;
}

TEST(VerificarCalculos, NFCeComparesOnlyNumberingSharesAndTotal) {
    Palvo::NFCe::NotaFiscalEletronicaSaida nota;
    // This tree is passed to the CF-e check with the note standing in as the sale.
    XML::Document documento;
    // vProd 9.99 would fail the per-item check of a CF-e.
    EXPECT_TRUE(nota.CarregarTexto(
        "<NFe><infNFe><det nItem=\"1\"><prod><qCom>1</qCom><vUnCom>5.00</vUnCom><vProd>9.99</vProd>"
        "</prod></det><total><ICMSTot><vNF>5.00</vNF></ICMSTot></total></infNFe></NFe>",
        &documento));
    // This passes even though vProd 9.99 differs from 1 × 5.00.
    EXPECT_NO_THROW(VerificarCalculosCFe(documento, nota, nota.Cabecalho()));
    // Only the note's read total changes, not the tree, and the same check now throws. So the
    // total it compares comes from the note's value, not from the XML.
    nota.vCFe = Palvo::DocumentoFiscal::A2("5.01");
    EXPECT_THROW(VerificarCalculosCFe(documento, nota, nota.Cabecalho()), std::runtime_error);
}

// The NFC-e's check: items from the document's own values (or from the
// whole unit price), its total's charges taken in, and the message of a
// total that still does not add up.
TEST(VerificarCalculos, NFCeWithItsOwnValuesAndCharges) {
    // vNF is written inside ICMSTot next to the charges, so each case puts its charges and its
    // total together.
    const auto nota = [](const std::string& dets, const std::string& icmsTot) {
        return "<NFe><infNFe>" + dets + "<total><ICMSTot>" + icmsTot + "</ICMSTot></total></infNFe></NFe>";
    };
    const auto det = [](int n, const std::string& prod) {
        return "<det nItem=\"" + std::to_string(n) + "\"><prod>" + prod + "</prod></det>";
    };
    // One item of 10.00 is the base that the charge cases add to or take from.
    const std::string um = det(1, "<qCom>1</qCom><vUnCom>10.00</vUnCom><vProd>10.00</vProd>");
    // The second figure quotes the items plus the charges the check took in. For "freight not in
    // the total" that is 10.00 + 5.00 = 15.00. Relieved ICMS is not part of it: "off by a cent"
    // quotes 10.00.
    const auto falha = [](const char* vNF, const char* soma) {
        return std::string("O valor do documento (") + vNF +
               ") n\xE3o confere com a somat\xF3ria dos valores l\xEDquidos do itens registrados (" + soma + ").\n";
    };
    // Traced cases: 7.0240 × 46.9925275400 = 330.0755…, which gives 330.08. Freight on the items
    // alone gives 10 + 1 + 2 + 3 = 16.00. ST and the other charges give 10 + 1 + 0.10 + 0.20 +
    // 0.30 + 0.40 = 12.00. The discount case gives 10 - 1.50 + 0.25 = 8.75. A written vProd of
    // 0.03 for 0.5 × 0.05 = 0.025 is accepted.
    const Caso casos[] = {
        {"a price of ten decimals, its vProd", nota(det(1, "<qCom>7.0240</qCom><vUnCom>46.9925275400</vUnCom>"
                                                           "<vProd>330.08</vProd>"), "<vNF>330.08</vNF>"),
         "(passed)"},
        {"the same computed from the whole price",
         nota(det(1, "<qCom>7.0240</qCom><vUnCom>46.9925275400</vUnCom>"), "<vNF>330.08</vNF>"), "(passed)"},
        {"an emitter that rounds half up (0.025 is 0.03)",
         nota(det(1, "<qCom>0.5000</qCom><vUnCom>0.05</vUnCom><vProd>0.03</vProd>"), "<vNF>0.03</vNF>"), "(passed)"},
        {"freight and insurance of the total", nota(um, "<vFrete>5.00</vFrete><vSeg>0.35</vSeg><vNF>15.35</vNF>"),
         "(passed)"},
        {"freight of the items only",
         nota(det(1, "<vProd>10.00</vProd><vFrete>2.00</vFrete>") + det(2, "<vProd>1.00</vProd><vFrete>3.00</vFrete>"),
              "<vNF>16.00</vNF>"),
         "(passed)"},
        {"ST, its fund, import duty, IPI, returned IPI",
         nota(um, "<vST>1.00</vST><vFCPST>0.10</vFCPST><vII>0.20</vII><vIPI>0.30</vIPI><vIPIDevol>0.40</vIPIDevol>"
                  "<vNF>12.00</vNF>"),
         "(passed)"},
        {"relieved ICMS taken off", nota(um, "<vICMSDeson>1.00</vICMSDeson><vNF>9.00</vNF>"), "(passed)"},
        {"relieved ICMS left in", nota(um, "<vICMSDeson>1.00</vICMSDeson><vNF>10.00</vNF>"), "(passed)"},
        {"discounts and other charges of the items",
         nota(det(1, "<vProd>10.00</vProd><vDesc>1.50</vDesc><vOutro>0.25</vOutro>"), "<vNF>8.75</vNF>"), "(passed)"},
        {"a cent off with freight", nota(um, "<vFrete>5.00</vFrete><vNF>15.01</vNF>"), falha("15.01", "15.00")},
        {"freight not in the total", nota(um, "<vFrete>5.00</vFrete><vNF>10.00</vNF>"), falha("10.00", "15.00")},
        {"relieved ICMS off by a cent", nota(um, "<vICMSDeson>1.00</vICMSDeson><vNF>8.99</vNF>"),
         falha("8.99", "10.00")},
        {"numbering", nota(um + det(3, "<vProd>1.00</vProd>"), "<vNF>11.00</vNF>"),
         "Elemento 2 Valor sequencial do item (nItem) n\xE3o confere:  3\n"},
    };
    for (const Caso& caso : casos) {
        // A fresh note per case, loaded without a tree, because the NFC-e check here takes only
        // the read values.
        Palvo::NFCe::NotaFiscalEletronicaSaida n;
        EXPECT_TRUE(n.CarregarTexto(caso.xml));
        std::string mensagem = "(passed)";
        try {
            // The item values filled by the load are handed over alongside the note and its
            // header.
            Palvo::DocumentoFiscal::VerificarCalculosNFCe(n, n.Cabecalho(), n.valoresItens);
        } catch (const std::runtime_error& e) {
            mensagem = e.what();
        }
        EXPECT_EQ(mensagem, caso.mensagem) << caso.nome;
    }
}

// Validar is reached through the sale's virtual slot.
TEST(VerificarCalculos, CallsTheSaleOwnValidar) {
    // A sale whose Validar always throws, so the test shows whether the check calls it.
    struct Recusa : Palvo::DocumentoFiscal::DadosVenda {
        void Validar() const override { throw std::runtime_error("recusada\n"); }
    } venda;
    XML::Document documento;
    Palvo::DocumentoFiscal::DadosDocumentoFiscal cabecalho;
    try {
        // The tree is empty and the header default. The expected message can only come from the
        // override, so the call goes through the virtual Validar.
        VerificarCalculosCFe(documento, venda, cabecalho);
        // Reached only if the check returns without throwing.
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "recusada\n");
    }
}

}  // namespace VerificarCalculos_test
