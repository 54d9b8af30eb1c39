// PDF printing through the real renderer (Debian's gs): only a regular file
// that is a PDF reaches it, in a sandbox that reads that file only; pages
// taken from the files it writes, scaled to the paper and printed in bands,
// the last one trimmed; nothing printed when it did not end well, is
// missing or not runnable.
#include "korax/services/ServicoPDF.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cmath>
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

// A PDF of the objects 1, 2, ... with its cross-reference table.
std::string Pdf(const std::vector<std::string>& objetos)
{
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

std::string Fluxo(const std::string& dicionario, const std::string& dados)
{
    return "<< " + dicionario + " /Length " + std::to_string(dados.size()) + " >>\nstream\n" + dados +
           "\nendstream";
}

// A page of a PDF: its size in points, its content stream, and what else
// its dictionary holds.
struct PaginaPdf {
    double largura, altura;
    std::string conteudo;
    std::string extra = "";
};

// A PDF of those pages. A font named (a name in PDF's form, "/Helvetica")
// is the font /F1 of every page, named but not embedded, as simple report
// generators write it.
std::string PdfDePaginas(const std::vector<PaginaPdf>& paginas, const std::string& fonte = "")
{
    std::vector<std::string> objetos{"<< /Type /Catalog /Pages 2 0 R >>"};
    const std::size_t objetoFonte = 3 + 2 * paginas.size();
    std::string filhos;
    for (std::size_t i = 0; i < paginas.size(); ++i)
        filhos += (i ? " " : "") + std::to_string(3 + 2 * i) + " 0 R";
    objetos.push_back("<< /Type /Pages /Kids [" + filhos + "] /Count " + std::to_string(paginas.size()) + " >>");
    for (std::size_t i = 0; i < paginas.size(); ++i) {
        const PaginaPdf& pagina = paginas[i];
        char caixa[80];
        std::snprintf(caixa, sizeof caixa, "[0 0 %.2f %.2f]", pagina.largura, pagina.altura);
        const std::string recursos =
            fonte.empty() ? "" : " /Resources << /Font << /F1 " + std::to_string(objetoFonte) + " 0 R >> >>";
        objetos.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(caixa) + recursos + " " +
                          pagina.extra + " /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
        objetos.push_back(Fluxo("", pagina.conteudo));
    }
    if (!fonte.empty())
        objetos.push_back("<< /Type /Font /Subtype /Type1 /BaseFont " + fonte + " >>");
    return Pdf(objetos);
}

// Two pages of 56 x 20 points. The first holds a one-bit image 56 dots wide
// and one dot high whose samples are the bytes given; at 72 dpi each sample
// is one dot of the page, and the renderer writes a black dot as a set bit
// where the image's sample 0 is black. The second page holds a rectangle.
std::string PdfComImagem(const std::string& amostras)
{
    const std::string pagina1 = "q 56 0 0 1 0 10 cm /Im Do Q 0 0 8 4 re f";
    return Pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 56 20] /Resources << /XObject << /Im 7 0 R >> >> "
        "/Contents 4 0 R >>",
        Fluxo("", pagina1),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 56 20] /Contents 6 0 R >>",
        Fluxo("", "0 0 20 10 re f"),
        Fluxo("/Type /XObject /Subtype /Image /Width 56 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1",
              amostras),
    });
}

