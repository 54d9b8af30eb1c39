// A host that loads the library with dlopen and prints fiscal XML through
// the three XML exports on the fake printer, over loopback TCP and over a
// pseudo-terminal. The raster the printer receives is decoded back into a
// page, and its QR codes and access-key bar codes are read by ZXingReader;
// the NFC-e QR hash is recomputed by python3's hashlib.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/fixtures/documents/Documentos.hpp"
#include "tests/korax/host/HostImpressora.hpp"
#include "tests/korax/printer/raster/RasterStream.hpp"
#include "tools/fake_printer/FakePrinter.hpp"

namespace {

namespace fs = std::filesystem;
using fake_printer::FakePrinter;
using fake_printer::Replies;
using host_teste::Escrever;
using host_teste::Ler;

using documentos_teste::Trocar;
using documentos_teste::Caminho;
using documentos_teste::Texto;

// The standard output of a command line (our own, with quoted paths).
std::string Executar(const std::string& comando)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(comando.c_str(), "r"), ::pclose);
    std::string saida;
    if (!pipe)
        return saida;
    char bloco[4096];
    for (std::size_t n; (n = std::fread(bloco, 1, sizeof bloco, pipe.get())) > 0;)
        saida.append(bloco, n);
    return saida;
}

// A symbol found on a page: its format ("QRCode", "Code128") and its text.
using Simbolo = std::pair<std::string, std::string>;
using Simbolos = std::vector<Simbolo>;

constexpr const char* kCsc = "SEGREDO-DO-CSC-42";
constexpr const char* kIdCsc = "ID7Q3Z";
const std::string kChaveVenda = "35261211111111000191590000123450000012345671";
const std::string kChaveCancelamento = "35261211111111000191590000123450000012400017";
const std::string kQRVenda = kChaveVenda + "|20261216101530|15.00||QRSIG";

class HostFiscal : public host_teste::HostImpressora {
protected:
    // The page the printer received up to its next cut, its symbols read by
    // ZXingReader, in the order the reader finds them; zbarimg's Code 128
    // readings of it in code128Zbar.
    Simbolos Pagina()
    {
        const raster_test::Stream pagina = PaginaAteOCorte();
        const fs::path arquivo = pasta / ("pagina-" + std::to_string(++paginas) + ".bmp");
        raster_test::WriteBmp(arquivo.string(), pagina, 0, pagina.rows.size());
        // zbarimg's reading of the same page: its Code 128 symbols.
        std::istringstream zbar(Executar("/usr/bin/zbarimg -q --nodbus --raw -Sdisable -Scode128.enable '" +
                                         arquivo.string() + "' 2>/dev/null"));
        code128Zbar.clear();
        for (std::string linha; std::getline(zbar, linha);)
            code128Zbar.push_back(linha);
        Simbolos simbolos;
        const std::string comando = "/usr/bin/ZXingReader -1 -format QRCode,Code128 '" + arquivo.string() + "'";
        std::istringstream linhas(Executar(comando));
        for (std::string linha; std::getline(linhas, linha);) {
            const std::size_t formato = arquivo.string().size() + 1;
            const std::size_t aspas = linha.find(" \"", formato);
            if (linha.rfind(arquivo.string(), 0) != 0 || aspas == std::string::npos || linha.back() != '"')
                continue;
            simbolos.emplace_back(linha.substr(formato, aspas - formato),
                                  linha.substr(aspas + 2, linha.size() - aspas - 3));
        }
        return simbolos;
    }
    // The rows of the page the printer received up to its next cut.
    std::vector<std::vector<bool>> Folha()
    {
        raster_test::Stream pagina = PaginaAteOCorte();
        pagina.rows.resize(pagina.cutsAfterRow.empty() ? 0 : pagina.cutsAfterRow.front());
        return pagina.rows;
    }
    static std::vector<std::string> Textos(const Simbolos& simbolos, const std::string& formato)
    {
        std::vector<std::string> textos;
        for (const auto& [f, texto] : simbolos)
            if (f == formato)
                textos.push_back(texto);
        return textos;
    }
    // SHA-1 of the parameters and the security code, by python3's hashlib.
    std::string HashPython(const std::string& parametros, const std::string& csc)
    {
        Escrever(pasta / "hash.txt", parametros + csc);
        return Executar("/usr/bin/python3 -c 'import hashlib,sys; "
                        "print(hashlib.sha1(open(sys.argv[1],\"rb\").read()).hexdigest().upper(), end=\"\")' '" +
                        (pasta / "hash.txt").string() + "'");
    }
    // The NFC-e QR text checked against its own parameters: the hash is
    // python3's, and the security code is nowhere in it.
    void ConferirQRCodeNFCe(const std::string& texto, const std::string& inicio)
    {
        EXPECT_EQ(texto.rfind(inicio, 0), 0u) << texto;
        const std::size_t marca = texto.find("&cHashQRCode=");
        ASSERT_NE(marca, std::string::npos) << texto;
        const std::size_t parametros = texto.find("chNFe=");
        EXPECT_EQ(texto.substr(marca + 13), HashPython(texto.substr(parametros, marca - parametros), kCsc));
        EXPECT_EQ(texto.find(kCsc), std::string::npos);
        EXPECT_NE(texto.find(std::string("&cIdToken=") + kIdCsc + "&"), std::string::npos);
    }

