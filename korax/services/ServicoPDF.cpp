// PDF printing: the renderer turns every page into a BMP image, each page
// is scaled to the paper and printed as a raster.

#include "korax/services/ServicoPDF.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/printer/image/Bitmap.hpp"
#include "korax/services/CodigosRetorno.hpp"
#include "platform/process/Process.hpp"

namespace PALVO_KORAX {

namespace {

constexpr const char* RenderizadorPadrao = "/usr/bin/gs";
constexpr int Brilho = 128;

std::string MarcaPagina(int n)
{
    return "Page " + std::to_string(n) + "\n";
}

}  // namespace

std::string CaminhoRenderizadorPDF()
{
    const char* variavel = std::getenv("KORAX_GS");
    return variavel != nullptr && *variavel != '\0' ? std::string(variavel) : std::string(RenderizadorPadrao);
}

std::vector<std::string> ArgumentosRenderizadorPDF(const std::string& programa, int resolucao,
                                                   const std::string& caminho)
{
    return {
        programa,
        "-dNOPAUSE",
        "-dBATCH",
        "-dSAFER",
        "-sDEVICE=bmpmono",
        "-dBitsPerSample=1",
        "-dTextFormat=1",
        "-dTextAlphaBits=4",
        "-dGraphicsAlphaBits=4",
        "-r" + std::to_string(resolucao),
        "-sOutputFile=%stdout",
        !caminho.empty() && caminho.front() == '/' ? caminho : "./" + caminho,
    };
}

std::vector<std::string_view> CortarPaginasPDF(std::string_view saida)
{
    std::vector<std::string_view> paginas;
    std::string marca = MarcaPagina(1);
    std::size_t inicio = saida.find(marca);
    if (inicio == std::string_view::npos)
        return paginas;
    inicio += marca.size();
    for (int n = 2;; ++n) {
        marca = MarcaPagina(n);
        const std::size_t proxima = saida.find(marca, inicio);
        if (proxima == std::string_view::npos) {
            paginas.push_back(saida.substr(inicio));
            return paginas;
        }
        paginas.push_back(saida.substr(inicio, proxima - inicio));
        inicio = proxima + marca.size();
    }
}

std::string_view ImagemDaPagina(std::string_view pagina)
{
    // "BM", the file size (4 bytes), the two reserved words (4 zero bytes).
    constexpr std::size_t Reservados = 6;
    constexpr std::string_view Zeros("\0\0\0\0", 4);
    for (std::size_t inicio = pagina.find("BM"); inicio != std::string_view::npos;
         inicio = pagina.find("BM", inicio + 1)) {
        const std::string_view cabecalho = pagina.substr(inicio);
        if (cabecalho.size() >= Reservados + Zeros.size() && cabecalho.substr(Reservados, Zeros.size()) == Zeros)
            return cabecalho;
    }
    return {};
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

int ContextoBiblioteca::ImprimirPDF(const char* caminho, EntradaLog& registro)
{
    if (caminho == nullptr)
        return ResultadoInterno::ParametroNulo;
    const std::string renderizador = CaminhoRenderizadorPDF();
    if (!std::ifstream(renderizador, std::ios::binary).is_open()) {
        EntradaLog aviso = AbrirExcecao(registrador);
        aviso.DefinirMensagem("Não foi encontrada a dependência '" + renderizador +
                              "', necessária à impressão do documento PDF. Por favor, contacte o suporte "
                              "técnico Palvo.");
        return ResultadoRenderizadorAusente;
    }

    Palvo::Printer::Driver& impressora = *ImpressoraAtual();
    const std::vector<std::string> argumentos =
        ArgumentosRenderizadorPDF(renderizador, impressora.GetResolution(), caminho);
    std::string saida;
    const platform::ProcessResult execucao = platform::RunProcess(argumentos, saida, limitesRenderizadorPDF);
    // A renderer stopped at the time limit or the output cap rendered only
    // part of the document: nothing of it is printed, and the record says
    // which bound stopped it.
    if (execucao.outcome == platform::ProcessOutcome::TimedOut ||
        execucao.outcome == platform::ProcessOutcome::OutputCapReached)
        registro.Texto() << TextoLimitesRenderizador(limitesRenderizadorPDF, execucao.outcome) << '\n';
    if (execucao.outcome != platform::ProcessOutcome::Finished)
        return ResultadoInterno::ErroIndefinidoServico;

    const std::vector<std::string_view> paginas = CortarPaginasPDF(saida);
    std::size_t lidas = 0;
    for (std::size_t i = 0; i < paginas.size(); ++i) {
        Bitmap pagina;
        std::istringstream dados{std::string(ImagemDaPagina(paginas[i]))};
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