// One page of 144 x 72 points whose content is a small square at the left
// and, after it, a stream kept in another file (an external stream) that
// fills the right half.
std::string PdfComFluxoExterno(const std::string& arquivo)
{
    return Pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 72] /Contents [4 0 R 5 0 R] >>",
        Fluxo("", "0 0 10 10 re f"),
        Fluxo("/F (" + arquivo + ")", ""),
    });
}
constexpr const char* MetadeDireita = "72 0 72 72 re f\n";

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
    // A renderer that leaves the file "iniciado" when it starts, then runs gs.
    std::string RenderizadorQueMarca()
    {
        const std::string programa = Arquivo("gs-marcado");
        teste::Escrever(programa, "#!/bin/sh\n: > '" + Arquivo("iniciado") + "'\nexec " + Ghostscript + " \"$@\"\n");
        ::chmod(programa.c_str(), 0755);
        return programa;
    }
    bool Tinta(const Palvo::Printer::RasterImage& r, unsigned x0, unsigned x1) const
    {
        for (unsigned y = 0; y < r.height; ++y)
            for (unsigned x = x0; x < x1 && x < r.width; ++x)
                if (r.Dot(x, y))
                    return true;
        return false;
    }
    // The internal result by its number, as the tables write it.
    int Imprimir(const std::string& caminho)
    {
        EntradaLog registro(contexto->registrador, NivelLog::Rastro);
        return static_cast<int>(contexto->ImprimirPDF(caminho.c_str(), registro));
    }
    // The rasters as they reached the printer, one a band of a page (a page
    // of up to 256 rows is one band).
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
    // Every band one under the other, as on the paper.
    Palvo::Printer::RasterImage Papel() const
    {
        const auto faixas = Paginas();
        std::uint32_t altura = 0;
        for (const auto& faixa : faixas)
            altura += faixa.height;
        Palvo::Printer::RasterImage papel(faixas.empty() ? 0 : faixas[0].width, altura);
        for (const auto& faixa : faixas)
            EXPECT_EQ(faixa.width, papel.width);
        papel.bits.clear();
        for (const auto& faixa : faixas)
            papel.bits.insert(papel.bits.end(), faixa.bits.begin(), faixa.bits.end());
        return papel;
    }
    // The call's result and its record's text (the log at its most detailed
    // level, so that the record is formatted).
    std::pair<int, std::string> ImprimirComRegistro(const std::string& caminho)
    {
        contexto->registrador.DefinirNivel(NivelLog::Depurar);
        EntradaLog registro(contexto->registrador, NivelLog::Rastro);
        const int resultado = static_cast<int>(contexto->ImprimirPDF(caminho.c_str(), registro));
        return {resultado, registro.Formatar()};
    }
    // A renderer of its own: a shell script that may call gs.
    std::string Renderizador(const std::string& nome, const std::string& corpo)
    {
        const std::string programa = Arquivo(nome);
        teste::Escrever(programa, "#!/bin/sh\n" + corpo);
        ::chmod(programa.c_str(), 0755);
        return programa;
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

// The renderer reads the file the library opened, never a name it could
// take for an option, an argument file or its pipe device.
TEST_F(ServicoPDFTest, APathIsAlwaysOneFileNameForTheRenderer)
{
    const char* nomes[] = {
        "com espa\xC3\xA7os e \"aspas\" e 'ap\xC3\xB3strofos'; e ponto e v\xC3\xADrgula.pdf",
        "-sOutputFile=outro.pdf",
        "@argumentos.pdf",
        "$(touch invadido).pdf",
        "%pipe%touch invadido;.pdf",
    };
    for (const char* nome : nomes) {
        SCOPED_TRACE(nome);
        std::filesystem::copy_file(Arquivo("doc.pdf"), Arquivo(nome));
        for (const std::string& caminho : {std::string(nome), Arquivo(nome)}) {
            impressora->Clear();
            EXPECT_EQ(Imprimir(caminho), 0);
            EXPECT_EQ(impressora->Count("PrintRaster"), 2u);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(Arquivo("invadido")));
    EXPECT_FALSE(std::filesystem::exists(Arquivo("outro.pdf")));
}

// The renderer chooses its interpreter from the content: a program named
// ".pdf", a file that is not a PDF, or anything but a regular file is
// refused as a file that cannot be read, before the renderer starts. The
// header counts within the first 1,024 bytes, as PDF readers look for it.
TEST_F(ServicoPDFTest, OnlyAPDFReachesTheRenderer)
{
    // Runs under -dSAFER where the renderer's temporary folder is the
    // caller's: it would read the file beside it and write another there.
    teste::Escrever(Arquivo("segredo.txt"), "SEGREDO\n");
    const std::string programa = "%!PS\n/f (" + Arquivo("segredo.txt") + ") (r) file def\n"
                                 "/g (" + Arquivo("escrito.txt") + ") (w) file def\n"
                                 "g f 100 string readstring pop writestring g closefile\n"
                                 "/Helvetica findfont 20 scalefont setfont 10 30 moveto (x) show showpage\n";
    teste::Escrever(Arquivo("recibo.pdf"), programa);
    teste::Escrever(Arquivo("texto.pdf"), "isto nao e um PDF\n");
    teste::Escrever(Arquivo("vazio.pdf"), "");
    const std::string pdf = teste::Ler(Arquivo("doc.pdf"));
    teste::Escrever(Arquivo("tarde.pdf"), std::string(1020, ' ') + pdf);
    teste::Escrever(Arquivo("no-limite.pdf"), std::string(1019, ' ') + pdf);
    ASSERT_EQ(::mkfifo(Arquivo("fila.pdf").c_str(), 0600), 0);
    std::filesystem::create_directory(Arquivo("pasta.pdf"));
    ::symlink(Arquivo("fila.pdf").c_str(), Arquivo("ligacao.pdf").c_str());

    struct Caso {
        const char* nome;
        int resultado;
    } casos[] = {
        {"recibo.pdf", 8},        // a PostScript program
        {"texto.pdf", 8},
        {"vazio.pdf", 8},
        {"tarde.pdf", 8},         // "%PDF-" ends at byte 1,025
        {"fila.pdf", 8},          // a FIFO without a writer: refused at once
        {"ligacao.pdf", 8},       // a link to it
        {"pasta.pdf", 8},
        {"nao-existe.pdf", 8},
        {"no-limite.pdf", 0},     // "%PDF-" ends at byte 1,024
    };
    Ambiente tmp("TMPDIR", pasta.string());
    Ambiente gs("KORAX_GS", RenderizadorQueMarca());
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        impressora->Clear();
        std::filesystem::remove(Arquivo("iniciado"));
        EXPECT_EQ(Imprimir(Arquivo(caso.nome)), caso.resultado);
        EXPECT_EQ(std::filesystem::exists(Arquivo("iniciado")), caso.resultado == 0);
        EXPECT_EQ(impressora->Count("PrintRaster"), caso.resultado == 0 ? 2u : 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(Arquivo("escrito.txt")));
}

// A real PDF may name other files (an external stream): the renderer reads
// the document only, not a file beside it, not one in the host's temporary
// folder, and not one that a document named as a pattern ("*") would match.
// Its temporary folder is its own and is gone afterwards.
TEST_F(ServicoPDFTest, ARealPDFReadsNoOtherFile)
{
    const std::filesystem::path temporaria = pasta / "tmp";
    std::filesystem::create_directory(temporaria);
    Ambiente tmp("TMPDIR", temporaria.string());
    teste::Escrever(Arquivo("ao-lado.txt"), MetadeDireita);
    teste::Escrever((temporaria / "temporario.txt").string(), MetadeDireita);
    teste::Escrever(Arquivo("doc-segredo"), MetadeDireita);
    struct Caso {
        const char* documento;
        std::string externo;
    } casos[] = {
        {"ao-lado.pdf", Arquivo("ao-lado.txt")},
        {"temporario.pdf", (temporaria / "temporario.txt").string()},
        {"doc*", Arquivo("doc-segredo")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.documento);
        impressora->Clear();
        teste::Escrever(Arquivo(caso.documento), PdfComFluxoExterno(caso.externo));
        ASSERT_EQ(Imprimir(Arquivo(caso.documento)), 0);
        const auto paginas = Paginas();
        ASSERT_EQ(paginas.size(), 1u);
        EXPECT_TRUE(Tinta(paginas[0], 0, 20));
        EXPECT_FALSE(Tinta(paginas[0], 210, 406));
        std::size_t restos = 0;
        for (const auto& entrada : std::filesystem::directory_iterator(temporaria))
            restos += entrada.path().filename() != "temporario.txt";
        EXPECT_EQ(restos, 0u);
    }
}

// The pages are the renderer's page files, so nothing the document names
// adds or removes one: not a font named as the renderer's page mark would
// read ("Page 2" and a line feed), and not an image whose samples hold it.
TEST_F(ServicoPDFTest, WhatTheDocumentNamesNeitherAddsNorRemovesAPage)
{
    const std::vector<PaginaPdf> cinco(5, PaginaPdf{144, 72, std::string(TextoNaFonte) + "\n" + Retangulo});
    const struct {
        const char* nome;
        std::string fonte;
        std::vector<PaginaPdf> paginas;
    } casos[] = {
        {"a standard font that is not embedded", "/Helvetica", {{144, 72, TextoNaFonte}}},
        {"only the second page loads the font", "/Helvetica", {{144, 72, Retangulo}, {144, 72, TextoNaFonte}}},
        {"a font named as the page mark", "/Page#202#0A", cinco},
        {"a font named as the banner", "/Processing#20pages#201#20through#205.#0APage#201#0A", cinco},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        impressora->Clear();
        teste::Escrever(Arquivo("relatorio.pdf"), PdfDePaginas(caso.paginas, caso.fonte));
        ASSERT_EQ(Imprimir(Arquivo("relatorio.pdf")), 0);
        const auto paginas = Paginas();
        ASSERT_EQ(paginas.size(), caso.paginas.size());
        for (const auto& pagina : paginas) {
            EXPECT_EQ(pagina.width, 406u);
            EXPECT_TRUE(Tinta(pagina, 0, pagina.width));
        }
        // Every page but the last whole: 72 points are 203 rows.
        for (std::size_t i = 0; i + 1 < paginas.size(); ++i)
            EXPECT_EQ(paginas[i].height, 203u);
    }

    NovoContexto({.resolution = 72, .printableWidth = 56});
    const std::string marca = "Page 2\n";
    std::string complemento;
    for (char c : marca)
        complemento += static_cast<char>(~c);
    struct Caso {
        const char* nome;
        std::string amostras;
        std::string linha;  // the image row as the page holds it
    } imagens[] = {
        {"the mark in the image", complemento, marca},
        {"its inverse", marca, complemento},
    };
    for (const Caso& caso : imagens) {
        SCOPED_TRACE(caso.nome);
        impressora->Clear();
        teste::Escrever(Arquivo("imagem.pdf"), PdfComImagem(caso.amostras));
        ASSERT_EQ(Imprimir(Arquivo("imagem.pdf")), 0);
        const auto paginas = Paginas();
        ASSERT_EQ(paginas.size(), 2u);
        ASSERT_EQ(paginas[0].width, 56u);
        ASSERT_EQ(paginas[0].height, 20u);
        EXPECT_EQ(std::string(paginas[0].bits.begin() + 9 * 7, paginas[0].bits.begin() + 10 * 7), caso.linha);
        EXPECT_TRUE(paginas[1].Dot(5, paginas[1].height - 1));
    }
}

// Every page is printed at the printable width, whatever its size, read and
// printed a band of at most 256 rows at a time: the rows of a page of W x H
// dots are 576 * H / W. Each page is marked by a stripe across its top and
// a block at its bottom right corner.
TEST_F(ServicoPDFTest, EveryPageIsScaledToThePrintableWidthWhateverItsSize)
{
    NovoContexto({.resolution = 203, .printableWidth = 576});
    const auto marcada = [](double largura, double altura, const std::string& extra = "") {
        char conteudo[200];
        std::snprintf(conteudo, sizeof conteudo, "0 %.2f %.2f %.2f re f %.2f 0 %.2f %.2f re f", altura * 0.95,
                      largura, altura * 0.05, largura * 0.9, largura * 0.1, altura * 0.05);
        return PaginaPdf{largura, altura, conteudo, extra};
    };
    const PaginaPdf a4 = marcada(595, 842);
    const double mm = 72 / 25.4;
    struct Caso {
        const char* nome;
        std::vector<PaginaPdf> paginas;
        std::vector<double> escalas;  // each page's size in points to the size it is rendered at
    } casos[] = {
        {"an A0 page between two A4 pages", {a4, marcada(2384, 3370), a4}, {1, 1, 1}},
        {"an 80 mm x 5 m strip", {marcada(80 * mm, 5000 * mm)}, {1}},
        {"a page with a large /UserUnit", {marcada(144, 72, "/UserUnit 20")}, {20}},
        {"a 58 mm x 4 m page, narrower than the paper", {marcada(58 * mm, 4000 * mm)}, {1}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        impressora->Clear();
        teste::Escrever(Arquivo("grande.pdf"), PdfDePaginas(caso.paginas));
        ASSERT_EQ(Imprimir(Arquivo("grande.pdf")), 0);
        for (const auto& faixa : Paginas())
            EXPECT_LE(faixa.height, 256u);
        const auto papel = Papel();
        ASSERT_EQ(papel.width, 576u);
        double inicio = 0;
        for (std::size_t i = 0; i < caso.paginas.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i + 1));
            const double pontos = 203.0 / 72 * caso.escalas[i];
            const double largura = std::round(caso.paginas[i].largura * pontos);
            const double altura = std::round(caso.paginas[i].altura * pontos);
            const double linhas = 576 * altura / largura;
            const auto linha = [&](double fracao) { return static_cast<unsigned>(inicio + linhas * fracao); };
            EXPECT_TRUE(papel.Dot(0, linha(0.02)));
            EXPECT_TRUE(papel.Dot(575, linha(0.02)));
            EXPECT_FALSE(papel.Dot(0, linha(0.5)));
            EXPECT_TRUE(papel.Dot(575, linha(0.98)));
            EXPECT_FALSE(papel.Dot(20, linha(0.98)));
            inicio += std::floor(linhas);
        }
        EXPECT_NEAR(papel.height, inicio, 2.0 * caso.paginas.size());
    }
}

// A renderer that did not end well leaves pages that are not the whole
// document, or none: nothing of it is printed, the call gives -27 (internal
// 13), and the record says what happened.
TEST_F(ServicoPDFTest, ARendererThatDidNotEndWellPrintsNothing)
{
    const std::vector<PaginaPdf> tres{{144, 72, Retangulo}, {144, 72, Retangulo}, {144, 72, Retangulo}};
    teste::Escrever(Arquivo("tres.pdf"), PdfDePaginas(tres));
    teste::Escrever(Arquivo("altura-zero.pdf"),
                    PdfDePaginas({{144, 72, Retangulo}, {144, 0, Retangulo}, {144, 72, Retangulo}}));
    // Page 2 of the page tree is an object the file does not hold: the
    // renderer says so in a message, skips it and page 3, and ends well.
    teste::Escrever(Arquivo("sem-objeto.pdf"),
                    Pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 9 0 R 5 0 R] /Count 3 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 72] /Contents 4 0 R >>",
                         Fluxo("", Retangulo),
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 72] /Contents 6 0 R >>",
                         Fluxo("", Retangulo)}));
    const std::string gs = std::string(Ghostscript) + " \"$@\"";
    struct Caso {
        const char* nome;
        const char* documento;
        std::string renderizador;
        std::string texto;
    } casos[] = {
        {"a page it cannot render (zero height)", "altura-zero.pdf", Ghostscript,
         "o renderizador terminou com o c\xC3\xB3" "digo 1."},
        {"killed by a signal after page 2", "tres.pdf",
         Renderizador("morto", gs + "\nrm -f \"$TMPDIR/3.bmp\"\nkill -KILL $$\n"),
         "o renderizador foi encerrado pelo sinal 9."},
        {"all pages, then an exit status of 3", "tres.pdf", Renderizador("codigo", gs + "\nexit 3\n"),
         "o renderizador terminou com o c\xC3\xB3" "digo 3."},
        {"a page missing between two", "tres.pdf", Renderizador("sem-2", gs + " && rm \"$TMPDIR/2.bmp\"\n"),
         "falta a p\xC3\xA1gina 2 do renderizador."},
        {"a page that is not a picture", "tres.pdf",
         Renderizador("texto-2", gs + " && echo x > \"$TMPDIR/2.bmp\"\n"),
         "a p\xC3\xA1gina 2 do renderizador n\xC3\xA3o \xC3\xA9 uma imagem que se leia."},
        {"a page of another depth", "tres.pdf",
         Renderizador("cinza-3", gs + " && " + Ghostscript +
                                     " -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bmpgray -r20 -sOutputFile=\"$TMPDIR/3.bmp\" "
                                     "-c showpage\n"),
         "a p\xC3\xA1gina 3 do renderizador n\xC3\xA3o \xC3\xA9 uma imagem que se leia."},
        {"a page of the tree it could not find, and the pages after it", "sem-objeto.pdf", Ghostscript,
         "o renderizador deu 1 das 3 p\xC3\xA1ginas do documento."},
        {"no count of the document's pages", "tres.pdf",
         Renderizador("sem-contagem", gs + " && rm \"$TMPDIR/paginas.txt\"\n"),
         "o renderizador n\xC3\xA3o disse quantas p\xC3\xA1ginas o documento tem."},
        {"a count that is not a number", "tres.pdf",
         Renderizador("contagem-texto", gs + " && echo 3 > \"$TMPDIR/paginas.txt\"\n"),
         "o renderizador n\xC3\xA3o disse quantas p\xC3\xA1ginas o documento tem."},
        {"more pages than the document has", "tres.pdf",
         Renderizador("contagem-menor", gs + " && printf 2 > \"$TMPDIR/paginas.txt\"\n"),
         "o renderizador deu 3 das 2 p\xC3\xA1ginas do documento."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        impressora->Clear();
        Ambiente renderizador("KORAX_GS", caso.renderizador);
        const auto [resultado, texto] = ImprimirComRegistro(Arquivo(caso.documento));
        EXPECT_EQ(resultado, 13);
        EXPECT_NE(texto.find("\n\tA impress\xC3\xA3o do PDF foi interrompida: " + caso.texto + "\n"), std::string::npos)
            << texto;
        EXPECT_EQ(impressora->Count("PrintRasterImage"), 0u);
    }
}

