// The fiscal XML print service on a recording printer: the document's kind
// and key, the checks of the export body and of the emission record with
// their codes, the settings reload before each printout, the option bits,
// the markup of a document's text, and a failed totals check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "korax/services/CodigosRetorno.hpp"
#include "korax/services/DocumentoXML.hpp"
#include "korax/documents/layout/ModeloDocumento.hpp"
#include "tests/fixtures/documents/Documentos.hpp"
#include "tests/korax/documents/Papel.hpp"
#include "tests/korax/services/ServicosTeste.hpp"

using namespace PALVO_KORAX;

namespace {

using documentos_teste::Trocar;
using documentos_teste::Caminho;

const std::string kVenda = documentos_teste::Texto("extrato_cfe_venda.xml");
const std::string kCancelamento = documentos_teste::Texto("cfe_cancelamento.xml");
const std::string kNFCe = documentos_teste::Texto("danfe_nfce.xml");
constexpr const char* kCsc = "CSC-DE-TESTE-0001";
constexpr const char* kIdCsc = "000001";

TEST(DocumentoXML, KindAndAccessKey)
{
    const struct {
        const char* texto;
        int tipo;
        const char* chave;
    } casos[] = {
        {"<CFe><infCFe Id=\"CFe123\">", TipoXML::CFeVenda, "CFe123"},
        {"<CFeCanc><infCFe Id=\"CFe456\" chCanc=\"CFe123\">", TipoXML::CFeCancelamento, "CFe456"},
        // "<infNFe" is tested first.
        {"<NFe><infNFe Id=\"NFe789\"><infCFe/>", TipoXML::NFCe, "NFe789"},
        {"<infCFe versao=\"0.08\">", TipoXML::CFeVenda, ""},  // no Id after the anchor
        {"<infCFe Id='CFe1'>", TipoXML::CFeVenda, ""},        // only a double quote opens the key
        {"<infCFe Id=\"CFe12-34\">", TipoXML::CFeVenda, "CFe12"},
        {"<CFeCanc/>", TipoXML::Nenhum, ""},
        // A namespace prefix changes no kind.
        {"<nfe:NFe><nfe:infNFe Id=\"NFe9\">", TipoXML::NFCe, "NFe9"},
        {"<a:CFeCanc><a:infCFe Id=\"CFe7\">", TipoXML::CFeCancelamento, "CFe7"},
        {"<x>infCFe: <b:c infCFe=\"\"/></x>", TipoXML::Nenhum, ""},
        {"", TipoXML::Nenhum, ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TipoDocumentoXML(c.texto), c.tipo) << c.texto;
        EXPECT_EQ(ChaveAcessoXML(c.texto), c.chave) << c.texto;
    }
    EXPECT_EQ(TipoDocumentoXML(nullptr), TipoXML::Nenhum);
    EXPECT_EQ(ChaveAcessoXML(nullptr), "");
}

TEST(DocumentoXML, ATextOrThePathOfARegularFile)
{
    std::string conteudo;
    const std::string caminho = Caminho("cfe_cancelamento.xml");
    const char* texto = caminho.c_str();
    bool grande = true;
    EXPECT_EQ(LerDocumentoXML(texto, conteudo, grande), TipoXML::CFeCancelamento);
    EXPECT_FALSE(grande);
    EXPECT_EQ(texto, conteudo.c_str());
    EXPECT_EQ(conteudo, kCancelamento);

    // A file whose document is cut short is no document either.
    const std::string cortado =
        (std::filesystem::temp_directory_path() / ("kx-cortado-" + std::to_string(::getpid()) + ".xml")).string();
    teste::Escrever(cortado, kCancelamento.substr(0, kCancelamento.size() - 20));
    for (const char* nada : {"/nao/existe.xml", "/dev/null", "/dev/zero", KX_FIXTURES_DIR, cortado.c_str()}) {
        const char* t = nada;
        std::string lido;
        bool g = true;
        EXPECT_EQ(LerDocumentoXML(t, lido, g), TipoXML::Nenhum) << nada;
        EXPECT_EQ(t, nada);
        EXPECT_FALSE(g) << nada;
    }
    std::remove(cortado.c_str());
}

// The bound holds by path and by text alike: a document of exactly the
// bound is read, one byte more is refused without being read.
TEST(DocumentoXML, AtMostTheBoundByPathAndByText)
{
    const std::string caminho =
        (std::filesystem::temp_directory_path() / ("kx-limite-" + std::to_string(::getpid()) + ".xml")).string();
    for (const std::size_t tamanho : {TamanhoMaximoDocumentoXML, TamanhoMaximoDocumentoXML + 1}) {
        const bool demais = tamanho > TamanhoMaximoDocumentoXML;
        const std::string documento = kCancelamento + std::string(tamanho - kCancelamento.size(), ' ');
        EXPECT_EQ(DocumentoGrandeDemais(documento.c_str()), demais) << tamanho;
        teste::Escrever(caminho, documento);
        const char* texto = caminho.c_str();
        std::string lido;
        bool grande = !demais;
        EXPECT_EQ(LerDocumentoXML(texto, lido, grande), demais ? TipoXML::Nenhum : TipoXML::CFeCancelamento)
            << tamanho;
        EXPECT_EQ(grande, demais) << tamanho;
        if (demais) {
            EXPECT_TRUE(lido.empty());
        }
    }
    std::remove(caminho.c_str());
    EXPECT_NE(MensagemDocumentoGrandeDemais().find("4 MiB"), std::string::npos);
}

class ServicoXMLTest : public teste::ServicosTest {
protected:
    struct Resultado {
        int codigo = 0;
        int nivel = 0;
        std::string mensagem;
        std::string registro;  // the record as the log writes it at level 5
        std::string saida;     // the standard output
    };
    Resultado Imprimir(const char* xml, const char* protocolo, const char* dataHora, int opcaoDANFE,
                       const char* idCsc, const char* csc, int opcaoExibicao, const char* valorPago = nullptr)
    {
        impressora->Clear();
        contexto->registrador.DefinirNivel(NivelLog::Depurar);
        Resultado r;
        ::testing::internal::CaptureStdout();
        {
            EntradaLog registro = AbrirRastro(contexto->registrador);
            registro.IniciarChamada("VX693_iImprimirXML", 0);
            r.codigo = contexto->ImprimirDocumentoXMLExportado(xml, protocolo, dataHora, opcaoDANFE, idCsc, csc,
                                                                 opcaoExibicao, valorPago, registro)
                           .Valor();
            r.nivel = registro.Nivel();
            r.mensagem = registro.Mensagem();
            r.registro = registro.Formatar();
        }
        r.saida = ::testing::internal::GetCapturedStdout();
        return r;
    }
    std::vector<std::string> Textos() const
    {
        std::vector<std::string> textos;
        for (const auto& chamada : impressora->TopLevel())
            if (chamada.name == "PrintTextStream" && !chamada.bytes.empty())
                textos.push_back(chamada.bytes);
        return textos;
    }
    bool Imprimiu(const std::string& texto) const
    {
        const auto textos = Textos();
        return std::find(textos.begin(), textos.end(), texto) != textos.end();
    }
};

TEST_F(ServicoXMLTest, ChecksOfTheExportBodyInTheirOrder)
{
    const std::string dezoito = "2026-12-16T10:15:3";
    const std::string dezenove = "2026-12-16T10:15:32";
    const char* p = "135260000000777";
    const std::string faixa7 = "Parametro 7: O valor informado ";
    // Documents of the bound and one byte past it, as texts and as files.
    const std::string noLimite = kVenda + std::string(TamanhoMaximoDocumentoXML - kVenda.size(), ' ');
    const std::string alemDoLimite = noLimite + " ";
    teste::Escrever(Arquivo("no_limite.xml"), noLimite);
    teste::Escrever(Arquivo("alem_do_limite.xml"), alemDoLimite);
    const std::string grande = "Parametro 1: " + MensagemDocumentoGrandeDemais();
    const struct {
        const char* nome;
        std::string xml;
        const char* protocolo;
        const char* dataHora;
        int p4;
        const char* idCsc;
        const char* csc;
        int p7;
        int codigo;
        std::string mensagem;
        std::string saida = "";  // the standard output
    } casos[] = {
        {"neither a document nor a file", "nada", nullptr, nullptr, 0, kIdCsc, kCsc, 0, 0,
         "Arquivo ou documento inválido!"},
        {"a missing file", "/nao/existe.xml", nullptr, nullptr, 0, kIdCsc, kCsc, 0, 0,
         "Arquivo ou documento inválido!"},
        // A document that cannot be read whole would print only in part.
        {"a document cut short", kVenda.substr(0, kVenda.size() / 2), nullptr, nullptr, 0, kIdCsc, kCsc, 0, 0,
         "Arquivo ou documento inválido!"},
        {"a document the parser stops in", Trocar(kNFCe, "</xProd>", "</xProd2>"), nullptr, nullptr, 0, kIdCsc,
         kCsc, 0, 0, "Arquivo ou documento inválido!"},
        {"no infCFe where the reader looks", "<CFe><x><infCFe Id=\"CFe1\"/></x></CFe>", nullptr, nullptr, 0,
         kIdCsc, kCsc, 0, 0, "Arquivo ou documento inválido!"},
        {"no infNFe under a root", "<nfeProc><infNFe/></nfeProc>", nullptr, nullptr, 0, kIdCsc, kCsc, 0, 0,
         "Arquivo ou documento inválido!"},
        {"a text of the bound", noLimite, nullptr, nullptr, 0, nullptr, nullptr, 0, 1, ""},
        {"a text past the bound", alemDoLimite, nullptr, nullptr, 0, nullptr, nullptr, 0, -99, grande},
        {"a file of the bound", Arquivo("no_limite.xml"), nullptr, nullptr, 0, nullptr, nullptr, 0, 1, ""},
        {"a file past the bound", Arquivo("alem_do_limite.xml"), nullptr, nullptr, 0, nullptr, nullptr, 0, -99,
         grande},
        {"p7 above 2", kVenda, nullptr, nullptr, 0, kIdCsc, kCsc, 3, -99,
         faixa7 + "3 está fora da faixa válida (0 a 2)."},
        {"p7 negative, compared unsigned", kNFCe, nullptr, nullptr, 0, kIdCsc, kCsc, -1, -99,
         faixa7 + "-1 está fora da faixa válida (0 a 2)."},
        {"p4 2 for a CF-e", kVenda, nullptr, nullptr, 2, kIdCsc, kCsc, 0, -99,
         "Parametro 4: O valor informado 2 está fora da faixa válida (0 a 1)."},
        {"p4 3 for an NFC-e", kNFCe, nullptr, nullptr, 3, kIdCsc, kCsc, 0, -99,
         "Parametro 4: O valor informado 3 está fora da faixa válida (0 a 1)."},
        {"p4 2 for an NFC-e", kNFCe, nullptr, nullptr, 2, kIdCsc, kCsc, 0, 1, ""},
        {"a CF-e reads neither p5 nor p6", kVenda, nullptr, nullptr, 1, nullptr, nullptr, 2, 1, ""},
        {"a cancellation", kCancelamento, nullptr, nullptr, 0, nullptr, nullptr, 0, 1, ""},
        // Each refusal names the export's parameter.
        {"idCsc of 5 characters", kNFCe, nullptr, nullptr, 0, "12345", kCsc, 0, -99,
         "Parametro 5: O tamanho informado 5 é menor que o mínimo (6)."},
        {"idCsc null", kNFCe, nullptr, nullptr, 0, nullptr, kCsc, 0, -99, "Parametro 5: Ponteiro nulo!"},
        {"idCsc and csc null", kNFCe, nullptr, nullptr, 0, nullptr, nullptr, 0, -99, "Parametro 5: Ponteiro nulo!"},
        {"csc empty", kNFCe, nullptr, nullptr, 0, kIdCsc, "", 0, -99, "Parametro 6: Informado campo vazio!"},
        {"csc null", kNFCe, nullptr, nullptr, 0, kIdCsc, nullptr, 0, -99, "Parametro 6: Ponteiro nulo!"},
        {"a protocol without its date", kNFCe, p, nullptr, 0, kIdCsc, kCsc, 0, -99, "Parametro 3: Ponteiro nulo!"},
        {"a protocol with an empty date", kNFCe, p, "", 0, kIdCsc, kCsc, 0, -99,
         "Parametro 3: Informado campo vazio!"},
        {"a protocol with a date of 18 characters", kNFCe, p, dezoito.c_str(), 0, kIdCsc, kCsc, 0, -99,
         "Parametro 3: O tamanho informado 18 é menor que o mínimo (19)."},
        // A CF-e reads neither secret: a refusal of another parameter is
        // not laid at their door.
        {"p7 above 2 for a CF-e without secrets", kVenda, nullptr, nullptr, 0, nullptr, nullptr, 3, -99,
         faixa7 + "3 está fora da faixa válida (0 a 2)."},
        {"an empty protocol: the date is not read", kNFCe, "", nullptr, 0, kIdCsc, kCsc, 0, 1, ""},
        {"a protocol with its date", kNFCe, p, dezenove.c_str(), 1, kIdCsc, kCsc, 1, 1, ""},
        // Amounts that an amount cannot hold, or that add up past it, fail
        // the printout before anything of it is printed.
        {"vNF past what an amount holds", Trocar(kNFCe, "<vNF>50.00", "<vNF>99999999999999999999999.99"), nullptr,
         nullptr, 0, kIdCsc, kCsc, 0, -27, "Erro indefinido",
         "O valor de vNF (99999999999999999999999.99) excede o limite suportado.\n\n"},
        {"vCFe one hundredth past it", Trocar(kVenda, "<vCFe>15.00", "<vCFe>92233720368547758.08"), nullptr,
         nullptr, 0, nullptr, nullptr, 0, -27, "Erro indefinido",
         "O valor de vCFe (92233720368547758.08) excede o limite suportado.\n\n"},
        {"a 30-digit quantity", Trocar(kVenda, "<qCom>1.5000", "<qCom>123456789012345678901234567890"), nullptr,
         nullptr, 0, nullptr, nullptr, 0, -27, "Erro indefinido",
         "O valor de qCom (123456789012345678901234567890) excede o limite suportado.\n\n"},
        {"a total that fits beside items that take it past", Trocar(kVenda, "<vCFe>15.00", "<vCFe>92233720368547758.07"),
         nullptr, nullptr, 0, nullptr, nullptr, 0, -27, "Erro indefinido",
         "A somat\xF3ria dos valores do documento excede o limite suportado.\n\n"},
        // What the printout cannot carry whole fails it, with the reason.
        {"more items than a printout holds",
         Trocar(kVenda, "</det>", "</det>" + [] {
             std::string dets;
             for (int i = 2; i <= 1001; ++i)
                 dets += "<det nItem=\"" + std::to_string(i) + "\"><prod><vProd>0.00</vProd></prod></det>";
             return dets;
         }()),
         nullptr, nullptr, 0, nullptr, nullptr, 0, -27, "Erro indefinido", "O documento tem mais de 1000 itens (det).\n\n"},
        {"a note its protocol denies",
         Trocar(Trocar(documentos_teste::Texto("nfce_alfanumerica.xml"), "<cStat>100", "<cStat>110"),
                "Autorizado o uso da NF-e", "Uso Denegado"),
         nullptr, nullptr, 0, kIdCsc, kCsc, 0, -27, "Erro indefinido",
         "O protocolo do documento n\xE3o autoriza o seu uso: cStat 110 (Uso Denegado).\n\n"},
        {"an item value past it",
         Trocar(Trocar(Trocar(kVenda, "<vProd>15.00</vProd>", ""), "<vUnCom>10.00", "<vUnCom>9223372036854775"),
                "<qCom>1.5000", "<qCom>100"),
         nullptr, nullptr, 0, nullptr, nullptr, 0, -27, "Erro indefinido",
         "O valor do produto (100.0000 x 9223372036854775.000) excede o limite suportado.\n\n"},
    };
    for (const auto& c : casos) {
        const Resultado r = Imprimir(c.xml.c_str(), c.protocolo, c.dataHora, c.p4, c.idCsc, c.csc, c.p7);
        EXPECT_EQ(r.codigo, c.codigo) << c.nome;
        EXPECT_EQ(r.mensagem, c.mensagem) << c.nome;
        EXPECT_EQ(r.nivel, c.codigo == 1 ? NivelLog::Rastro : c.codigo == 0 ? NivelLog::Falha : NivelLog::Erro)
            << c.nome;
        EXPECT_EQ(impressora->Count("Cut") == 1, c.codigo == 1) << c.nome;
        EXPECT_EQ(Textos().empty(), c.codigo != 1) << c.nome;
        EXPECT_EQ(r.saida, c.saida) << c.nome;
    }
}

// The amount paid that the host gives for the change is read as the
// document's amounts are, and the change and the cash line that add it to
// the document's amounts are checked sums: one that an amount cannot hold
// fails the printout before anything is printed (each wrapped to a small or
// negative amount and printed a wrong change). The lines come to the larger
// of the amount paid and the document's payments, so none exceeds it.
TEST_F(ServicoXMLTest, AnAmountPaidPastWhatAnAmountHoldsFailsThePrintout)
{
    // An item's discount above its value: the items' total is -50.00, but
    // the change is what the amount paid exceeds the amount to pay (50.00).
    const std::string descontoAcimaDoValor =
        Trocar(kNFCe, "<vProd>9.00</vProd>", "<vProd>9.00</vProd><vDesc>100.00</vDesc>");
    // Cash of 100.00 tendered: the change goes back into its line.
    const std::string dinheiroMaior =
        Trocar(kNFCe, "<tPag>01</tPag><vPag>20.00</vPag>", "<tPag>01</tPag><vPag>100.00</vPag>");
    struct Caso {
        const char* nome;
        const std::string& xml;
        const char* valorPago;
        int codigo;
        std::string mensagem;
        std::string saida;
        const char* linha = nullptr;  // a payment or change line printed
    };
    const Caso casos[] = {
        {"the largest amount paid", kNFCe, "92233720368547758,07", 1, "", "", "92.233.720.368.547.708,07"},
        // An amount no amount can hold is a parameter out of range.
        {"past the largest", kNFCe, "92233720368547758,08", -99,
         "Parametro 9: O valor informado '92233720368547758,08' está fora da faixa válida "
         "(0,00 a 92.233.720.368.547.758,07).",
         ""},
        {"the change of the largest, from the amount to pay", descontoAcimaDoValor, "92233720368547758,07", 1, "",
         ""},
        // The lines come to the amount paid: the cash line holds it less
        // the card's 30.00, which an amount holds.
        {"cash line of the largest amount paid", dinheiroMaior, "92233720368547758,07", 1, "", "",
         "92.233.720.368.547.728,07"},
    };
    for (const Caso& c : casos) {
        impressora->Clear();
        const Resultado r = Imprimir(c.xml.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0, c.valorPago);
        EXPECT_EQ(r.codigo, c.codigo) << c.nome;
        EXPECT_EQ(r.saida, c.saida) << c.nome;
        if (c.linha != nullptr) {
            EXPECT_TRUE(Imprimiu(c.linha)) << c.nome;
        }
        if (c.codigo != 1) {
            EXPECT_EQ(r.mensagem, c.mensagem) << c.nome;
            EXPECT_EQ(impressora->Count("Cut"), 0) << c.nome;
            EXPECT_TRUE(Textos().empty()) << c.nome;
        }
    }
}

// The amount paid in the forms hosts write it, against the note's 50.00
// to pay: the change of 1.184,56 goes back into the cash line (20.00).
// Any other text is no amount: refused as a parameter out of range before
// anything is printed (the forms themselves: tests/korax/base).
TEST_F(ServicoXMLTest, TheAmountPaidInTheFormsHostsWriteIt)
{
    for (const char* lido : {"1234,56", "1.234,56", "1234.56"}) {
        const Resultado r = Imprimir(kNFCe.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0, lido);
        EXPECT_EQ(r.codigo, 1) << lido;
        EXPECT_EQ(r.saida, "") << lido;
        EXPECT_TRUE(Imprimiu("1.184,56")) << lido;  // the change
        EXPECT_TRUE(Imprimiu("1.204,56")) << lido;  // the cash line
    }
    const struct {
        const char* valorPago;
        const char* troco;  // nothing when the amount paid is not above 50.00
    } lidos[] = {{"100", "50,00"}, {"100,5", "50,50"}, {"1.000,00", "950,00"}, {"1.234.567,89", "1.234.517,89"},
                 {"", nullptr}, {"50,00", nullptr}};
    for (const auto& l : lidos) {
        const Resultado r = Imprimir(kNFCe.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0, l.valorPago);
        EXPECT_EQ(r.codigo, 1) << l.valorPago;
        if (l.troco != nullptr)
            EXPECT_TRUE(Imprimiu(l.troco)) << l.valorPago;
        else
            EXPECT_FALSE(Imprimiu("Troco R$")) << l.valorPago;
    }
    for (const char* recusado : {"R$ 1234,56", " 1234,56", "1234,56 ", "   ", "1.234", "-5,00", "abc", "1e3"}) {
        const Resultado r = Imprimir(kNFCe.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0, recusado);
        EXPECT_EQ(r.codigo, -99) << recusado;
        EXPECT_EQ(r.mensagem, std::string("Parametro 9: O valor informado '") + recusado +
                                  "' está fora da faixa válida (0,00 a 92.233.720.368.547.758,07).")
            << recusado;
        EXPECT_EQ(r.saida, "") << recusado;
        EXPECT_EQ(impressora->Count("Cut"), 0) << recusado;
        EXPECT_TRUE(Textos().empty()) << recusado;
    }
}

TEST_F(ServicoXMLTest, ChecksOfTheEmissionRecord)
{
    const RegistroEmissaoNFCe certo{TipoXML::NFCe, kCsc, kIdCsc, nullptr, nullptr, "55,00"};
    RegistroEmissaoNFCe outroTipo = certo;
    outroTipo.tipo = TipoXML::CFeVenda;
    const std::string alemDoLimite = kVenda + std::string(TamanhoMaximoDocumentoXML + 1 - kVenda.size(), ' ');
    const struct {
        const char* nome;
        const char* xml;
        const RegistroEmissaoNFCe* registro;
        unsigned tamanho;
        ResultadoInterno resultado;
    } casos[] = {
        {"null text", nullptr, &certo, sizeof certo, ResultadoInterno::ParametroNulo},
        {"no record with a size", kNFCe.c_str(), nullptr, 4, ResultadoInterno::ParametroNulo},
        {"empty text", "", &certo, sizeof certo, ResultadoInterno::ParametroVazio},
        {"no kind", "<nada/>", &certo, sizeof certo, ResultadoInterno::FalhaAberturaArquivo},
        {"a record of another kind", kNFCe.c_str(), &outroTipo, sizeof outroTipo,
         ResultadoInterno::TipoDocumentoDiferente},
        {"only the type field, of another kind", kNFCe.c_str(), &outroTipo, 4,
         ResultadoInterno::TipoDocumentoDiferente},
        {"an NFC-e without record", kNFCe.c_str(), nullptr, 0, ResultadoInterno::ParametroNulo},
        // The six fields of a 32-bit build are 24 bytes; this build's record is larger.
        {"the size of a 32-bit record", kNFCe.c_str(), &certo, 24, ResultadoInterno::ParametroForaDaFaixa},
        {"the record of this build", kNFCe.c_str(), &certo, sizeof certo, ResultadoInterno::Sucesso},
        {"a CF-e takes no record", kVenda.c_str(), nullptr, 0, ResultadoInterno::Sucesso},
        {"a text past the bound", alemDoLimite.c_str(), nullptr, 0, ResultadoInterno::ParametroForaDaFaixa},
    };
    for (const auto& c : casos) {
        EntradaLog registro = AbrirRastro(contexto->registrador);
        EXPECT_EQ(contexto->ImprimirDocumentoXML(c.xml, c.registro, c.tamanho, 0, 0, registro), c.resultado)
            << c.nome;
    }
}

TEST_F(ServicoXMLTest, APathNamesTheKeyInTheRecordAndSuccessDumpsTheXML)
{
    const Resultado porCaminho = Imprimir(Caminho("extrato_cfe_venda.xml").c_str(), nullptr, nullptr, 0, nullptr,
                                          nullptr, 0);
    EXPECT_EQ(porCaminho.codigo, 1);
    EXPECT_NE(porCaminho.registro.find("\n\tChave de acesso: CFe35261211111111000191590000123450000012345671\n"),
              std::string::npos)
        << porCaminho.registro;
    EXPECT_NE(porCaminho.registro.find("\tXML:("), std::string::npos);

    const Resultado porTexto = Imprimir(kVenda.c_str(), nullptr, nullptr, 0, nullptr, nullptr, 0);
    EXPECT_EQ(porTexto.codigo, 1);
    EXPECT_EQ(porTexto.registro.find("Chave de acesso"), std::string::npos);
    EXPECT_NE(porTexto.registro.find("\tXML:("), std::string::npos);

    // A document without key by path adds no key line; the extract, which
    // cannot print its key, prints nothing and says so.
    teste::Escrever(Arquivo("sem_chave.xml"),
                    Trocar(kVenda, "Id=\"CFe35261211111111000191590000123450000012345671\"", ""));
    impressora->Clear();
    const Resultado semChave = Imprimir(Arquivo("sem_chave.xml").c_str(), nullptr, nullptr, 0, nullptr, nullptr, 0);
    EXPECT_EQ(semChave.codigo, -27);
    EXPECT_NE(semChave.saida.find("chave de acesso"), std::string::npos) << semChave.saida;
    EXPECT_TRUE(Textos().empty());
    EXPECT_EQ(semChave.registro.find("Chave de acesso"), std::string::npos);

    // The secrets of the NFC-e reach neither the record nor the output.
    const Resultado nfce = Imprimir(kNFCe.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0);
    EXPECT_EQ(nfce.codigo, 1);
    EXPECT_EQ(nfce.registro.find(kCsc), std::string::npos);
    EXPECT_EQ(nfce.saida, "");
}

TEST_F(ServicoXMLTest, AFailedTotalsCheckPrintsNothingAndAnswersGenericError)
{
    teste::Escrever(Arquivo("CONVERSOR.ini"), "[VX693]\r\n   VERIFICAR_CALCULOS_XML = 1\r\n");
    const struct {
        const char* nome;
        std::string xml;
        std::string saida;
    } casos[] = {
        {"NFC-e", Trocar(kNFCe, "<vNF>50.00", "<vNF>51.00"),
         "O valor do documento (51.00) n\xE3o confere com a somat\xF3ria dos valores l\xEDquidos do itens "
         "registrados (50.00).\n\n"},
        {"CF-e", Trocar(kVenda, "<vCFe>15.00", "<vCFe>16.00"),
         "O valor do documento (16.00) n\xE3o confere com a somat\xF3ria dos valores l\xEDquidos do itens "
         "registrados (15.00).\n\n"},
    };
    for (const auto& c : casos) {
        const Resultado r = Imprimir(c.xml.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0);
        EXPECT_EQ(r.codigo, -27) << c.nome;
        EXPECT_EQ(r.mensagem, "Erro indefinido") << c.nome;
        EXPECT_EQ(r.nivel, NivelLog::Erro) << c.nome;
        EXPECT_EQ(r.saida, c.saida) << c.nome;
        EXPECT_TRUE(Textos().empty()) << c.nome;
        EXPECT_EQ(impressora->Count("Cut"), 0u) << c.nome;
        EXPECT_EQ(r.registro.find("XML:("), std::string::npos) << c.nome;
    }
    // The same documents print once the setting is off again.
    teste::Escrever(Arquivo("CONVERSOR.ini"), "[VX693]\r\n   VERIFICAR_CALCULOS_XML = 0\r\n");
    EXPECT_EQ(Imprimir(casos[0].xml.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0).codigo, 1);
}

TEST_F(ServicoXMLTest, TheSettingsFileIsReadAgainBeforeEveryPrintout)
{
    ASSERT_EQ(Imprimir(kVenda.c_str(), nullptr, nullptr, 0, nullptr, nullptr, 0).codigo, 1);
    EXPECT_TRUE(Imprimiu("R$"));
    teste::Escrever(Arquivo("CONVERSOR.ini"), "[VX693]\r\n   SIMBOLO_MOEDA = US$\r\n"
                                              "[NFCE]\r\n   WS_CONSULTA_QRCODE = https://qr.exemplo.gov.br/nfce\r\n"
                                              "[SAT]\r\n   APLICATIVO_CONSULTA = Nota Certa\r\n");
    ASSERT_EQ(Imprimir(kVenda.c_str(), nullptr, nullptr, 0, nullptr, nullptr, 0).codigo, 1);
    EXPECT_TRUE(Imprimiu("US$"));
    EXPECT_FALSE(Imprimiu("R$"));
    EXPECT_TRUE(Imprimiu("\"Nota Certa\","));
    EXPECT_EQ(Palvo::DocumentoFiscal::UrlQRCodeNFCe(), "https://qr.exemplo.gov.br/nfce");
    Palvo::DocumentoFiscal::UrlQRCodeNFCe().clear();
    Palvo::DocumentoFiscal::NomeAplicativoConsulta() = "De olho na nota";
}

TEST_F(ServicoXMLTest, OptionBitsFromTheSettings)
{
    const std::string vendaComObservacao =
        Trocar(kVenda, "<infAdic>", "<infAdic><infCpl>Obrigado pela visita</infCpl>");
    const std::string observacoes = "OBSERVA\xC7\xD5" "ES DO CONTRIBUINTE";
    const struct {
        const char* nome;
        const char* ini;
        const std::string& xml;
        bool paginaDoQRCode;  // the QR code beside the blocks, in page mode
        bool observacoes;
    } casos[] = {
        {"defaults", "", kNFCe, true, false},
        {"LEIAUTE_PADRAO", "[NFCE]\r\n   LEIAUTE_PADRAO = 1\r\n", kNFCe, false, false},
        {"CF-e without INFO_DETALHE_VENDA", "", vendaComObservacao, false, false},
        {"CF-e with INFO_DETALHE_VENDA", "[SAT]\r\n   INFO_DETALHE_VENDA = 1\r\n", vendaComObservacao, false, true},
    };
    for (const auto& c : casos) {
        teste::Escrever(Arquivo("CONVERSOR.ini"), c.ini);
        ASSERT_EQ(Imprimir(c.xml.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0).codigo, 1) << c.nome;
        EXPECT_EQ(impressora->Count("SelectPageMode") == 1, c.paginaDoQRCode) << c.nome;
        EXPECT_EQ(Imprimiu(observacoes), c.observacoes) << c.nome;
    }
}

TEST_F(ServicoXMLTest, MarkupInsideTheDocumentOnlyFormats)
{
    const std::string xml = Trocar(kNFCe, "<infCpl>Volte sempre</infCpl>",
                                   "<infCpl>&lt;b&gt;Volte&lt;/b&gt; sempre&lt;gui&gt;&lt;/gui&gt;"
                                   "&lt;ibmp&gt;/etc/passwd&lt;/ibmp&gt;</infCpl>");
    ASSERT_EQ(Imprimir(xml.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0).codigo, 1);
    const std::string chamadas = Chamadas();
    EXPECT_NE(chamadas.find("SetEmphasized(1) PrintTextStream(\"Volte\") SetEmphasized(0)"), std::string::npos)
        << chamadas;
    EXPECT_EQ(impressora->Count("Cut"), 1u);  // the printout's own
    EXPECT_TRUE(Imprimiu(" sempre<gui></gui><ibmp>/etc/passwd</ibmp>")) << chamadas;
}

// The markup filter hands a document's text over in pieces, one per run
// between tags; the blanks between the pieces of one line are kept, while a
// line end still drops the blanks before it (48 columns).
TEST_F(ServicoXMLTest, BlanksBeforeATagInADocumentsTextAreKept)
{
    const std::string cheia(47, 'x');
    struct Caso {
        std::string infCpl;  // as the XML writes it
        std::vector<std::string> linhas;
    } casos[] = {
        {"Normal &lt;b&gt;negrito&lt;/b&gt; e &lt;s&gt;sublinhado&lt;/s&gt;", {"Normal negrito e sublinhado"}},
        {"a &lt;b&gt; &lt;/b&gt; b", {"a   b"}},
        {"a\t&lt;b&gt;b&lt;/b&gt;", {"a b"}},
        // At the end of a full line the blank goes with the line end.
        {cheia + " &lt;b&gt;y&lt;/b&gt;", {cheia, "y"}},
        {"linha&lt;br/&gt; &lt;b&gt;nova&lt;/b&gt;", {"linha", "nova"}},
    };
    for (const auto& c : casos) {
        const std::string xml = Trocar(kNFCe, "<infCpl>Volte sempre</infCpl>", "<infCpl>" + c.infCpl + "</infCpl>");
        ASSERT_EQ(Imprimir(xml.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0).codigo, 1) << c.infCpl;
        const std::vector<std::string> papel = test_support::Imprimido(*impressora, 12).Linhas();
        const auto inicio = std::find(papel.begin(), papel.end(), c.linhas.front());
        ASSERT_NE(inicio, papel.end()) << c.infCpl;
        ASSERT_LE(c.linhas.size(), static_cast<std::size_t>(papel.end() - inicio)) << c.infCpl;
        EXPECT_EQ(std::vector<std::string>(inicio, inicio + static_cast<long>(c.linhas.size())), c.linhas)
            << c.infCpl;
    }
}

}  // namespace

