// PDF printing: the renderer turns every page into a BMP image, each page
// is scaled to the paper and printed as a raster.

#include "korax/services/ServicoPDF.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/printer/image/Bitmap.hpp"
#include "korax/services/CodigosRetorno.hpp"
#include "platform/file/RegularFile.hpp"
#include "platform/process/Process.hpp"

namespace PALVO_KORAX {

namespace {

constexpr const char* RenderizadorPadrao = "/usr/bin/gs";
constexpr int Brilho = 128;

std::string MarcaPagina(int n)
{
    return "Page " + std::to_string(n) + "\n";
}

// Where the first BMP file header of a page's text starts: "BM", the file
// size (4 bytes), the two reserved words (4 zero bytes). Text holds no zero
// bytes, so a message is never taken for it.
std::size_t InicioImagem(std::string_view texto)
{
    constexpr std::size_t Reservados = 6;
    constexpr std::string_view Zeros("\0\0\0\0", 4);
    for (std::size_t inicio = texto.find("BM"); inicio != std::string_view::npos;
         inicio = texto.find("BM", inicio + 1)) {
        if (texto.substr(inicio + std::min(Reservados, texto.size() - inicio), Zeros.size()) == Zeros)
            return inicio;
    }
    return std::string_view::npos;
}

// The file size field of a BMP file header; 0 when the header is cut short.
std::size_t TamanhoArquivoBMP(std::string_view arquivo)
{
    if (arquivo.size() < 6)
        return 0;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(arquivo[i])); };
    return byte(2) | byte(3) << 8 | byte(4) << 16 | byte(5) << 24;
}

