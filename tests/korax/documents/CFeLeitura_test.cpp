// Reading CF-e SAT sales and cancellations: the fixture documents field by
// field, then small documents that show one rule each.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "korax/documents/cfe/CupomCancelamento.hpp"
#include "korax/documents/cfe/CupomFiscalEletronico.hpp"
#include "korax/documents/model/ConteudoNaoImpresso.hpp"

namespace CFeLeitura_test {

using Palvo::CFe::CupomCancelamento;
using Palvo::CFe::CupomFiscalEletronico;
using Palvo::DocumentoFiscal::ConteudoNaoImpresso;
using Palvo::DocumentoFiscal::DadosItem;

// Builds the path of a named file in the fixtures' documents folder.
std::string Fixture(const char* nome) { return std::string(KX_FIXTURES_DIR) + "/documents/" + nome; }

// A sale whose infCFe holds the given elements.
std::string Venda(const std::string& corpo, const std::string& atributos = "") {
    // atributos is pasted straight after "infCFe", so callers begin it with a blank.
    return "<?xml version=\"1.0\"?><CFe><infCFe" + atributos + ">" + corpo + "</infCFe></CFe>";
}

// EXPECT_TRUE does not stop the test, so a failed reading still returns the document, and the
// checks that follow report what was read.
std::unique_ptr<CupomFiscalEletronico> Ler(const std::string& xml) {
    auto cupom = std::make_unique<CupomFiscalEletronico>();
    EXPECT_TRUE(cupom->CarregarTexto(xml));
    return cupom;
}

// Builds one det element with the given nItem, wrapping the given text in prod.
std::string Det(int n, const std::string& prod) {
    return "<det nItem=\"" + std::to_string(n) + "\"><prod>" + prod + "</prod></det>";
}

// Reads the full fixture sale and checks each field. The amounts are raw integers at the type's
// scale: for example, qCom 30000 is 3.0000, and pICMS 1800 is 18.00.
TEST(CFeLeitura, FixtureSale) {
    CupomFiscalEletronico c;
    ASSERT_TRUE(c.CarregarArquivo(Fixture("cfe_venda.xml")));

    EXPECT_EQ(c.versaoXML.version, "1.0");
    EXPECT_EQ(c.versaoXML.encoding, "UTF-8");
    EXPECT_EQ(c.versaoDadosEnt, 8);
    EXPECT_EQ(c.versao, 8);
    EXPECT_EQ(c.versaoSB, "010000");
    EXPECT_EQ(c.Id, "CFe35261211111111000191590000123450000012345671");
    EXPECT_EQ(c.cUF, 35);
    EXPECT_EQ(c.cNF, "123456");
    EXPECT_EQ(c.mod, "59");
    EXPECT_EQ(c.nserieSAT, "900012345");
    EXPECT_EQ(c.nCFe, "000123");
    EXPECT_EQ(c.dEmi, "20261216");
    EXPECT_EQ(c.hEmi, "101530");
    EXPECT_EQ(c.tpAmb, 2);
    EXPECT_EQ(c.CNPJ, "22222222000191");
    EXPECT_EQ(c.signAC, "SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT");
    EXPECT_EQ(c.assinaturaQRCODE.substr(0, 8), "Q5DLkpdR");
    EXPECT_EQ(c.numeroCaixa, 1);

    EXPECT_EQ(c.emit.CNPJ, "11111111000191");
    EXPECT_EQ(c.emit.xNome, "Padaria S\xE3o Jo\xE3o & Filhos Ltda");
    EXPECT_EQ(c.emit.xFant, "Padaria S\xE3o Jo\xE3o");
    EXPECT_EQ(c.emit.IE, "111111111111");
    EXPECT_EQ(c.emit.IM, "1234567");
    EXPECT_EQ(c.emit.cRegTrib, 3);
    EXPECT_EQ(c.emit.indRatISSQN, 'N');
    EXPECT_EQ(c.emit.enderEmit.xLgr, "Rua das Ac\xE1""cias");
    EXPECT_EQ(c.emit.enderEmit.xMun, "S\xE3o Paulo");
    EXPECT_EQ(c.emit.enderEmit.CEP, "01415000");
    EXPECT_EQ(c.emit.enderEmit.UF, "SP");  // from cUF
    EXPECT_EQ(c.dest.CPF, "12345678909");
    EXPECT_EQ(c.dest.xNome, "Jos\xE9 da Silva");

    ASSERT_EQ(c.quantidadeItens, 2);
    const DadosItem& a = c.itens.Consultar(0);
    EXPECT_EQ(a.nItem, 1);
    EXPECT_EQ(a.cProd, "0001");
    EXPECT_EQ(a.cEAN, "7891234567895");
    EXPECT_EQ(a.xProd, "P\xE3o franc\xEAs");
    EXPECT_EQ(a.impostos.NCM, "19059090");
    EXPECT_EQ(a.impostos.CFOP, "5102");
    EXPECT_EQ(a.uCom, "kg");
    EXPECT_EQ(a.qCom.valor, 30000);
    EXPECT_EQ(a.vUnCom.valor, 3335);
    EXPECT_EQ(a.indRegra, 'A');
    EXPECT_EQ(a.impostos.vItem12741.valor, 123);
    EXPECT_EQ(a.impostos.ICMS.Orig, '0');
    EXPECT_EQ(a.impostos.ICMS.CST, 0);
    EXPECT_EQ(a.impostos.ICMS.pICMS.valor, 1800);
    EXPECT_EQ(a.impostos.ICMS.vICMS.valor, 180);
    EXPECT_EQ(a.impostos.PIS.CST, 1);
    EXPECT_EQ(a.impostos.PIS.vBC.valor, 1001);
    EXPECT_EQ(a.impostos.PIS.aliquota.valor, 165);
    EXPECT_EQ(a.impostos.PIS.valor.valor, 17);
    EXPECT_EQ(a.impostos.COFINS.aliquota.valor, 760);
    EXPECT_EQ(a.impostos.COFINS.valor.valor, 76);
    EXPECT_EQ(a.impostos.PISST.CST, -1);
    const DadosItem& b = c.itens.Consultar(1);
    EXPECT_EQ(b.xProd, "Caf\xE9 <coado> 200ml");
    EXPECT_EQ(b.indRegra, 'T');
    EXPECT_EQ(b.vDesc.valor, 10);
    EXPECT_EQ(b.impostos.ICMS.CST, 102);
    EXPECT_EQ(b.impostos.PIS.CST, 49);
    EXPECT_EQ(b.impostos.COFINS.CST, 49);
    // Slots past the last item read as 0.
    EXPECT_EQ(c.valoresItens[0].valor, 1001);
    EXPECT_EQ(c.valoresItens[1].valor, 249);
    EXPECT_EQ(c.valoresItens[2].valor, 0);

    // 1250 hundredths of products, less the second item's 10 discount, gives the 1240 total.
    EXPECT_EQ(c.vCFe.valor, 1240);
    EXPECT_EQ(c.ICMSTot.vProd.valor, 1250);
    EXPECT_EQ(c.ICMSTot.vCOFINS.valor, 76);
    EXPECT_EQ(c.vCFeLei12741.valor, 123);
    // 20.00 + 2.40 paid against a 12.40 total gives the 10.00 change in vTroco.
    EXPECT_EQ(c.pagamentos[0].cMP, 1);
    EXPECT_EQ(c.pagamentos[0].vMP.valor, 2000);
    EXPECT_EQ(c.pagamentos[1].cMP, 3);
    EXPECT_EQ(c.pagamentos[1].vMP.valor, 240);
    EXPECT_EQ(c.pagamentos[1].cAdmC, 999);
    EXPECT_EQ(c.pagamentos[2].vMP.valor, 0);
    EXPECT_EQ(c.vTroco.valor, 1000);
    EXPECT_EQ(c.infCpl, "Obrigado pela prefer\xEAncia! Volte sempre.");
    EXPECT_EQ(c.obsFisco[1].xCampo, "Lei 12.741/2012");
    EXPECT_EQ(c.obsFisco[1].xTexto, "Valor aproximado dos tributos");
    EXPECT_EQ(c.obsFisco[2].xCampo, "");
    EXPECT_EQ(c.assinatura.URI, "#CFe35261211111111000191590000123450000012345671");
    EXPECT_EQ(c.assinatura.DigestValue, "pePcOYfIU+b59qGayJiJj492D9fWVhqKHRX1mZuAOck=");
    EXPECT_EQ(c.assinatura.SignatureValue.substr(0, 6), "Xu3MDg");
    EXPECT_EQ(c.assinatura.X509Certificate.substr(0, 6), "MIIGsD");
}

// Dados holds the cancelled sale's key, date and time. Cabecalho, nCFe and the rest hold the
// cancellation's own header.
TEST(CFeLeitura, FixtureCancellation) {
    CupomCancelamento c;
    ASSERT_TRUE(c.CarregarArquivo(Fixture("cfe_cancelamento.xml")));
    const Palvo::CFe::DadosCupomFiscalCancelamento& canc = c.Dados();
    EXPECT_EQ(canc.chCanc, "CFe35261211111111000191590000123450000012345671");
    EXPECT_EQ(canc.dEmi, "20261216");
    EXPECT_EQ(canc.hEmi, "101530");
    // The header is the cancellation's own.
    EXPECT_EQ(c.Cabecalho().Id, "CFe35261211111111000191590000123450000012400017");
    EXPECT_EQ(c.Cabecalho().hEmi, "102045");
    EXPECT_EQ(c.nCFe, "000124");
    EXPECT_EQ(c.emit.xNome, "Padaria S\xE3o Jo\xE3o & Filhos Ltda");
    EXPECT_EQ(c.emit.enderEmit.UF, "SP");
    EXPECT_EQ(c.dest.CPF, "12345678909");
    EXPECT_EQ(c.vCFe.valor, 1240);
    EXPECT_EQ(c.obsFisco[0].xTexto, "xTexto1");
    EXPECT_EQ(c.assinatura.SignatureValue, "");  // no CFe/Signature in a cancellation
    EXPECT_EQ(c.versao, 8);
}

// A file that cannot be opened, or a folder, returns false before any field is touched, so a value
// set earlier survives.
TEST(CFeLeitura, FilesThatCannotBeRead) {
    CupomFiscalEletronico c;
    c.infCpl = "kept";
    EXPECT_FALSE(c.CarregarArquivo(Fixture("no_such_file.xml")));
    EXPECT_FALSE(c.CarregarArquivo(std::string(KX_FIXTURES_DIR)));  // a folder
    EXPECT_EQ(c.infCpl, "kept");  // nothing read
}

// When the caller passes a Document, the parsed tree is left in it. A second reading replaces the
// tree, so no second root follows the new CFe.
TEST(CFeLeitura, DocumentGivenByTheCallerKeepsTheTree) {
    CupomFiscalEletronico c;
    XML::Document documento;
    ASSERT_TRUE(c.CarregarTexto(Venda("<ide><cNF>7</cNF></ide>"), &documento));
    EXPECT_EQ(documento.Child("CFe/infCFe/ide/cNF")->Value(), "7");
    EXPECT_TRUE(c.CarregarTexto(Venda("<ide><cNF>8</cNF></ide>"), &documento));
    EXPECT_EQ(documento.Child("CFe/infCFe/ide/cNF")->Value(), "8");
    EXPECT_TRUE(documento.Child("CFe")->Sibling(1)->IsNull());  // the old tree went
}

// The name labels failures through SCOPED_TRACE, the text is read with Ler, and the function
// checks the result.
struct CasoLeitura {
    const char* nome;
    std::string xml;
    std::function<void(const CupomFiscalEletronico&)> verificar;
};

TEST(CFeLeitura, Cases) {
    const CasoLeitura casos[] = {
        {"not a CF-e", "<NFe><infCFe><total><vCFe>5.00</vCFe></total></infCFe></NFe>",
         [](const CupomFiscalEletronico& c) {
             EXPECT_EQ(c.quantidadeItens, 0);
             EXPECT_EQ(c.vCFe.valor, 0);
             EXPECT_EQ(c.emit.enderEmit.UF, "");
             EXPECT_EQ(c.versaoDadosEnt, 6);
             EXPECT_EQ(c.versaoXML.version, "1.0");
             EXPECT_EQ(c.versaoXML.encoding, "utf-8");
         }},
        {"empty text", "",
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.quantidadeItens, 0); }},
        {"version digits", Venda("", " versaoDadosEnt=\"0.07\" versao=\"v1-a\""),
         [](const CupomFiscalEletronico& c) {
             EXPECT_EQ(c.versaoDadosEnt, 7);
             EXPECT_EQ(c.versao, 1);
         }},
        {"version without digits", Venda("", " versao=\"x\""),
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.versao, 0); }},
        {"integers read as atoi", Venda("<ide><cUF> 35x</cUF><tpAmb>abc</tpAmb><numeroCaixa>-12</numeroCaixa></ide>"),
         [](const CupomFiscalEletronico& c) {
             EXPECT_EQ(c.cUF, 35);
             EXPECT_EQ(c.tpAmb, 0);
             EXPECT_EQ(c.numeroCaixa, -12);
         }},
        {"an integer past int is held at its limit",
         Venda("<ide><numeroCaixa>99999999999999999999</numeroCaixa><tpAmb>-99999999999</tpAmb></ide>"),
         [](const CupomFiscalEletronico& c) {
             EXPECT_EQ(c.numeroCaixa, 2147483647);
             EXPECT_EQ(c.tpAmb, -2147483647 - 1);
         }},
        {"UF from the state code 0", Venda("<ide><cUF>0</cUF></ide><emit><enderEmit><UF>SP</UF></enderEmit></emit>"),
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.emit.enderEmit.UF, ""); }},
        {"UF from the state code 99", Venda("<ide><cUF>99</cUF></ide>"),
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.emit.enderEmit.UF, ""); }},
        {"UF from the state code 33", Venda("<ide><cUF>33</cUF></ide>"),
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.emit.enderEmit.UF, "RJ"); }},
        {"indRatISSQN lower case is ignored", Venda("<emit><indRatISSQN>s</indRatISSQN></emit>"),
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.emit.indRatISSQN, 0); }},
        {"indRatISSQN S", Venda("<emit><indRatISSQN>Sim</indRatISSQN></emit>"),
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.emit.indRatISSQN, 'S'); }},
        {"delivery address into the consumer",
         Venda("<dest><CNPJ>1</CNPJ></dest><entrega><xLgr>R\xC3\xBA""a</xLgr><UF>MG</UF></entrega>"),
         [](const CupomFiscalEletronico& c) {
             EXPECT_EQ(c.dest.CNPJ, "1");
             EXPECT_EQ(c.dest.endereco.xLgr, "R\xFA""a");
             EXPECT_EQ(c.dest.endereco.UF, "MG");
         }},
        {"infCpl directly under infCFe", Venda("<infCpl>direto</infCpl>"),
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.infCpl, "direto"); }},
        {"infCpl under infAdic wins", Venda("<infCpl>direto</infCpl><infAdic><infCpl>adic</infCpl></infAdic>"),
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.infCpl, "adic"); }},
        {"value from quantity and price, rule T",
         Venda(Det(1, "<qCom>1.5000</qCom><vUnCom>0.333</vUnCom><indRegra>T</indRegra>")),
         [](const CupomFiscalEletronico& c) {
             EXPECT_EQ(c.valoresItens[0].valor, 49);
             EXPECT_EQ(c.vCFe.valor, 49);
         }},
        {"value from quantity and price, no rule",
         Venda(Det(1, "<qCom>1.5000</qCom><vUnCom>0.333</vUnCom>")),
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.valoresItens[0].valor, 50); }},
        {"indRegra X keeps A", Venda(Det(1, "<indRegra>X</indRegra>")),
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.itens.Consultar(0).indRegra, 'A'); }},
        {"vCFe missing: the items' net total",
         Venda(Det(1, "<vProd>10.00</vProd><vDesc>1.00</vDesc><vOutro>0.50</vOutro>"
                      "<vRatAcr>0.20</vRatAcr><vRatDesc>0.30</vRatDesc>")),
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.vCFe.valor, 940); }},
        {"vCFe given wins", Venda(Det(1, "<vProd>10.00</vProd>") + "<total><vCFe>3.00</vCFe></total>"),
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.vCFe.valor, 300); }},
        // Every det is an item: the total reads them all, and so do the items.
        {"items go on past another element and a comment",
         Venda(Det(1, "<vProd>1.00</vProd>") + "<!-- -->" + Det(2, "<vProd>2.00</vProd>") + "<total/>" +
               Det(3, "<vProd>4.00</vProd>")),
         [](const CupomFiscalEletronico& c) {
             // The three items add up to 1.00 + 2.00 + 4.00 = 7.00, which is 700.
             EXPECT_EQ(c.quantidadeItens, 3);
             EXPECT_EQ(c.itens.Consultar(2).nItem, 3);
             EXPECT_EQ(c.vCFe.valor, 700);
         }},
        {"nItem as a 64-bit number kept as int", Venda("<det nItem=\"4294967298\"/>"),
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.itens.Consultar(0).nItem, 2); }},
        {"CSOSN after CST replaces it",
         Venda("<det><imposto><ICMS><ICMS00><CST>00</CST><CSOSN>900</CSOSN></ICMS00></ICMS></imposto></det>"),
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.itens.Consultar(0).impostos.ICMS.CST, 900); }},
        {"first ICMS group in order of preference",
         Venda("<det><imposto><ICMS><ICMSSN102><CSOSN>102</CSOSN></ICMSSN102>"
               "<ICMS40><CST>40</CST></ICMS40></ICMS></imposto></det>"),
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.itens.Consultar(0).impostos.ICMS.CST, 40); }},
        {"ST groups, ISSQN and empty Orig",
         Venda("<det><imposto><ICMS><ICMS40><Orig></Orig></ICMS40></ICMS>"
               "<PISST><vBC>1.00</vBC><pPIS>0.0165</pPIS><vPIS>0.02</vPIS></PISST>"
               "<COFINSST><qBCProd>2.5</qBCProd><vAliqProd>0.1234</vAliqProd><vCOFINS>0.31</vCOFINS></COFINSST>"
               "<ISSQN><vDeducISSQN>1.00</vDeducISSQN><vBC>9.00</vBC><vAliq>5.00</vAliq><vISSQN>0.45</vISSQN>"
               "<cMunFG>3550308</cMunFG><cListServ>01.07</cListServ><cServTribMun>x</cServTribMun>"
               "<cNatOp>01</cNatOp><indIncFisc>2</indIncFisc></ISSQN></imposto></det>"),
         [](const CupomFiscalEletronico& c) {
             const auto& i = c.itens.Consultar(0).impostos;
             EXPECT_EQ(i.ICMS.Orig, '\0');
             EXPECT_EQ(i.PISST.vBC.valor, 100);
             EXPECT_EQ(i.PISST.aliquota.valor, 165);
             EXPECT_EQ(i.PISST.valor.valor, 2);
             EXPECT_EQ(i.COFINSST.qBCProd.valor, 25000);
             EXPECT_EQ(i.COFINSST.vAliqProd.valor, 1234);
             EXPECT_EQ(i.COFINSST.valor.valor, 31);
             EXPECT_EQ(i.ISSQN.vDeducISSQN.valor, 100);
             EXPECT_EQ(i.ISSQN.vBC.valor, 900);
             EXPECT_EQ(i.ISSQN.vAliq.valor, 500);
             EXPECT_EQ(i.ISSQN.vISSQN.valor, 45);
             EXPECT_EQ(i.ISSQN.cMunFG, "3550308");
             EXPECT_EQ(i.ISSQN.cListServ, "01.07");
             EXPECT_EQ(i.ISSQN.cNatOp, 1);
             EXPECT_EQ(i.ISSQN.indIncFisc, '2');
         }},
        {"totals, subtotal adjustments and ISSQN totals",
         Venda("<total><ICMSTot><vOutro>0.07</vOutro></ICMSTot><ISSQNtot><vISS>1.10</vISS></ISSQNtot>"
               "<DescAcrEntr><vDescSubtot>0.50</vDescSubtot><vAcresSubtot>0.25</vAcresSubtot></DescAcrEntr>"
               "</total>"),
         [](const CupomFiscalEletronico& c) {
             EXPECT_EQ(c.ICMSTot.vOutro.valor, 7);
             EXPECT_EQ(c.ISSQNtot.vISS.valor, 110);
             EXPECT_EQ(c.vDescSubtot.valor, 50);
             EXPECT_EQ(c.vAcresSubtot.valor, 25);
         }},
        {"payment codes outside the table are 0",
         Venda("<pgto><MP><cMP>6</cMP><vMP>1.00</vMP></MP><MP><cMP>10</cMP><vMP>2.00</vMP></MP>"
               "<MP><cMP>100</cMP></MP><MP><cMP>0</cMP></MP><MP><cMP>5</cMP></MP></pgto>"),
         [](const CupomFiscalEletronico& c) {
             EXPECT_EQ(c.pagamentos[0].cMP, 0);
             EXPECT_EQ(c.pagamentos[0].vMP.valor, 100);
             EXPECT_EQ(c.pagamentos[1].cMP, 10);
             EXPECT_EQ(c.pagamentos[2].cMP, 0);
             EXPECT_EQ(c.pagamentos[3].cMP, 0);
             EXPECT_EQ(c.pagamentos[4].cMP, 5);
         }},
        {"ten observations", [] {
             std::string obs;
             for (int i = 0; i < 10; ++i)
                 obs += "<obsFisco xCampo=\"c" + std::to_string(i) + "\"><xTexto>t</xTexto></obsFisco>";
             return Venda("<infAdic>" + obs + "</infAdic>");
         }(),
         [](const CupomFiscalEletronico& c) {
             EXPECT_EQ(c.obsFisco[9].xCampo, "c9");
             EXPECT_EQ(c.obsFisco[9].xTexto, "t");
         }},
        // An element the reader does not know ends no run: the observation
        // and the payment after it are read (they were lost).
        {"observations go on past another element",
         Venda("<infAdic><obsFisco xCampo=\"a\"/><obsFisco xCampo=\"b\"/><obsFisco xCampo=\"c\"/>"
               "<x/><obsFisco xCampo=\"d\"/></infAdic>"),
         [](const CupomFiscalEletronico& c) {
             // The unknown <x/> takes no slot, so "d" follows "c" in slot 3, and slot 4 stays
             // empty.
             EXPECT_EQ(c.obsFisco[2].xCampo, "c");
             EXPECT_EQ(c.obsFisco[3].xCampo, "d");
             EXPECT_EQ(c.obsFisco[4].xCampo, "");
         }},
        {"payments go on past another element",
         Venda("<pgto><MP><cMP>01</cMP><vMP>1.00</vMP></MP><x/><MP><cMP>03</cMP><vMP>2.00</vMP></MP></pgto>"),
         [](const CupomFiscalEletronico& c) {
             // The payment after <x/> takes slot 1, and slot 2 stays empty.
             EXPECT_EQ(c.pagamentos[1].cMP, 3);
             EXPECT_EQ(c.pagamentos[1].vMP.valor, 200);
             EXPECT_EQ(c.pagamentos[2].vMP.valor, 0);
         }},
        // Payments in two groups are all the sale's payments: the second
        // group's were left off the paper.
        {"the payments of every pgto, and the change of them all",
         Venda("<pgto><MP><cMP>01</cMP><vMP>10.00</vMP></MP><vTroco>1.00</vTroco></pgto><x/>"
               "<pgto><MP><cMP>03</cMP><vMP>5.00</vMP></MP><MP><cMP>04</cMP><vMP>2.00</vMP></MP>"
               "<vTroco>0.50</vTroco></pgto>"),
         [](const CupomFiscalEletronico& c) {
             // The payments of both groups fill slots 0 to 2, and the change adds up: 1.00 + 0.50
             // = 1.50, which is 150.
             EXPECT_EQ(c.quantidadePagamentos, 3);
             EXPECT_EQ(c.pagamentos[1].cMP, 3);
             EXPECT_EQ(c.pagamentos[2].vMP.valor, 200);
             EXPECT_EQ(c.vTroco.valor, 150);
             EXPECT_TRUE(c.trocoInformado);
         }},
        {"no vTroco in any pgto: no change given",
         Venda("<pgto><MP><cMP>01</cMP><vMP>10.00</vMP></MP></pgto><pgto><MP><cMP>03</cMP><vMP>5.00</vMP></MP></pgto>"),
         [](const CupomFiscalEletronico& c) {
             EXPECT_EQ(c.quantidadePagamentos, 2);
             // trocoInformado is set only when some group holds a vTroco.
             EXPECT_FALSE(c.trocoInformado);
         }},
        // The printer's page holds the euro sign at 0x80; it lacks the arrow.
        {"a character the page holds reads as its byte, one it lacks as one ?",
         Venda("<infAdic><infCpl>\xE2\x82\xAC 1 \xE2\x86\x92 &#8364;&#x2192;</infCpl></infAdic>"),
         [](const CupomFiscalEletronico& c) { EXPECT_EQ(c.infCpl, "\x80 1 ? \x80?"); }},
        // Printed, a control byte would be a printer command: a blank in
        // its place; tab, line feed and carriage return too, which the
        // layouts take for the ends of cells, rows and lines.
        {"control bytes become blanks",
         Venda("<emit><xNome>A&#27;p&#0;B</xNome></emit><infAdic><infCpl>x&#29;V&#1;\t\ny&#13;</infCpl></infAdic>"),
         [](const CupomFiscalEletronico& c) {
             // Each control character becomes exactly one blank. In infCpl, &#1;, the tab and the
             // line feed give the three blanks before "y", and &#13; gives the one after it.
             EXPECT_EQ(c.emit.xNome, "A p B");
             EXPECT_EQ(c.infCpl, "x V   y ");
         }},
    };
    // SCOPED_TRACE adds the case name to any failure inside verificar.
    for (const CasoLeitura& caso : casos) {
        SCOPED_TRACE(caso.nome);
        caso.verificar(*Ler(caso.xml));
    }
    // A malformed text is not read: a printout would carry it as far as it
    // was parsed.
    CupomFiscalEletronico parcial;
    // The text breaks off inside a closing tag. The reading returns false and leaves cNF empty,
    // even though its element was complete.
    EXPECT_FALSE(parcial.CarregarTexto("<CFe><infCFe><ide><cNF>42</cNF></ide><emit><xNome>A</xNo"));
    EXPECT_EQ(parcial.cNF, "");
}

