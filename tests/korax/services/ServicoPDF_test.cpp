// PDF printing through the real renderer (Debian's gs): only a regular file
// that is a PDF reaches it, in a sandbox that reads that file only; pages
// taken from its output by their own size, printed as rasters, the last one
// trimmed; the renderer missing or not runnable.
#include "korax/services/ServicoPDF.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>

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

// A page image may hold any bytes, the next page's mark among them: pages
// are taken by the size their own headers give.
TEST_F(ServicoPDFTest, APageWhoseImageHoldsTheNextPagesMarkPrintsBoth)
{
    NovoContexto({.resolution = 72, .printableWidth = 56});
    const std::string marca = "Page 2\n";
    std::string complemento;
    for (char c : marca)
        complemento += static_cast<char>(~c);
    struct Caso {
        const char* nome;
        std::string amostras;
        std::string linha;  // the image row as the page holds it
    } casos[] = {
        {"the mark in the image", complemento, marca},
        {"its inverse", marca, complemento},
    };
    for (const Caso& caso : casos) {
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
        EXPECT_EQ(contexto->ImprimirPDF(Arquivo("doc.pdf").c_str(), registro), ResultadoInterno::ErroIndefinidoServico);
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
    const auto argumentos = ArgumentosRenderizadorPDF("/opt/gs/bin/gs", 180);
    EXPECT_EQ(argumentos,
              (std::vector<std::string>{"/opt/gs/bin/gs", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                                        "--permit-file-read=/dev/fd/3", "-sDEVICE=bmpmono", "-dBitsPerSample=1",
                                        "-dTextFormat=1", "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4", "-r180",
                                        "-sOutputFile=%stdout", "-c", "(/dev/fd/3) (r) file runpdf"}));
}

// A BMP file of `tamanho` bytes in all as its header gives it, the rest
// filled with `recheio` (which may hold anything, marks among them).
std::string Imagem(std::uint32_t tamanho, const std::string& recheio = "")
{
    std::string bmp = "BM";
    for (int i = 0; i < 4; ++i)
        bmp += static_cast<char>(tamanho >> (8 * i));
    bmp += std::string(4, '\0');
    bmp += recheio;
    bmp.resize(std::max<std::size_t>(bmp.size(), tamanho), 'x');
    return bmp;
}

TEST(PaginasPDF, PagesAreTakenByTheSizeTheirHeadersGive)
{
    using V = std::vector<std::string>;
    const std::string a = Imagem(20, "Page 2\n");
    const std::string b = Imagem(24, "Page 3\nPage 2\n");
    const std::string mensagem = "Loading font Helvetica (or substitute) from /usr/share/BMfonts/n019003l.pfb\n";
    struct Caso {
        const char* nome;
        std::string saida;
        V paginas;
    } casos[] = {
        {"no mark", "sem marcas" + a, V{}},
        {"nothing", "", V{}},
        {"two pages after the banner", "Processing pages 1 through 2.\nPage 1\n" + a + "Page 2\n" + b, V{a, b}},
        {"a mark inside an image", "Page 1\n" + a + "Page 2\n" + a, V{a, a}},
        {"messages before an image", "Page 1\n" + mensagem + a + "Page 2\n" + mensagem + "BMP\n" + b, V{a, b}},
        {"a mark without its image", "Page 1\nPage 2\n" + b, V{"", b}},
        {"a last mark without its image", "Page 1\n" + a + "Page 2\n", V{a, ""}},
        {"a later page's mark before the first", "Page 2\nxPage 1\n" + a, V{a}},
        {"pages out of order end the cut", "Page 1\n" + a + "Page 3\n" + b, V{a}},
        {"an image cut short keeps what there is", "Page 1\n" + a + "Page 2\n" + b.substr(0, 18), V{a, b.substr(0, 18)}},
        {"a size below the file header ends the cut", "Page 1\n" + Imagem(6) + "Page 2\n" + a,
         V{Imagem(6) + "Page 2\n" + a}},
        {"a header cut short", "Page 1\nBM\x14\x00", V{""}},
        {"page 10 is not page 1", "Page 10\n" + a, V{}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto paginas = PaginasPDF(caso.saida);
        EXPECT_EQ(V(paginas.begin(), paginas.end()), caso.paginas);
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
