// The totals check on documents read from XML: each message exactly, and
// the cases that must pass.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "korax/documents/cfe/CupomFiscalEletronico.hpp"
#include "korax/documents/nfce/NotaFiscalEletronicaSaida.hpp"
#include "korax/documents/verificacao/VerificarCalculos.hpp"

namespace {

using Palvo::CFe::CupomFiscalEletronico;
using Palvo::DocumentoFiscal::VerificarCalculosCFe;

// The message thrown, or "(passed)".
std::string VerificarCFe(const std::string& xml) {
    CupomFiscalEletronico cupom;
    XML::Document documento;
    cupom.CarregarTexto(xml, &documento);
    try {
        VerificarCalculosCFe(documento, cupom, cupom.Cabecalho());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(passed)";
}

std::string Venda(const std::string& corpo) { return "<CFe><infCFe>" + corpo + "</infCFe></CFe>"; }

std::string Det(int n, const std::string& prod) {
    return "<det nItem=\"" + std::to_string(n) + "\"><prod>" + prod + "</prod></det>";
}

std::string Total(const char* vCFe, const std::string& ajuste = "") {
    return "<total><vCFe>" + std::string(vCFe) + "</vCFe>" + ajuste + "</total>";
}

const std::string kTresVezes = "<qCom>3.0000</qCom><vUnCom>3.335</vUnCom>";  // 10.005, half to even 10.00

struct Caso {
    const char* nome;
    std::string xml;
    std::string mensagem;
};

TEST(VerificarCalculos, Messages) {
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
        {"no shares: the subtotal surcharge is not compared",
         Venda(Det(1, kTresVezes) + Total("10.00", "<DescAcrEntr><vAcresSubtot>0.40</vAcresSubtot></DescAcrEntr>")),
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
         "Item 1: Valor l\xEDquido do item (vItem) n\xE3o confere:   2.39\n"},
    };
    for (const Caso& caso : casos) EXPECT_EQ(VerificarCFe(caso.xml), caso.mensagem) << caso.nome;
}

TEST(VerificarCalculos, NFCeComparesOnlyNumberingSharesAndTotal) {
    Palvo::NFCe::NotaFiscalEletronicaSaida nota;
    XML::Document documento;
    // vProd 9.99 would fail the per-item check of a CF-e.
    nota.CarregarTexto(
        "<NFe><infNFe><det nItem=\"1\"><prod><qCom>1</qCom><vUnCom>5.00</vUnCom><vProd>9.99</vProd>"
        "</prod></det><total><ICMSTot><vNF>5.00</vNF></ICMSTot></total></infNFe></NFe>",
        &documento);
    EXPECT_NO_THROW(VerificarCalculosCFe(documento, nota, nota.Cabecalho()));
    nota.vCFe = Palvo::DocumentoFiscal::A2("5.01");
    EXPECT_THROW(VerificarCalculosCFe(documento, nota, nota.Cabecalho()), std::runtime_error);
}

// Validar is reached through the sale's virtual slot.
TEST(VerificarCalculos, CallsTheSaleOwnValidar) {
    struct Recusa : Palvo::DocumentoFiscal::DadosVenda {
        void Validar() const override { throw std::runtime_error("recusada\n"); }
    } venda;
    XML::Document documento;
    Palvo::DocumentoFiscal::DadosDocumentoFiscal cabecalho;
    try {
        VerificarCalculosCFe(documento, venda, cabecalho);
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "recusada\n");
    }
}

}  // namespace
