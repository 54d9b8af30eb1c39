// BMP image files: printed at once, or converted and kept in the context
// (and copied to the image file in the session's folder) for later.

#include <fcntl.h>

#include <limits>
#include <string>

#include "korax/base/ArquivoProprio.hpp"
#include "korax/base/SaidaErro.hpp"
#include "korax/base/TextoLog.hpp"
#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/printer/image/Bitmap.hpp"
#include "korax/services/CodigosRetorno.hpp"
#include "platform/file/FileStream.hpp"
#include "platform/file/RegularFile.hpp"
#include "platform/file/ReplaceFile.hpp"

namespace PALVO_KORAX {

namespace {

namespace Opcao = Palvo::Printer::RasterOption;

constexpr int Brilho = 128;
// The copy of the last image loaded into memory; it outlasts the session.
constexpr const char* ArquivoImagemMemoria = "VX693_iCarregarBMPMemoria.bmp";
constexpr const char* MensagemCopiaNaoGravada = "Falha ao gravar o arquivo VX693_iCarregarBMPMemoria.bmp.";

// The kept image file of the session's folder, read back.
[[nodiscard]] bool CarregarImagemMemoria(const platform::file::Folder& pasta, Bitmap& imagem)
{
    platform::file::OpenedFile aberto = platform::file::OpenRegularFile(pasta, ArquivoImagemMemoria, O_RDONLY);
    if (!aberto.Ok())
        return false;
    platform::file::FileStream arquivo(std::move(aberto.fd));
    return imagem.Read(arquivo);
}

// Scaled down to the paper only when wider than it.
[[nodiscard]] int OpcoesLargura(const Bitmap& imagem, int larguraImpressao)
{
    return larguraImpressao >= 0 && imagem.Width() > static_cast<unsigned>(larguraImpressao)
               ? Opcao::kScaleToPrintableWidth
               : 0;
}

}  // namespace

ResultadoInterno ContextoBiblioteca::ImprimirArquivoImagem(const char* caminho, EntradaLog& registro)
{
    if (caminho == nullptr)
        return RecusarParametroServico(registro, ResultadoInterno::ParametroNulo, 1, MensagemPonteiroNulo());
    if (*caminho == '\0')
        return RecusarParametroServico(registro, ResultadoInterno::ParametroVazio, 1, MensagemCampoVazio());
    Bitmap imagem;
    if (!imagem.Load(caminho))
        return ResultadoInterno::FalhaAberturaArquivo;
    Palvo::Printer::Driver& impressora = *ImpressoraAtual();
    const int opcoes = Opcao::kThresholdOnlyBlackAndWhite | Opcao::kThreshold |
                       OpcoesLargura(imagem, impressora.GetPrintableWidth());
    impressora.PrintRaster(0, impressora.ImageToRaster(std::move(imagem), opcoes, Brilho), -1);
    larguraPendente = 0;
    return ResultadoInterno::Sucesso;
}

CodigoExportacao ContextoBiblioteca::CarregarBMPMemoria(const char* caminho, int modo, EntradaLog& registro)
{
    Bitmap imagem;
    if (!imagem.Load(caminho)) {
        registro.DefinirFalha("Falha de abertura do arquivo!");
        return Retornar(registro, Retorno::FalhaAberturaArquivo);
    }
    // The file's bytes are taken now, before anything can replace them: the
    // path may name the memory file itself.
    const platform::file::WholeFile copia =
        platform::file::ReadWholeFile(caminho, std::numeric_limits<std::size_t>::max());

    Palvo::Printer::Driver& impressora = *ImpressoraAtual();
    const int opcoes = ((modo | 0x30) == '0' ? Opcao::kThreshold : Opcao::kThresholdOnlyBlackAndWhite) |
                       OpcoesLargura(imagem, impressora.GetPrintableWidth());
    rasterGuardado = impressora.ImageToRaster(std::move(imagem), opcoes, Brilho);
    if (VerificarEstadoImpressora(registro))
        return Retornar(registro, Retorno::Falso);
    // Written beside and renamed over the old copy, so that a failure
    // leaves the previous image whole; never through a link at its name,
    // nor into a file with other names, either of which could make the
    // image overwrite any file the host's user may write. A copy that could not be made would have a later session print
    // the previous image: the call says so, and the raster stays kept for
    // this one.
    const platform::file::ReplaceResult gravado =
        copia.Ok() ? platform::file::ReplaceFile(pastaSessao, ArquivoImagemMemoria, copia.text,
                                                 platform::file::Links::Refuse)
                   : platform::file::ReplaceResult{};
    if (Misc::RecusadoPorLigacao(gravado.how)) {
        const std::string mensagem = Misc::MensagemLigacaoRecusada(ArquivoImagemMemoria, gravado.how);
        Misc::EscreverErroPadrao(mensagem);
        registrador.Forcar();
        registro.DefinirFalha(mensagem);
        return Retornar(registro, Retorno::Falso);
    }
    if (!gravado.Written()) {
        registro.DefinirFalha(MensagemCopiaNaoGravada);
        return Retornar(registro, Retorno::Falso);
    }
    return Retornar(registro, Retorno::Verdadeiro);
}

CodigoExportacao ContextoBiblioteca::ImprimirBMPMemoria(EntradaLog& registro)
{
    if (rasterGuardado.width == 0) {
        Bitmap imagem;
        if (CarregarImagemMemoria(pastaSessao, imagem)) {
            const int larguraImpressao = ImpressoraAtual()->GetPrintableWidth();
            const int opcoes = Opcao::kThresholdOnlyBlackAndWhite | Opcao::kThreshold |
                               OpcoesLargura(imagem, larguraImpressao);
            rasterGuardado = ImpressoraAtual()->ImageToRaster(std::move(imagem), opcoes, Brilho);
        }
    }
    if (rasterGuardado.width == 0) {
        registro.DefinirFalha("Nenhuma imagem foi previamente carregada.");
        return Retornar(registro, Retorno::Falso);
    }
    if (VerificarEstadoImpressora(registro))
        return Retornar(registro, Retorno::Falso);
    ImpressoraAtual()->PrintRaster(0, rasterGuardado, -1);
    return Retornar(registro, Retorno::Verdadeiro);
}

}  // namespace PALVO_KORAX