// The renderer's folder is made in the host's TMPDIR, whose name may hold
// what a PostScript string or a file pattern takes as its own.
TEST_F(ServicoPDFTest, EveryPageIsCountedWhateverTheFolderIsCalled)
{
    for (const char* nome : {"a) (b", "c\\d(", "%e%d"}) {
        SCOPED_TRACE(nome);
        impressora->Clear();
        const std::filesystem::path temporaria = pasta / nome;
        std::filesystem::create_directory(temporaria);
        Ambiente tmp("TMPDIR", temporaria.string());
        const auto [resultado, texto] = ImprimirComRegistro(Arquivo("doc.pdf"));
        EXPECT_EQ(resultado, 0) << texto;
        EXPECT_EQ(Paginas().size(), 2u);
    }
}

// A document of which no page reads as an image was not printed, and the
// call record says so; the frame maps the result to 0 "FALSE", not success.
TEST_F(ServicoPDFTest, WhatTheRendererRefusesIsNotReportedAsPrinted)
{
    teste::Escrever(Arquivo("falso.pdf"), "%PDF-1.4\nisto nao e um PDF\n");
    teste::Escrever(Arquivo("cortado.pdf"), teste::Ler(Arquivo("doc.pdf")).substr(0, 200));
    for (const std::string& caminho : {Arquivo("falso.pdf"), Arquivo("cortado.pdf")}) {
        SCOPED_TRACE(caminho);
        EntradaLog registro(contexto->registrador, NivelLog::Rastro);
        const ResultadoInterno resultado = contexto->ImprimirPDF(caminho.c_str(), registro);
        EXPECT_EQ(resultado, ResultadoPDFSemPaginas);
        EXPECT_EQ(registro.Nivel(), NivelLog::Falha);
        EXPECT_EQ(registro.Mensagem(), "Nenhuma página do documento PDF foi lida.");
    }
    EXPECT_EQ(impressora->Count("PrintRaster"), 0u);
}