    // The pieces of a key the decoders read, in the order of the key: the
    // key when they are its pieces.
    static std::string NaOrdemDaChave(std::vector<std::string> pedacos, const std::string& chave)
    {
        std::sort(pedacos.begin(), pedacos.end(), [&](const std::string& a, const std::string& b) {
            return chave.find(a) < chave.find(b);
        });
        std::string junto;
        for (const std::string& p : pedacos)
            junto += p;
        return junto;
    }

    int paginas = 0;
    std::vector<std::string> code128Zbar;
};

TEST_F(HostFiscal, CFeSaleFromAPathAndCancellationFromAText)
{
    Conectar();
    EXPECT_EQ(EXPORT(VX693_iImprimirXML)(Caminho("extrato_cfe_venda.xml").c_str(), nullptr, nullptr, 0, nullptr,
                                         nullptr, 0, 0),
              1);
    EXPECT_EQ(Pagina(), (Simbolos{{"Code128", kChaveVenda}, {"QRCode", kQRVenda}}));
    // The key of digits, its 554 dots squeezed onto the 512 of the paper,
    // reads in zbarimg too.
    EXPECT_EQ(code128Zbar, std::vector<std::string>{kChaveVenda});

    const std::string cancelamento = Texto("cfe_cancelamento.xml");
    EXPECT_EQ(EXPORT(VX693_iImprimirXMLString)(cancelamento.c_str(), "", "", 1, "", "", 2, 9), 1);
    const Simbolos simbolos = Pagina();
    EXPECT_EQ(Textos(simbolos, "Code128"), (std::vector<std::string>{kChaveVenda, kChaveCancelamento}));
    EXPECT_EQ(Textos(simbolos, "QRCode"),
              (std::vector<std::string>{kChaveVenda + "|20261216101530|12.40|12345678909|bXkgZmFrZSBRUiBzaWduYXR1cmU=",
                                        kChaveCancelamento +
                                            "|20261216102045|12.40|12345678909|bXkgZmFrZSBRUiBzaWduYXR1cmU="}));
    Descarregar();

    const std::string log = Ler(pasta / "log.txt");
    EXPECT_NE(log.find("Retorno = 1 (TRUE). \n\tChave de acesso: CFe" + kChaveVenda + "\n"), std::string::npos);
    EXPECT_EQ(log.find("Chave de acesso: CFe" + kChaveCancelamento), std::string::npos);  // given as text
}

TEST_F(HostFiscal, NFCeDanfeFromATextWithTheCallersProtocolAndFromAPath)
{
    Conectar("[NFCE]\r\n   WS_CONSULTA_QRCODE = https://nfce.exemplo.gov.br/qrcode\r\n");
    const std::string nota = Texto("danfe_nfce.xml");
    EXPECT_EQ(EXPORT(VX693_iImprimirXML_NFCe)(nota.c_str(), "135260000000777", "2026-12-16T10:15:32", 0, kIdCsc,
                                              kCsc, 0, 0, "55,00"),
              1);
    Simbolos simbolos = Pagina();
    ASSERT_EQ(simbolos.size(), 1u);  // no bar code for the key on a DANFE
    EXPECT_EQ(simbolos[0].first, "QRCode");
    ConferirQRCodeNFCe(simbolos[0].second,
                       "https://nfce.exemplo.gov.br/qrcode?chNFe=35261212345678000195650010000012341000012342"
                       "&nVersao=100&tpAmb=1&cDest=12345678909&dhEmi=");

    // The cancelled note, from its file; its own QR text is printed as it stands.
    EXPECT_EQ(EXPORT(VX693_iImprimirXML)(Caminho("nfce_proc.xml").c_str(), nullptr, nullptr, 2, kIdCsc, kCsc, 1, 0),
              1);
    simbolos = Pagina();
    EXPECT_EQ(simbolos, (Simbolos{{"QRCode", "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p="
                                             "35261211111111000191650010000004561000004567|2|2|1|"
                                             "3A1D9A7C2B4E6F8091A2B3C4D5E6F708192A3B4C"}}));
}