// Up to `maximo` bytes from the start of the open file, whatever has been
// read from it before; false when a read fails.
bool LerInicio(int fd, std::size_t maximo, std::string& inicio)
{
    inicio.assign(maximo, '\0');
    std::size_t lidos = 0;
    while (lidos < maximo) {
        const ssize_t n = ::pread(fd, inicio.data() + lidos, maximo - lidos, static_cast<off_t>(lidos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        lidos += static_cast<std::size_t>(n);
    }
    inicio.resize(lidos);
    return true;
}

}  // namespace

std::string CaminhoRenderizadorPDF()
{
    const char* variavel = std::getenv("KORAX_GS");
    return variavel != nullptr && *variavel != '\0' ? std::string(variavel) : std::string(RenderizadorPadrao);
}

std::vector<std::string> ArgumentosRenderizadorPDF(const std::string& programa, int resolucao)
{
    return {
        programa,
        "-dNOPAUSE",
        "-dBATCH",
        "-dSAFER",
        std::string("--permit-file-read=") + DocumentoRenderizadorPDF,
        "-sDEVICE=bmpmono",
        "-dBitsPerSample=1",
        "-dTextFormat=1",
        "-dTextAlphaBits=4",
        "-dGraphicsAlphaBits=4",
        "-r" + std::to_string(resolucao),
        "-sOutputFile=%stdout",
        // The document through the PDF interpreter, whatever its content:
        // a file name would let the renderer choose by the content.
        "-c",
        std::string("(") + DocumentoRenderizadorPDF + ") (r) file runpdf",
    };
}

platform::ProcessSetup AmbienteRenderizadorPDF(int documento)
{
    platform::ProcessSetup ambiente;
    ambiente.input = documento;
    // Under -dSAFER the renderer may read and write its temporary folder:
    // one of its own, empty, holds nothing of the host's.
    ambiente.ownTemporaryFolder = true;
    // Options the renderer reads from its environment before its arguments
    // (permissions among them) are not the library's.
    ambiente.unset = {"GS_OPTIONS"};
    return ambiente;
}

bool CabecalhoPDF(std::string_view inicio)
{
    return inicio.substr(0, AlcanceCabecalhoPDF).find("%PDF-") != std::string_view::npos;
}

std::vector<std::string_view> PaginasPDF(std::string_view saida)
{
    constexpr std::size_t TamanhoCabecalhoArquivo = 14;
    std::vector<std::string_view> paginas;
    std::size_t cursor = 0;
    for (int n = 1;; ++n) {
        // Between two images there is only text: the marks are looked for
        // there, never in an image.
        const std::string_view resto = saida.substr(cursor);
        const std::size_t imagem = InicioImagem(resto);
        const std::string_view texto = resto.substr(0, imagem);
        const std::string marca = MarcaPagina(n);
        const std::size_t posicao = texto.find(marca);
        if (posicao == std::string_view::npos)
            return paginas;
        const std::size_t proxima = texto.find(MarcaPagina(n + 1), posicao + marca.size());
        if (imagem == std::string_view::npos || proxima != std::string_view::npos) {
            paginas.emplace_back();  // a mark without its image
            cursor += proxima != std::string_view::npos ? proxima : texto.size();
            continue;
        }
        const std::string_view arquivo = resto.substr(imagem);
        const std::size_t tamanho = TamanhoArquivoBMP(arquivo);
        if (tamanho < TamanhoCabecalhoArquivo || tamanho > arquivo.size()) {
            paginas.push_back(arquivo);
            return paginas;
        }
        paginas.push_back(arquivo.substr(0, tamanho));
        cursor += imagem + tamanho;
    }
}

std::string TextoLimitesRenderizador(const platform::ProcessLimits& limites, platform::ProcessOutcome resultado)
{
    const std::string inicio = "A impressão do PDF foi interrompida: ";
    if (resultado == platform::ProcessOutcome::TimedOut) {
        const auto ms = limites.timeLimit.count();
        return inicio + "o renderizador não terminou em " +
               (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s." : std::to_string(ms) + " ms.");
    }
    constexpr std::size_t MiB = std::size_t{1} << 20;
    const std::size_t cap = limites.outputCap;
    return inicio + "a saída do renderizador passou de " +
           (cap % MiB == 0 ? std::to_string(cap / MiB) + " MiB." : std::to_string(cap) + " bytes.");
}

bool AparaLinhasEmBranco(Palvo::Printer::RasterImage& raster)
{
    const std::size_t porLinha = raster.BytesPerRow();
    const std::size_t usados = std::min(raster.bits.size(), porLinha * raster.height);
    std::size_t ate = usados;  // bytes up to the last one with a dot
    while (ate > 0 && raster.bits[ate - 1] == 0)
        --ate;
    if (ate == 0 || porLinha == 0)
        return false;
    raster.height = static_cast<std::uint32_t>((ate + porLinha - 1) / porLinha);
    raster.bits.resize(porLinha * raster.height);
    return true;
}

ResultadoInterno ContextoBiblioteca::ImprimirPDF(const char* caminho, EntradaLog& registro)
{
    if (caminho == nullptr)
        return ResultadoInterno::ParametroNulo;
    const std::string renderizador = CaminhoRenderizadorPDF();
    if (!platform::file::OpenRegularFile(renderizador, O_RDONLY).Ok()) {
        EntradaLog aviso = AbrirExcecao(registrador);
        aviso.DefinirMensagem("Não foi encontrada a dependência '" + renderizador +
                              "', necessária à impressão do documento PDF. Por favor, contacte o suporte "
                              "técnico Palvo.");
        return ResultadoRenderizadorAusente;
    }
    // The renderer runs whatever program the file holds: only a regular
    // file that is a PDF reaches it, and it reads that very file through
    // the descriptor opened here, whatever the path names later.
    const platform::file::OpenedFile documento = platform::file::OpenRegularFile(caminho, O_RDONLY);
    std::string inicio;
    if (!documento.Ok() || !LerInicio(documento.fd.Get(), AlcanceCabecalhoPDF, inicio) || !CabecalhoPDF(inicio))
        return ResultadoInterno::FalhaAberturaArquivo;

    Palvo::Printer::Driver& impressora = *ImpressoraAtual();
    const std::vector<std::string> argumentos = ArgumentosRenderizadorPDF(renderizador, impressora.GetResolution());
    std::string saida;
    const platform::ProcessResult execucao = platform::RunProcess(argumentos, saida, limitesRenderizadorPDF,
                                                                  AmbienteRenderizadorPDF(documento.fd.Get()));
    // A renderer stopped at the time limit or the output cap rendered only
    // part of the document: nothing of it is printed, and the record says
    // which bound stopped it.
    if (execucao.outcome == platform::ProcessOutcome::TimedOut ||
        execucao.outcome == platform::ProcessOutcome::OutputCapReached)
        registro.Texto() << TextoLimitesRenderizador(limitesRenderizadorPDF, execucao.outcome) << '\n';
    if (execucao.outcome != platform::ProcessOutcome::Finished)
        return ResultadoInterno::ErroIndefinidoServico;

    const std::vector<std::string_view> paginas = PaginasPDF(saida);
    std::size_t lidas = 0;
    for (std::size_t i = 0; i < paginas.size(); ++i) {
        Bitmap pagina;
        std::istringstream dados{std::string(paginas[i])};
        dados.imbue(std::locale::classic());
        if (!pagina.Read(dados))
            continue;  // an empty raster prints nothing
        ++lidas;
        Palvo::Printer::RasterImage raster = impressora.ImageToRaster(
            std::move(pagina),
            Palvo::Printer::RasterOption::kScaleToPrintableWidth | Palvo::Printer::RasterOption::kThreshold,
            Brilho);
        if (i + 1 == paginas.size() && !AparaLinhasEmBranco(raster))
            continue;
        if (raster.IsEmpty())
            continue;
        impressora.PrintRaster(0, raster, -1);
    }
    // A document of which nothing could be read was not printed: the host
    // must not take it for printed.
    if (lidas == 0) {
        registro.DefinirFalha(MensagemPDFSemPaginas);
        return ResultadoPDFSemPaginas;
    }
    return ResultadoInterno::Sucesso;
}

}  // namespace PALVO_KORAX