namespace {

// Every tag that acts in a fiscal document's text, inside the observations
// of a CF-e (INFO_DETALHE_VENDA), with text before and after it: the text
// after the tag is on the paper, on the line the tag leaves it (a tag that
// ends the line leaves the blank after it at the next line's start, as the
// text has it).
TEST_F(ServicoXMLTest, NoTagInAFiscalTextLosesTheTextAfterIt)
{
    teste::Escrever(Arquivo("CONVERSOR.ini"), "[SAT]\r\n   INFO_DETALHE_VENDA = 1\r\n");
    const std::string regua(48, '*');
    struct Caso {
        const char* tag;
        std::string infCpl;  // as the XML writes it
        std::vector<std::string> linhas;
    } casos[] = {
        {"b", "AAAA &lt;b&gt;x&lt;/b&gt; ZZZZ fim", {"AAAA x ZZZZ fim"}},
        {"c", "AAAA &lt;c&gt;x&lt;/c&gt; ZZZZ fim", {"AAAA x ZZZZ fim"}},
        {"s", "AAAA &lt;s&gt;x&lt;/s&gt; ZZZZ fim", {"AAAA x ZZZZ fim"}},
        {"e", "AAAA &lt;e&gt;x&lt;/e&gt; ZZZZ fim", {"AAAA x ZZZZ fim"}},
        {"da", "AAAA &lt;da&gt;x&lt;/da&gt; ZZZZ fim", {"AAAA x ZZZZ fim"}},
        {"xl", "AAAA &lt;xl&gt;x&lt;/xl&gt; ZZZZ fim", {"AAAA x ZZZZ fim"}},
        {"n", "AAAA &lt;n&gt;ZZZZ fim", {"AAAA ZZZZ fim"}},
        {"ad", "AAAA &lt;ad&gt;x&lt;/ad&gt; ZZZZ fim", {"AAAA", "x", " ZZZZ fim"}},
        {"ce", "AAAA &lt;ce&gt;x&lt;/ce&gt; ZZZZ fim", {"AAAA", "x", " ZZZZ fim"}},
        {"l", "AAAA &lt;l&gt; ZZZZ fim", {"AAAA", " ZZZZ fim"}},
        {"tb", "AAAA &lt;tb&gt;x&lt;/tb&gt; ZZZZ fim", {"AAAA \tx ZZZZ fim"}},
        {"mg", "AAAA &lt;mg&gt;x&lt;/mg&gt; ZZZZ fim", {"AAAA  ZZZZ fim"}},
        {"ln", "AAAA &lt;ln&gt;&lt;/ln&gt; ZZZZ fim", {"AAAA", " ZZZZ fim"}},
        {"tc", "AAAA &lt;tc&gt;*&lt;/tc&gt; ZZZZ fim", {"AAAA", regua, " ZZZZ fim"}},
        {"cespl", "AAAA &lt;cespl&gt;60&lt;/cespl&gt; ZZZZ fim", {"AAAA  ZZZZ fim"}},
        {"sl", "AAAA &lt;sl&gt;2&lt;/sl&gt; ZZZZ fim", {"AAAA", "", " ZZZZ fim"}},
        {"sp", "AAAA &lt;sp&gt;3&lt;/sp&gt;ZZZZ fim", {"AAAA    ZZZZ fim"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tag);
        impressora->Clear();
        const std::string xml = Trocar(kVenda, "<infAdic>", "<infAdic><infCpl>" + c.infCpl + "</infCpl>");
        ASSERT_EQ(Imprimir(xml.c_str(), nullptr, nullptr, 0, nullptr, nullptr, 0).codigo, 1);
        const std::vector<std::string> papel = test_support::Imprimido(*impressora, 12).Linhas();
        const auto inicio = std::find_if(papel.begin(), papel.end(),
                                         [](const std::string& l) { return l.rfind("AAAA", 0) == 0; });
        ASSERT_NE(inicio, papel.end());
        const std::vector<std::string> linhas(inicio, std::min(papel.end(), inicio + static_cast<long>(c.linhas.size())));
        EXPECT_EQ(linhas, c.linhas);
    }
}

}  // namespace