// The documents the demonstration prints, with the settings it gives.
TEST_F(HostFiscal, TheDemonstrationSamplesPrint)
{
    Conectar("   VERIFICAR_CALCULOS_XML = 1\r\n"
             "[NFCE]\r\n   WS_CONSULTA_QRCODE = https://nfce.exemplo.invalid/qrcode\r\n");
    const std::string amostras = KX_AMOSTRAS_DIR;
    EXPECT_EQ(EXPORT(VX693_iImprimirXML)((amostras + "/cfe_sat_venda.xml").c_str(), nullptr, nullptr, 0, nullptr,
                                         nullptr, 0, 0),
              1);
    const std::string chave = "35261143219876000136599000043210000872718280";
    EXPECT_EQ(Pagina(), (Simbolos{{"Code128", chave},
                                  {"QRCode", chave + "|20261120143205|50.52|39053344705|"
                                                     "QU1PU1RSQS1ERS1BU1NJTkFUVVJBLVFSQ09ERQ=="}}));
    const std::string nota = Ler(amostras + "/nfce_autorizada.xml");
    EXPECT_EQ(EXPORT(VX693_iImprimirXML_NFCe)(nota.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0, 0, nullptr), 1);
    const Simbolos simbolos = Pagina();
    ASSERT_EQ(simbolos.size(), 1u);
    ConferirQRCodeNFCe(simbolos[0].second, "https://nfce.exemplo.invalid/qrcode?chNFe="
                                           "35261143219876000136650010000003211314159267&nVersao=100&tpAmb=2");
}

TEST_F(HostFiscal, OnASerialPrinter)
{
    ConectarSerial(3);
    EXPECT_EQ(EXPORT(VX693_iImprimirXMLString)(Texto("extrato_cfe_venda.xml").c_str(), nullptr, nullptr, 0,
                                               nullptr, nullptr, 0, 0),
              1);
    EXPECT_EQ(Pagina(), (Simbolos{{"Code128", kChaveVenda}, {"QRCode", kQRVenda}}));
    EXPECT_EQ(EXPORT(VX693_iImprimirXML_NFCe)(Caminho("danfe_nfce.xml").c_str(), nullptr, nullptr, 1, kIdCsc, kCsc,
                                              2, 0, nullptr),
              1);
    const Simbolos simbolos = Pagina();
    ASSERT_EQ(simbolos.size(), 1u);
    ConferirQRCodeNFCe(simbolos[0].second, "chNFe=35261212345678000195650010000012341000012342&nVersao=100");
}

TEST_F(HostFiscal, AFailedTotalsCheckPrintsNothing)
{
    Conectar("   VERIFICAR_CALCULOS_XML = 1\r\n");
    const std::string errada = Trocar(Texto("danfe_nfce.xml"), "<vNF>50.00", "<vNF>51.00");
    ::testing::internal::CaptureStdout();
    const int codigo = EXPORT(VX693_iImprimirXML_NFCe)(errada.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0, 0, "");
    const std::string saida = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(codigo, VX693_ERRO_GENERICO);
    EXPECT_EQ(saida, "O valor do documento (51.00) n\xE3o confere com a somat\xF3ria dos valores l\xEDquidos do "
                     "itens registrados (50.00).\n\n");
    // The next printout's page is the first the printer receives.
    EXPECT_EQ(EXPORT(VX693_iImprimirXMLString)(Texto("extrato_cfe_venda.xml").c_str(), nullptr, nullptr, 0,
                                               nullptr, nullptr, 0, 0),
              1);
    EXPECT_EQ(Pagina(), (Simbolos{{"Code128", kChaveVenda}, {"QRCode", kQRVenda}}));
    Descarregar();
    EXPECT_TRUE(RegistroTermina("Erro indefinido Retorno = -27 (VX693_ERRO_GENERICO). "));
}

