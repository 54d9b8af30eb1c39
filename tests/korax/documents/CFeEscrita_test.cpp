// The sale data and the cancellation request written for a SAT device.
#include <gtest/gtest.h>

#include <string>

#include "korax/documents/cfe/CupomCancelamento.hpp"
#include "korax/documents/cfe/CupomFiscalEletronico.hpp"
#include "tests/fixtures/documents/Documentos.hpp"
#include "tests/korax/documents/Comando.hpp"

namespace CFeEscrita_test {

using Palvo::CFe::CupomCancelamento;
using Palvo::CFe::CupomFiscalEletronico;
using Palvo::DocumentoFiscal::A2;
using Palvo::DocumentoFiscal::A3;
using Palvo::DocumentoFiscal::A4;
using Palvo::DocumentoFiscal::DadosItem;
using Palvo::DocumentoFiscal::I2;

// Builds the path of a named file in the fixtures' documents folder.
std::string Fixture(const char* nome) { return std::string(KX_FIXTURES_DIR) + "/documents/" + nome; }

// The text between the first "<nome" and its closing tag, both included.
std::string Trecho(const std::string& xml, const std::string& nome) {
    // "(none)" stands in for a missing element, so that a failed comparison prints a readable
    // value.
    const auto inicio = xml.find("<" + nome);
    if (inicio == std::string::npos) return "(none)";
    // If the first '>' after the start is preceded by '/', the element closes itself, as in
    // "<CNPJ/>", and that tag alone is the excerpt.
    const auto curto = xml.find('>', inicio);
    if (xml[curto - 1] == '/') return xml.substr(inicio, curto + 1 - inicio);
    const auto fim = xml.find("</" + nome + ">", inicio);
    // The closing tag adds 3 characters to the name: "</", the name and ">". For nome "ide", that
    // is the 6 characters of "</ide>".
    return xml.substr(inicio, fim + nome.size() + 3 - inicio);
}

// An untouched sale writes the lower-case utf-8 declaration and versaoDadosEnt 6. Empty texts
// become self-closing elements, and numeroCaixa and cRegTribISSQN are written as 0.
TEST(CFeEscrita, NewSale) {
    EXPECT_EQ(CupomFiscalEletronico().GerarXML(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><CFe><infCFe versaoDadosEnt=\"6\"><ide><CNPJ/>"
              "<signAC/><numeroCaixa>0</numeroCaixa></ide><emit><CNPJ/><IE/><IM/><cRegTribISSQN>0"
              "</cRegTribISSQN><indRatISSQN/></emit><dest/><entrega/><total/></infCFe></CFe>");
}

TEST(CFeEscrita, SaleData) {
    CupomFiscalEletronico c;
    c.CNPJ = "22222222000191";
    c.signAC = "assinatura";
    c.numeroCaixa = -3;
    c.emit.indRatISSQN = 'S';
    c.dest.xNome = "Jos\xE9";
    c.dest.CPF = "12345678909";
    c.dest.endereco.xMun = "Itu";
    c.dest.endereco.UF = "SP";
    c.vDescSubtot = A2("1.50");
    c.vCFeLei12741 = A2("0.99");
    // The payment sits in slot 5, yet it is expected as the only MP written. When read back, it
    // lands in slot 0.
    c.pagamentos[5].cMP = 3;
    c.pagamentos[5].vMP = A2("7.00");
    c.pagamentos[5].cAdmC = 12;
    c.infCpl = "obs & mais";
    c.quantidadeItens = 2;
    // The items are filled through itens.Item; two are counted above, and two det elements are
    // expected.
    DadosItem& a = c.itens.Item(0);
    a.nItem = 1;
    a.cProd = "1";
    a.xProd = "A\xE7\xFA""car";
    a.impostos.CFOP = "5102";
    a.uCom = "kg";
    a.qCom = A4("2");
    a.vUnCom = A3("1.245");
    a.indRegra = 'T';
    // A three-digit ICMS code such as 900 is expected under ICMSSN900, written as CSOSN.
    a.impostos.ICMS.CST = 900;
    a.impostos.ICMS.Orig = '2';
    a.impostos.ICMS.pICMS = I2("18");
    a.impostos.PIS.CST = 99;
    a.impostos.PIS.qBCProd = A4("1.5");
    // With a base value set, PISST is expected in its vBC and pPIS form. COFINSST on this item has
    // no base and is expected in its qBCProd and vAliqProd form.
    a.impostos.PISST.CST = -2;
    a.impostos.PISST.vBC = A2("3.00");
    a.impostos.COFINS.CST = 3;
    a.impostos.COFINS.vAliqProd = A4("0.1");
    a.impostos.COFINSST.CST = -2;
    // The second item leaves most fields at their defaults. Empty texts come out self-closing, the
    // zero amounts are written at their scale, and indRegra defaults to 'A'.
    DadosItem& b = c.itens.Item(1);
    b.nItem = 2;
    b.vDesc = A2("0.10");
    b.vOutro = A2("0.20");
    b.infAdProd = "x";
    b.impostos.PIS.CST = 4;
    b.impostos.COFINSST.CST = -2;  // no COFINS element before it: not written

    // Each expectation below cuts one element out of the written text with Trecho.
    const std::string xml = c.GerarXML();
    EXPECT_EQ(Trecho(xml, "ide"), "<ide><CNPJ>22222222000191</CNPJ><signAC>assinatura</signAC>"
                                  "<numeroCaixa>-3</numeroCaixa></ide>");
    EXPECT_EQ(Trecho(xml, "indRatISSQN"), "<indRatISSQN>S</indRatISSQN>");
    // CPF is expected before xNome, whatever order the fields were set in. The Latin-1 name comes
    // out as UTF-8 bytes, and the consumer's address is written under entrega.
    EXPECT_EQ(Trecho(xml, "dest"), "<dest><CPF>12345678909</CPF><xNome>Jos\xC3\xA9</xNome></dest>");
    EXPECT_EQ(Trecho(xml, "entrega"), "<entrega><xMun>Itu</xMun><UF>SP</UF></entrega>");
    EXPECT_EQ(Trecho(xml, "det"),
              "<det nItem=\"1\"><prod><cProd>1</cProd><xProd>A\xC3\xA7\xC3\xBA""car</xProd><CFOP>5102</CFOP>"
              "<uCom>kg</uCom><qCom>2.0000</qCom><vUnCom>1.245</vUnCom><indRegra>T</indRegra></prod>"
              "<imposto><ICMS><ICMSSN900><Orig>2</Orig><CSOSN>900</CSOSN><pICMS>18.00</pICMS></ICMSSN900>"
              "</ICMS><PIS><PISOutr><CST>99</CST><qBCProd>1.5000</qBCProd><vAliqProd>0.0000</vAliqProd>"
              "</PISOutr></PIS><PISST><vBC>3.00</vBC><pPIS>0.0000</pPIS></PISST><COFINS><COFINSQtde>"
              "<CST>3</CST><qBCProd>0.0000</qBCProd><vAliqProd>0.1000</vAliqProd></COFINSQtde></COFINS>"
              "<COFINSST><qBCProd>0.0000</qBCProd><vAliqProd>0.0000</vAliqProd></COFINSST></imposto></det>");
    // The search starts at the second item's nItem attribute, so Trecho finds that item's prod
    // rather than the first item's.
    EXPECT_EQ(Trecho(xml.substr(xml.find("nItem=\"2\"")), "prod"),
              "<prod><cProd/><xProd/><CFOP/><uCom/><qCom>0.0000</qCom><vUnCom>0.000</vUnCom>"
              "<indRegra>A</indRegra><vDesc>0.10</vDesc><vOutro>0.20</vOutro></prod>");
    EXPECT_EQ(Trecho(xml.substr(xml.find("nItem=\"2\"")), "imposto"),
              "<imposto><PIS><PISNT><CST>4</CST></PISNT></PIS></imposto>");  // CST -1: no ICMS
    EXPECT_EQ(Trecho(xml, "infAdProd"), "<infAdProd>x</infAdProd>");
    // The total holds only the subtotal discount and vCFeLei12741; vCFe itself is not expected
    // here.
    EXPECT_EQ(Trecho(xml, "total"), "<total><DescAcrEntr><vDescSubtot>1.50</vDescSubtot></DescAcrEntr>"
                                    "<vCFeLei12741>0.99</vCFeLei12741></total>");
    EXPECT_EQ(Trecho(xml, "pgto"), "<pgto><MP><cMP>3</cMP><vMP>7.00</vMP><cAdmC>12</cAdmC></MP></pgto>");
    // The '&' in the text is escaped as "&amp;".
    EXPECT_EQ(Trecho(xml, "infAdic"), "<infAdic><infCpl>obs &amp; mais</infCpl></infAdic>");

    // The reader takes back what was written.
    CupomFiscalEletronico lido;
    // Reading back turns the UTF-8 bytes into Latin-1 again and undoes the escape.
    ASSERT_TRUE(lido.CarregarTexto(xml));
    EXPECT_EQ(lido.dest.xNome, "Jos\xE9");
    EXPECT_EQ(lido.itens.Consultar(0).xProd, "A\xE7\xFA""car");
    EXPECT_EQ(lido.itens.Consultar(0).impostos.PISST.vBC.valor, 300);
    EXPECT_EQ(lido.pagamentos[0].vMP.valor, 700);
    EXPECT_EQ(lido.infCpl, "obs & mais");
}

// A cancellation loaded from a sale takes the sale's Id as its chCanc. It keeps the sale's CNPJ,
// signAC and numeroCaixa, and the sale's "UTF-8" declaration as it was written.
TEST(CFeEscrita, CancellationRequestOfAReadSale) {
    CupomCancelamento c;
    ASSERT_TRUE(c.CarregarArquivo(Fixture("cfe_venda.xml")));
    EXPECT_EQ(c.GerarXML(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFeCanc><infCFe chCanc=\""
              "CFe35261211111111000191590000123450000012345671\"><ide><CNPJ>22222222000191</CNPJ><signAC>"
              "SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT</signAC><numeroCaixa>1</numeroCaixa></ide>"
              "<emit/><dest/><total/></infCFe></CFeCanc>");
    // Latin-1 texts are written as the UTF-8 the declaration names.
    c.signAC = "\xE9";
    EXPECT_NE(c.GerarXML().find("<signAC>\xC3\xA9</signAC>"), std::string::npos);
}

// Both documents say the encoding their bytes are in, whatever the read
// document declared and whatever its texts hold: xmllint reads each, and
// our reader takes back the texts that were written. A name in a CDATA
// section is one text like any other, written once as UTF-8.
TEST(CFeEscrita, EachDocumentIsTheUtf8ItDeclares) {
    using documentos_teste::Trocar;
    // The fixture's declaration is renamed to ISO-8859-1 while its bytes stay UTF-8, and the
    // consumer's name is put in a CDATA section holding UTF-8 bytes and a bare '&'.
    std::string lida = documentos_teste::Texto("cfe_venda.xml");
    lida = Trocar(lida, "encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"");
    lida = Trocar(lida, "<xNome>Jos\xC3\xA9 da Silva</xNome>", "<xNome><![CDATA[Gon\xC3\xA7" "alves & Filhos]]></xNome>");
    CupomFiscalEletronico venda;
    ASSERT_TRUE(venda.CarregarTexto(lida));
    // The reader keeps the declared name, but the expected name shows the bytes were still decoded
    // as UTF-8.
    ASSERT_EQ(venda.versaoXML.encoding, "ISO-8859-1");
    ASSERT_EQ(venda.dest.xNome, "Gon\xE7" "alves & Filhos");
    // The signature holds Latin-1 letters and every character XML must escape, so the writer's
    // escaping is exercised too.
    venda.signAC = "Assinatura \xE7\xE3o <&>\"";

    CupomCancelamento cancelamento;
    ASSERT_TRUE(cancelamento.CarregarTexto(lida));
    cancelamento.signAC = "Sistema do S\xE3o Jo\xE3o";

    const std::string dados = venda.GerarXML();
    const std::string pedido = cancelamento.GerarXML();
    // rfind with start 0 only matches at the very beginning, so this is a starts-with check. The
    // ISO-8859-1 declaration is not kept, because the written bytes are UTF-8.
    EXPECT_EQ(dados.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << dados;
    EXPECT_EQ(pedido.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << pedido;
    EXPECT_NE(dados.find("<xNome>Gon\xC3\xA7" "alves &amp; Filhos</xNome>"), std::string::npos) << dados;
    // Each text is written to a temporary file and checked by running xmllint. A nonzero exit
    // status fails the check and shows xmllint's output with the document.
    for (const std::string* xml : {&dados, &pedido}) {
        const xml_test::ArquivoTemporario arquivo(*xml);
        const xml_test::Saida lint = xml_test::Executar("xmllint --noout '" + arquivo.caminho() + "'");
        EXPECT_EQ(lint.status, 0) << lint.texto << *xml;
    }

    // Reading each written text back must give the same texts that were set before writing.
    CupomFiscalEletronico dadosLidos;
    ASSERT_TRUE(dadosLidos.CarregarTexto(dados));
    EXPECT_EQ(dadosLidos.dest.xNome, venda.dest.xNome);
    EXPECT_EQ(dadosLidos.signAC, venda.signAC);
    EXPECT_EQ(dadosLidos.itens.Consultar(0).xProd, "P\xE3o franc\xEAs");
    CupomCancelamento pedidoLido;
    ASSERT_TRUE(pedidoLido.CarregarTexto(pedido));
    EXPECT_EQ(pedidoLido.signAC, cancelamento.signAC);
    // The cancellation request's chCanc is the Id of the sale it was loaded from.
    EXPECT_EQ(pedidoLido.chCanc, cancelamento.Id);
}

// A declaration read from a document is written again only in the forms
// that XML allows and that name the bytes written.
TEST(CFeEscrita, TheDeclarationKeepsOnlyWhatIsTrue) {
    // Each case gives a declaration and the prefix expected for it. Version 1.0 and 1.1 are kept,
    // and any other version is written as 1.0. A UTF-8 name is kept as it was spelled, while any
    // other or empty encoding becomes "utf-8".
    const struct {
        const char* version;
        const char* encoding;
        const char* escrita;
    } casos[] = {
        {"1.0", "UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
        {"1.1", "Utf-8", "<?xml version=\"1.1\" encoding=\"Utf-8\"?>"},
        {"1.0", "windows-1252", "<?xml version=\"1.0\" encoding=\"utf-8\"?>"},
        {"1.0\"", "", "<?xml version=\"1.0\" encoding=\"utf-8\"?>"},
        {"2.0", "UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
    };
    for (const auto& c : casos) {
        CupomFiscalEletronico venda;
        venda.versaoXML.version = c.version;
        venda.versaoXML.encoding = c.encoding;
        CupomCancelamento cancelamento;
        // Both documents get the same declaration, so both writers are held to the same rule.
        cancelamento.versaoXML = venda.versaoXML;
        EXPECT_EQ(venda.GerarXML().rfind(c.escrita, 0), 0u) << c.version << " " << c.encoding;
        EXPECT_EQ(cancelamento.GerarXML().rfind(c.escrita, 0), 0u) << c.version << " " << c.encoding;
    }
}

}  // namespace CFeEscrita_test
