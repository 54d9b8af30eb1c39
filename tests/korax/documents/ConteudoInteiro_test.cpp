// Every place of the fiscal printouts that once skipped or cut part of its
// document, or could, one row each naming its function: the document's
// content printed whole, or the printout failing with a message before any
// of it reached the printer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "korax/documents/model/ConteudoNaoImpresso.hpp"
#include "tests/fixtures/documents/Documentos.hpp"
#include "tests/korax/documents/ImpressaoTeste.hpp"
#include "tests/support/picture/PictureBmp.hpp"

namespace ConteudoInteiro_test {

using documentos_teste::Trocar;
using impressao_teste::Documento;
using impressao_teste::Pedido;
using Linhas = std::vector<std::string>;

// Builds the text by appending texto vezes times, so a zero or negative count gives an empty
// string; Repetir(3, "ab") gives "ababab". The cases use it to push a list one past its limit,
// such as 1000 extra items after the one the document already has.
std::string Repetir(int vezes, const std::string& texto) {
    std::string s;
    for (int i = 0; i < vezes; ++i) s += texto;
    return s;
}

// Matches a fragment anywhere inside any printed line, not only a whole line. This is looser than
// DANFE_test's Tem, which needs the whole line to be equal.
bool Tem(const Linhas& papel, const std::string& trecho) {
    return std::any_of(papel.begin(), papel.end(), [&](const std::string& l) { return l.find(trecho) != std::string::npos; });
}

// Sums the character's occurrences over all lines, so text that wraps onto several lines is still
// counted in full. A 300-character unit split across lines still counts 300.
std::size_t Conta(const Linhas& papel, char c) {
    std::size_t n = 0;
    for (const std::string& l : papel) n += static_cast<std::size_t>(std::count(l.begin(), l.end(), c));
    return n;
}

// The lines that end in the amount, in order.
std::vector<std::string> TerminamEm(const Linhas& papel, const std::string& valor) {
    // The size check keeps compare from starting before the first character of a short line.
    // Callers pass the amount with a leading space, so " 5,00" matches a line ending "... 5,00"
    // but not one ending "15,00".
    std::vector<std::string> r;
    for (const std::string& l : papel)
        if (l.size() >= valor.size() && l.compare(l.size() - valor.size(), valor.size(), valor) == 0) r.push_back(l);
    return r;
}

// Each test gets its own temporary folder holding a 200×40 logo, and the folder is deleted after
// the test.
class ConteudoInteiro : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps test processes running at the same time from
        // writing into, or removing, each other's folder.
        pasta = std::filesystem::temp_directory_path() / ("kx-conteudo-" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta);
        // A logo 200 dots wide and 40 high, half of it black.
        test_support::WriteFile((pasta / "logo.bmp").string(),
                                test_support::OneBitBmp(200, 40, [](unsigned x, unsigned) { return x < 100; }));
    }
    // remove_all also deletes anything a test wrote here, such as cortado.xml from the
    // partial-document test.
    void TearDown() override { std::filesystem::remove_all(pasta); }
    std::filesystem::path pasta;
};