// Texts of a document holding printer control bytes (as character
// references) print them as blanks: no command of a document cuts the paper,
// opens the drawer or resets the printer.
TEST_F(HostFiscal, ControlBytesInADocumentAreNoPrinterCommands)
{
    Conectar();
    std::string nota = Texto("danfe_nfce.xml");
    nota = Trocar(nota, "<xProd>Suco de uva</xProd>", "<xProd>Suco&#29;V&#0;de&#27;p&#0;&#25;&#250;uva</xProd>");
    nota = Trocar(nota, "<xNome>Maria Teste</xNome>", "<xNome>Maria&#x1B;@&#x1D;V1Teste</xNome>");
    nota = Trocar(nota, "<infCpl>Volte sempre</infCpl>", "<infCpl>Volte&#16;&#4;&#1;sempre&#x1D;(A</infCpl>");
    EXPECT_EQ(EXPORT(VX693_iImprimirXML_NFCe)(nota.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0, 0, nullptr), 1);
    // A second printout behind it: once its cut has come, everything the
    // first one sent has come too.
    EXPECT_EQ(EXPORT(VX693_iImprimirXMLString)(Texto("extrato_cfe_venda.xml").c_str(), nullptr, nullptr, 0,
                                               nullptr, nullptr, 0, 0),
              1);
    // result dropped: the cuts counted below say whether they came
    (void)Aguardar([&] { return raster_test::Cuts(impressora->Received()) >= 2; }, 60000);
    const std::string recebido = impressora->Received();
    EXPECT_EQ(raster_test::Read(recebido).cutsAfterRow.size(), 2u);  // each printout's own
    EXPECT_EQ(recebido.find("\x1Bp"), std::string::npos);            // no drawer pulse
    EXPECT_EQ(recebido.find("\x1B@"), std::string::npos);            // no reset
}

TEST_F(HostFiscal, TheSecurityCodeAndItsIdentifierNeverReachTheLog)
{
    Conectar();  // LOG = 3: every record, with the hex dump of each printed XML
    const std::string nota = Texto("danfe_nfce.xml");
    EXPECT_EQ(EXPORT(VX693_iImprimirXML_NFCe)(nota.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0, 0, "55.00"), 1);
    Pagina();
    EXPECT_EQ(EXPORT(VX693_iImprimirXML_NFCe)(nota.c_str(), nullptr, nullptr, 0, "ID7Q3", kCsc, 0, 0, nullptr),
              VX693_ERRO_PARAMETRO_INVALIDO);
    EXPECT_EQ(EXPORT(VX693_iImprimirXML_NFCe)(nota.c_str(), nullptr, nullptr, 0, nullptr, kCsc, 0, 0, nullptr),
              VX693_ERRO_PARAMETRO_INVALIDO);
    EXPECT_EQ(EXPORT(VX693_iImprimirXMLString)(nota.c_str(), nullptr, nullptr, 0, kIdCsc, nullptr, 0, 0),
              VX693_ERRO_PARAMETRO_INVALIDO);
    Descarregar();

    const std::string log = Ler(pasta / "log.txt");
    EXPECT_NE(log.find("XML:("), std::string::npos);
    EXPECT_NE(log.find("0, \"######\", \"######\", 0, 0, \"55.00\"). Retorno = 1 (TRUE)."), std::string::npos);
    EXPECT_EQ(log.find(kCsc), std::string::npos);
    EXPECT_EQ(log.find("ID7Q3"), std::string::npos);
    EXPECT_TRUE(RegistroTermina("Parametro 5: Ponteiro nulo! Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). "));
    EXPECT_TRUE(RegistroTermina("Parametro 6: Ponteiro nulo! Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). "));
}

