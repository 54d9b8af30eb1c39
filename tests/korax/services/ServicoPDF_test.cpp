// PDF printing through the real renderer (Debian's gs): pages cut from its
// output, printed as rasters, the last one trimmed; names that must stay
// file names; the renderer missing or not runnable.
#include "korax/services/ServicoPDF.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "korax/base/ExecutarComando.hpp"
#include "tests/korax/services/ServicosTeste.hpp"

using namespace PALVO_KORAX;

namespace {

constexpr const char* Ghostscript = "/usr/bin/gs";

// Two pages of 144 x 72 points (406 x 203 dots at 203 dpi), each with one
// filled rectangle; the second leaves its bottom 20 points blank.
constexpr const char* DocumentoPS =
    "%!PS\n"
    "<< /PageSize [144 72] >> setpagedevice\n"
    "newpath 10 10 moveto 60 0 rlineto 0 30 rlineto -60 0 rlineto closepath fill showpage\n"
    "newpath 20 20 moveto 40 0 rlineto 0 20 rlineto -40 0 rlineto closepath fill showpage\n";

// A PDF as simple report generators write it: the standard font Helvetica
// named but not embedded, one content stream a page of 144 x 72 points.
std::string PdfSemFonteEmbutida(const std::vector<std::string>& conteudos)
{
    std::vector<std::string> objetos{"<< /Type /Catalog /Pages 2 0 R >>"};
    const std::size_t fonte = 3 + 2 * conteudos.size();
    std::string filhos;
    for (std::size_t i = 0; i < conteudos.size(); ++i)
        filhos += (i ? " " : "") + std::to_string(3 + 2 * i) + " 0 R";
    objetos.push_back("<< /Type /Pages /Kids [" + filhos + "] /Count " + std::to_string(conteudos.size()) + " >>");
    for (std::size_t i = 0; i < conteudos.size(); ++i) {
        objetos.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 72] /Resources << /Font << /F1 " +
                          std::to_string(fonte) + " 0 R >> >> /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
        objetos.push_back("<< /Length " + std::to_string(conteudos[i].size()) + " >>\nstream\n" + conteudos[i] +
                          "\nendstream");
    }
    objetos.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> posicoes;
    for (std::size_t n = 0; n < objetos.size(); ++n) {
        posicoes.push_back(pdf.size());
        pdf += std::to_string(n + 1) + " 0 obj\n" + objetos[n] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objetos.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t posicao : posicoes) {
        char linha[21];
        std::snprintf(linha, sizeof linha, "%010zu 00000 n \n", posicao);
        pdf += linha;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objetos.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

constexpr const char* TextoNaFonte = "BT /F1 24 Tf 10 30 Td (Ola) Tj ET";
constexpr const char* Retangulo = "10 10 60 30 re f";

// Sets an environment variable for one test.
class Ambiente {
public:
    Ambiente(const char* nome, const std::string& valor) : nome(nome)
    {
        if (const char* atual = std::getenv(nome))
            anterior = atual;
        ::setenv(nome, valor.c_str(), 1);
    }
    ~Ambiente()
    {
        if (anterior)
            ::setenv(nome, anterior->c_str(), 1);
        else
            ::unsetenv(nome);
    }
    Ambiente(const Ambiente&) = delete;
    Ambiente& operator=(const Ambiente&) = delete;

private:
    const char* nome;
    std::optional<std::string> anterior;
};

class ServicoPDFTest : public teste::ServicosTest {
protected:
    void SetUp() override
    {
        ServicosTest::SetUp();
        if (::access(Ghostscript, X_OK) != 0)
            GTEST_SKIP() << "gs is not installed";
        NovoContexto({.resolution = 203, .printableWidth = 406});
        teste::Escrever(Arquivo("doc.ps"), DocumentoPS);
        std::string saida;
        ASSERT_TRUE(Misc::ExecutarComando({Ghostscript, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                                           "-sOutputFile=" + Arquivo("doc.pdf"), Arquivo("doc.ps")},
                                          saida))
            << saida;
        ASSERT_TRUE(std::filesystem::exists(Arquivo("doc.pdf")));
    }
    int Imprimir(const std::string& caminho)
    {
        EntradaLog registro(contexto->registrador, NivelLog::Rastro);
        return contexto->ImprimirPDF(caminho.c_str(), registro);
    }
    // The page rasters as they reached the printer.
    std::vector<Palvo::Printer::RasterImage> Paginas() const
    {
        std::vector<Palvo::Printer::RasterImage> paginas;
        for (const auto& chamada : impressora->Calls()) {
            if (chamada.name != "PrintRasterImage")
                continue;
            Palvo::Printer::RasterImage raster(static_cast<std::uint32_t>(chamada.args[1]),
                                               static_cast<std::uint32_t>(chamada.args[2]));
            raster.bits.assign(chamada.bytes.begin(), chamada.bytes.end());
            paginas.push_back(raster);
        }
        return paginas;
    }
};

TEST_F(ServicoPDFTest, EveryPagePrintsAsARasterAndTheLastLosesItsBlankRows)
{
    ASSERT_EQ(Imprimir(Arquivo("doc.pdf")), 0);
    EXPECT_EQ(impressora->Count("PrintRaster"), 2u);
    const auto paginas = Paginas();
    ASSERT_EQ(paginas.size(), 2u);

    // Page 1 whole: the rectangle spans dots 28-197 across, rows 90-175 down.
    EXPECT_EQ(paginas[0].width, 406u);
    EXPECT_EQ(paginas[0].height, 203u);
    EXPECT_TRUE(paginas[0].Dot(100, 130));
    EXPECT_TRUE(paginas[0].Dot(40, 100));
    EXPECT_FALSE(paginas[0].Dot(300, 130));
    EXPECT_FALSE(paginas[0].Dot(100, 40));
    EXPECT_FALSE(paginas[0].Dot(100, 195));

    // Page 2 ends with the rectangle's last row (52 points down: row 146).
    EXPECT_EQ(paginas[1].width, 406u);
    EXPECT_GE(paginas[1].height, 145u);
    EXPECT_LE(paginas[1].height, 149u);
    EXPECT_TRUE(paginas[1].Dot(100, 120));
    EXPECT_FALSE(paginas[1].Dot(30, 120));
    bool pontoNaUltimaLinha = false;
    for (unsigned x = 0; x < paginas[1].width; ++x)
        pontoNaUltimaLinha = pontoNaUltimaLinha || paginas[1].Dot(x, paginas[1].height - 1);
    EXPECT_TRUE(pontoNaUltimaLinha);
}

TEST_F(ServicoPDFTest, APathIsAlwaysOneFileNameForTheRenderer)
{
    const char* nomes[] = {
        "com espa\xC3\xA7os e \"aspas\" e 'ap\xC3\xB3strofos'; e ponto e v\xC3\xADrgula.pdf",
        "-sOutputFile=outro.pdf",
        "@argumentos.pdf",
        "$(touch invadido).pdf",
    };
    for (const char* nome : nomes) {
        SCOPED_TRACE(nome);
        impressora->Clear();
        std::filesystem::copy_file(Arquivo("doc.pdf"), Arquivo(nome));
        EXPECT_EQ(Imprimir(nome), 0);  // relative to the current folder
        EXPECT_EQ(impressora->Count("PrintRaster"), 2u);
    }
    impressora->Clear();
    EXPECT_EQ(Imprimir(Arquivo(nomes[0])), 0);
    EXPECT_EQ(impressora->Count("PrintRaster"), 2u);
    EXPECT_FALSE(std::filesystem::exists(Arquivo("invadido")));
    EXPECT_FALSE(std::filesystem::exists(Arquivo("outro.pdf")));

    // A name the renderer would take for its pipe device is a file name it
    // declines to read under -dSAFER: no command runs, nothing prints, and
    // the document is not reported as printed.
    const std::string dispositivo = "%pipe%touch invadido;.pdf";
    std::filesystem::copy_file(Arquivo("doc.pdf"), Arquivo(dispositivo));
    impressora->Clear();
    EXPECT_EQ(Imprimir(dispositivo), ResultadoPDFSemPaginas);
    EXPECT_EQ(Imprimir(Arquivo(dispositivo)), ResultadoPDFSemPaginas);
    EXPECT_EQ(impressora->Count("PrintRaster"), 0u);
    EXPECT_FALSE(std::filesystem::exists(Arquivo("invadido")));
}

// The renderer tells which font it loads between a page's mark and its
// image: the page still prints, also when only a later page loads one.
TEST_F(ServicoPDFTest, PagesWithAStandardFontThatIsNotEmbeddedPrint)
{
    const struct {
        const char* nome;
        std::vector<std::string> conteudos;
    } casos[] = {
        {"one page of text", {TextoNaFonte}},
        {"the second page loads the font", {Retangulo, TextoNaFonte}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        impressora->Clear();
        teste::Escrever(Arquivo("relatorio.pdf"), PdfSemFonteEmbutida(caso.conteudos));
        ASSERT_EQ(Imprimir(Arquivo("relatorio.pdf")), 0);
        const auto paginas = Paginas();
        ASSERT_EQ(paginas.size(), caso.conteudos.size());
        for (const auto& pagina : paginas) {
            bool tinta = false;
            for (unsigned y = 0; y < pagina.height && !tinta; ++y)
                for (unsigned x = 0; x < pagina.width && !tinta; ++x)
                    tinta = pagina.Dot(x, y);
            EXPECT_TRUE(tinta);
        }
    }
}

// A document of which no page reads as an image was not printed, and the
// call record says so; the frame maps the result to 0 "FALSE", not success.
TEST_F(ServicoPDFTest, WhatTheRendererRefusesIsNotReportedAsPrinted)
{
    teste::Escrever(Arquivo("falso.pdf"), "isto nao e um PDF\n");
    for (const std::string& caminho : {Arquivo("falso.pdf"), Arquivo("nao-existe.pdf")}) {
        SCOPED_TRACE(caminho);
        EntradaLog registro(contexto->registrador, NivelLog::Rastro);
        const int resultado = contexto->ImprimirPDF(caminho.c_str(), registro);
        EXPECT_EQ(resultado, ResultadoPDFSemPaginas);
        EXPECT_EQ(registro.Nivel(), NivelLog::Falha);
        EXPECT_EQ(registro.Mensagem(), "Nenhuma página do documento PDF foi lida.");
    }
    EXPECT_EQ(impressora->Count("PrintRaster"), 0u);
}

TEST_F(ServicoPDFTest, AMissingRendererIsLoggedWhateverTheLevel)
{
    ASSERT_EQ(contexto->registrador.Nivel(), 0);
    const std::string ausente = Arquivo("sem/gs");
    {
        Ambiente gs("KORAX_GS", ausente);
        EXPECT_EQ(Imprimir(Arquivo("doc.pdf")), ResultadoRenderizadorAusente);
    }
    contexto->registrador.Descarregar();
    const std::string log = teste::Ler("log.txt");
    EXPECT_NE(log.find("Não foi encontrada a dependência '" + ausente +
                       "', necessária à impressão do documento PDF. Por favor, contacte o suporte técnico Palvo."),
              std::string::npos)
        << log;
    EXPECT_EQ(impressora->Count("PrintRaster"), 0u);

    // Readable but not a program: it cannot be started.
    teste::Escrever(Arquivo("nao-executavel"), "#!/bin/sh\n");
    ::chmod(Arquivo("nao-executavel").c_str(), 0644);
    Ambiente gs("KORAX_GS", Arquivo("nao-executavel"));
    EXPECT_EQ(Imprimir(Arquivo("doc.pdf")), 13);
}

// The renderer is stopped at its output cap (64 MiB) or its time limit
// (60 s); nothing of the document is printed and the call record says
// which bound stopped it. Small bounds stand in for a document of some
// hundred pages.
TEST_F(ServicoPDFTest, TheRecordSaysWhichBoundStoppedTheRenderer)
{
    EXPECT_EQ(contexto->limitesRenderizadorPDF.outputCap, std::size_t{64} << 20);
    EXPECT_EQ(contexto->limitesRenderizadorPDF.timeLimit, std::chrono::seconds(60));
    teste::Escrever(Arquivo("lento"), "#!/bin/sh\nexec sleep 30\n");
    ::chmod(Arquivo("lento").c_str(), 0755);
    struct Caso {
        const char* nome;
        std::string renderizador;
        platform::ProcessLimits limites;
        const char* texto;
    } casos[] = {
        // A real page of gs is some kilobytes.
        {"output cap", Ghostscript, {std::chrono::seconds(60), 1000},
         "A impress\xC3\xA3o do PDF foi interrompida: a sa\xC3\xAD" "da do renderizador passou de 1000 bytes.\n"},
        {"time limit", Arquivo("lento"), {std::chrono::milliseconds(300), std::size_t{64} << 20},
         "A impress\xC3\xA3o do PDF foi interrompida: o renderizador n\xC3\xA3o terminou em 300 ms.\n"},
    };
    contexto->registrador.DefinirNivel(NivelLog::Depurar);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        impressora->Clear();
        Ambiente gs("KORAX_GS", c.renderizador);
        contexto->limitesRenderizadorPDF = c.limites;
        EntradaLog registro(contexto->registrador, NivelLog::Rastro);
        EXPECT_EQ(contexto->ImprimirPDF(Arquivo("doc.pdf").c_str(), registro), 13);
        const std::string texto = registro.Formatar();
        EXPECT_NE(texto.find(std::string("\n\t") + c.texto), std::string::npos) << texto;
        EXPECT_EQ(impressora->Count("PrintRaster"), 0u);
    }
    // The bounds of production, as the record and the README give them.
    EXPECT_EQ(TextoLimitesRenderizador(platform::ProcessLimits{}, platform::ProcessOutcome::OutputCapReached),
              "A impress\xC3\xA3o do PDF foi interrompida: a sa\xC3\xAD" "da do renderizador passou de 64 MiB.");
    EXPECT_EQ(TextoLimitesRenderizador(platform::ProcessLimits{}, platform::ProcessOutcome::TimedOut),
              "A impress\xC3\xA3o do PDF foi interrompida: o renderizador n\xC3\xA3o terminou em 60 s.");
}

TEST(RenderizadorPDF, IsFoundThroughItsVariable)
{
    {
        Ambiente gs("KORAX_GS", "");
        EXPECT_EQ(CaminhoRenderizadorPDF(), "/usr/bin/gs");
    }
    Ambiente gs("KORAX_GS", "/opt/gs/bin/gs");
    EXPECT_EQ(CaminhoRenderizadorPDF(), "/opt/gs/bin/gs");
    const auto argumentos = ArgumentosRenderizadorPDF("/opt/gs/bin/gs", 180, "a b.pdf");
    EXPECT_EQ(argumentos, (std::vector<std::string>{"/opt/gs/bin/gs", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                                                    "-sDEVICE=bmpmono", "-dBitsPerSample=1", "-dTextFormat=1",
                                                    "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4", "-r180",
                                                    "-sOutputFile=%stdout", "./a b.pdf"}));
    EXPECT_EQ(ArgumentosRenderizadorPDF("gs", 203, "/tmp/-x.pdf").back(), "/tmp/-x.pdf");
}

TEST(PaginasPDF, PagesAreCutAtTheirMarksInOrder)
{
    using V = std::vector<std::string_view>;
    struct Caso {
        std::string_view saida;
        V paginas;
    } casos[] = {
        {"sem marcas", V{}},
        {"", V{}},
        {"Processing pages 1 through 2.\nPage 1\nAAPage 2\nBB", V{"AA", "BB"}},
        {"Page 1\n", V{""}},
        {"Page 1\nAPage 3\nB", V{"APage 3\nB"}},
        // A later page's mark before the first one is not a page end.
        {"Page 2\nxPage 1\nA", V{"A"}},
        {"Page 1\nPage 2\nPage 3\nC", V{"", "", "C"}},
        {"Page 10\nX", V{}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.saida);
        EXPECT_EQ(CortarPaginasPDF(caso.saida), caso.paginas);
    }
}

TEST(PaginasPDF, APagesImageStartsAtItsFileHeader)
{
    using namespace std::string_view_literals;
    const std::string_view cabecalho = "BM\x3e\x00\x00\x00\x00\x00\x00\x00\x3e"sv;
    const std::string mensagem = "Loading font Helvetica (or substitute) from /usr/share/BMfonts/n019003l.pfb\n";
    struct Caso {
        const char* nome;
        std::string pagina;
        std::string imagem;
    } casos[] = {
        {"the image at once", std::string(cabecalho), std::string(cabecalho)},
        {"after the renderer's message", mensagem + std::string(cabecalho), std::string(cabecalho)},
        {"BM inside a message is not a header", "BMP\n" + std::string(cabecalho) + "x",
         std::string(cabecalho) + "x"},
        {"a message only", mensagem, ""},
        {"a header cut short", "BM\x3e\x00\x00\x00\x00\x00\x00", ""},
        {"nothing", "", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(ImagemDaPagina(caso.pagina), caso.imagem);
    }
}

TEST(PaginasPDF, BlankRowsAtTheBottomAreTrimmed)
{
    struct Caso {
        std::uint32_t largura, altura;
        std::vector<std::pair<unsigned, unsigned>> pontos;
        bool imprime;
        std::uint32_t alturaFinal;
    } casos[] = {
        {16, 5, {{0, 0}}, true, 1},
        {16, 5, {{15, 2}}, true, 3},
        {9, 4, {{8, 3}}, true, 4},
        {16, 5, {}, false, 5},
        {10, 3, {{0, 0}, {9, 1}}, true, 2},
    };
    for (const auto& caso : casos) {
        Palvo::Printer::RasterImage raster(caso.largura, caso.altura);
        for (auto [x, y] : caso.pontos)
            raster.SetDot(x, y);
        EXPECT_EQ(AparaLinhasEmBranco(raster), caso.imprime);
        EXPECT_EQ(raster.height, caso.alturaFinal);
    }
}

}  // namespace
