// The BMP reader: the input is a BMP file, read from a stream as the image
// services read it. A file it accepts has exactly width x height pixels and
// is converted to a printer raster the ways the library converts images,
// scaled down to the paper only when wider than it: threshold when black
// and white (image files), threshold always (an image kept in memory), and
// dithering by columns, inverted (logos, stored images).
#include <sstream>
#include <string>

#include "fuzz/FuzzTarget.hpp"
#include "fuzz/NullPortPrinter.hpp"
#include "korax/printer/image/Bitmap.hpp"

namespace {

namespace Opcao = Palvo::Printer::RasterOption;

struct Conversao {
    int opcoes;
    int brilho;
};

constexpr Conversao kConversoes[] = {
    {Opcao::kThresholdOnlyBlackAndWhite | Opcao::kThreshold, 128},
    {Opcao::kThreshold, 128},
    {Opcao::kColumnOrder | Opcao::kInvert, 7},
};

std::size_t RoundUpTo8(std::size_t v) { return (v + 7) / 8 * 8; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream arquivo(std::string(reinterpret_cast<const char*>(data), size));
    Bitmap imagem;
    if (!imagem.Read(arquivo)) {
        fuzz::Require(imagem.PixelCount() == 0, "a refused image holds no pixels");
        return 0;
    }
    fuzz::Require(imagem.PixelCount() == std::size_t{imagem.Width()} * imagem.Height(),
                  "an image holds width x height pixels");

    static const fuzz::NullPortPrinter impressora;
    const unsigned largura = static_cast<unsigned>(impressora.GetPrintableWidth());
    const int escala = imagem.Width() > largura ? Opcao::kScaleToPrintableWidth : 0;
    for (const Conversao& c : kConversoes) {
        const Palvo::Printer::RasterImage raster = impressora.ImageToRaster(imagem, c.opcoes | escala, c.brilho);
        fuzz::Require(raster.width <= largura, "a raster is no wider than the paper");
        fuzz::Require(raster.bits.size() == RoundUpTo8(raster.width) * RoundUpTo8(raster.height) / 8,
                      "a raster holds its padded rows");
    }
    return 0;
}
