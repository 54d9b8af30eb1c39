// PDF printing: the renderer writes every page as a BMP file of its own,
// each page is read in bands, scaled to the paper and printed as rasters.

#include "korax/services/ServicoPDF.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "korax/base/TextoLog.hpp"
#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/printer/image/MonoBitmapFile.hpp"
#include "korax/services/CodigosRetorno.hpp"
#include "platform/file/RegularFile.hpp"
#include "platform/process/Process.hpp"

namespace PALVO_KORAX {

namespace {

constexpr const char* RenderizadorPadrao = "/usr/bin/gs";
// Rows of a page read and printed at a time: the page is never held whole.
constexpr std::uint32_t LinhasPorFaixa = 256;

// The folder's name as the renderer's file names begin: a relative one from
// the current folder, so that it never reads as an option or a device.
[[nodiscard]] std::string PrefixoPasta(const std::string& pasta)
{
    return (pasta.empty() || pasta.front() != '/' ? "./" : "") + pasta;
}

// The renderer's output file pattern for the pages in the folder: "%d" is
// its page number, so a "%" of the folder's own is written "%%"; and the
// name never begins with "|" or "%", which would name a pipe or a device.
[[nodiscard]] std::string PadraoPaginas(const std::string& pasta)
{
    std::string padrao;
    for (char c : PrefixoPasta(pasta)) {
        padrao += c;
        if (c == '%')
            padrao += '%';
    }
    return padrao + "/%d.bmp";
}

// The text as a PostScript string's bytes: a backslash and either
// parenthesis escaped, so that no folder name ends the string early.
[[nodiscard]] std::string TextoPostScript(std::string_view texto)
{
    std::string escapado;
    for (char c : texto) {
        if (c == '\\' || c == '(' || c == ')')
            escapado += '\\';
        escapado += c;
    }
    return escapado;
}

// n for a file named "n.bmp" (n from 1, without leading zeros); 0 for any
// other name.
[[nodiscard]] unsigned long NumeroPagina(const std::string& nome)
{
    constexpr std::string_view Extensao = ".bmp";
    if (nome.size() <= Extensao.size() || nome.compare(nome.size() - Extensao.size(), Extensao.size(), Extensao) != 0)
        return 0;
    const std::string_view digitos(nome.data(), nome.size() - Extensao.size());
    if (digitos.size() > 9 || digitos.front() == '0')
        return 0;
    unsigned long n = 0;
    for (char c : digitos) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + static_cast<unsigned long>(c - '0');
    }
    return n;
}

// The rows of the page as printed `largura` dots wide, up to the last one
// that holds a dot; 0 when none does, or the page cannot be read.
[[nodiscard]] std::uint64_t LinhasAteUltimoPonto(Palvo::Printer::MonoBitmapFile& pagina, std::uint32_t largura)
{
    const std::uint64_t linhas = pagina.ScaledHeight(largura);
    std::uint64_t ate = 0;
    for (std::uint64_t primeira = 0; primeira < linhas; primeira += LinhasPorFaixa) {
        Palvo::Printer::RasterImage faixa(largura,
                                          static_cast<std::uint32_t>(std::min<std::uint64_t>(LinhasPorFaixa, linhas - primeira)));
        if (!pagina.ReadScaled(primeira, faixa))
            return 0;
        const std::size_t porLinha = faixa.BytesPerRow();
        for (std::uint32_t r = 0; r < faixa.height; ++r) {
            const auto linha = faixa.bits.begin() + static_cast<std::ptrdiff_t>(r * porLinha);
            if (std::any_of(linha, linha + static_cast<std::ptrdiff_t>(porLinha), [](std::uint8_t b) { return b != 0; }))
                ate = primeira + r + 1;
        }
    }
    return ate;
}

// One page scaled to the printable width, band by band; the last page
// without the rows at its foot that hold no dot (and not at all when it
// holds none). False when the page could not be read.
[[nodiscard]] bool ImprimirPaginaPDF(Palvo::Printer::Driver& impressora, Palvo::Printer::MonoBitmapFile& pagina,
                       std::uint32_t largura, bool ultima)
{
    if (largura == 0)
        return false;
    const std::uint64_t linhas = ultima ? LinhasAteUltimoPonto(pagina, largura) : pagina.ScaledHeight(largura);
    for (std::uint64_t primeira = 0; primeira < linhas; primeira += LinhasPorFaixa) {
        Palvo::Printer::RasterImage faixa(largura,
                                          static_cast<std::uint32_t>(std::min<std::uint64_t>(LinhasPorFaixa, linhas - primeira)));
        if (!pagina.ReadScaled(primeira, faixa))
            return false;
        impressora.PrintRaster(0, faixa, -1);
    }
    return true;
}

// Up to `maximo` bytes from the start of the open file, whatever has been
// read from it before; false when a read fails.
[[nodiscard]] bool LerInicio(int fd, std::size_t maximo, std::string& inicio)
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

std::string ArquivoContagemPDF(const std::string& pasta) { return PrefixoPasta(pasta) + "/" + NomeContagemPDF; }

std::vector<std::string> ArgumentosRenderizadorPDF(const std::string& programa, int resolucao,
                                                   const std::string& pasta)
{
    const std::string contagem = ArquivoContagemPDF(pasta);
    return {
        programa,
        "-q",
        "-dNOPAUSE",
        "-dBATCH",
        "-dSAFER",
        std::string("--permit-file-read=") + DocumentoRenderizadorPDF,
        "--permit-file-write=" + contagem,
        "-sDEVICE=bmpmono",
        "-dBitsPerSample=1",
        "-dTextFormat=1",
        "-dTextAlphaBits=4",
        "-dGraphicsAlphaBits=4",
        "-r" + std::to_string(resolucao),
        "-sOutputFile=" + PadraoPaginas(pasta),
        // The document through the PDF interpreter, whatever its content:
        // a file name would let the renderer choose by the content. Then the
        // count of the document's pages as the interpreter reads its page
        // tree, into a file of its own: a page it skips while rendering
        // (one it could not find or draw at all, which it only mentions in
        // a message) leaves fewer page files than the document has.
        "-c",
        std::string("(") + DocumentoRenderizadorPDF + ") (r) file runpdf (" + DocumentoRenderizadorPDF +
            ") (r) file runpdfbegin pdfpagecount runpdfend (" + TextoPostScript(contagem) +
            ") (w) file dup 3 -1 roll 20 string cvs writestring closefile",
    };
}

platform::ProcessSetup AmbienteRenderizadorPDF(int documento, const platform::TemporaryFolder& pasta,
                                               std::size_t limite)
{
    platform::ProcessSetup ambiente;
    ambiente.input = documento;
    // Under -dSAFER the renderer may read and write its temporary folder:
    // one of its own, empty, holds nothing of the host's, and its pages are
    // the only files it writes.
    ambiente.temporaryFolder = &pasta;
    ambiente.temporaryFolderCap = limite;
    // Options the renderer reads from its environment before its arguments
    // (permissions among them) are not the library's.
    ambiente.unset = {"GS_OPTIONS"};
    return ambiente;
}

bool CabecalhoPDF(std::string_view inicio)
{
    return inicio.substr(0, AlcanceCabecalhoPDF).find("%PDF-") != std::string_view::npos;
}

std::string TextoFimRenderizador(const platform::ProcessLimits& limites, const platform::ProcessResult& execucao,
                                 unsigned long pagina)
{
    const std::string inicio(InicioInterrupcaoPDF);
    switch (execucao.outcome) {
    case platform::ProcessOutcome::TimedOut: {
        const auto ms = limites.timeLimit.count();
        return inicio + "o renderizador não terminou em " +
               (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s." : std::to_string(ms) + " ms.");
    }
    case platform::ProcessOutcome::OutputCapReached: {
        constexpr std::size_t MiB = std::size_t{1} << 20;
        const std::size_t cap = limites.outputCap;
        return inicio + "a saída do renderizador passou de " +
               (cap % MiB == 0 ? std::to_string(cap / MiB) + " MiB" : std::to_string(cap) + " bytes") +
               (pagina != 0 ? " na página " + std::to_string(pagina) + "." : ".");
    }
    case platform::ProcessOutcome::NotStarted: return inicio + "o renderizador não pôde ser iniciado.";
    case platform::ProcessOutcome::Finished: break;
    }
    if (execucao.signal != 0)
        return inicio + "o renderizador foi encerrado pelo sinal " + std::to_string(execucao.signal) + ".";
    if (execucao.exitStatus != 0)
        return inicio + "o renderizador terminou com o código " + std::to_string(execucao.exitStatus) + ".";
    return {};
}

unsigned long UltimaPaginaRenderizada(const std::string& pasta)
{
    unsigned long ultima = 0;
    std::error_code erro;
    for (std::filesystem::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro))
        ultima = std::max(ultima, NumeroPagina(it->path().filename().string()));
    return ultima;
}

bool PaginasRenderizadas(const std::string& pasta, std::vector<std::string>& paginas, std::string& falha)
{
    // Page numbers, then their paths in order: the folder lists its files
    // in no order of its own.
    std::vector<unsigned long> numeros;
    std::error_code erro;
    for (std::filesystem::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
        if (const unsigned long n = NumeroPagina(it->path().filename().string()); n != 0)
            numeros.push_back(n);
    }
    std::sort(numeros.begin(), numeros.end());
    paginas.clear();
    for (std::size_t i = 0; i < numeros.size(); ++i) {
        if (numeros[i] != i + 1) {
            falha = std::string(InicioInterrupcaoPDF) + "falta a página " + std::to_string(i + 1) +
                    " do renderizador.";
            return false;
        }
        paginas.push_back(pasta + "/" + std::to_string(i + 1) + ".bmp");
    }
    if (erro) {
        falha = std::string(InicioInterrupcaoPDF) + "a pasta do renderizador não pôde ser lida.";
        return false;
    }
    return true;
}

std::string ConferirContagemPDF(const std::string& pasta, std::size_t paginas)
{
    const platform::file::OpenedFile arquivo = platform::file::OpenRegularFile(ArquivoContagemPDF(pasta), O_RDONLY | O_NOFOLLOW);
    const platform::file::WholeFile contagem =
        arquivo.Ok() ? platform::file::ReadWholeFile(arquivo.fd.Get(), 20) : platform::file::WholeFile{};
    const std::string& texto = contagem.text;
    std::size_t documento = 0;
    bool lida = contagem.Ok() && !texto.empty() && texto.size() <= 9;
    for (char c : texto) {
        lida = lida && c >= '0' && c <= '9';
        documento = documento * 10 + static_cast<std::size_t>(c - '0');
    }
    if (!lida)
        return std::string(InicioInterrupcaoPDF) + "o renderizador não disse quantas páginas o documento tem.";
    if (documento != paginas)
        return std::string(InicioInterrupcaoPDF) + "o renderizador deu " + std::to_string(paginas) + " das " +
               std::to_string(documento) + " páginas do documento.";
    return {};
}

ResultadoInterno ContextoBiblioteca::ImprimirPDF(const char* caminho, EntradaLog& registro)
{
    if (caminho == nullptr)
        return RecusarParametroServico(registro, ResultadoInterno::ParametroNulo, 1, MensagemPonteiroNulo());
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

    // Nothing of the document is printed unless the renderer ended well and
    // every page it wrote reads as a picture: a failure says what happened
    // in the call record and gives -27.
    const auto interromper = [&](const std::string& linha) {
        registro.Texto() << linha << '\n';
        return ResultadoInterno::ErroIndefinidoServico;
    };
    Palvo::Printer::Driver& impressora = *ImpressoraAtual();
    platform::TemporaryFolder pasta;
    if (!pasta.Make())
        return interromper(std::string(InicioInterrupcaoPDF) + "a pasta do renderizador não pôde ser criada.");
    const std::vector<std::string> argumentos =
        ArgumentosRenderizadorPDF(renderizador, impressora.GetResolution(), pasta.Path());
    std::string mensagens;  // what it says is not the document's pages
    const platform::ProcessResult execucao =
        platform::RunProcess(argumentos, mensagens, limitesRenderizadorPDF,
                             AmbienteRenderizadorPDF(documento.fd.Get(), pasta, limitesRenderizadorPDF.outputCap));
    if (const std::string falha = TextoFimRenderizador(limitesRenderizadorPDF, execucao,
                                                       UltimaPaginaRenderizada(pasta.Path()));
        !falha.empty())
        return interromper(falha);

    std::vector<std::string> paginas;
    std::string falha;
    if (!PaginasRenderizadas(pasta.Path(), paginas, falha))
        return interromper(falha);
    // A document of which nothing could be read was not printed: the host
    // must not take it for printed.
    if (paginas.empty()) {
        registro.DefinirFalha(MensagemPDFSemPaginas);
        return ResultadoPDFSemPaginas;
    }
    if (const std::string contagem = ConferirContagemPDF(pasta.Path(), paginas.size()); !contagem.empty())
        return interromper(contagem);
    for (std::size_t i = 0; i < paginas.size(); ++i) {
        Palvo::Printer::MonoBitmapFile imagem;
        const platform::file::OpenedFile arquivo = platform::file::OpenRegularFile(paginas[i], O_RDONLY | O_NOFOLLOW);
        if (!arquivo.Ok() || imagem.Open(arquivo.fd.Get()) != Palvo::Printer::MonoBitmapFile::Error::kNone)
            return interromper(std::string(InicioInterrupcaoPDF) + "a página " + std::to_string(i + 1) +
                               " do renderizador não é uma imagem que se leia.");
    }

    const auto largura = static_cast<std::uint32_t>(std::max(impressora.GetPrintableWidth(), 0));
    for (std::size_t i = 0; i < paginas.size(); ++i) {
        Palvo::Printer::MonoBitmapFile imagem;
        const platform::file::OpenedFile arquivo = platform::file::OpenRegularFile(paginas[i], O_RDONLY | O_NOFOLLOW);
        if (!arquivo.Ok() || imagem.Open(arquivo.fd.Get()) != Palvo::Printer::MonoBitmapFile::Error::kNone ||
            !ImprimirPaginaPDF(impressora, imagem, largura, i + 1 == paginas.size()))
            descartes.Registrar(Misc::Descarte::PaginaPDFIlegivel, std::to_string(i + 1));
    }
    return ResultadoInterno::Sucesso;
}

}  // namespace PALVO_KORAX
