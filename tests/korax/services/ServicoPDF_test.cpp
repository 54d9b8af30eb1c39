// PDF printing through the real renderer (Debian's gs): pages cut from its
// output, printed as rasters, the last one trimmed; names that must stay
// file names; the renderer missing or not runnable.
#include "korax/services/ServicoPDF.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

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
    // declines to read under -dSAFER: no command runs, nothing prints.
    const std::string dispositivo = "%pipe%touch invadido;.pdf";
    std::filesystem::copy_file(Arquivo("doc.pdf"), Arquivo(dispositivo));
    impressora->Clear();
    EXPECT_EQ(Imprimir(dispositivo), 0);
    EXPECT_EQ(Imprimir(Arquivo(dispositivo)), 0);
    EXPECT_FALSE(std::filesystem::exists(Arquivo("invadido")));
}

TEST_F(ServicoPDFTest, WhatTheRendererRefusesPrintsNothing)
{
    teste::Escrever(Arquivo("falso.pdf"), "isto nao e um PDF\n");
    EXPECT_EQ(Imprimir(Arquivo("falso.pdf")), 0);
    EXPECT_EQ(Imprimir(Arquivo("nao-existe.pdf")), 0);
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