// A document as emitters write it (the XML syntax they use, a namespace
// prefix, comments between its elements, blanks around its numbers) prints
// the very page of the same document written plainly.
TEST_F(HostFiscal, DocumentsAsEmittersWriteThemPrintAsThePlainOnes)
{
    Conectar();
    const auto nfce = [&](const std::string& xml) {
        return EXPORT(VX693_iImprimirXML_NFCe)(xml.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0, 0, nullptr);
    };
    const auto cfe = [&](const std::string& xml) {
        return EXPORT(VX693_iImprimirXMLString)(xml.c_str(), nullptr, nullptr, 0, nullptr, nullptr, 0, 0);
    };
    const std::string nota = Texto("danfe_nfce.xml");
    const std::string venda = Texto("extrato_cfe_venda.xml");
    const std::string duasObservacoes =
        Trocar(venda, "<obsFisco xCampo=\"xCampo1\"><xTexto>nao aparece</xTexto></obsFisco>",
               "<obsFisco xCampo=\"Lei\"><xTexto>primeira</xTexto></obsFisco>"
               "<obsFisco xCampo=\"Lei\"><xTexto>segunda</xTexto></obsFisco>");
    const std::string detalhada =
        Trocar(Trocar(nota, "<pag><tPag>03</tPag><vPag>30.00</vPag></pag>",
                      "<pag><detPag><tPag>03</tPag><vPag>30.00</vPag></detPag>"),
               "<pag><tPag>01</tPag><vPag>20.00</vPag></pag>", "<detPag><tPag>01</tPag><vPag>20.00</vPag></detPag></pag>");
    const struct {
        const char* nome;
        bool nfce;
        std::string simples;
        std::string variante;
    } casos[] = {
        {"NFC-e, every element under a prefix", true, nota, documentos_teste::Prefixar(nota)},
        {"NFC-e, a line break after an element's name", true, nota,
         Trocar(nota, "<infNFe Id=", "<infNFe\n    Id=")},
        {"NFC-e, the key in single quotes", true, nota,
         Trocar(nota, "Id=\"NFe35261212345678000195650010000012341000012342\"",
                "Id='NFe35261212345678000195650010000012341000012342'")},
        {"NFC-e, a comment between payments", true, nota, Trocar(nota, "</pag>", "</pag><!-- cart\xC3\xA3o -->")},
        {"NFC-e, a name in CDATA sections", true, nota,
         Trocar(nota, "<xNome>Emp\xC3\xB3rio Exemplo Ltda</xNome>",
                "<xNome><![CDATA[Emp\xC3\xB3rio ]]><![CDATA[Exemplo Ltda]]></xNome >")},
        {"NFC-e, blanks around the total", true, nota, Trocar(nota, "<vNF>50.00</vNF>", "<vNF>\n  50.00\n</vNF>")},
        {"NFC-e, a DOCTYPE", true, nota, Trocar(nota, "?>", "?>\n<!DOCTYPE NFe [\n<!ELEMENT NFe ANY>\n]>")},
        {"NFC-e, a character no page holds", true, Trocar(nota, "Volte sempre", "Volte sempre ?"),
         Trocar(nota, "Volte sempre", "Volte sempre &#8594;")},
        {"NFC-e, a character the page holds at 0x80 to 0x9F", true,
         Trocar(nota, "Volte sempre", "Volte sempre \xE2\x80\x9C\xE2\x82\xAC\xE2\x80\x9D"),
         Trocar(nota, "Volte sempre", "Volte sempre &#8220;&#x20AC;&#8221;")},
        {"CF-e, an instruction between items and numbers with blanks", false, venda,
         Trocar(Trocar(Trocar(venda, "<det ", "<?pi?><det "), "<qCom>1.5000", "<qCom> 1.5000\t"),
                "<vCFe>15.00", "<vCFe> 15.00 ")},
        {"CF-e, a comment between payments", false, venda, Trocar(venda, "</MP>", "</MP><!-- -->")},
        {"CF-e, an element the reader does not know between payments", false, venda,
         Trocar(venda, "</MP>", "</MP><outro>1</outro>")},
        {"CF-e, a comment and an unknown element between the observations", false, duasObservacoes,
         Trocar(duasObservacoes, "</obsFisco>", "</obsFisco><!-- --><outro/>")},
        {"NFC-e, a comment between items", true, nota, Trocar(nota, "</det>", "</det><!-- item -->")},
        {"NFC-e, an element the reader does not know between items", true, nota,
         Trocar(nota, "</det>", "</det><outro>x</outro>")},
        {"NFC-e, an element the reader does not know between payments", true, nota,
         Trocar(nota, "</pag>", "</pag><outro/>")},
        {"NFC-e, a comment before the first detailed payment", true, detalhada,
         Trocar(detalhada, "<pag><detPag>", "<pag><!-- pagamentos --><detPag>")},
        {"CF-e, an observation's field name with references", false, duasObservacoes,
         Trocar(duasObservacoes, "xCampo=\"Lei\"", "xCampo='L&#101;i'")},
        {"NFC-e, a CDATA section after a child element", true, nota,
         Trocar(nota, "<vProd>11.00</vProd>", "<vProd>11.00</vProd><![CDATA[ ]]>")},
    };
    for (const auto& c : casos) {
        const auto imprimir = [&](const std::string& xml) { return c.nfce ? nfce(xml) : cfe(xml); };
        ASSERT_EQ(imprimir(c.simples), 1) << c.nome;
        const auto esperada = Folha();
        const int codigo = imprimir(c.variante);
        EXPECT_EQ(codigo, 1) << c.nome;
        if (codigo == 1) {
            EXPECT_TRUE(Folha() == esperada) << c.nome;
        }
    }
}

