// Reading NFC-e sales, with and without the processing envelope.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "korax/documents/model/ConteudoNaoImpresso.hpp"
#include "korax/documents/nfce/NotaFiscalEletronicaSaida.hpp"

namespace NFCeLeitura_test {

using Palvo::NFCe::NotaFiscalEletronicaSaida;

// Builds a fixture path by prefixing KX_FIXTURES_DIR and "/documents/". KX_FIXTURES_DIR must be
// defined at build time as something std::string can be built from.
std::string Fixture(const char* nome) { return std::string(KX_FIXTURES_DIR) + "/documents/" + nome; }

std::string LerArquivo(const std::string& caminho) {
    // Binary mode keeps the bytes exactly as stored, so offsets found later with find match the
    // file. A file that cannot be opened yields an empty string rather than an error.
    std::ifstream in(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An NFC-e without envelope whose infNFe holds the given elements.
std::string Nota(const std::string& corpo) { return "<NFe><infNFe>" + corpo + "</infNFe></NFe>"; }

// EXPECT_TRUE rather than ASSERT_TRUE, so a failed Carregar is reported but the object is still
// returned. Each caller's field checks then show what was read anyway.
std::unique_ptr<NotaFiscalEletronicaSaida> Ler(const std::string& xml) {
    auto nota = std::make_unique<NotaFiscalEletronicaSaida>();
    EXPECT_TRUE(nota->Carregar(xml));
    return nota;
}

// Reads the fixture inside its nfeProc envelope. Money fields are whole cents, so 3.00 is 300.
// dEmi and hEmi are the digits of dhEmi: "2026-12-16T10:15:30-03:00" gives "20261216" and
// "101530".
TEST(NFCeLeitura, FixtureInItsEnvelope) {
    NotaFiscalEletronicaSaida n;
    ASSERT_TRUE(n.CarregarArquivo(Fixture("nfce_proc.xml")));
    EXPECT_EQ(n.Id, "NFe35261211111111000191650010000004561000004567");
    EXPECT_EQ(n.cUF, 35);
    EXPECT_EQ(n.cNF, "00000456");
    EXPECT_EQ(n.mod, "65");
    EXPECT_EQ(n.serie, "1");
    EXPECT_EQ(n.nCFe, "456");
    EXPECT_EQ(n.dhEmi, "2026-12-16T10:15:30-03:00");
    EXPECT_EQ(n.dEmi, "20261216");
    EXPECT_EQ(n.hEmi, "101530");
    EXPECT_EQ(n.tpAmb, 2);
    EXPECT_EQ(n.emit.xNome, "Mercadinho A\xE7\xE3o Ltda");
    EXPECT_EQ(n.emit.enderEmit.xMun, "Campinas");
    EXPECT_EQ(n.emit.enderEmit.UF, "SP");
    ASSERT_EQ(n.quantidadeItens, 1);
    EXPECT_EQ(n.itens.Consultar(0).xProd, "\xC1gua mineral 500ml");
    EXPECT_EQ(n.itens.Consultar(0).vUnCom.valor, 1500);  // extra decimals cut
    EXPECT_EQ(n.itens.Consultar(0).impostos.ICMS.CST, 102);
    // With a single item, that item's value and the note total are both 300.
    EXPECT_EQ(n.valoresItens[0].valor, 300);
    EXPECT_EQ(n.vCFe.valor, 300);
    // Payment 500 minus change 200 equals the total 300. The second slot has no payment, so it
    // reads as zero.
    EXPECT_EQ(n.pagamentos[0].cMP, 1);
    EXPECT_EQ(n.pagamentos[0].vMP.valor, 500);
    EXPECT_EQ(n.pagamentos[1].vMP.valor, 0);
    EXPECT_EQ(n.vTroco.valor, 200);
    EXPECT_TRUE(n.possuiDetPag);
    EXPECT_EQ(n.infCpl, "Tributos aproximados: R$ 0,45 (15%) Fonte: IBPT");
    // Only both ends of the QR code text are compared.
    EXPECT_EQ(n.suplemento.qrCode.substr(0, 13), "https://www.h");
    EXPECT_EQ(n.suplemento.qrCode.substr(n.suplemento.qrCode.size() - 4), "3B4C");
    EXPECT_EQ(n.suplemento.urlChave, "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    // The signature URI is "#" followed by the infNFe Id.
    EXPECT_EQ(n.assinatura.URI, "#NFe35261211111111000191650010000004561000004567");
    EXPECT_EQ(n.assinatura.DigestValue, "4C2h0rSXr1hGm6u1bT9pUpk8kQw=");
    EXPECT_EQ(n.assinatura.SignatureValue, "ZmFrZSBzaWduYXR1cmU=");
    EXPECT_EQ(n.assinatura.X509Certificate, "MIIFakeCert");
    EXPECT_EQ(n.protocolo.tpAmb, 2);
    EXPECT_EQ(n.protocolo.nProt, "135260000000001");
    EXPECT_EQ(n.protocolo.verAplic, "SP_NFCE_PL_009_V400");
    EXPECT_EQ(n.protocolo.chNFe, "35261211111111000191650010000004561000004567");
    EXPECT_EQ(n.protocolo.digVal, "4C2h0rSXr1hGm6u1bT9pUpk8kQw=");
    // dhRecbto is split into date and time digits the same way as dhEmi.
    EXPECT_EQ(n.protocolo.dataRecebimento, "20261216");
    EXPECT_EQ(n.protocolo.horaRecebimento, "101532");
    // What only a CF-e carries keeps its default.
    EXPECT_EQ(n.assinaturaQRCODE, "");
}

// Builds the same note without its envelope: the prolog before "<nfeProc" plus the NFe element
// from "<NFe " through "</NFe>". The 6 is the length of "</NFe>".
TEST(NFCeLeitura, WithoutTheEnvelopeOnlyTheProtocolIsMissing) {
    const std::string proc = LerArquivo(Fixture("nfce_proc.xml"));
    const auto inicio = proc.find("<NFe ");
    const auto fim = proc.find("</NFe>");
    ASSERT_NE(inicio, std::string::npos);
    ASSERT_NE(fim, std::string::npos);
    const std::string semEnvelope = proc.substr(0, proc.find("<nfeProc")) +
                                    proc.substr(inicio, fim + 6 - inicio);
    auto com = Ler(proc);
    auto sem = Ler(semEnvelope);
    EXPECT_EQ(sem->protocolo.nProt, "");
    EXPECT_EQ(sem->protocolo.dataRecebimento, "");
    EXPECT_EQ(sem->Id, com->Id);
    EXPECT_EQ(sem->dEmi, com->dEmi);
    EXPECT_EQ(sem->emit.xNome, com->emit.xNome);
    EXPECT_EQ(sem->quantidadeItens, com->quantidadeItens);
    EXPECT_EQ(sem->vCFe, com->vCFe);
    EXPECT_EQ(sem->pagamentos[0].vMP, com->pagamentos[0].vMP);
    EXPECT_EQ(sem->suplemento.qrCode, com->suplemento.qrCode);
    EXPECT_EQ(sem->assinatura.DigestValue, com->assinatura.DigestValue);
    // The prolog is kept in front of the NFe element, so the encoding is still read.
    EXPECT_EQ(sem->versaoXML.encoding, "UTF-8");
}

// One table case: a name for SCOPED_TRACE, the XML to load, and the checks run on the loaded note.
struct CasoLeitura {
    const char* nome;
    std::string xml;
    std::function<void(const NotaFiscalEletronicaSaida&)> verificar;
};

TEST(NFCeLeitura, Cases) {
    const CasoLeitura casos[] = {
        {"not an NFC-e", "<CFe><infNFe><ide><cNF>1</cNF></ide></infNFe></CFe>",
         [](const NotaFiscalEletronicaSaida& n) {
             // Under a root other than NFe, infNFe is not read, yet Ler still expects Carregar to
             // succeed.
             EXPECT_EQ(n.cNF, "");
             EXPECT_EQ(n.quantidadeItens, 0);
             EXPECT_FALSE(n.possuiDetPag);
             // With no XML declaration, the version keeps its default.
             EXPECT_EQ(n.versaoXML.version, "1.0");
         }},
        {"dhEmi of 18 characters leaves date and time empty",
         Nota("<ide><dhEmi>2026-12-16T10:15:3</dhEmi><dhSaiEnt>x</dhSaiEnt></ide>"),
         [](const NotaFiscalEletronicaSaida& n) {
             // Splitting dhEmi needs 19 characters (10 for the date, "T", 8 for the time). With
             // 18, dhEmi is kept as read and both parts stay empty.
             EXPECT_EQ(n.dhEmi.size(), 18u);
             EXPECT_EQ(n.dEmi, "");
             EXPECT_EQ(n.hEmi, "");
             EXPECT_EQ(n.dhSaiEnt, "x");
         }},
        {"dhEmi of 19 characters", Nota("<ide><dhEmi>2025-01-02T03:04:05</dhEmi></ide>"),
         [](const NotaFiscalEletronicaSaida& n) {
             // Exactly 19 characters with no zone offset is enough: "2025-01-02T03:04:05" gives
             // "20250102" and "030405".
             EXPECT_EQ(n.dEmi, "20250102");
             EXPECT_EQ(n.hEmi, "030405");
         }},
        {"NFeCanc root is read for the header only",
         "<NFeCanc><infNFe Id=\"k\"><det nItem=\"1\"/></infNFe></NFeCanc>",
         [](const NotaFiscalEletronicaSaida& n) {
             // The Id comes from the infNFe attribute, while the det under NFeCanc is not counted.
             EXPECT_EQ(n.Id, "k");
             EXPECT_EQ(n.quantidadeItens, 0);
         }},
        {"three detPag",
         Nota("<pag><detPag><tPag>01</tPag><vPag>1.00</vPag></detPag><detPag><tPag>03</tPag><vPag>2.00</vPag>"
              "</detPag><detPag><tPag>99</tPag><vPag>3.00</vPag></detPag><vTroco>0.50</vTroco></pag>"),
         [](const NotaFiscalEletronicaSaida& n) {
             // tPag "01" becomes 1. vPag "3.00" becomes 300. Index 99 is within the 100 payment
             // records, and unused slots read as zero.
             EXPECT_EQ(n.pagamentos[0].cMP, 1);
             EXPECT_EQ(n.pagamentos[1].cMP, 3);
             EXPECT_EQ(n.pagamentos[2].cMP, 99);
             EXPECT_EQ(n.pagamentos[2].vMP.valor, 300);
             EXPECT_EQ(n.pagamentos[3].vMP.valor, 0);
             EXPECT_EQ(n.pagamentos[99].cMP, 0);
             EXPECT_EQ(n.vTroco.valor, 50);
             EXPECT_TRUE(n.possuiDetPag);
         }},
        {"one payment per pag",
         Nota("<pag><tPag>04</tPag><vPag>1.50</vPag></pag><pag><tPag>7</tPag><vPag>2.50</vPag></pag>"),
         [](const NotaFiscalEletronicaSaida& n) {
             // Without detPag, each pag contributes one payment and possuiDetPag stays false.
             EXPECT_EQ(n.pagamentos[0].cMP, 4);
             EXPECT_EQ(n.pagamentos[0].vMP.valor, 150);
             EXPECT_EQ(n.pagamentos[1].cMP, 0);  // 7 is not a payment code
             EXPECT_EQ(n.pagamentos[1].vMP.valor, 250);
             EXPECT_EQ(n.pagamentos[2].vMP.valor, 0);
             EXPECT_FALSE(n.possuiDetPag);
         }},
        // Every pag is read, whatever layout each has: the payments of a
        // second group (or after a group's first 0) were lost.
        {"two pag groups of detPag, change of both",
         Nota("<pag><detPag><tPag>01</tPag><vPag>0.00</vPag></detPag><detPag><tPag>03</tPag><vPag>2.00</vPag>"
              "</detPag><vTroco>0.25</vTroco></pag><pag><detPag><tPag>04</tPag><vPag>1.00</vPag></detPag>"
              "<vTroco>0.50</vTroco></pag>"),
         [](const NotaFiscalEletronicaSaida& n) {
             // A zero-valued first payment does not stop the reading. The three payments come from
             // both groups, and the change is summed: 25 + 50 = 75.
             EXPECT_EQ(n.quantidadePagamentos, 3);
             EXPECT_EQ(n.pagamentos[0].vMP.valor, 0);
             EXPECT_EQ(n.pagamentos[1].cMP, 3);
             EXPECT_EQ(n.pagamentos[2].cMP, 4);
             EXPECT_EQ(n.pagamentos[2].vMP.valor, 100);
             EXPECT_EQ(n.vTroco.valor, 75);
             EXPECT_TRUE(n.trocoInformado);
             EXPECT_TRUE(n.possuiDetPag);
         }},
        {"a pag of its own beside a pag of detPag",
         Nota("<pag><tPag>01</tPag><vPag>1.00</vPag></pag><pag><detPag><tPag>03</tPag><vPag>2.00</vPag>"
              "</detPag></pag>"),
         [](const NotaFiscalEletronicaSaida& n) {
             // The plain pag and the detPag group are read in document order. With no vTroco,
             // trocoInformado stays false.
             EXPECT_EQ(n.quantidadePagamentos, 2);
             EXPECT_EQ(n.pagamentos[0].cMP, 1);
             EXPECT_EQ(n.pagamentos[1].cMP, 3);
             EXPECT_FALSE(n.trocoInformado);
             EXPECT_TRUE(n.possuiDetPag);
         }},
        {"vNF missing: the items' net total",
         Nota("<det nItem=\"1\"><prod><qCom>2</qCom><vUnCom>1.25</vUnCom><vDesc>0.10</vDesc></prod></det>"
              "<det nItem=\"2\"><prod><vProd>1.00</vProd><vOutro>0.05</vOutro></prod></det>"),
         [](const NotaFiscalEletronicaSaida& n) {
             // With no vNF, the total comes from the items. Item 1 has no vProd, so its value is 2
             // × 1.25 = 250, minus vDesc 10. Item 2 adds vProd 100 plus vOutro 5, giving 345.
             EXPECT_EQ(n.valoresItens[0].valor, 250);
             EXPECT_EQ(n.vCFe.valor, 250 - 10 + 100 + 5);
         }},
        {"infCpl directly under infNFe is ignored", Nota("<infCpl>x</infCpl>"),
         [](const NotaFiscalEletronicaSaida& n) { EXPECT_EQ(n.infCpl, ""); }},
        {"consumer and its address",
         Nota("<dest><CPF>1</CPF><xNome>Jo\xC3\xA3o</xNome><enderDest><xMun>Itu</xMun></enderDest></dest>"),
         [](const NotaFiscalEletronicaSaida& n) {
             // The name is written as two-byte sequences in the XML but expected with one byte per
             // character. The address is stored in endereco, not under the element's name.
             EXPECT_EQ(n.dest.xNome, "Jo\xE3o");
             EXPECT_EQ(n.dest.endereco.xMun, "Itu");
         }},
        {"a protocol outside the envelope is not read",
         "<NFe><infNFe/><protNFe><infProt><nProt>1</nProt></infProt></protNFe></NFe>",
         [](const NotaFiscalEletronicaSaida& n) { EXPECT_EQ(n.protocolo.nProt, ""); }},
        {"a short dhRecbto", 
         "<nfeProc><NFe/><protNFe><infProt><dhRecbto>2026-12-16</dhRecbto><nProt>9</nProt></infProt></protNFe></nfeProc>",
         [](const NotaFiscalEletronicaSaida& n) {
             // nProt is read, but a 10-character dhRecbto is too short to split, so
             // dataRecebimento stays empty.
             EXPECT_EQ(n.protocolo.nProt, "9");
             EXPECT_EQ(n.protocolo.dataRecebimento, "");
         }},
    };
    // Each case loads a new object, and SCOPED_TRACE labels any failure with the case name.
    for (const CasoLeitura& caso : casos) {
        SCOPED_TRACE(caso.nome);
        caso.verificar(*Ler(caso.xml));
    }
}

// Loading clears values set beforehand: a copied nProt and a true possuiDetPag are reset by
// reading a note with an empty infNFe.
TEST(NFCeLeitura, ReadingReplacesAProtocolCopiedInBefore) {
    NotaFiscalEletronicaSaida n;
    n.protocolo.nProt = "copiado";
    n.possuiDetPag = true;
    ASSERT_TRUE(n.Carregar(Nota("")));
    EXPECT_EQ(n.protocolo.nProt, "");
    EXPECT_FALSE(n.possuiDetPag);
}

// What the records hold is read; one more item or payment would be left
// off the paper, so the reading refuses the document.
TEST(NFCeLeitura, WhatTheRecordsHoldIsReadAndMoreIsRefused) {
    std::string dets;
    // 1000 det elements fill the item records exactly and are accepted; the 1001st case below is
    // refused.
    for (int i = 1; i <= 1000; ++i) dets += "<det nItem=\"" + std::to_string(i) + "\"/>";
    EXPECT_EQ(Ler(Nota(dets))->quantidadeItens, 1000);
    std::string cem;
    // 100 detPag in one pag fill the payment records. The refused cases add one payment in the
    // same pag, and also in a second pag, so the limit counts across all groups.
    for (int i = 0; i < 100; ++i) cem += "<detPag><tPag>01</tPag><vPag>0.00</vPag></detPag>";
    EXPECT_EQ(Ler(Nota("<pag>" + cem + "</pag>"))->quantidadePagamentos, 100);
    const struct {
        const char* nome;
        std::string xml;
    } recusados[] = {
        {"1001 items", Nota(dets + "<det nItem=\"1001\"/>")},
        {"101 payments in one pag", Nota("<pag>" + cem + "<detPag/></pag>")},
        {"101 payments over two pag", Nota("<pag>" + cem + "</pag><pag><tPag>01</tPag></pag>")},
        {"11 observations", Nota([] {
             // Builds an infAdic with 11 obsFisco, one more than the observations that are
             // accepted.
             std::string obs;
             for (int i = 0; i < 11; ++i) obs += "<obsFisco xCampo=\"c\"><xTexto>t</xTexto></obsFisco>";
             return "<infAdic>" + obs + "</infAdic>";
         }())},
    };
    for (const auto& r : recusados) {
        // A new object per case. Going over a limit throws ConteudoNaoImpresso rather than
        // returning false.
        NotaFiscalEletronicaSaida mais;
        // result dropped: only the throw is checked
        EXPECT_THROW((void)mais.Carregar(r.xml), Palvo::DocumentoFiscal::ConteudoNaoImpresso) << r.nome;
    }
}

}  // namespace NFCeLeitura_test