// What the records hold is read; one more item, payment or observation
// would be left off the paper, so the reading refuses the document.
TEST(CFeLeitura, WhatTheRecordsHoldIsReadAndMoreIsRefused) {
    // A thousand items, each 1.00 less a 0.01 discount, add up to 99000 hundredths. Each item's
    // value slot keeps the 1.00 before the discount.
    std::string dets;
    for (int i = 1; i <= 1000; ++i) dets += Det(i, "<vProd>1.00</vProd><vDesc>0.01</vDesc>");
    auto c = Ler(Venda(dets));
    EXPECT_EQ(c->quantidadeItens, 1000);
    EXPECT_EQ(c->itens.Consultar(999).nItem, 1000);
    EXPECT_EQ(c->vCFe.valor, 1000 * 99);
    EXPECT_EQ(c->valoresItens[999].valor, 100);

    const auto repetir = [](int vezes, const std::string& elemento) {
        std::string s;
        for (int i = 0; i < vezes; ++i) s += elemento;
        return s;
    };
    const std::string mp = "<MP><cMP>01</cMP><vMP>0.00</vMP></MP>";
    const std::string obs = "<obsFisco xCampo=\"c\"><xTexto>t</xTexto></obsFisco>";
    // Exactly 100 payments in one group are all read.
    auto pagamentos = Ler(Venda("<pgto>" + repetir(100, mp) + "</pgto>"));
    EXPECT_EQ(pagamentos->quantidadePagamentos, 100);
    const struct {
        const char* nome;
        std::string xml;
    } recusados[] = {
        {"1001 items", Venda(dets + Det(1001, "<vProd>1.00</vProd>"))},
        {"101 payments", Venda("<pgto>" + repetir(101, mp) + "</pgto>")},
        {"11 observations", Venda("<infAdic>" + repetir(11, obs) + "</infAdic>")},
    };
    // Going past a limit throws ConteudoNaoImpresso instead of returning false.
    for (const auto& r : recusados) {
        CupomFiscalEletronico mais;
        // result dropped: only the throw is checked
        EXPECT_THROW((void)mais.CarregarTexto(r.xml), ConteudoNaoImpresso) << r.nome;
    }
}