// Keys and CNPJs with letters where an alphanumeric CNPJ stands: the CF-e
// key's bar code, split where it does not fit the paper at its own module
// width, reads as the key in ZXingReader and in zbarimg; the NFC-e's QR
// code carries its key with the letters.
TEST_F(HostFiscal, KeysAndCNPJsWithLettersPrintAndTheirBarCodesRead)
{
    Conectar();
    const std::string chaveCFe = "35261212ABC34501DE35599000123450001230045676";
    EXPECT_EQ(EXPORT(VX693_iImprimirXML)(Caminho("cfe_venda_alfanumerica.xml").c_str(), nullptr, nullptr, 0, nullptr,
                                         nullptr, 0, 0),
              1);
    const Simbolos simbolos = Pagina();
    const std::vector<std::string> zxing = Textos(simbolos, "Code128");
    EXPECT_GE(zxing.size(), 2u);
    EXPECT_EQ(NaOrdemDaChave(zxing, chaveCFe), chaveCFe);
    EXPECT_EQ(NaOrdemDaChave(code128Zbar, chaveCFe), chaveCFe);
    EXPECT_EQ(Textos(simbolos, "QRCode"),
              std::vector<std::string>{chaveCFe + "|20261216101530|15.00|7XZ4N8KR000195|QRSIG"});

    EXPECT_EQ(EXPORT(VX693_iImprimirXML_NFCe)(Texto("nfce_alfanumerica.xml").c_str(), nullptr, nullptr, 0, kIdCsc,
                                              kCsc, 0, 0, nullptr),
              1);
    const Simbolos nota = Pagina();
    ASSERT_EQ(nota.size(), 1u);
    ConferirQRCodeNFCe(nota[0].second, "chNFe=35261212ABC34501DE35650010000012341000012342&nVersao=100");
}

// A note whose own protocol does not authorise it (a denial, or the
// protocol of another note) prints nothing and answers -27 with the reason
// on standard output; one without protocol is a contingency note and prints.
TEST_F(HostFiscal, ANoteItsProtocolDoesNotAuthorisePrintsNothing)
{
    Conectar();
    const std::string nota = Texto("nfce_alfanumerica.xml");
    const std::string chave = "35261212ABC34501DE35650010000012341000012342";
    const struct {
        const char* nome;
        std::string xml;
        std::string saida;
    } casos[] = {
        {"a denial", Trocar(Trocar(nota, "<cStat>100", "<cStat>302"), "Autorizado o uso da NF-e",
                            "Uso Denegado: Irregularidade fiscal do destinat\xC3\xA1rio"),
         "O protocolo do documento n\xE3o autoriza o seu uso: cStat 302 (Uso Denegado: Irregularidade fiscal do "
         "destinat\xE1rio).\n\n"},
        {"another note's protocol", Trocar(nota, "<chNFe>" + chave, "<chNFe>35261211111111000191650010000004561000004567"),
         "O protocolo de autoriza\xE7\xE3o \xE9 da chave 35261211111111000191650010000004561000004567, n\xE3o da "
         "chave do documento " + chave + ".\n\n"},
    };
    for (const auto& c : casos) {
        ::testing::internal::CaptureStdout();
        const int codigo =
            EXPORT(VX693_iImprimirXML_NFCe)(c.xml.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0, 0, nullptr);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.saida) << c.nome;
        EXPECT_EQ(codigo, VX693_ERRO_GENERICO) << c.nome;
    }
    // Without its protocol: in contingency, printed. The printer's page is
    // this note's, the refused ones sent nothing.
    const std::size_t de = nota.find("<protNFe"), ate = nota.find("</protNFe>") + 10;
    const std::string contingencia = nota.substr(0, de) + nota.substr(ate);
    EXPECT_EQ(EXPORT(VX693_iImprimirXML_NFCe)(contingencia.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0, 0, nullptr),
              1);
    const Simbolos simbolos = Pagina();
    ASSERT_EQ(simbolos.size(), 1u);
    ConferirQRCodeNFCe(simbolos[0].second, "chNFe=" + chave + "&nVersao=100");
}

