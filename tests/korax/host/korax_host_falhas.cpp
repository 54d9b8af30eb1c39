// docs/falhas.md's table of korax failures, held to what the library does.
// Every row of the table has a scenario here that makes its kind of failure
// happen through the exports (against the fake printer on loopback where a
// printer is needed), and every scenario has its row. What each call left is
// compared with the row's cells:
//   code            the number the cell gives for the call's export (the
//                   number before "for ... `EXPORT`" when the cell names
//                   it, else the cell's first number);
//   log.txt         every quoted text of the cell is among the records the
//                   call added at the LOG level the cell gives ("LOG n", or
//                   0 for "whatever LOG is"), and none of them is below it;
//                   an empty cell: the call added no record at LOG 1;
//   the two streams an empty cell: nothing written; else something, every
//                   quoted text among it, "one line" one line of text,
//                   "UTF-8" valid UTF-8, "Latin-1" no UTF-8 sequence.
// In a quoted text "..." stands for any text, a lone N for a number and
// "address:port" for a network address. A quoted text of the log cell
// followed by "(`EXPORT`)" is held for the calls of that export only.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/fixtures/documents/Documentos.hpp"
#include "tests/korax/host/HostBiblioteca.hpp"
#include "tests/korax/settings/ArquivosTeste.hpp"
#include "tests/support/picture/PictureBmp.hpp"
#include "tools/fake_printer/FakePrinter.hpp"