// A last page without a dot is not printed; the pages before it are, whole.
TEST_F(ServicoPDFTest, ABlankLastPageIsNotPrinted)
{
    teste::Escrever(Arquivo("branca.pdf"), PdfDePaginas({{144, 72, Retangulo}, {144, 72, ""}}));
    ASSERT_EQ(Imprimir(Arquivo("branca.pdf")), 0);
    const auto paginas = Paginas();
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_EQ(paginas[0].height, 203u);
}

TEST_F(ServicoPDFTest, AMissingRendererIsLoggedWhateverTheLevel)
{
    ASSERT_EQ(contexto->registrador.Nivel(), 0);
    const std::string ausente = Arquivo("sem/gs");
    {
        Ambiente gs("KORAX_GS", ausente);
        EXPECT_EQ(Imprimir(Arquivo("doc.pdf")), static_cast<int>(ResultadoRenderizadorAusente));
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
    const auto [resultado, texto] = ImprimirComRegistro(Arquivo("doc.pdf"));
    EXPECT_EQ(resultado, 13);
    EXPECT_NE(texto.find("foi interrompida: o renderizador n\xC3\xA3o p\xC3\xB4" "de ser iniciado."), std::string::npos)
        << texto;
}

// The renderer is stopped at its bound on the page files (64 MiB, all pages
// together) or at its time limit (60 s); nothing of the document is printed
// and the call record says which bound stopped it, and at the page files'
// bound on which page. Small bounds stand in for a document of some hundred
// pages.
TEST_F(ServicoPDFTest, TheRecordSaysWhichBoundStoppedTheRenderer)
{
    EXPECT_EQ(contexto->limitesRenderizadorPDF.outputCap, std::size_t{64} << 20);
    EXPECT_EQ(contexto->limitesRenderizadorPDF.timeLimit, std::chrono::seconds(60));
    teste::Escrever(Arquivo("lento"), "#!/bin/sh\nexec sleep 30\n");
    ::chmod(Arquivo("lento").c_str(), 0755);
    // An A4 page at 203 dpi is a file of about 500 kB, an A0 page of 8 MB.
    const PaginaPdf a4{595, 842, Retangulo};
    teste::Escrever(Arquivo("a0.pdf"), PdfDePaginas({a4, {2384, 3370, Retangulo}, a4}));
    struct Caso {
        const char* nome;
        const char* documento;
        std::string renderizador;
        platform::ProcessLimits limites;
        const char* texto;
    } casos[] = {
        {"a page beyond the bound", "a0.pdf", Ghostscript, {std::chrono::seconds(60), std::size_t{2} << 20},
         "A impress\xC3\xA3o do PDF foi interrompida: a sa\xC3\xAD" "da do renderizador passou de 2 MiB na "
         "p\xC3\xA1gina 2.\n"},
        {"the first page beyond it", "doc.pdf", Ghostscript, {std::chrono::seconds(60), 1000},
         "A impress\xC3\xA3o do PDF foi interrompida: a sa\xC3\xAD" "da do renderizador passou de 1000 bytes na "
         "p\xC3\xA1gina 1.\n"},
        {"time limit", "doc.pdf", Arquivo("lento"), {std::chrono::milliseconds(300), std::size_t{64} << 20},
         "A impress\xC3\xA3o do PDF foi interrompida: o renderizador n\xC3\xA3o terminou em 300 ms.\n"},
    };
    contexto->registrador.DefinirNivel(NivelLog::Depurar);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        impressora->Clear();
        Ambiente gs("KORAX_GS", c.renderizador);
        contexto->limitesRenderizadorPDF = c.limites;
        EntradaLog registro(contexto->registrador, NivelLog::Rastro);
        EXPECT_EQ(contexto->ImprimirPDF(Arquivo(c.documento).c_str(), registro), ResultadoInterno::ErroIndefinidoServico);
        const std::string texto = registro.Formatar();
        EXPECT_NE(texto.find(std::string("\n\t") + c.texto), std::string::npos) << texto;
        EXPECT_EQ(impressora->Count("PrintRaster"), 0u);
    }
    // The bounds of production, as the record and the README give them.
    const auto fim = [](platform::ProcessOutcome outcome) {
        platform::ProcessResult execucao;
        execucao.outcome = outcome;
        return TextoFimRenderizador(platform::ProcessLimits{}, execucao);
    };
    EXPECT_EQ(fim(platform::ProcessOutcome::OutputCapReached),
              "A impress\xC3\xA3o do PDF foi interrompida: a sa\xC3\xAD" "da do renderizador passou de 64 MiB.");
    EXPECT_EQ(fim(platform::ProcessOutcome::TimedOut),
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
    const auto argumentos = [](const std::string& pasta) { return ArgumentosRenderizadorPDF("/opt/gs/bin/gs", 180, pasta); };
    const std::vector<std::string> inicio{"/opt/gs/bin/gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                                          "--permit-file-read=/dev/fd/3", "-sDEVICE=bmpmono", "-dBitsPerSample=1",
                                          "-dTextFormat=1", "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4", "-r180"};
    // The page files' pattern: the folder's own "%" doubled, and never a
    // name the renderer takes for a pipe or a device; the count file's name
    // in the program a PostScript string whatever the folder's name holds.
    const struct {
        const char* pasta;
        const char* saida;
        const char* contagem;
        const char* contagemNoPrograma;
    } casos[] = {
        {"/tmp/korax-pdf-a1B2c3", "-sOutputFile=/tmp/korax-pdf-a1B2c3/%d.bmp", "/tmp/korax-pdf-a1B2c3/paginas.txt",
         "/tmp/korax-pdf-a1B2c3/paginas.txt"},
        {"/tmp/100%d/x", "-sOutputFile=/tmp/100%%d/x/%d.bmp", "/tmp/100%d/x/paginas.txt", "/tmp/100%d/x/paginas.txt"},
        {"|pasta", "-sOutputFile=./|pasta/%d.bmp", "./|pasta/paginas.txt", "./|pasta/paginas.txt"},
        {"%pipe%x", "-sOutputFile=./%%pipe%%x/%d.bmp", "./%pipe%x/paginas.txt", "./%pipe%x/paginas.txt"},
        {"/tmp/a) (x) file (b\\", "-sOutputFile=/tmp/a) (x) file (b\\/%d.bmp", "/tmp/a) (x) file (b\\/paginas.txt",
         "/tmp/a\\) \\(x\\) file \\(b\\\\/paginas.txt"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.pasta);
        std::vector<std::string> esperados = inicio;
        esperados.insert(esperados.begin() + 6, std::string("--permit-file-write=") + caso.contagem);
        esperados.insert(esperados.end(),
                         {caso.saida, "-c",
                          std::string("(/dev/fd/3) (r) file runpdf (/dev/fd/3) (r) file runpdfbegin pdfpagecount "
                                      "runpdfend (") +
                              caso.contagemNoPrograma + ") (w) file dup 3 -1 roll 20 string cvs writestring closefile"});
        EXPECT_EQ(argumentos(caso.pasta), esperados);
    }
}

// The pages are the files "1.bmp" to "n.bmp" in number order; other names
// are not pages, and a gap stops the print.
TEST(PaginasPDF, PagesAreTheRenderersNumberedFiles)
{
    using V = std::vector<std::string>;
    struct Caso {
        const char* nome;
        V arquivos;
        V paginas;  // in order; empty with `falha` for a gap
        const char* falha;
        unsigned long ultima;
    } casos[] = {
        {"none", {}, {}, "", 0},
        {"three", {"2.bmp", "3.bmp", "1.bmp"}, {"1.bmp", "2.bmp", "3.bmp"}, "", 3},
        {"ten sort by number", {"1.bmp", "2.bmp", "3.bmp", "4.bmp", "5.bmp", "6.bmp", "7.bmp", "8.bmp", "9.bmp", "10.bmp"},
         {"1.bmp", "2.bmp", "3.bmp", "4.bmp", "5.bmp", "6.bmp", "7.bmp", "8.bmp", "9.bmp", "10.bmp"}, "", 10},
        {"other names are not pages", {"1.bmp", "01.bmp", "2.BMP", "x.bmp", ".bmp", "2.bmp.tmp", "2"}, {"1.bmp"}, "", 1},
        {"a gap", {"1.bmp", "3.bmp"}, {}, "A impress\xC3\xA3o do PDF foi interrompida: falta a p\xC3\xA1gina 2 do renderizador.", 3},
        {"no first page", {"2.bmp"}, {}, "A impress\xC3\xA3o do PDF foi interrompida: falta a p\xC3\xA1gina 1 do renderizador.", 2},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        platform::TemporaryFolder pasta;
        ASSERT_TRUE(pasta.Make());
        for (const std::string& nome : caso.arquivos)
            teste::Escrever(pasta.Path() + "/" + nome, "BM");
        V paginas;
        std::string falha;
        EXPECT_EQ(PaginasRenderizadas(pasta.Path(), paginas, falha), *caso.falha == '\0');
        EXPECT_EQ(falha, caso.falha);
        V esperadas;
        for (const std::string& nome : caso.paginas)
            esperadas.push_back(pasta.Path() + "/" + nome);
        if (*caso.falha == '\0') {
            EXPECT_EQ(paginas, esperadas);
        }
        EXPECT_EQ(UltimaPaginaRenderizada(pasta.Path()), caso.ultima);
    }
}

TEST(PaginasPDF, APDFHeaderCountsWithinTheFirst1024Bytes)
{
    struct Caso {
        std::string inicio;
        bool pdf;
    } casos[] = {
        {"%PDF-1.7\n", true},
        {std::string(1019, '\n') + "%PDF-", true},
        {std::string(1020, '\n') + "%PDF-", false},
        {"%!PS-Adobe-3.0\n%PDF-", true},  // a comment line of PostScript: still the PDF header's place
        {"%!PS\n", false},
        {"%PDF1.4", false},
        {"", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.inicio.substr(0, 20));
        EXPECT_EQ(CabecalhoPDF(caso.inicio), caso.pdf);
    }
}

}  // namespace