// Each row of the table names a function and a document variant. A row with a message fragment
// must fail before printing anything. A row without one must print whole, cut at the end, pass its
// predicate and send the expected number of images.
TEST_F(ConteudoInteiro, CadaLugarImprimeTudoOuFalhaAntes) {
    const std::string venda = documentos_teste::Texto("extrato_cfe_venda.xml");
    const std::string cancelamento = documentos_teste::Texto("cfe_cancelamento.xml");
    const std::string nota = documentos_teste::Texto("danfe_nfce.xml");
    const std::string autorizada = documentos_teste::Texto("nfce_alfanumerica.xml");
    // Slices from the start of "<protNFe" through the end of its closing tag. The +10 is the
    // length of "</protNFe>", so the closing tag is included. The same holds for "</infProt>"
    // below, which is also 10 characters long.
    const std::string protocolo = autorizada.substr(autorizada.find("<protNFe"),
                                                    autorizada.find("</protNFe>") + 10 - autorizada.find("<protNFe"));
    const std::string infProt = autorizada.substr(autorizada.find("<infProt"),
                                                  autorizada.find("</infProt>") + 10 - autorizada.find("<infProt"));
    // The sale key is "CFe" plus 44 digits, 47 characters in all. The cases shorten it to 46 with
    // substr, or lengthen it to 48 by appending "1".
    const std::string idVenda = "CFe35261211111111000191590000123450000012345671";
    const std::string chCanc = "chCanc=\"CFe35261211111111000191590000123450000012345671\"";
    const std::string item = "<det nItem=\"2\"><prod><cProd>2</cProd><xProd>X</xProd><uCom>un</uCom><qCom>1.0000</qCom>"
                             "<vUnCom>0.00</vUnCom><vProd>0.00</vProd><indRegra>A</indRegra></prod><imposto/></det>";
    const std::string mp = "<MP><cMP>01</cMP><vMP>0.00</vMP></MP>";
    const std::string obs = "<obsFisco xCampo=\"Lei\"><xTexto>t</xTexto></obsFisco>";
    const std::string detPag = "<detPag><tPag>90</tPag><vPag>0.00</vPag></detPag>";
    // Builds a request for one document type and XML text, at 576 dots of paper width unless
    // another width is given.
    const auto pedido = [](Documento documento, const std::string& xml, int largura = 576) {
        Pedido p;
        p.documento = documento;
        p.xml = xml;
        p.largura = largura;
        return p;
    };
    // This path is never written, so reading the logo has to fail.
    Pedido logoInexistente = pedido(Documento::CFe, venda);
    logoInexistente.logotipo = (pasta / "nao_existe.bmp").string();
    Pedido logoSemLugarAoLado = pedido(Documento::NFCe, nota, 288);  // 24 columns: the issuer's text takes them all
    logoSemLugarAoLado.logotipo = (pasta / "logo.bmp").string();
    // One row of the table. The inteiro predicate is only called when falha is empty, so rows that
    // expect a failure leave it empty.
    struct Caso {
        const char* funcao;
        const char* o_que;
        Pedido pedido;
        std::string falha;  // part of the message; empty where the document prints whole
        std::function<bool(const Linhas&)> inteiro = {};
        std::size_t imagens = 1;  // the QR code
    } casos[] = {
        {"Leitura::LerItens", "1001 items", pedido(Documento::CFe, Trocar(venda, "</det>", "</det>" + Repetir(1000, item))),
         "mais de 1000 itens"},
        {"Leitura::LerPagamento", "101 payments of a CF-e", pedido(Documento::CFe, Trocar(venda, "<pgto>", "<pgto>" + Repetir(100, mp))),
         "mais de 100 pagamentos"},
        {"Leitura::LerPagamento", "101 payments of an NFC-e over its pag groups",
         pedido(Documento::NFCe, Trocar(nota, "<infAdic>", "<pag>" + Repetir(100, detPag) + "</pag><infAdic>")),
         "mais de 100 pagamentos"},
        {"Leitura::LerObservacoesFisco", "11 observations",
         pedido(Documento::CFe, Trocar(venda, "<infAdic>", "<infAdic>" + Repetir(11, obs))), "observa\xE7\xF5" "es do fisco"},
        {"CupomFiscalEletronico::CarregarTexto", "a zero amount first and one after it",
         pedido(Documento::CFe, Trocar(venda, "<pgto>", "<pgto><MP><cMP>90</cMP><vMP>0.00</vMP></MP>")), "",
         [](const Linhas& p) { return Tem(p, "Sem pagamento") && Tem(p, "Dinheiro") && Tem(p, "Outros"); }},
        {"CupomFiscalEletronico::CarregarTexto", "a second pgto group with its change",
         pedido(Documento::CFe, Trocar(venda, "</pgto>", "</pgto><pgto><MP><cMP>04</cMP><vMP>2.50</vMP></MP>"
                                                        "<vTroco>2.50</vTroco></pgto>")),
         "", [](const Linhas& p) {
             // The trailing-space matching keeps the second group's 2,50 payment apart from any
             // 12,50. Both the payment and a line ending in 7,50 must appear.
             return Tem(p, "Cart\xE3o D\xE9" "bito") && !TerminamEm(p, " 2,50").empty() && Tem(p, "Troco R$") &&
                    !TerminamEm(p, " 7,50").empty();
         }},
        {"NotaFiscalEletronicaSaida::CarregarTexto", "a second pag group of detPag beside the pag of their own",
         pedido(Documento::NFCe, Trocar(nota, "<infAdic>", "<pag>" + detPag + "</pag><infAdic>")), "",
         [](const Linhas& p) { return Tem(p, "Sem pagamento") && Tem(p, "Cart\xE3o Cr\xE9" "dito"); }},
        {"NotaFiscalEletronicaSaida::CarregarTexto", "a pag with a payment of its own beside its detPag",
         pedido(Documento::NFCe, Trocar(nota, "<pag><tPag>01</tPag><vPag>20.00</vPag></pag>",
                                        "<pag><tPag>01</tPag><vPag>5.00</vPag><detPag><tPag>04</tPag><vPag>15.00</vPag>"
                                        "</detPag></pag>")),
         "", [](const Linhas& p) {
             // Exactly one line may end in 5,00 and exactly one in 15,00. This shows the pag's own
             // payment and its detPag are each printed once, neither dropped nor repeated.
             return TerminamEm(p, " 5,00").size() == 1 && Tem(p, "Dinheiro") && Tem(p, "Cart\xE3o D\xE9" "bito") &&
                    TerminamEm(p, " 15,00").size() == 1;
         }},
        {"CalcularPagamentos", "a zero amount between two", 
         pedido(Documento::NFCe, Trocar(nota, "</pag>\n    <pag>", "</pag><pag><tPag>90</tPag><vPag>0.00</vPag></pag><pag>")), "",
         [](const Linhas& p) { return TerminamEm(p, " 0,00").size() == 1 && Tem(p, "Sem pagamento"); }},
        {"ImpressaoCFe::VerificarChaveEQRCode", "a sale key of 46 characters",
         pedido(Documento::CFe, Trocar(venda, idVenda, idVenda.substr(0, 46))), "n\xE3o tem 47 caracteres"},
        {"ImpressaoCFe::VerificarChaveEQRCode", "a cancelled sale's key of 48 characters",
         pedido(Documento::CFeCancelamento, Trocar(cancelamento, chCanc, "chCanc=\"" + idVenda + "1\"")),
         "n\xE3o tem 47 caracteres"},
        {"DANFE::ConcluirLeitura", "a note's key of 45 characters",
         pedido(Documento::NFCe, Trocar(nota, "Id=\"NFe35261212345678000195650010000012341000012342\"",
                                        "Id=\"NFe352612123456780001956500100000123410000123\"")),
         "n\xE3o tem 47 caracteres"},
        {"ImpressaoDocumento::SimbolosCodigoBarras", "a key with a letter no code set holds",
         pedido(Documento::CFe, Trocar(venda, idVenda, "CFe3526121111111100019159000012345000001234567\xC3\xA7")),
         "que o c\xF3" "digo de barras n\xE3o codifica"},
        {"ImpressaoDocumento::SimbolosCodigoBarras", "a paper too narrow for the key in four symbols",
         pedido(Documento::CFe, venda, 120), "n\xE3o cabe no papel"},
        {"ImpressaoCFe::RasterQRCode", "a QR code larger than its symbol can be",
         pedido(Documento::CFe, Trocar(venda, "<assinaturaQRCODE>QRSIG", "<assinaturaQRCODE>" + std::string(4000, 'Q'))),
         "QR Code"},
        {"DANFE::QRCodeCabe", "a note's own QR text larger than its symbol can be",
         pedido(Documento::NFCe, Trocar(nota, "</infNFe>", "</infNFe><infNFeSupl><qrCode>" + std::string(3500, 'q') +
                                                               "</qrCode></infNFeSupl>")),
         "QR Code"},
        {"ImpressaoDocumento::VerificarLogotipo", "a logo file that cannot be read", logoInexistente, "logotipo"},
        {"ImpressaoDocumento::LogotipoDoCabecalho", "a logo with no room beside the issuer's text goes above it",
         logoSemLugarAoLado, "", [](const Linhas& p) { return Tem(p, "CNPJ: 12.345.678/0001-95"); }, 2},
        {"ItensTabela Formatar", "an item's unit of 300 characters",
         pedido(Documento::CFe, Trocar(venda, "<uCom>kg</uCom>", "<uCom>" + std::string(300, 'U') + "</uCom>")), "",
         [](const Linhas& p) { return Conta(p, 'U') >= 300; }},
        {"ImpressaoDocumento::ManterBrancosFinais", "a code as wide as the line",
         pedido(Documento::NFCe, Trocar(nota, "<cProd>7</cProd>", "<cProd>" + std::string(48, 'Z') + "</cProd>")), "",
         [](const Linhas& p) {
             // The 48-character code fills the whole line. Each joined pair checked here would
             // mean a column's trailing blank was lost, so the next cell ran into the one before
             // it.
             return !Tem(p, "8Queijo") && !Tem(p, "9P\xE3o") && !Tem(p, "ZSuco") && !Tem(p, "C\xF3" "digoDescri");
         }},
        {"DANFE::AjustesTotais", "the ST's poverty fund on a line of its own name",
         pedido(Documento::NFCe, Trocar(Trocar(nota, "<vProd>50.00</vProd>", "<vProd>50.00</vProd><vFCPST>1.00</vFCPST>"),
                                        "<vNF>50.00", "<vNF>51.00")),
         "", [](const Linhas& p) { return Tem(p, "FCP-ST R$") && !Tem(p, "Acr\xE9scimo R$"); }},
        {"ImpressaoCFe::ImprimirTroco", "the document's change", pedido(Documento::CFe, venda), "",
         [](const Linhas& p) { return Tem(p, "Troco R$") && !TerminamEm(p, " 5,00").empty(); }},
        {"VerificarAutorizacao", "a note its protocol denies",
         pedido(Documento::NFCe, Trocar(autorizada, "<cStat>100", "<cStat>302")), "n\xE3o autoriza o seu uso"},
        {"VerificarProtocoloUnico", "a second protNFe that denies the note",
         pedido(Documento::NFCe, Trocar(autorizada, "</protNFe>", "</protNFe>" + Trocar(protocolo, "<cStat>100", "<cStat>302"))),
         "mais de um protocolo"},
        {"VerificarProtocoloUnico", "a second infProt that denies the note",
         pedido(Documento::NFCe, Trocar(autorizada, "</infProt>", "</infProt>" + Trocar(infProt, "<cStat>100", "<cStat>302"))),
         "mais de um protocolo"},
        {"VerificarProtocoloUnico", "an authorisation's status given twice, the second a denial",
         pedido(Documento::NFCe, Trocar(autorizada, "<cStat>100</cStat>", "<cStat>100</cStat><cStat>302</cStat>")),
         "campos repetidos"},
        {"VerificarProtocoloUnico", "an authorisation's key given twice, the second another note's",
         pedido(Documento::NFCe, Trocar(autorizada, "</chNFe>", "</chNFe><chNFe>35261211111111000191650010000004571000004574</chNFe>")),
         "campos repetidos"},
        {"VerificarAutorizacao", "a note authorised by its protocol", pedido(Documento::NFCe, autorizada), "",
         [](const Linhas& p) { return Tem(p, "Protocolo de autoriza\xE7\xE3o: 135260000000888"); }},
    };
    // Rows run in table order, all on the same fixture folder.
    for (const Caso& c : casos) {
        // Adds the function and the variant to any failure message raised inside this iteration.
        SCOPED_TRACE(std::string(c.funcao) + ": " + c.o_que);
        const impressao_teste::Resultado r = impressao_teste::Tentar(c.pedido);
        // Failure rows: the message must contain the fragment and end in a newline, and nothing
        // may have reached the printer.
        if (!c.falha.empty()) {
            ASSERT_TRUE(r.erro.has_value()) << "printed";
            EXPECT_NE(r.erro->find(c.falha), std::string::npos) << *r.erro;
            EXPECT_EQ(r.erro->back(), '\n');
            EXPECT_FALSE(r.algoImpresso);
        } else {
            // Success rows: the printout must end with a cut. The image count is 1 for the QR code
            // alone, or 2 where the logo is printed above the issuer's text.
            ASSERT_FALSE(r.erro.has_value()) << *r.erro;
            EXPECT_TRUE(r.impressao.cortouNoFim);
            EXPECT_TRUE(c.inteiro(r.impressao.linhas)) << ::testing::PrintToString(r.impressao.linhas);
            EXPECT_EQ(r.impressao.imagens, c.imagens);
        }
    }
}