// A document that cannot be read whole, or whose amounts an amount cannot
// hold, prints nothing: the printer's next page is the next document's.
TEST_F(HostFiscal, ADocumentThatCannotBeReadWholePrintsNothing)
{
    Conectar();
    const std::string nota = Texto("danfe_nfce.xml");
    const std::string venda = Texto("extrato_cfe_venda.xml");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(EXPORT(VX693_iImprimirXMLString)(venda.substr(0, venda.find("<total>")).c_str(), nullptr, nullptr, 0,
                                               nullptr, nullptr, 0, 0),
              0);
    EXPECT_EQ(EXPORT(VX693_iImprimirXML_NFCe)(Trocar(nota, "</det>", "</dte>").c_str(), nullptr, nullptr, 0, kIdCsc,
                                              kCsc, 0, 0, nullptr),
              0);
    EXPECT_EQ(EXPORT(VX693_iImprimirXMLString)(Trocar(venda, "<vCFe>15.00", "<vCFe>92233720368547758.08").c_str(),
                                               nullptr, nullptr, 0, nullptr, nullptr, 0, 0),
              VX693_ERRO_GENERICO);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "O valor de vCFe (92233720368547758.08) excede o limite suportado.\n\n");
    EXPECT_EQ(EXPORT(VX693_iImprimirXMLString)(venda.c_str(), nullptr, nullptr, 0, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(Pagina(), (Simbolos{{"Code128", kChaveVenda}, {"QRCode", kQRVenda}}));
    Descarregar();
    const std::string log = Ler(pasta / "log.txt");
    EXPECT_NE(log.find("Arquivo ou documento inv\xC3\xA1lido! Retorno = 0 (FALSE)."), std::string::npos) << log;
}

// The alignment tags in a fiscal text (the observations of a CF-e printed
// with INFO_DETALHE_VENDA) act on the paper: the line they hold is centred
// or ends at the right edge, the same line the plain text prints at the
// left; nothing of the text is lost.
TEST_F(HostFiscal, AlignmentTagsInAFiscalTextAlignTheirLine)
{
    Conectar("[SAT]\r\n   INFO_DETALHE_VENDA = 1\r\n");
    const std::string venda = Texto("extrato_cfe_venda.xml");
    const auto folha = [&](const std::string& infCpl) {
        std::string xml = venda;
        xml.replace(xml.find("<infAdic>"), 9, "<infAdic><infCpl>" + infCpl + "</infCpl>");
        EXPECT_EQ(EXPORT(VX693_iImprimirXMLString)(xml.c_str(), nullptr, nullptr, 0, nullptr, nullptr, 0, 0), 1);
        return Folha();
    };
    const auto simples = folha("WWWWWWWW");
    struct Caso {
        const char* tag;
        int lado;  // 1 centred, 2 right
    } casos[] = {{"ce", 1}, {"ad", 2}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tag);
        const std::string abre = std::string("&lt;") + c.tag + "&gt;", fecha = std::string("&lt;/") + c.tag + "&gt;";
        const auto alinhada = folha(abre + "WWWWWWWW" + fecha);
        ASSERT_EQ(alinhada.size(), simples.size()) << "the same lines";
        // The rows of that line: where the two pages differ.
        std::size_t x0 = SIZE_MAX, x1 = 0, x0Simples = SIZE_MAX, linhas = 0;
        for (std::size_t y = 0; y < simples.size(); ++y) {
            if (alinhada[y] == simples[y])
                continue;
            ++linhas;
            for (std::size_t x = 0; x < alinhada[y].size(); ++x) {
                if (alinhada[y][x]) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                }
                if (simples[y][x])
                    x0Simples = std::min(x0Simples, x);
            }
        }
        ASSERT_GT(linhas, 0u);
        EXPECT_LT(x0Simples, 24u) << "the plain line starts at the left";
        const std::size_t largura = x1 - x0 + 1;
        if (c.lado == 1)
            EXPECT_LE(std::labs(static_cast<long>(x0) - static_cast<long>(512 - largura) / 2), 12) << x0;
        else
            EXPECT_GE(x1, 512u - 12) << x1;
    }
}

