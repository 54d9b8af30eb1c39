// The header of a printout: the logo beside or above the emitter block, the
// logo beside text without page mode, and the emitter, address and
// consumer blocks.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "korax/base/Texto.hpp"
#include "korax/documents/format/DadoFormatado.hpp"
#include "korax/documents/layout/ImpressaoDocumento.hpp"
#include "korax/documents/leitura/Conversoes.hpp"
#include "korax/documents/model/ConteudoNaoImpresso.hpp"
#include "korax/printer/Driver.hpp"
#include "korax/printer/image/Bitmap.hpp"

namespace Palvo::DocumentoFiscal {

namespace {

// The logo beside text is sent in bands of 24 rows, as 24-dot columns.
constexpr unsigned kLinhasFaixa = 24;
constexpr int kModoImagem24Pontos = 7;
// Widest band the bit-image command takes; a wider logo is cut to it.
constexpr unsigned kLarguraMaximaFaixa = 1024;
constexpr int kFonteFaixa = 4;
constexpr int kOpcoesLogotipo = Printer::RasterOption::kThresholdOnlyBlackAndWhite |
                                Printer::RasterOption::kThreshold;

}  // namespace

// Returns an empty raster when there is no width, the file does not load or the logo would be
// under 2 mm wide. Beside the text the room is the usable width less the text columns and one
// character of gap: 576 dots, 12-dot characters and 30 columns leave 576 - 31*12 = 204 dots.
Printer::RasterImage ImpressaoDocumento::CarregarLogotipo(const ParametrosImpressao& parametros) {
    int a = LarguraUtil();
    if (parametros.centralizarLogotipo != 1)
        a -= (parametros.cabecalho.colunasTexto + 1) * LarguraCaractere();
    Bitmap imagem;
    // Short-circuit: with no room the file is not even loaded.
    if (a <= 0 || !imagem.Load(parametros.cabecalho.arquivoLogotipo.c_str())) return {};
    const unsigned disponivel = static_cast<unsigned>(a);
    unsigned w = imagem.Width();
    const int tamanho = parametros.cabecalho.tamanhoLogotipo;
    // A size from 10 to 100 is a percentage of the room, so 50 of 204 dots gives 102; any other
    // value keeps the image's own width, still capped to the room.
    if (tamanho >= 10 && tamanho <= 100) w = disponivel * static_cast<unsigned>(tamanho) / 100u;
    w = std::min(w, disponivel);
    // At 203 dpi this is 203*2/25.4 = 15.98, truncated to 15 dots; at very low resolutions it can
    // reach 0, which is why width 0 is also refused.
    const unsigned doisMm = static_cast<unsigned>(Impressora().verticalResolution * 2 / 25.4);
    if (w < doisMm || w == 0) return {};
    imagem.ScaleToWidth(w);
    return Impressora().ImageToRaster(imagem, kOpcoesLogotipo,
                                      static_cast<int>(parametros.cabecalho.limiarBrilho));
}

namespace {

// Control bytes are stripped from the file name before it goes into the message.
[[noreturn]] void LogotipoNaoImpresso(const ParametrosImpressao& parametros) {
    throw ConteudoNaoImpresso("O logotipo " + Leitura::SemBytesControle(parametros.cabecalho.arquivoLogotipo) +
                              " n\xE3o p\xF4" "de ser lido ou n\xE3o cabe no papel.\n");
}

}  // namespace

// With no logo file named, returns what the load gave and never throws. Otherwise a logo beside
// the text that fails is tried once above the block, and only when that also fails is
// ConteudoNaoImpresso thrown.
ImpressaoDocumento::Logotipo ImpressaoDocumento::LogotipoDoCabecalho(const ParametrosImpressao& parametros) {
    Logotipo l{CarregarLogotipo(parametros), parametros.centralizarLogotipo == 1};
    if (parametros.cabecalho.arquivoLogotipo.empty() || !l.imagem.IsEmpty()) return l;
    // No room beside the issuer's text (its columns take the line, or
    // leave less than 2 mm): the logo goes above it.
    if (!l.centralizado) {
        ParametrosImpressao acima = parametros;
        acima.centralizarLogotipo = 1;
        l = {CarregarLogotipo(acima), true};
        if (!l.imagem.IsEmpty()) return l;
    }
    LogotipoNaoImpresso(parametros);
}

// Only the above placement is tried: its room is the whole usable width, never less than the room
// beside the text, so it fails only when both placements would.
void ImpressaoDocumento::VerificarLogotipo(const ParametrosImpressao& parametros) {
    if (parametros.cabecalho.arquivoLogotipo.empty()) return;
    // Above the block the logo has the whole line, whatever the font.
    ParametrosImpressao acima = parametros;
    acima.centralizarLogotipo = 1;
    if (CarregarLogotipo(acima).IsEmpty()) LogotipoNaoImpresso(parametros);
}

// A logo beside the text goes through page mode when modeloPadrao is 1 and through 24-row bands
// otherwise. A centred logo prints above the issuer block, followed by half a line.
void ImpressaoDocumento::ImprimirCabecalho(const Emitente& emitente,
                                           const ParametrosImpressao& parametros) {
    Printer::Driver& p = Impressora();
    const Logotipo logotipo = LogotipoDoCabecalho(parametros);
    const Printer::RasterImage& r = logotipo.imagem;
    if (!r.IsEmpty() && !logotipo.centralizado) {
        if (modeloPadrao == 1) {
            p.SelectPageMode();
            IniciarColunaInteira();
            p.PrintRaster(0, r, 0);
            p.SetPagePosition(0, 0);
            // A logo beside the text exists only when the usable width exceeds (columns + 1)
            // character widths, so x is then at least one character width and the region opens.
            const int t = LarguraCaractere() * parametros.cabecalho.colunasTexto;
            // At 203 dpi one millimetre is 203/25.4 = 7.99, truncated to 7 dots, added to the logo
            // height as the text region's limit.
            const unsigned umMm = static_cast<unsigned>(p.verticalResolution / 25.4);
            const int x = LarguraUtil() - t;
            if (x >= 0)
                AbrirRegiaoColuna(static_cast<unsigned>(x), 0, static_cast<unsigned>(t),
                                  umMm + r.height, {});
            p.SetJustification(parametros.centralizarTexto);
            ImprimirEmitente(emitente);
            // The page is printed only after both the raster and the text are laid out; the
            // full-width column then replaces the narrow text region.
            p.PrintPageData();
            IniciarColunaInteira();
            p.SetJustification(0);
        } else {
            ImprimirImagemComTexto(
                r,
                [&] {
                    Impressora().SetJustification(parametros.centralizarTexto);
                    ImprimirEmitente(emitente);
                    Impressora().SetJustification(0);
                },
                1);
        }
        return;
    }
    if (!r.IsEmpty()) {
        p.PrintRaster(0, r, 1);
        AvancarMeiaLinha();
    }
    p.SetJustification(parametros.centralizarTexto);
    ImprimirEmitente(emitente);
    p.SetJustification(0);
}

void ImpressaoDocumento::ImprimirImagemComTexto(const Printer::RasterImage& imagem,
                                                const Acao& conteudo, int flags) {
    Printer::Driver& p = Impressora();
    // Reserves the image width plus 12 to 23 dots, rounded to a multiple of 12: width 100 gives
    // 123/12*12 = 120, width 96 gives 108.
    const unsigned k = (imagem.width + 23u) / 12u * 12u;
    p.SetJustification(0);
    FinalizarLinhaPendente();
    // A 24-dot line spacing makes each text line advance exactly one band.
    p.SetLineSpacing(kLinhasFaixa);
    const int largura = LarguraUtil() - static_cast<int>(k);
    // The text region excludes the reserved width; with flag bit 0 its height is also capped at
    // the image height.
    AbrirRegiaoColuna(0, 0, largura > 0 ? static_cast<unsigned>(largura) : 0u,
                      (flags & 0x01) != 0 ? imagem.height : 0u, {});
    unsigned linha = 0;
    // The line-end hook borrows the counter; it is emptied however the
    // content ends.
    struct Desligar {
        Acao& acao;
        ~Desligar() { acao = nullptr; }
    } desligar{aoFinalizarLinha};
    aoFinalizarLinha = [this, &linha, &imagem, flags, k] {
        ImprimirFaixaLogotipo(linha, imagem, flags, k);
    };
    // The first band prints before any text, so the first text line sits beside it.
    aoFinalizarLinha();
    if (conteudo) conteudo();
    while (linha < imagem.height) FinalizarLinha();
    FinalizarLinhaPendente();
    IniciarColunaInteira();
}

void ImpressaoDocumento::ImprimirFaixaLogotipo(unsigned& linha, const Printer::RasterImage& imagem,
                                               int flags, unsigned reservado) {
    // With flag bit 0 set, line ends past the image do nothing; with it clear they keep moving the
    // margin to the reserved width.
    if (linha >= imagem.height && (flags & 0x01) != 0) return;
    Printer::Driver& p = Impressora();
    const int fonteAnterior = p.GetCurrentFont();
    p.SelectFont(kFonteFaixa);
    // Each column takes 3 bytes, MSB first: row j = 10 sets bit 0x80 >> 2 = 0x20 of byte 1.
    // Columns past 1024 are dropped.
    if (linha < imagem.height) {
        const unsigned colunas = std::min(imagem.width, kLarguraMaximaFaixa);
        std::vector<std::uint8_t> faixa(static_cast<std::size_t>(colunas) * 3u, 0);
        for (unsigned j = 0; j < kLinhasFaixa && linha + j < imagem.height; ++j)
            for (unsigned x = 0; x < colunas; ++x)
                if (imagem.Dot(x, linha + j))
                    faixa[x * 3u + j / 8u] |= static_cast<std::uint8_t>(0x80u >> (j % 8u));
        // The band starts at the paper's left edge, whatever margin the last band left.
        p.SetAbsolutePosition(0);
        p.SetJustification(0);
        p.PrintBitImage(kModoImagem24Pontos, static_cast<int>(colunas), faixa.data());
    }
    // The text that follows starts after the reserved width, in the font that was active before.
    p.SetAbsolutePosition(static_cast<int>(reservado));
    p.SelectFont(fonteAnterior);
    p.SetLeftMargin(static_cast<int>(reservado));
    // The counter advances even on calls that print no band.
    linha += kLinhasFaixa;
}

// Prints the issuer's name and address, then the tax numbers.
void ImpressaoDocumento::ImprimirEmitente(const Emitente& emitente) {
    Impressora().SelectFont(fonte);
    ImprimirCampo(emitente.xNome, Campo::kFinalizar, {}, {});
    // The trade name is skipped only when it matches the name exactly.
    if (emitente.xFant != emitente.xNome) ImprimirCampo(emitente.xFant, Campo::kFinalizar, {}, {});
    ImprimirEndereco(emitente.enderEmit);
    AvancarMeiaLinha();
    // The region-end check is held back until all three tax fields are out, then done once.
    regiaoSuspensa = true;
    ImprimirCampoFormatado(CNPJ(emitente.CNPJ), Campo::kOmitirVazio, " ", "CNPJ: ");
    // Uncentred, I.E. goes to the right edge when the line already holds CNPJ. The cursor then
    // sits at the line's end, so I.M. does not fit and starts a new line.
    const int f = centralizarTexto != 0 ? Campo::kOmitirVazio
                                        : Campo::kOmitirVazio | Campo::kDireitaSePendente;
    // The state registration takes the municipal one's grouping.
    ImprimirCampoFormatado(IM(emitente.IE), f, " ", "I.E.: ");
    ImprimirCampoFormatado(IM(emitente.IM), f, " ", "I.M.: ");
    regiaoSuspensa = false;
    VerificarFimRegiao();
}

void ImpressaoDocumento::ImprimirEndereco(const Endereco& endereco) {
    // With no street, nothing of the address is printed, whatever the other fields hold.
    if (endereco.xLgr.empty()) return;
    regiaoSuspensa = true;
    ImprimirCampo(endereco.xLgr, Campo::kOmitirVazio, " - ", {});
    ImprimirCampo(endereco.nro, Campo::kOmitirVazio, ", ", {});
    // A complement that trims to "-" counts as absent.
    if (Misc::Aparar(endereco.xCpl) != "-")
        ImprimirCampo(endereco.xCpl, Campo::kOmitirVazio, " - ", {});
    regiaoSuspensa = false;
    VerificarFimRegiao();
    regiaoSuspensa = true;
    ImprimirCampo(endereco.xBairro, Campo::kOmitirVazio, " - ", {});
    // A field that does not fit puts its value on a new line, but only if the value fits a whole
    // line.
    const int f = Campo::kOmitirVazio | Campo::kValorNovaLinhaSeCabe;
    if (!endereco.UF.empty())
        ImprimirCampo(endereco.xMun + "-" + endereco.UF, f, ", ", {});
    else
        ImprimirCampo(endereco.xMun, f, "-", {});
    ImprimirCampoFormatado(CEP(endereco.CEP), Campo::kOmitirVazio | Campo::kFinalizar, ", ",
                           "CEP: ");
    regiaoSuspensa = false;
    VerificarFimRegiao();
}

void ImpressaoDocumento::ImprimirConsumidor(const Destinatario& consumidor) {
    // CPF wins over CNPJ, and both over the foreign id. With none of them the name is not printed,
    // but the address still is.
    if (consumidor.CPF.empty() && consumidor.CNPJ.empty() && consumidor.idEstrangeiro.empty()) {
        // "CONSUMIDOR NÃO IDENTIFICADO"
        ImprimirCampoTexto("CONSUMIDOR N\xC3" "O IDENTIFICADO", Campo::kFinalizar, {}, {});
    } else {
        if (consumidor.CPF.empty() && consumidor.CNPJ.empty())
            ImprimirCampo(consumidor.idEstrangeiro, Campo::kValorNovaLinha, {}, "CONSUMIDOR-ID ESTRANGEIRO: ");
        else if (consumidor.CPF.empty())
            ImprimirCampoFormatado(CNPJ(consumidor.CNPJ), Campo::kValorNovaLinha, {},
                                   "CONSUMIDOR-CNPJ: ");
        else
            ImprimirCampoFormatado(CPF(consumidor.CPF), Campo::kValorNovaLinha, {},
                                   "CONSUMIDOR-CPF: ");
        ImprimirCampo(consumidor.xNome, Campo::kOmitirVazio, " - ", {});
    }
    ImprimirEndereco(consumidor.endereco);
    // The block always ends its line and leaves a blank line after it.
    FinalizarLinhaPendente();
    AvancarLinhaVazia();
}

}  // namespace Palvo::DocumentoFiscal