// A document cut short, or broken part-way, would print as far as it was
// parsed (its first items without the rest, a total without its payments):
// each printout refuses it, by text and the DANFE by its file, at every
// place the text could end before its root element does.
TEST_F(ConteudoInteiro, UmDocumentoLidoEmParteNaoImprimeNada) {
    // A document type paired with XML text that prints whole. Both NFC-e fixtures are used, one of
    // them the enveloped nfce_proc.xml.
    struct Modelo {
        Documento documento;
        std::string xml;
    } modelos[] = {
        {Documento::CFe, documentos_teste::Texto("extrato_cfe_venda.xml")},
        {Documento::CFeCancelamento, documentos_teste::Texto("cfe_cancelamento.xml")},
        {Documento::NFCe, documentos_teste::Texto("danfe_nfce.xml")},
        {Documento::NFCe, documentos_teste::Texto("nfce_proc.xml")},
    };
    for (const Modelo& m : modelos) {
        Pedido inteiro;
        inteiro.documento = m.documento;
        inteiro.xml = m.xml;
        // The untouched document has to print, so every failure below comes only from the cut or
        // the broken tag.
        ASSERT_FALSE(impressao_teste::Tentar(inteiro).erro.has_value());
        // fim is one past the last '>'. Every prefix shorter than fim therefore ends before the
        // root element is closed, and any whitespace after it is ignored.
        const std::size_t fim = m.xml.rfind('>') + 1;
        std::vector<std::string> partidos;
        // Steps by 13 while more than 40 characters remain, then by 1. With fim = 1000 the cuts
        // fall at 1, 14, 27, … up to just below 960, and then at every position from there to 999,
        // so each cut inside the closing tags is tried.
        for (std::size_t corte = 1; corte < fim; corte += corte + 40 < fim ? 13 : 1) partidos.push_back(m.xml.substr(0, corte));
        // Broken inside: an end tag half-way through that matches no start.
        std::string trocado = m.xml;
        // Inserts "x" right after the first "</" found past the middle of the text, making an end
        // tag whose name matches no open element.
        trocado.insert(trocado.find("</", trocado.size() / 2) + 2, "x");
        partidos.push_back(trocado);
        for (const std::string& xml : partidos) {
            // The trace shows only the last 60 characters, where the cut is.
            SCOPED_TRACE(xml.substr(xml.size() > 60 ? xml.size() - 60 : 0));
            Pedido pedido = inteiro;
            pedido.xml = xml;
            const impressao_teste::Resultado r = impressao_teste::Tentar(pedido);
            ASSERT_TRUE(r.erro.has_value()) << "printed";
            EXPECT_NE(r.erro->find("n\xE3o foi lido inteiro"), std::string::npos) << *r.erro;
            EXPECT_FALSE(r.algoImpresso);
        }
        // Only the DANFE also reads its document from a file, so only NFC-e models run the file
        // check.
        if (m.documento != Documento::NFCe) continue;
        const std::filesystem::path arquivo = pasta / "cortado.xml";
        // Drops the final '>', so the root's end tag in the file is incomplete.
        test_support::WriteFile(arquivo.string(), m.xml.substr(0, fim - 1));
        test_support::RecordingDriver d;
        const Palvo::DocumentoFiscal::ParametrosImpressao parametros(
            Palvo::DocumentoFiscal::ParametrosCabecalho("", 24, 128, 0), "R$", 0, 1, 1, 80, 0, 0, 0, &d);
        // The same printing parameters as the DANFE tests, with an empty emission and protocol.
        // Constructing from the file must throw before anything is printed.
        EXPECT_THROW(Palvo::NFCe::DANFE(parametros, {}, {}, arquivo.string()), Palvo::DocumentoFiscal::ConteudoNaoImpresso);
    }
}

}  // namespace ConteudoInteiro_test