// A CF-e sale of many items with long descriptions: the fixture's two items
// repeated, each copy numbered on and described past two lines of 80 mm
// paper. The totals are the fixture's, so the sale prints with the totals
// check off, as it is by default.
std::string VendaDeMuitosItens(int copias)
{
    const std::string venda = Texto("cfe_venda.xml");
    const std::size_t inicio = venda.find("<det nItem=\"1\">");
    const std::size_t fim = venda.find("</det>", venda.find("<det nItem=\"2\">")) + 6;
    if (inicio == std::string::npos || venda.find("<det nItem=\"2\">") == std::string::npos)
        return venda;
    const std::string itens = venda.substr(inicio, fim - inicio);
    std::string todos;
    for (int i = 0; i < copias; ++i) {
        std::string copia = Trocar(itens, "<det nItem=\"1\">", "<det nItem=\"" + std::to_string(2 * i + 1) + "\">");
        copia = Trocar(copia, "<det nItem=\"2\">", "<det nItem=\"" + std::to_string(2 * i + 2) + "\">");
        copia = Trocar(copia, "<xProd>P\xC3\xA3o franc\xC3\xAAs</xProd>",
                       "<xProd>P\xC3\xA3o franc\xC3\xAAs de fermenta\xC3\xA7\xC3\xA3o natural, casca crocante e "
                       "miolo macio, pacote de doze unidades, lote " +
                           std::to_string(i) + "</xProd>");
        copia = Trocar(copia, "<xProd>Caf\xC3\xA9 &lt;coado&gt; 200ml</xProd>",
                       "<xProd>Caf\xC3\xA9 &lt;coado&gt; 200ml torrado e mo\xC3\xAD" "do na hora, gr\xC3\xA3os "
                       "ar\xC3\xA1" "bica de altitude, copo descart\xC3\xA1vel n\xC2\xBA " +
                           std::to_string(i) + "</xProd>");
        todos += copia + "\n    ";
    }
    return venda.substr(0, inicio) + todos + venda.substr(fim);
}

// Every fiscal printout on every model, through the exports into the
// model's own software printer and over its own line (the serial ones on a
// pseudo-terminal, the network one on loopback): each call answers 1, which
// it does only when nothing was left off the paper, the log names nothing
// left off, the paper ends with its cut and its QR codes read back. The
// 576 dots of the serial models hold 48 characters of 12 dots where the
// VX693 holds 42: the issuer's registrations (CNPJ, I.E. and I.M.) are the
// line where a field reckoned at the right edge used to run past the end.
class FiscalEmCadaModelo : public HostFiscal, public ::testing::WithParamInterface<const char*> {};

TEST_P(FiscalEmCadaModelo, EveryPrintoutPrintsWhole)
{
    const std::string modelo = GetParam();
    if (modelo == "VX693")
        Conectar();
    else
        ConectarSerial(4, "", modelo);
    const std::string amostras = KX_AMOSTRAS_DIR;
    struct Documento {
        const char* nome;
        std::string xml;
        bool nfce;
        std::size_t qrCodes;
    };
    const Documento documentos[] = {
        {"the extract's fixture", Texto("extrato_cfe_venda.xml"), false, 1},
        {"a sale with I.E. and I.M.", Texto("cfe_venda.xml"), false, 1},
        {"a sale of 60 items with long descriptions", VendaDeMuitosItens(30), false, 1},
        {"the demonstration's sale", Ler(amostras + "/cfe_sat_venda.xml"), false, 1},
        {"a cancellation", Texto("cfe_cancelamento.xml"), false, 2},
        {"the DANFE's fixture", Texto("danfe_nfce.xml"), true, 1},
        {"the demonstration's NFC-e", Ler(amostras + "/nfce_autorizada.xml"), true, 1},
    };
    for (const Documento& d : documentos) {
        SCOPED_TRACE(modelo + ": " + d.nome);
        const int retorno =
            d.nfce ? EXPORT(VX693_iImprimirXML_NFCe)(d.xml.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0, 0, nullptr)
                   : EXPORT(VX693_iImprimirXMLString)(d.xml.c_str(), nullptr, nullptr, 0, nullptr, nullptr, 0, 0);
        ASSERT_EQ(retorno, 1);
        EXPECT_EQ(Textos(Pagina(), "QRCode").size(), d.qrCodes);
    }
    EXPECT_EQ(Ler(pasta / "log.txt").find("Impress\xC3\xA3o incompleta"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Modelos, FiscalEmCadaModelo, ::testing::Values("VX462", "VX478", "VX693"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