// The first reading fills five items, a payment and versao 9; the second reading must leave none
// of them behind.
TEST(CFeLeitura, ASecondReadingStartsAfresh) {
    CupomFiscalEletronico c;
    std::string cinco;
    for (int i = 1; i <= 5; ++i) cinco += Det(i, "<vProd>2.00</vProd>");
    ASSERT_TRUE(c.CarregarTexto(Venda(cinco + "<pgto><MP><cMP>1</cMP><vMP>10.00</vMP></MP></pgto>",
                                      " versao=\"0.09\"") ));
    ASSERT_TRUE(c.CarregarTexto(Venda(Det(1, "<vProd>1.00</vProd>") + Det(2, ""))));
    EXPECT_EQ(c.quantidadeItens, 2);
    // The third item's record no longer exists after the second reading, and its value slot is
    // back to 0.
    EXPECT_FALSE(c.itens.Criado(2));
    EXPECT_EQ(c.valoresItens[2].valor, 0);
    EXPECT_EQ(c.valoresItens[1].valor, 0);
    EXPECT_EQ(c.pagamentos[0].vMP.valor, 0);
    // Without a versao attribute, the version falls back to 6. The total is only the 1.00 of the
    // second reading, because the empty second det adds nothing.
    EXPECT_EQ(c.versao, 6);
    EXPECT_EQ(c.vCFe.valor, 100);
}

}  // namespace CFeLeitura_test