namespace {

namespace fs = std::filesystem;
using fake_printer::FakePrinter;
using fake_printer::Replies;
using host_teste::Escrever;
using host_teste::Ler;

#ifndef KX_SOURCE_DIR
#error "KX_SOURCE_DIR names the source tree"
#endif

constexpr const char* kIdCsc = "ID7Q3Z";
constexpr const char* kCsc = "SEGREDO-DO-CSC-42";

// One row of the korax table, its cells as the page writes them.
struct Linha {
    std::string falha, codigo, log, saida, erro;
};

std::string Aparar(std::string texto)
{
    const auto inicio = texto.find_first_not_of(' ');
    if (inicio == std::string::npos)
        return "";
    return texto.substr(inicio, texto.find_last_not_of(' ') - inicio + 1);
}

// The rows of the first table under "## korax", emphasis marks taken out
// (the tables after it say more of some of its rows).
std::vector<Linha> TabelaKorax()
{
    std::istringstream pagina(Ler(fs::path(KX_SOURCE_DIR) / "docs" / "falhas.md"));
    std::vector<Linha> linhas;
    bool secao = false;
    int cabecalho = 0;
    for (std::string linha; std::getline(pagina, linha);) {
        if (linha.rfind("## ", 0) == 0) {
            secao = linha == "## korax";
            continue;
        }
        if (!secao)
            continue;
        if (linha.rfind("|", 0) != 0) {
            if (cabecalho > 0)
                break;
            continue;
        }
        if (cabecalho < 2) {  // the header and its rule
            ++cabecalho;
            continue;
        }
        std::string limpa = std::regex_replace(linha, std::regex(R"(\*\*)"), "");
        std::vector<std::string> celulas;
        std::size_t inicio = 1;
        for (std::size_t barra; (barra = limpa.find('|', inicio)) != std::string::npos; inicio = barra + 1)
            celulas.push_back(Aparar(limpa.substr(inicio, barra - inicio)));
        if (celulas.size() != 5) {
            ADD_FAILURE() << "a row of docs/falhas.md without five cells: " << linha;
            continue;
        }
        linhas.push_back({celulas[0], celulas[1], celulas[2], celulas[3], celulas[4]});
    }
    return linhas;
}

// The quoted texts of a log cell, each with the export it is given for
// ("" for every call).
std::vector<std::pair<std::string, std::string>> TextosCitadosPorExportacao(const std::string& celula)
{
    std::vector<std::pair<std::string, std::string>> textos;
    const std::regex citado(R"re("([^"]*)"( \(`([A-Za-z0-9_]+)`\))?)re");
    for (std::sregex_iterator i(celula.begin(), celula.end(), citado), fim; i != fim; ++i)
        textos.emplace_back((*i)[1], (*i)[3]);
    return textos;
}

std::vector<std::string> TextosCitados(const std::string& celula)
{
    std::vector<std::string> textos;
    const std::regex citado("\"([^\"]*)\"");
    for (std::sregex_iterator i(celula.begin(), celula.end(), citado), fim; i != fim; ++i)
        textos.push_back((*i)[1]);
    return textos;
}

// The quoted text as a pattern: "..." any text, a lone N a number,
// "address:port" a network address; the rest as written.
std::regex Padrao(const std::string& citado)
{
    std::string expressao;
    for (std::size_t i = 0; i < citado.size();) {
        // A byte of a word: a letter, a digit, or part of a UTF-8 letter.
        const auto dePalavra = [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
        };
        const auto palavraSozinha = [&](std::string_view palavra) {
            return citado.compare(i, palavra.size(), palavra) == 0 && (i == 0 || !dePalavra(citado[i - 1])) &&
                   (i + palavra.size() == citado.size() || !dePalavra(citado[i + palavra.size()]));
        };
        if (citado.compare(i, 3, "...") == 0) {
            expressao += ".*";
            i += 3;
        } else if (palavraSozinha("address:port")) {
            expressao += "[0-9.]+:[0-9]+";
            i += 12;
        } else if (palavraSozinha("N")) {
            expressao += "-?[0-9]+";
            i += 1;
        } else {
            if (std::strchr(R"(\^$.|?*+()[]{})", citado[i]) != nullptr)
                expressao += '\\';
            expressao += citado[i++];
        }
    }
    return std::regex(expressao);
}

bool Contem(const std::string& texto, const std::string& citado)
{
    return std::regex_search(texto, Padrao(citado));
}

// The code the cell gives for a call of the export.
std::optional<int> CodigoDaCelula(const std::string& celula, const std::string& exportacao)
{
    const std::regex numero(R"((^|[^0-9A-Za-z_])(-?[0-9]+)\b)");
    const std::size_t nomeada = celula.find("`" + exportacao + "`");
    if (nomeada != std::string::npos) {
        const std::string antes = celula.substr(0, nomeada);
        const std::regex numeroPara(R"((-?[0-9]+) for )");
        std::optional<int> ultimo;
        for (std::sregex_iterator i(antes.begin(), antes.end(), numeroPara), fim; i != fim; ++i)
            ultimo = std::stoi((*i)[1]);
        if (ultimo)
            return ultimo;
    }
    std::smatch m;
    if (std::regex_search(celula, m, numero))
        return std::stoi(m[2]);
    return std::nullopt;
}

// The lowest LOG at which the cell (or the part of it after `fase`) says the
// record is written; nothing when it names no level.
std::optional<int> NivelDaCelula(const std::string& celula, const std::string& fase)
{
    std::string trecho = celula;
    if (!fase.empty()) {
        const std::size_t p = celula.find(fase);
        if (p == std::string::npos)
            return std::nullopt;
        trecho = celula.substr(p + fase.size());
        trecho = trecho.substr(0, trecho.find_first_of(";)"));
    }
    if (trecho.find("whatever LOG is") != std::string::npos)
        return 0;
    std::smatch m;
    if (std::regex_search(trecho, m, std::regex(R"(LOG ([0-3]))")))
        return std::stoi(m[1]);
    return std::nullopt;
}

bool Utf8Valido(const std::string& texto)
{
    for (std::size_t i = 0; i < texto.size();) {
        const auto c = static_cast<unsigned char>(texto[i]);
        const int seguintes = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (seguintes < 0 || i + seguintes >= texto.size() + (seguintes == 0 ? 1 : 0))
            return false;
        for (int k = 1; k <= seguintes; ++k) {
            if ((static_cast<unsigned char>(texto[i + k]) >> 6) != 2)
                return false;
        }
        i += 1 + seguintes;
    }
    return true;
}

bool TemSequenciaUtf8(const std::string& texto)
{
    return std::regex_search(texto, std::regex("[\xC2-\xF4][\x80-\xBF]"));
}

// What one call (or the library's load) left.
struct Observacao {
    std::string fase;  // the part of the log cell it answers; "" the whole cell
    int nivel = 0;     // the LOG it was made at
    std::string exportacao;
    std::optional<int> codigo;  // none for the load
    std::string log, saida, erro;
};

// What a call writes on the host's two streams: both go to files of their
// own while it runs.
class Captura {
public:
    Captura()
    {
        Esvaziar();
        for (int fd : {1, 2}) {
            arquivos[fd - 1] = std::tmpfile();
            guardados[fd - 1] = ::dup(fd);
            ::dup2(::fileno(arquivos[fd - 1]), fd);
        }
    }
    ~Captura()
    {
        if (arquivos[0] != nullptr)
            Terminar();
    }
    // Standard output and standard error, from the start.
    std::pair<std::string, std::string> Terminar()
    {
        Esvaziar();
        std::string textos[2];
        for (int fd : {1, 2}) {
            ::dup2(guardados[fd - 1], fd);
            ::close(guardados[fd - 1]);
            std::FILE* arquivo = arquivos[fd - 1];
            std::rewind(arquivo);
            char bloco[4096];
            for (std::size_t n; (n = std::fread(bloco, 1, sizeof bloco, arquivo)) > 0;)
                textos[fd - 1].append(bloco, n);
            std::fclose(arquivo);
            arquivos[fd - 1] = nullptr;
        }
        return {textos[0], textos[1]};
    }

private:
    static void Esvaziar()
    {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
    }
    std::FILE* arquivos[2] = {nullptr, nullptr};
    int guardados[2] = {-1, -1};
};

class FalhasKorax : public host_teste::HostBiblioteca {
protected:
    // The library loaded with the settings file given (none when empty).
    void Iniciar(const std::string& ini)
    {
        if (!ini.empty())
            Escrever(pasta / "CONVERSOR.ini", ini);
        Carregar();
    }
    // The library pointed at a network printer on loopback that answers
    // with `respostas`; `extra` more settings of [VX693].
    void IniciarComImpressora(Replies respostas = Replies::VX693(), const std::string& extra = "")
    {
        impressora = FakePrinter::OnLoopback(respostas);
        Iniciar("[VX693]\r\n   METODO_DE_COMUNICACAO = ETHERNET\r\n   IP_E_PORTA = " + impressora->Address() +
                "\r\n" + extra);
    }
    // The LOG of the running session; a settings file (which every load
    // fills with LOG) is given it too, so that a load during a call keeps it.
    void DefinirLog(int nivel)
    {
        const fs::path ini = pasta / "CONVERSOR.ini";
        if (fs::exists(ini) && !arquivoTravado)
            Escrever(ini, std::regex_replace(Ler(ini), std::regex("\n   LOG = [0-9]+"),
                                             "\n   LOG = " + std::to_string(nivel)));
        Simbolo<void(int)>("korax_teste_DefinirLog")(nivel);
    }
    std::string Log() const { return fs::exists(pasta / "log.txt") ? Ler(pasta / "log.txt") : ""; }

    // The call made at the LOG level: its code, the records it added and
    // what it wrote on the two streams.
    Observacao Chamar(const std::string& exportacao, int nivel, const std::function<int()>& chamada,
                      const std::string& fase = "")
    {
        DefinirLog(nivel);
        const std::size_t antes = Log().size();
        Captura captura;
        const int codigo = chamada();
        auto [saida, erro] = captura.Terminar();
        return {fase, nivel, exportacao, codigo, Log().substr(antes), saida, erro};
    }
    // The call at LOG 0 and at LOG 1.
    std::vector<Observacao> ChamarEmZeroEUm(const std::string& exportacao, const std::function<int()>& chamada)
    {
        return {Chamar(exportacao, 0, chamada), Chamar(exportacao, 1, chamada)};
    }

public:
    // One scenario for each kind of failure of the table.
    std::vector<Observacao> Parametro();
    std::vector<Observacao> FalhaImpressora();
    std::vector<Observacao> ConsultaSemResposta();
    std::vector<Observacao> EstadoSemImpressora();
    std::vector<Observacao> ImpressaoIncompleta();
    std::vector<Observacao> ArquivoNaoAberto();
    std::vector<Observacao> FalhaInterna();
    std::vector<Observacao> TotaisDoDocumento();
    std::vector<Observacao> DocumentoIncompleto();
    std::vector<Observacao> DocumentoGrandeDemais();
    std::vector<Observacao> NaoEDocumento();
    std::vector<Observacao> RenderizadorAusente();
    std::vector<Observacao> RenderizadorInterrompido();
    std::vector<Observacao> PDFSemPaginas();
    std::vector<Observacao> EtiquetaRecusada();
    std::vector<Observacao> QRCodeGrandeDemais();
    std::vector<Observacao> QRCodeMaisLargoQueOPapel();
    std::vector<Observacao> CopiaNaoGravada();
    std::vector<Observacao> RedeInacessivel();
    std::vector<Observacao> RedeSemIdentificacao();
    std::vector<Observacao> ConfiguracaoSemEscrita();
    std::vector<Observacao> ConfiguracaoGrandeDemais();
    std::vector<Observacao> ConfiguracaoTravada();
    std::vector<Observacao> LigacaoNosArquivos();
    std::vector<Observacao> LigacaoNoLog();
    std::vector<Observacao> ChamadaNoFilho();

protected:
    std::unique_ptr<FakePrinter> impressora;
    bool arquivoTravado = false;  // the settings file is locked: DefinirLog leaves it
};

// Every export that refuses a parameter names it in its record, whatever
// its code: "Parametro N: " and why, one case for each check of the code.
std::vector<Observacao> FalhasKorax::Parametro()
{
    IniciarComImpressora();
    const std::string nota = documentos_teste::Texto("danfe_nfce.xml");
    const std::string cfe = documentos_teste::Texto("extrato_cfe_venda.xml");
    const std::string bmp = (pasta / "sem-uso.bmp").string();
    const std::string grande(std::size_t{4} << 20 | 1, ' ');
    const std::string arquivoGrande = (pasta / "grande.xml").string();
    Escrever(arquivoGrande, grande);
    char saida[KORAX_TAMANHO_SAIDA];
    struct Caso {
        const char* exportacao;
        int posicao;
        std::string detalhe;  // the start of the reason
        std::function<int()> chamada;
    };
    const auto nfce = [&](const char* protocolo, const char* dataHora, const char* idCsc, const char* csc,
                          const char* pago) {
        return [=, this] {
            return EXPORT(VX693_iImprimirXML_NFCe)(nota.c_str(), protocolo, dataHora, 0, idCsc, csc, 0, 0, pago);
        };
    };
    const std::vector<Caso> casos = {
        {"VX693_iImprimirTexto", 1, "Ponteiro nulo!", [&] { return EXPORT(VX693_iImprimirTexto)(nullptr, 0); }},
        {"VX693_iImprimirArquivo", 1, "Ponteiro nulo!", [&] { return EXPORT(VX693_iImprimirArquivo)(nullptr); }},
        {"VX693_iImprimirBMP", 1, "Ponteiro nulo!", [&] { return EXPORT(VX693_iImprimirBMP)(nullptr); }},
        {"VX693_iImprimirBMP", 1, "Informado campo vazio!", [&] { return EXPORT(VX693_iImprimirBMP)(""); }},
        {"VX693_iImprimirImagem", 1, "Ponteiro nulo!", [&] { return EXPORT(VX693_iImprimirImagem)(nullptr); }},
        {"VX693_iImprimirImagem", 1, "Informado campo vazio!", [&] { return EXPORT(VX693_iImprimirImagem)(""); }},
        {"VX693_iCarregarBMPMemoria", 1, "Ponteiro nulo!",
         [&] { return EXPORT(VX693_iCarregarBMPMemoria)(nullptr, 0); }},
        {"VX693_iCarregarBMPMemoria", 1, "Informado campo vazio!",
         [&] { return EXPORT(VX693_iCarregarBMPMemoria)("", 0); }},
        {"VX693_iCarregarBMPMemoria", 2, "O valor informado 7 ",
         [&] { return EXPORT(VX693_iCarregarBMPMemoria)(bmp.c_str(), 7); }},
        {"VX693_iImprimeQRCode_TextoDireita", 1, "Ponteiro nulo!",
         [&] { return EXPORT(VX693_iImprimeQRCode_TextoDireita)(nullptr, "texto"); }},
        {"VX693_iImprimeQRCode_TextoDireita", 2, "Ponteiro nulo!",
         [&] { return EXPORT(VX693_iImprimeQRCode_TextoDireita)("dados", nullptr); }},
        {"VX693_rConsultaStatusImpressora", 3, "Ponteiro nulo!",
         [&] { return EXPORT(VX693_rConsultaStatusImpressora)(1, 1, nullptr); }},
        {"VX693_rConsultaStatusImpressora", 1, "O valor informado 9 ",
         [&] { return EXPORT(VX693_rConsultaStatusImpressora)(9, 1, saida); }},
        {"VX693_rConsultaStatusImpressora", 2, "O valor informado 5 ",
         [&] { return EXPORT(VX693_rConsultaStatusImpressora)(1, 5, saida); }},
        {"VX693_rStatusGaveta", 1, "Ponteiro nulo!", [&] { return EXPORT(VX693_rStatusGaveta)(nullptr); }},
        {"VX693_ModeloImpressora", 1, "Ponteiro nulo!", [&] { return EXPORT(VX693_ModeloImpressora)(nullptr); }},
        {"VX693_ConsultaNumeroSerie", 1, "Ponteiro nulo!",
         [&] { return EXPORT(VX693_ConsultaNumeroSerie)(nullptr); }},
        {"VX693_regCodePageAutomatico", 1, "Ponteiro nulo!",
         [&] { return EXPORT(VX693_regCodePageAutomatico)(nullptr); }},
        {"VX693_regCodePageAutomatico", 1, "O valor informado 'x' ",
         [&] { return EXPORT(VX693_regCodePageAutomatico)("x"); }},
        {"VX693_regEnterFinal", 1, "O valor informado '2' ", [&] { return EXPORT(VX693_regEnterFinal)("2"); }},
        {"VX693_regTabulacao", 1, "Ponteiro nulo!", [&] { return EXPORT(VX693_regTabulacao)(nullptr); }},
        {"VX693_regTabulacao", 1, "Texto com caracteres não aceitos!",
         [&] { return EXPORT(VX693_regTabulacao)("a\nb"); }},
        {"VX693_setIP_Porta", 1, "Ponteiro nulo!", [&] { return EXPORT(VX693_setIP_Porta)(nullptr); }},
        {"VX693_setIP_Porta", 1, "O valor informado '9100abc' ",
         [&] { return EXPORT(VX693_setIP_Porta)("127.0.0.1:9100abc"); }},
        {"VX693_Set_DispositivoPorNome", 1, "Ponteiro nulo!",
         [&] { return EXPORT(VX693_Set_DispositivoPorNome)(nullptr); }},
        {"VX693_iImprimirXML", 1, "Ponteiro nulo!",
         [&] { return EXPORT(VX693_iImprimirXML)(nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0); }},
        {"VX693_iImprimirXMLString", 1, "Informado campo vazio!",
         [&] { return EXPORT(VX693_iImprimirXMLString)("", nullptr, nullptr, 0, nullptr, nullptr, 0, 0); }},
        {"VX693_iImprimirXMLString", 1, "O documento XML tem mais de 4194304 bytes",
         [&] { return EXPORT(VX693_iImprimirXMLString)(grande.c_str(), nullptr, nullptr, 0, nullptr, nullptr, 0, 0); }},
        {"VX693_iImprimirXML", 1, "O documento XML tem mais de 4194304 bytes",
         [&] { return EXPORT(VX693_iImprimirXML)(arquivoGrande.c_str(), nullptr, nullptr, 0, nullptr, nullptr, 0, 0); }},
        {"VX693_iImprimirXML_NFCe", 1, "O documento XML tem mais de 4194304 bytes",
         [&] { return EXPORT(VX693_iImprimirXML_NFCe)(grande.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0, 0, nullptr); }},
        {"VX693_iImprimirXMLString", 4, "O valor informado 3 ",
         [&] { return EXPORT(VX693_iImprimirXMLString)(cfe.c_str(), nullptr, nullptr, 3, nullptr, nullptr, 0, 0); }},
        {"VX693_iImprimirXMLString", 7, "O valor informado 5 ",
         [&] { return EXPORT(VX693_iImprimirXMLString)(cfe.c_str(), nullptr, nullptr, 0, nullptr, nullptr, 5, 0); }},
        {"VX693_iImprimirXML_NFCe", 3, "Ponteiro nulo!", nfce("135260000012345", nullptr, kIdCsc, kCsc, nullptr)},
        {"VX693_iImprimirXML_NFCe", 3, "Informado campo vazio!", nfce("135260000012345", "", kIdCsc, kCsc, nullptr)},
        {"VX693_iImprimirXML_NFCe", 3, "O tamanho informado 10 ",
         nfce("135260000012345", "2026-03-02", kIdCsc, kCsc, nullptr)},
        {"VX693_iImprimirXML_NFCe", 5, "Ponteiro nulo!", nfce(nullptr, nullptr, nullptr, kCsc, nullptr)},
        {"VX693_iImprimirXML_NFCe", 5, "O tamanho informado 3 ", nfce(nullptr, nullptr, "ID7", kCsc, nullptr)},
        {"VX693_iImprimirXML_NFCe", 6, "Ponteiro nulo!", nfce(nullptr, nullptr, kIdCsc, nullptr, nullptr)},
        {"VX693_iImprimirXML_NFCe", 6, "Informado campo vazio!", nfce(nullptr, nullptr, kIdCsc, "", nullptr)},
        {"VX693_iImprimirXML_NFCe", 9, "O valor informado '10,50x' ", nfce(nullptr, nullptr, kIdCsc, kCsc, "10,50x")},
    };
    EXPECT_EQ(EXPORT(VX693_Criar_NovoDispositivo)(), 1);  // so that the port is what setIP_Porta refuses
    std::vector<Observacao> observacoes;
    for (const Caso& caso : casos) {
        for (Observacao& o : ChamarEmZeroEUm(caso.exportacao, caso.chamada)) {
            if (o.nivel == 1) {
                EXPECT_NE(o.log.find(std::string(caso.exportacao) + "("), std::string::npos) << o.log;
                EXPECT_NE(o.log.find("Parametro " + std::to_string(caso.posicao) + ": " + caso.detalhe),
                          std::string::npos)
                    << caso.exportacao << ": " << o.log;
            }
            observacoes.push_back(std::move(o));
        }
    }
    return observacoes;
}

std::vector<Observacao> FalhasKorax::FalhaImpressora()
{
    Replies semPapel = Replies::VX693();
    semPapel.status[3] = "\x72";  // DLE EOT 4: paper end
    IniciarComImpressora(semPapel);
    return ChamarEmZeroEUm("VX693_iImprimirTexto", [&] { return EXPORT(VX693_iImprimirTexto)("Recibo\n", 0); });
}

// The printer stops answering the model query after it was identified.
std::vector<Observacao> FalhasKorax::ConsultaSemResposta()
{
    IniciarComImpressora();
    char saida[KORAX_TAMANHO_SAIDA];
    EXPECT_EQ(EXPORT(VX693_ModeloImpressora)(saida), 1);
    Replies semModelo = Replies::VX693();
    semModelo.identification.erase(67);
    impressora->SetReplies(semModelo);
    return ChamarEmZeroEUm("VX693_ModeloImpressora", [&] { return EXPORT(VX693_ModeloImpressora)(saida); });
}

// A loopback port nobody listens on.
int PortaFechada()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    ::bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    ::close(s);
    return ntohs(endereco.sin_port);
}

// The network printer of the settings refuses the connection: neither
// status export gives a state.
std::vector<Observacao> FalhasKorax::EstadoSemImpressora()
{
    Iniciar("[VX693]\r\n   METODO_DE_COMUNICACAO = ETHERNET\r\n   IP_E_PORTA = 127.0.0.1:" +
            std::to_string(PortaFechada()) + "\r\n");
    char saida[KORAX_TAMANHO_SAIDA];
    std::vector<Observacao> observacoes;
    for (const auto& par : std::vector<std::pair<std::string, std::function<int()>>>{
             {"VX693_rConsultaStatusImpressora", [&] { return EXPORT(VX693_rConsultaStatusImpressora)(1, 1, saida); }},
             {"VX693_rStatusGaveta", [&] { return EXPORT(VX693_rStatusGaveta)(saida); }},
         }) {
        // Named, not bound: clang 14 lets no lambda capture a structured binding.
        const std::string& nome = par.first;
        const std::function<int()>& chamada = par.second;
        for (Observacao& o : ChamarEmZeroEUm(nome, [&] {
                 std::strcpy(saida, "antes");
                 const int codigo = chamada();
                 EXPECT_TRUE(std::strcmp(saida, "antes") == 0 || saida[0] == '\0') << nome << ": " << saida;
                 return codigo;
             }))
            observacoes.push_back(std::move(o));
    }
    return observacoes;
}

// A picture of the markup that cannot be read: the text around it prints,
// the call answers 0 and its record names the picture.
std::vector<Observacao> FalhasKorax::ImpressaoIncompleta()
{
    IniciarComImpressora();
    const std::string ausente = (pasta / "ausente.bmp").string();
    const std::string texto = "Antes<ibmp>" + ausente + "</ibmp>Depois\n";
    auto observacoes =
        ChamarEmZeroEUm("VX693_iImprimirTexto", [&] { return EXPORT(VX693_iImprimirTexto)(texto.c_str(), 0); });
    for (const Observacao& o : observacoes) {
        if (o.nivel == 1) {
            EXPECT_NE(o.log.find("imagem de marcação que não pôde ser lida: " + ausente), std::string::npos) << o.log;
        }
    }
    return observacoes;
}

std::vector<Observacao> FalhasKorax::ArquivoNaoAberto()
{
    IniciarComImpressora();
    const std::string ausente = (pasta / "ausente.bmp").string();
    std::vector<Observacao> observacoes;
    for (auto [nome, chamada] : std::vector<std::pair<std::string, std::function<int()>>>{
             {"VX693_iImprimirBMP", [&] { return EXPORT(VX693_iImprimirBMP)(ausente.c_str()); }},
             {"VX693_iImprimirImagem", [&] { return EXPORT(VX693_iImprimirImagem)(ausente.c_str()); }},
             {"VX693_iCarregarBMPMemoria", [&] { return EXPORT(VX693_iCarregarBMPMemoria)(ausente.c_str(), 0); }},
             {"VX693_iImprimirArquivo", [&] { return EXPORT(VX693_iImprimirArquivo)(ausente.c_str()); }},
         }) {
        for (Observacao& o : ChamarEmZeroEUm(nome, chamada))
            observacoes.push_back(std::move(o));
    }
    return observacoes;
}

std::vector<Observacao> FalhasKorax::FalhaInterna()
{
    Iniciar("");
    return ChamarEmZeroEUm("korax_teste_FalhaInterna", [&] { return Simbolo<int()>("korax_teste_FalhaInterna")(); });
}

std::vector<Observacao> FalhasKorax::TotaisDoDocumento()
{
    IniciarComImpressora(Replies::VX693(), "   VERIFICAR_CALCULOS_XML = 1\r\n");
    const std::string errada =
        documentos_teste::Trocar(documentos_teste::Texto("danfe_nfce.xml"), "<vNF>50.00", "<vNF>51.00");
    auto observacoes = ChamarEmZeroEUm("VX693_iImprimirXML_NFCe", [&] {
        return EXPORT(VX693_iImprimirXML_NFCe)(errada.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0, 0, nullptr);
    });
    for (const Observacao& o : observacoes)
        EXPECT_NE(o.saida.find("O valor do documento (51.00) n\xE3o confere"), std::string::npos) << o.saida;
    return observacoes;
}

// A note whose key is two characters short: nothing of it reaches the
// paper, and the reason goes to standard output.
std::vector<Observacao> FalhasKorax::DocumentoIncompleto()
{
    IniciarComImpressora();
    const std::string curta =
        documentos_teste::Trocar(documentos_teste::Texto("danfe_nfce.xml"),
                                 "Id=\"NFe35261212345678000195650010000012341000012342\"",
                                 "Id=\"NFe352612123456780001956500100000123410000123\"");
    auto observacoes = ChamarEmZeroEUm("VX693_iImprimirXML_NFCe", [&] {
        return EXPORT(VX693_iImprimirXML_NFCe)(curta.c_str(), nullptr, nullptr, 0, kIdCsc, kCsc, 0, 0, nullptr);
    });
    for (const Observacao& o : observacoes)
        EXPECT_NE(o.saida.find("n\xE3o tem 47 caracteres"), std::string::npos) << o.saida;
    return observacoes;
}

// One byte past the bound, as a text; the file form shares the check.
std::vector<Observacao> FalhasKorax::DocumentoGrandeDemais()
{
    IniciarComImpressora();
    const std::string grande(std::size_t{4} << 20 | 1, ' ');
    return ChamarEmZeroEUm("VX693_iImprimirXMLString", [&] {
        return EXPORT(VX693_iImprimirXMLString)(grande.c_str(), nullptr, nullptr, 0, nullptr, nullptr, 0, 0);
    });
}

std::vector<Observacao> FalhasKorax::NaoEDocumento()
{
    IniciarComImpressora();
    return ChamarEmZeroEUm("VX693_iImprimirXMLString", [&] {
        return EXPORT(VX693_iImprimirXMLString)("nenhum documento", nullptr, nullptr, 0, nullptr, nullptr, 0, 0);
    });
}

// A PDF file for the renderer scenarios.
std::string ArquivoPDF(const fs::path& pasta)
{
    const fs::path caminho = pasta / "documento.pdf";
    Escrever(caminho, "%PDF-1.4\nnada que se leia\n%%EOF\n");
    return caminho.string();
}

std::vector<Observacao> FalhasKorax::RenderizadorAusente()
{
    ::setenv("KORAX_GS", (pasta / "nao-ha-renderizador").c_str(), 1);
    IniciarComImpressora();
    const std::string pdf = ArquivoPDF(pasta);
    auto observacoes = ChamarEmZeroEUm("VX693_iImprimirBMP", [&] { return EXPORT(VX693_iImprimirBMP)(pdf.c_str()); });
    ::unsetenv("KORAX_GS");
    return observacoes;
}

// A renderer that writes past the output bound: a stand-in for a document
// whose pages never end.
std::vector<Observacao> FalhasKorax::RenderizadorInterrompido()
{
    const fs::path renderizador = pasta / "renderizador-sem-fim";
    Escrever(renderizador, "#!/bin/sh\nexec head -c 70000000 /dev/zero\n");
    fs::permissions(renderizador, fs::perms::owner_all);
    ::setenv("KORAX_GS", renderizador.c_str(), 1);
    IniciarComImpressora();
    const std::string pdf = ArquivoPDF(pasta);
    auto observacoes = ChamarEmZeroEUm("VX693_iImprimirBMP", [&] { return EXPORT(VX693_iImprimirBMP)(pdf.c_str()); });
    ::unsetenv("KORAX_GS");
    for (const Observacao& o : observacoes) {
        if (o.nivel == 1) {
            EXPECT_NE(o.log.find("a saída do renderizador passou de 64 MiB."), std::string::npos) << o.log;
        }
    }
    return observacoes;
}

std::vector<Observacao> FalhasKorax::PDFSemPaginas()
{
    ::setenv("KORAX_GS", "/usr/bin/gs", 1);
    IniciarComImpressora();
    const std::string pdf = ArquivoPDF(pasta);
    auto observacoes = ChamarEmZeroEUm("VX693_iImprimirBMP", [&] { return EXPORT(VX693_iImprimirBMP)(pdf.c_str()); });
    ::unsetenv("KORAX_GS");
    return observacoes;
}

// A bar code of letters: its tag's content breaks the tag's rule.
std::vector<Observacao> FalhasKorax::EtiquetaRecusada()
{
    IniciarComImpressora();
    const std::string texto = "Antes<ean13>12345678901ab</ean13>Depois\n";
    return ChamarEmZeroEUm("VX693_iImprimirTexto", [&] { return EXPORT(VX693_iImprimirTexto)(texto.c_str(), 0); });
}

std::vector<Observacao> FalhasKorax::QRCodeGrandeDemais()
{
    IniciarComImpressora();
    const std::string dados(8000, 'Q');
    return ChamarEmZeroEUm("VX693_iImprimeQRCode_TextoDireita",
                           [&] { return EXPORT(VX693_iImprimeQRCode_TextoDireita)(dados.c_str(), "Total"); });
}

// Data a QR code holds, at the largest module size the printer takes.
std::vector<Observacao> FalhasKorax::QRCodeMaisLargoQueOPapel()
{
    IniciarComImpressora();
    EXPECT_EQ(EXPORT(VX693_setSize_Qrcode)(15), 1);
    const std::string dados(300, 'Q');
    return ChamarEmZeroEUm("VX693_iImprimeQRCode_TextoDireita",
                           [&] { return EXPORT(VX693_iImprimeQRCode_TextoDireita)(dados.c_str(), "Total"); });
}

// The image is loaded, but its copy for later sessions cannot take the
// place of a folder of that name.
std::vector<Observacao> FalhasKorax::CopiaNaoGravada()
{
    IniciarComImpressora();
    const std::string imagem = (pasta / "logo.bmp").string();
    Escrever(imagem, test_support::OneBitBmp(64, 16, [](unsigned x, unsigned y) { return (x + y) % 2 == 0; }));
    fs::create_directory(pasta / "VX693_iCarregarBMPMemoria.bmp");
    return ChamarEmZeroEUm("VX693_iCarregarBMPMemoria",
                           [&] { return EXPORT(VX693_iCarregarBMPMemoria)(imagem.c_str(), 0); });
}

std::vector<Observacao> FalhasKorax::RedeInacessivel()
{
    Iniciar("");
    EXPECT_EQ(EXPORT(VX693_Criar_NovoDispositivo)(), 1);
    std::vector<Observacao> observacoes;
    // A new address each time: an address tried before is chosen again
    // without connecting.
    for (int nivel : {2, 3}) {
        const std::string endereco = "127.0.0.1:" + std::to_string(PortaFechada());
        observacoes.push_back(
            Chamar("VX693_setIP_Porta", nivel, [&] { return EXPORT(VX693_setIP_Porta)(endereco.c_str()); }));
    }
    return observacoes;
}

// A network printer chosen that never identified itself (a closed port)
// while no printer was current: a session of its own for each level, as
// the printer becomes the current one.
std::vector<Observacao> FalhasKorax::RedeSemIdentificacao()
{
    std::vector<Observacao> observacoes;
    for (int nivel : {0, 1}) {
        Iniciar("");
        EXPECT_EQ(EXPORT(VX693_Criar_NovoDispositivo)(), 1);
        const std::string endereco = "127.0.0.1:" + std::to_string(PortaFechada());
        observacoes.push_back(
            Chamar("VX693_setIP_Porta", nivel, [&] { return EXPORT(VX693_setIP_Porta)(endereco.c_str()); }));
        Descarregar();
    }
    return observacoes;
}

// A settings file the process may not write: a process of a user who does
// not own it, in a folder it may not write to, loads the library there at
// the LOG its file gives and changes a setting; its log goes to a folder of
// its own. One such process for each level.
std::vector<Observacao> FalhasKorax::ConfiguracaoSemEscrita()
{
    const teste::Usuario usuario = teste::UsuarioSemPrivilegios();
    fs::permissions(pasta, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    std::vector<Observacao> observacoes;
    for (int nivel : {0, 1}) {
        const fs::path trabalho = pasta / ("caixa" + std::to_string(nivel));
        const fs::path pastaLog = pasta / ("log" + std::to_string(nivel));
        fs::create_directory(trabalho);
        fs::create_directory(pastaLog);
        EXPECT_EQ(::chown(pastaLog.c_str(), usuario.uid, usuario.gid), 0);
        Escrever(trabalho / "CONVERSOR.ini", "[SISTEMA]\r\n   LOG = " + std::to_string(nivel) +
                                                 "\r\n   PASTA_LOG = " + pastaLog.string() + "\r\n");
        const fs::perms leitura = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        fs::permissions(trabalho / "CONVERSOR.ini", leitura);
        fs::permissions(trabalho, leitura | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
        const std::string antes = Ler(trabalho / "CONVERSOR.ini");

        // The child reports each observation as its fields, each with its size.
        const std::string relato = teste::ComoUsuarioSemPrivilegios([&] {
            std::string texto;
            const auto campo = [&](const std::string& valor) { texto += std::to_string(valor.size()) + ":" + valor; };
            if (::chdir(trabalho.c_str()) != 0)
                return std::string("chdir");
            const fs::path log = pastaLog / "log.txt";
            const auto lerLog = [&] { return fs::exists(log) ? Ler(log) : std::string(); };
            Captura carga;
            void* biblioteca = ::dlopen(KORAX_BIBLIOTECA, RTLD_NOW | RTLD_LOCAL);
            auto [saida, erro] = carga.Terminar();
            if (biblioteca == nullptr)
                return std::string("dlopen");
            for (const std::string& valor : {std::string("at load"), std::to_string(nivel), std::string(),
                                             std::string(), lerLog(), saida, erro})
                campo(valor);
            auto enterFinal = reinterpret_cast<int (*)(const char*)>(::dlsym(biblioteca, "VX693_regEnterFinal"));
            const std::size_t tamanho = lerLog().size();
            Captura chamada;
            const int codigo = enterFinal("1");
            auto [saidaChamada, erroChamada] = chamada.Terminar();
            for (const std::string& valor : {std::string("later"), std::to_string(nivel),
                                             std::string("VX693_regEnterFinal"), std::to_string(codigo),
                                             lerLog().substr(tamanho), saidaChamada, erroChamada})
                campo(valor);
            ::dlclose(biblioteca);
            return texto;
        });
        EXPECT_EQ(Ler(trabalho / "CONVERSOR.ini"), antes);
        std::vector<std::string> campos;
        for (std::size_t i = 0; i < relato.size();) {
            const std::size_t doisPontos = relato.find(':', i);
            if (doisPontos == std::string::npos || relato.compare(0, 6, "filho:") == 0 ||
                !std::isdigit(static_cast<unsigned char>(relato[i]))) {
                ADD_FAILURE() << "the child process reported: " << relato;
                return observacoes;
            }
            const std::size_t tamanho = std::stoul(relato.substr(i, doisPontos - i));
            campos.push_back(relato.substr(doisPontos + 1, tamanho));
            i = doisPontos + 1 + tamanho;
        }
        EXPECT_EQ(campos.size(), 14u) << relato;
        for (std::size_t i = 0; i + 7 <= campos.size(); i += 7) {
            Observacao o{campos[i], std::stoi(campos[i + 1]), campos[i + 2], std::nullopt, campos[i + 4],
                         campos[i + 5], campos[i + 6]};
            if (!campos[i + 3].empty())
                o.codigo = std::stoi(campos[i + 3]);
            observacoes.push_back(std::move(o));
        }
    }
    return observacoes;
}

std::vector<Observacao> FalhasKorax::ConfiguracaoGrandeDemais()
{
    // LOG 2 inside a file that is read as missing: the level stays 0.
    Escrever(pasta / "CONVERSOR.ini", "[SISTEMA]\r\n   LOG = 2\r\n" + std::string(4u << 20, ';') + "\r\n");
    Captura carga;
    Carregar();
    auto [saida, erro] = carga.Terminar();
    const std::string log = Log();
    // Right after the session's banner: its separator, its first line and
    // the indented lines below it.
    std::istringstream linhas(log);
    std::string linha;
    std::getline(linhas, linha);
    if (linha == "_____")
        std::getline(linhas, linha);
    while (std::getline(linhas, linha) && linha.rfind("\t", 0) == 0) {
    }
    EXPECT_NE(linha.find("O arquivo de configuração '"), std::string::npos) << log;
    EXPECT_EQ(EXPORT(VX693_regEnterFinal)("1"), 1);
    EXPECT_EQ(Log(), log);  // no call record: the level is 0
    return {{"", 0, "", std::nullopt, log, saida, erro}};
}

// The settings file locked by another open of it (an flock is the open
// file's, so the library's own open waits as another process's would) from
// before the load to after the calls.
std::vector<Observacao> FalhasKorax::ConfiguracaoTravada()
{
    const fs::path ini = pasta / "CONVERSOR.ini";
    const std::string texto = "[VX693]\r\n   ENTERAUTOMATICO = 0\r\n";
    Escrever(ini, texto);
    const int trava = ::open(ini.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(::flock(trava, LOCK_EX), 0);
    arquivoTravado = true;
    std::vector<Observacao> observacoes;
    {
        Captura carga;
        Carregar();
        auto [saida, erro] = carga.Terminar();
        observacoes.push_back({"at load", 0, "", std::nullopt, Log(), saida, erro});
    }
    for (int nivel : {0, 1})
        observacoes.push_back(Chamar("VX693_regEnterFinal", nivel,
                                     [&] { return EXPORT(VX693_regEnterFinal)("1"); }, "later"));
    ::close(trava);
    arquivoTravado = false;
    EXPECT_EQ(Ler(ini), texto);  // neither save went through
    return observacoes;
}

// The kept image and the dump file as links to files outside the folder:
// the image is kept in memory only, the dump not written, neither outside
// file touched.
std::vector<Observacao> FalhasKorax::LigacaoNosArquivos()
{
    IniciarComImpressora();
    const fs::path fora = pasta / "fora";
    fs::create_directory(fora);
    Escrever(fora / "imagem.bmp", "de fora");
    Escrever(fora / "despejo.bin", "de fora");
    fs::create_symlink(fora / "imagem.bmp", pasta / "VX693_iCarregarBMPMemoria.bmp");
    fs::create_symlink(fora / "despejo.bin", pasta / "data.bin");
    const std::string imagem = (pasta / "logo.bmp").string();
    Escrever(imagem, test_support::OneBitBmp(64, 16, [](unsigned x, unsigned y) { return (x + y) % 2 == 0; }));
    std::vector<Observacao> observacoes = ChamarEmZeroEUm(
        "VX693_iCarregarBMPMemoria", [&] { return EXPORT(VX693_iCarregarBMPMemoria)(imagem.c_str(), 0); });
    for (int nivel : {0, 1}) {
        const Observacao o = Chamar("korax_teste_GravarDespejo", nivel, [&] {
            Simbolo<void(const char*)>("korax_teste_GravarDespejo")("despejo\n");
            return 0;
        });
        observacoes.push_back({"", nivel, o.exportacao, std::nullopt, o.log, o.saida, o.erro});
    }
    for (const char* nome : {"imagem.bmp", "despejo.bin"})
        EXPECT_EQ(Ler(fora / nome), "de fora") << nome;
    return observacoes;
}

// "log.txt" a link to a file outside the folder, at LOG 1: the session
// says so at its start and writes no record, there or anywhere.
std::vector<Observacao> FalhasKorax::LigacaoNoLog()
{
    const fs::path fora = pasta / "fora";
    fs::create_directory(fora);
    Escrever(fora / "log.txt", "de fora");
    fs::create_symlink(fora / "log.txt", pasta / "log.txt");
    Escrever(pasta / "CONVERSOR.ini", "[SISTEMA]\r\n   LOG = 1\r\n");
    Captura carga;
    Carregar();
    EXPECT_EQ(EXPORT(VX693_iImprimirTexto)(nullptr, 0), 0);  // a record at LOG 1, had there been a log
    auto [saida, erro] = carga.Terminar();
    EXPECT_EQ(Ler(fora / "log.txt"), "de fora");
    EXPECT_TRUE(fs::is_symlink(pasta / "log.txt"));
    return {{"", 1, "", std::nullopt, "", saida, erro}};
}

// A child of the host, forked after the library loaded at LOG 1, calls an
// export: refused at once; the parent's log is as it was.
std::vector<Observacao> FalhasKorax::ChamadaNoFilho()
{
    Iniciar("[SISTEMA]\r\n   LOG = 1\r\n");
    const std::string log = Log();
    const auto imprimir = EXPORT(VX693_iImprimirTexto);
    int canal[2];
    EXPECT_EQ(::pipe(canal), 0);
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::close(canal[0]);
        Captura captura;
        const int codigo = imprimir("Recibo\n", 0);
        auto [saida, erro] = captura.Terminar();
        // The code, then each stream with its size.
        std::string relato = std::to_string(codigo) + "\n";
        for (const std::string& fluxo : {saida, erro})
            relato += std::to_string(fluxo.size()) + ":" + fluxo;
        for (std::size_t feito = 0; feito < relato.size();) {
            const ssize_t n = ::write(canal[1], relato.data() + feito, relato.size() - feito);
            if (n <= 0)
                ::_exit(1);
            feito += static_cast<std::size_t>(n);
        }
        ::_exit(0);  // no exit handler of the parent's runs in the child
    }
    ::close(canal[1]);
    std::string relato;
    char bloco[4096];
    for (ssize_t n; (n = ::read(canal[0], bloco, sizeof bloco)) > 0;)
        relato.append(bloco, static_cast<std::size_t>(n));
    ::close(canal[0]);
    int estado = -1;
    EXPECT_EQ(::waitpid(filho, &estado, 0), filho);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    std::istringstream leitura(relato);
    int codigo = -1;
    leitura >> codigo;
    leitura.ignore(1);
    std::string fluxos[2];
    for (std::string& fluxo : fluxos) {
        std::size_t tamanho = 0;
        leitura >> tamanho;
        leitura.ignore(1);
        fluxo.resize(tamanho);
        leitura.read(fluxo.data(), static_cast<std::streamsize>(tamanho));
    }
    EXPECT_TRUE(leitura) << "the child reported: " << relato;
    return {{"", 1, "VX693_iImprimirTexto", codigo, Log().substr(log.size()), fluxos[0], fluxos[1]}};
}

using Cenario = std::vector<Observacao> (FalhasKorax::*)();

// Each row's scenario, by the start of its first cell.
const std::map<std::string, Cenario>& Cenarios()
{
    static const std::map<std::string, Cenario> cenarios = {
        {"a parameter null, empty or out of range", &FalhasKorax::Parametro},
        {"the printer reports a fault", &FalhasKorax::FalhaImpressora},
        {"a device query that got no answer", &FalhasKorax::ConsultaSemResposta},
        {"a status query that no printer answered", &FalhasKorax::EstadoSemImpressora},
        {"part of what a call was asked to print was not printed", &FalhasKorax::ImpressaoIncompleta},
        {"a file that could not be opened", &FalhasKorax::ArquivoNaoAberto},
        {"an internal failure of an export", &FalhasKorax::FalhaInterna},
        {"a fiscal document that failed its totals check", &FalhasKorax::TotaisDoDocumento},
        {"a fiscal document that would not print whole", &FalhasKorax::DocumentoIncompleto},
        {"a fiscal document larger than 4 MiB", &FalhasKorax::DocumentoGrandeDemais},
        {"a text that is neither a fiscal document nor the path of one", &FalhasKorax::NaoEDocumento},
        {"a PDF renderer (`gs`) that is missing", &FalhasKorax::RenderizadorAusente},
        {"a PDF renderer that did not end well", &FalhasKorax::RenderizadorInterrompido},
        {"a PDF of which no page could be read", &FalhasKorax::PDFSemPaginas},
        {"a markup tag whose content is refused", &FalhasKorax::EtiquetaRecusada},
        {"a QR code of `VX693_iImprimeQRCode_TextoDireita` too large", &FalhasKorax::QRCodeGrandeDemais},
        {"a QR code of `VX693_iImprimeQRCode_TextoDireita` wider than the paper", &FalhasKorax::QRCodeMaisLargoQueOPapel},
        {"an image `VX693_iCarregarBMPMemoria` loaded but could not copy", &FalhasKorax::CopiaNaoGravada},
        {"a network printer that cannot be reached", &FalhasKorax::RedeInacessivel},
        {"a network printer chosen that did not identify itself", &FalhasKorax::RedeSemIdentificacao},
        {"a settings file the process may not write", &FalhasKorax::ConfiguracaoSemEscrita},
        {"a settings file larger than 4 MiB", &FalhasKorax::ConfiguracaoGrandeDemais},
        {"a settings file another process keeps locked", &FalhasKorax::ConfiguracaoTravada},
        {"a symbolic link in the place of \"VX693_iCarregarBMPMemoria.bmp\"", &FalhasKorax::LigacaoNosArquivos},
        {"a symbolic link in the place of \"log.txt\"", &FalhasKorax::LigacaoNoLog},
        {"any call in a child of the process that loaded the library", &FalhasKorax::ChamadaNoFilho},
    };
    return cenarios;
}

// What a stream cell says of what the observation wrote there.
void ConferirFluxo(const std::string& nome, const std::string& celula, const Observacao& o, const std::string& texto)
{
    const std::string onde = o.exportacao + " at LOG " + std::to_string(o.nivel) + ", " + nome + ": ";
    if (celula.empty()) {
        EXPECT_EQ(texto, "") << onde << "the page says nothing is written";
        return;
    }
    EXPECT_NE(texto, "") << onde << "the page says \"" << celula << "\"";
    for (const std::string& citado : TextosCitados(celula))
        EXPECT_TRUE(Contem(texto, citado)) << onde << "no \"" << citado << "\" in: " << texto;
    if (celula.find("one line") != std::string::npos) {
        const std::size_t fim = texto.find_last_not_of('\n');
        EXPECT_TRUE(fim != std::string::npos && fim + 1 < texto.size() &&
                    texto.find('\n') == fim + 1)
            << onde << "not one line: " << texto;
    }
    if (celula.find("UTF-8") != std::string::npos) {
        EXPECT_TRUE(Utf8Valido(texto)) << onde << "not UTF-8: " << texto;
    }
    if (celula.find("Latin-1") != std::string::npos) {
        EXPECT_FALSE(TemSequenciaUtf8(texto)) << onde << "UTF-8, not Latin-1: " << texto;
    }
}

void Conferir(const Linha& linha, const std::vector<Observacao>& observacoes)
{
    SCOPED_TRACE(linha.falha);
    ASSERT_FALSE(observacoes.empty());
    const auto citados = TextosCitadosPorExportacao(linha.log);
    std::map<std::string, std::set<int>> niveis;  // the levels seen, by phase
    for (const Observacao& o : observacoes) {
        const std::string onde = o.exportacao + " at LOG " + std::to_string(o.nivel) + ": ";
        if (o.codigo) {
            const std::optional<int> esperado = CodigoDaCelula(linha.codigo, o.exportacao);
            if (esperado) {
                EXPECT_EQ(*o.codigo, *esperado) << onde << "the page says \"" << linha.codigo << "\"";
            } else {
                ADD_FAILURE() << onde << "answered " << *o.codigo << "; the page gives no code";
            }
        }
        if (linha.log.empty()) {
            EXPECT_GE(o.nivel, 1) << onde << "an empty log cell is held at LOG 1";
            EXPECT_EQ(o.log, "") << onde << "the page says nothing is logged";
        } else {
            const std::optional<int> minimo = NivelDaCelula(linha.log, o.fase);
            if (!minimo) {
                ADD_FAILURE() << onde << "the log cell names no level" << (o.fase.empty() ? "" : " " + o.fase);
                continue;
            }
            niveis[o.fase].insert(o.nivel);
            for (const auto& [citado, de] : citados) {
                if (!de.empty() && de != o.exportacao)
                    continue;
                if (o.nivel >= *minimo) {
                    EXPECT_TRUE(Contem(o.log, citado)) << onde << "no \"" << citado << "\" in: " << o.log;
                } else {
                    EXPECT_FALSE(Contem(o.log, citado)) << onde << "\"" << citado << "\" below LOG " << *minimo
                                                        << ": " << o.log;
                }
            }
        }
        ConferirFluxo("standard output", linha.saida, o, o.saida);
        ConferirFluxo("standard error", linha.erro, o, o.erro);
    }
    // Each level the page gives was seen, and the one below it.
    for (const auto& [fase, vistos] : niveis) {
        const int minimo = *NivelDaCelula(linha.log, fase);
        EXPECT_TRUE(vistos.count(minimo)) << "no call at LOG " << minimo << " " << fase;
        if (minimo > 0) {
            EXPECT_TRUE(vistos.count(minimo - 1)) << "no call at LOG " << minimo - 1 << " " << fase;
        }
    }
}

// The first cells of the page's rows.
std::vector<std::string> NomesDasLinhas()
{
    std::vector<std::string> nomes;
    for (const Linha& linha : TabelaKorax())
        nomes.push_back(linha.falha);
    return nomes;
}

TEST(PaginaFalhas, EveryRowHasItsScenarioAndEveryScenarioItsRow)
{
    const std::vector<std::string> linhas = NomesDasLinhas();
    EXPECT_FALSE(linhas.empty());
    std::set<std::string> usados;
    for (const std::string& linha : linhas) {
        int achados = 0;
        for (const auto& [inicio, cenario] : Cenarios()) {
            if (linha.rfind(inicio, 0) == 0) {
                ++achados;
                usados.insert(inicio);
            }
        }
        EXPECT_EQ(achados, 1) << "docs/falhas.md's row \"" << linha << "\" has " << achados << " scenarios";
    }
    for (const auto& [inicio, cenario] : Cenarios())
        EXPECT_TRUE(usados.count(inicio)) << "no row of docs/falhas.md begins \"" << inicio << "\"";
}

class PaginaFalhasLinha : public FalhasKorax, public ::testing::WithParamInterface<std::string> {};

TEST_P(PaginaFalhasLinha, WhatTheLibraryDoesIsWhatTheRowSays)
{
    const std::string inicio = GetParam();
    std::optional<Linha> linha;
    for (const Linha& l : TabelaKorax()) {
        if (l.falha.rfind(inicio, 0) == 0)
            linha = l;
    }
    if (!linha)
        FAIL() << "no row of docs/falhas.md begins \"" << inicio << "\"";
    Conferir(*linha, (this->*Cenarios().at(inicio))());
}

std::vector<std::string> Inicios()
{
    std::vector<std::string> inicios;
    for (const auto& [inicio, cenario] : Cenarios())
        inicios.push_back(inicio);
    return inicios;
}

INSTANTIATE_TEST_SUITE_P(Falhas, PaginaFalhasLinha, ::testing::ValuesIn(Inicios()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string nome;
                             for (char c : info.param)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     nome += c;
                             return nome.substr(0, 60);
                         });

}  // namespace
