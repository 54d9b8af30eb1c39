// Every amount the readers and the totals check take from a document, one
// element each in the documents below (found by reading the readers): a
// text that is no decimal number (a sign, a comma, letters, an exponent)
// refuses the document with a message naming the element, where the
// amount rule would have read the value of its leading part ("-5.00" as 0,
// "1,50" as 1, "1e5" as 1) and printed a figure the document does not hold.
// Blanks around a number, decimals past the amount's, a point with no
// digits after it and an empty element read as they always did.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "korax/documents/cfe/CupomCancelamento.hpp"
#include "korax/documents/cfe/CupomFiscalEletronico.hpp"
#include "korax/documents/nfce/NotaFiscalEletronicaSaida.hpp"
#include "korax/documents/verificacao/VerificarCalculos.hpp"
#include "korax/documents/xml/Document.hpp"

namespace ValoresDocumento_test {

using Palvo::DocumentoFiscal::ValorInvalido;

// Each amount is written "@": the test puts the text under trial in one of
// them and "1" in the others.
const std::string kImpostos =
    "<imposto><vItem12741>@</vItem12741>"
    "<ICMS><ICMS00><Orig>0</Orig><CST>00</CST><pICMS>@</pICMS><vICMS>@</vICMS></ICMS00></ICMS>"
    "<PIS><PISAliq><CST>01</CST><vBC>@</vBC><pPIS>@</pPIS><qBCProd>@</qBCProd><vAliqProd>@</vAliqProd>"
    "<vPIS>@</vPIS></PISAliq></PIS>"
    "<PISST><vBC>@</vBC><pPIS>@</pPIS><qBCProd>@</qBCProd><vAliqProd>@</vAliqProd><vPIS>@</vPIS></PISST>"
    "<COFINS><COFINSAliq><CST>01</CST><vBC>@</vBC><pCOFINS>@</pCOFINS><qBCProd>@</qBCProd>"
    "<vAliqProd>@</vAliqProd><vCOFINS>@</vCOFINS></COFINSAliq></COFINS>"
    "<COFINSST><vBC>@</vBC><pCOFINS>@</pCOFINS><qBCProd>@</qBCProd><vAliqProd>@</vAliqProd>"
    "<vCOFINS>@</vCOFINS></COFINSST>"
    "<ISSQN><vDeducISSQN>@</vDeducISSQN><vBC>@</vBC><vAliq>@</vAliq><vISSQN>@</vISSQN></ISSQN></imposto>";
const std::string kProd = "<cProd>1</cProd><xProd>x</xProd><qCom>@</qCom><uCom>un</uCom><vUnCom>@</vUnCom>"
                          "<vProd>@</vProd><indRegra>A</indRegra><vDesc>@</vDesc><vOutro>@</vOutro>"
                          "<vFrete>@</vFrete><vSeg>@</vSeg><vRatDesc>@</vRatDesc><vRatAcr>@</vRatAcr>";
const std::string kICMSTot = "<ICMSTot><vICMS>@</vICMS><vICMSDeson>@</vICMSDeson><vST>@</vST><vFCPST>@</vFCPST>"
                             "<vProd>@</vProd><vFrete>@</vFrete><vSeg>@</vSeg><vDesc>@</vDesc><vII>@</vII>"
                             "<vIPI>@</vIPI><vIPIDevol>@</vIPIDevol><vPIS>@</vPIS><vCOFINS>@</vCOFINS>"
                             "<vPISST>@</vPISST><vCOFINSST>@</vCOFINSST><vOutro>@</vOutro>";
const std::string kISSQNtot = "<ISSQNtot><vBC>@</vBC><vISS>@</vISS><vPIS>@</vPIS><vCOFINS>@</vCOFINS>"
                              "<vPISST>@</vPISST><vCOFINSST>@</vCOFINSST></ISSQNtot>";
const std::string kSubtotal =
    "<DescAcrEntr><vDescSubtot>@</vDescSubtot><vAcresSubtot>@</vAcresSubtot></DescAcrEntr><vCFeLei12741>@</vCFeLei12741>";

const std::string kVenda = "<CFe><infCFe Id=\"CFe1\"><det nItem=\"1\"><prod>" + kProd + "<vItem>@</vItem></prod>" +
                           kImpostos + "</det><total>" + kICMSTot + "</ICMSTot><vCFe>@</vCFe>" + kISSQNtot +
                           kSubtotal + "</total><pgto><MP><cMP>01</cMP><vMP>@</vMP></MP><vTroco>@</vTroco></pgto>"
                           "</infCFe></CFe>";
const std::string kCancelamento = "<CFeCanc><infCFe Id=\"CFe2\" chCanc=\"CFe1\"><total><vCFe>@</vCFe></total>"
                                  "</infCFe></CFeCanc>";
const std::string kNota = "<NFe><infNFe Id=\"NFe1\"><det nItem=\"1\"><prod>" + kProd + "</prod>" + kImpostos +
                          "</det><total>" + kICMSTot + "<vNF>@</vNF></ICMSTot>" + kISSQNtot + kSubtotal +
                          "</total><pag><detPag><tPag>01</tPag><vPag>@</vPag></detPag><vTroco>@</vTroco></pag>"
                          "<pag><tPag>03</tPag><vPag>@</vPag></pag></infNFe></NFe>";

// The document with the text in its k-th amount and "1" in every other,
// and the name of that amount's element.
std::pair<std::string, std::string> ComTexto(const std::string& modelo, std::size_t k, const std::string& texto) {
    std::string xml;
    std::string nome;
    std::size_t n = 0;
    for (std::size_t i = 0; i < modelo.size(); ++i) {
        if (modelo[i] != '@') {
            xml += modelo[i];
            continue;
        }
        if (n++ == k) {
            xml += texto;
            const std::size_t abre = xml.rfind('<', xml.size() - texto.size());
            nome = xml.substr(abre + 1, xml.find('>', abre) - abre - 1);
        } else {
            xml += "1";
        }
    }
    return {xml, nome};
}

std::size_t Valores(const std::string& modelo) {
    std::size_t n = 0;
    for (const char c : modelo) n += c == '@';
    return n;
}

// The reading, and for a sale the totals check, as the printouts run them.
void LerVerificar(const std::string& modelo, const std::string& xml) {
    if (modelo == kNota) {
        Palvo::NFCe::NotaFiscalEletronicaSaida nota;
        EXPECT_TRUE(nota.Carregar(xml));
    } else if (modelo == kCancelamento) {
        Palvo::CFe::CupomCancelamento cancelamento;
        EXPECT_TRUE(cancelamento.CarregarTexto(xml));
    } else {
        Palvo::CFe::CupomFiscalEletronico cupom;
        XML::Document arvore;
        EXPECT_TRUE(cupom.CarregarTexto(xml, &arvore));
        try {
            Palvo::DocumentoFiscal::VerificarCalculosCFe(arvore, cupom.Dados(), cupom.Cabecalho());
        } catch (const ValorInvalido&) {
            throw;
        } catch (const std::runtime_error&) {
            // A check that fails on figures, not on a text: not the trial.
        }
    }
}

TEST(ValoresDocumento, ATextThatIsNoNumberRefusesTheDocumentAtEveryAmount) {
    const struct {
        const char* nome;
        const std::string& modelo;
    } documentos[] = {{"CF-e sale", kVenda}, {"CF-e cancellation", kCancelamento}, {"NFC-e", kNota}};
    const char* const invalidos[] = {"-5.00", "1,50", "abc", "1e5", "+5.00", "5.00.1", "R$ 5", "5 00", ".", "0x10"};
    for (const auto& d : documentos) {
        const std::size_t n = Valores(d.modelo);
        ASSERT_GT(n, 0u);
        for (std::size_t k = 0; k < n; ++k) {
            for (const char* invalido : invalidos) {
                const auto [xml, elemento] = ComTexto(d.modelo, k, invalido);
                SCOPED_TRACE(std::string(d.nome) + ", amount " + std::to_string(k) + " <" + elemento + ">" + invalido);
                try {
                    LerVerificar(d.modelo, xml);
                    ADD_FAILURE() << "read";
                } catch (const ValorInvalido& e) {
                    EXPECT_EQ(std::string(e.what()), "O valor de " + elemento + " (" + invalido +
                                                         ") n\xE3o \xE9 um valor v\xE1lido.\n");
                }
            }
            // The forms of a number that read as ever.
            for (const char* valido : {" 5.00 ", "\n\t5\n", "5.009", "5.", ".5", "", "007.10"}) {
                SCOPED_TRACE(std::string(d.nome) + ", amount " + std::to_string(k) + " " +
                             ::testing::PrintToString(std::string(valido)));
                EXPECT_NO_THROW(LerVerificar(d.modelo, ComTexto(d.modelo, k, valido).first));
            }
        }
    }
}

// The values read from the forms of a number, and from a trial text in its
// document, named where the message quotes it.
TEST(ValoresDocumento, TheFormsOfANumberReadAsEver) {
    const struct {
        const char* texto;
        long long valor;
    } casos[] = {{" 5.00 ", 500}, {"\n\t5\n", 500}, {"5.009", 500}, {"5.", 500}, {".5", 50}, {"", 0}, {"007.10", 710}};
    for (const auto& c : casos) {
        Palvo::CFe::CupomFiscalEletronico cupom;
        EXPECT_TRUE(cupom.CarregarTexto("<CFe><infCFe><pgto><MP><cMP>01</cMP><vMP>" + std::string(c.texto) +
                                        "</vMP></MP></pgto></infCFe></CFe>"));
        EXPECT_EQ(cupom.pagamentos[0].vMP.valor, c.valor) << ::testing::PrintToString(std::string(c.texto));
    }
    // A prefixed name is quoted as the document writes it; a control byte
    // of the text is a blank in the message.
    Palvo::NFCe::NotaFiscalEletronicaSaida nota;
    try {
        EXPECT_TRUE(nota.Carregar("<n:NFe xmlns:n=\"u\"><n:infNFe><n:pag><n:tPag>01</n:tPag><n:vPag>-1&#27;@</n:vPag>"
                                  "</n:pag></n:infNFe></n:NFe>"));
        ADD_FAILURE() << "read";
    } catch (const ValorInvalido& e) {
        EXPECT_STREQ(e.what(), "O valor de n:vPag (-1 @) n\xE3o \xE9 um valor v\xE1lido.\n");
    }
}

}  // namespace ValoresDocumento_test
