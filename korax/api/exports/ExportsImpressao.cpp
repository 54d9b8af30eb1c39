// Printing: text, text files, images, the kept raster, the QR code with
// text beside it.
#include <cstring>

#include "korax/api/exports/Exportacao.hpp"

using namespace PALVO_KORAX;

namespace {

// The QR code with text beside it whose data fits no QR code, or that is
// wider than the paper.
constexpr const char* MensagemQRCodeNaoGerado = "Não foi possível gerar o QR Code.";
constexpr const char* MensagemQRCodeMaisLargo = "O QR Code é mais largo que o papel.";

// Record limits of cut texts.
constexpr int LimiteTexto = 22;
// Used for both texts of the QR export.
constexpr int LimiteQRCode = 20;

// Same trace as the status queries: 0, 1, '0' and '1' all reach '0' or '1' once bits 0x30 are
// forced on.
[[nodiscard]] bool ZeroOuUm(int valor)
{
    const int digito = valor | 0x30;
    return digito == '0' || digito == '1';
}

// Image printing, or PDF printing when `pdf` and the path holds ".pdf"
// (exact case, anywhere in the path).
[[nodiscard]] int ImprimirArquivoGrafico(const char* nome, const char* caminho, bool pdf)
{
    // The status is checked before printing; any problem it reports answers FALSE without
    // printing.
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada(nome, 1).ParametroTexto(caminho);
        if (caminho == nullptr)
            return RecusarParametro(registro, 1, MensagemPonteiroNulo());
        if (Contexto.VerificarEstadoImpressora(registro))
            return Retornar(registro, Retorno::Falso);
        // strstr is case-sensitive: "a.PDF" goes to image printing, while "a.pdf.png" goes to PDF
        // printing.
        const ResultadoInterno resultado = pdf && std::strstr(caminho, ".pdf") != nullptr
                                               ? Contexto.ImprimirPDF(caminho, registro)
                                               : Contexto.ImprimirArquivoImagem(caminho, registro);
        return CodigoRetornoInterno(resultado, registro);
    });
}

}  // namespace

// The file is read first, so an unreadable file answers with the read's code before the printer
// status is asked.
KORAX_EXPORTA int VX693_iImprimirArquivo(const char* caminho)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_iImprimirArquivo", 1).ParametroTexto(caminho);
        if (caminho == nullptr)
            return RecusarParametro(registro, 1, MensagemPonteiroNulo(), Retorno::Falso);
        std::string conteudo;
        const CodigoExportacao lido = Contexto.ImprimirArquivoTexto(caminho, registro, conteudo);
        // Any code other than TRUE from the read is handed back unchanged.
        if (!(lido == Retorno::Verdadeiro))
            return lido;
        // The content is dumped before the status check, so it is logged even when printing is
        // refused.
        registro.DespejoHex("Texto recebido:", conteudo.data(), static_cast<unsigned>(conteudo.size()));
        if (Contexto.VerificarEstadoImpressora(registro))
            return Retornar(registro, Retorno::Falso);
        Contexto.InterpretarMarcacao(conteudo.c_str(), conteudo.size());
        return Retornar(registro, Retorno::Verdadeiro);
    });
}

KORAX_EXPORTA int VX693_iImprimirBMP(const char* caminho)
{
    // Passes true, so a BMP path containing ".pdf" is printed as a PDF.
    return ImprimirArquivoGrafico("VX693_iImprimirBMP", caminho, true);
}

KORAX_EXPORTA int VX693_iImprimirImagem(const char* caminho)
{
    return ImprimirArquivoGrafico("VX693_iImprimirImagem", caminho, false);
}

KORAX_EXPORTA int VX693_iImprimirTexto(const char* texto, int tamanho)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_iImprimirTexto", 2)
            .ParametroValor(TextoEntreAspasLimitado(texto, LimiteTexto))
            .ParametroInteiro(tamanho);
        if (texto == nullptr)
            return RecusarParametro(registro, 1, MensagemPonteiroNulo(), Retorno::Falso);
        if (Contexto.VerificarEstadoImpressora(registro))
            return Retornar(registro, Retorno::Falso);
        // 0 or a negative length: the whole text; never past its zero byte.
        const std::size_t comprimento =
            tamanho > 0 ? strnlen(texto, static_cast<std::size_t>(tamanho)) : std::strlen(texto);
        // The text is interpreted before it is dumped, the reverse of iImprimirArquivo.
        Contexto.InterpretarMarcacao(texto, comprimento);
        registro.DespejoHex("Texto recebido: ", texto, static_cast<unsigned>(comprimento));
        return Retornar(registro, Retorno::Verdadeiro);
    });
}

// An empty path is refused apart from null. The service's code is returned as is, with no printer
// status check.
KORAX_EXPORTA int VX693_iCarregarBMPMemoria(const char* caminho, int modo)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_iCarregarBMPMemoria", 2).ParametroTexto(caminho).ParametroInteiro(modo);
        if (caminho == nullptr)
            return RecusarParametro(registro, 1, MensagemPonteiroNulo());
        if (*caminho == '\0')
            return RecusarParametro(registro, 1, MensagemCampoVazio());
        if (!ZeroOuUm(modo))
            return RecusarParametro(registro, 2, MensagemForaDaFaixa(modo, 0, 1));
        return Contexto.CarregarBMPMemoria(caminho, modo, registro);
    });
}

KORAX_EXPORTA int VX693_iImprimirBMPMemoria(void)
{
    return Exportar([](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_iImprimirBMPMemoria", 0);
        // Prints the raster kept by VX693_iCarregarBMPMemoria, with no status check here.
        return Contexto.ImprimirBMPMemoria(registro);
    });
}

KORAX_EXPORTA int VX693_iImprimeQRCode_TextoDireita(const char* dadosQR, const char* texto)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        registro.IniciarChamada("VX693_iImprimeQRCode_TextoDireita", 2)
            .ParametroValor(TextoEntreAspasLimitado(dadosQR, LimiteQRCode))
            .ParametroValor(TextoEntreAspasLimitado(texto, LimiteQRCode));
        if (dadosQR == nullptr)
            return RecusarParametro(registro, 1, MensagemPonteiroNulo());
        if (texto == nullptr)
            return RecusarParametro(registro, 2, MensagemPonteiroNulo());
        if (Contexto.VerificarEstadoImpressora(registro))
            return Retornar(registro, Retorno::Falso);
        // Both dumps follow the printing. Only the two QR results get their own failure message
        // before CodigoRetornoInterno maps the result.
        const ResultadoInterno resultado = Contexto.ImprimirQRCodeTextoDireita(dadosQR, texto);
        // Dumps the whole data, while the call record keeps at most LimiteQRCode characters.
        registro.DespejoHex("Dados do QR-Code:", dadosQR, static_cast<unsigned>(std::strlen(dadosQR)));
        registro.DespejoHex("Texto recebido:", texto, static_cast<unsigned>(std::strlen(texto)));
        if (resultado == ResultadoInterno::QRCodeNaoGerado)
            registro.DefinirFalha(MensagemQRCodeNaoGerado);
        else if (resultado == ResultadoInterno::QRCodeMaisLargoQueOPapel)
            registro.DefinirFalha(MensagemQRCodeMaisLargo);
        return CodigoRetornoInterno(resultado, registro);
    });
}
