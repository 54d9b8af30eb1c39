// A one-bit BMP file read a band at a time and scaled to the printed width:
// the dots land where the picture has them whatever its row order, palette
// or width (far wider than one stretch of a row read at a time), read in
// bands or whole alike, and files that are not such a picture are told apart.
#include "korax/printer/image/MonoBitmapFile.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/picture/PictureBmp.hpp"

namespace MonoBitmapFile_test {
namespace {

using Palvo::Printer::MonoBitmapFile;
using Palvo::Printer::RasterImage;

// A file of the bytes, open for reading, removed with its owner.
class ArquivoAberto {
public:
    explicit ArquivoAberto(const std::string& bytes)
    {
        std::string modelo = (std::filesystem::temp_directory_path() / "korax-mono-XXXXXX").string();
        const int fd = ::mkstemp(modelo.data());
        EXPECT_GE(fd, 0);
        ::close(fd);
        caminho = modelo;
        EXPECT_TRUE(test_support::WriteFile(caminho, bytes));
        fd_ = ::open(caminho.c_str(), O_RDONLY);
    }
    ~ArquivoAberto()
    {
        ::close(fd_);
        std::filesystem::remove(caminho);
    }
    ArquivoAberto(const ArquivoAberto&) = delete;
    ArquivoAberto& operator=(const ArquivoAberto&) = delete;
    int Fd() const { return fd_; }

private:
    std::string caminho;
    int fd_ = -1;
};

void PorU32(std::string& bytes, std::size_t onde, std::uint32_t valor)
{
    for (int i = 0; i < 4; ++i)
        bytes[onde + static_cast<std::size_t>(i)] = static_cast<char>(valor >> (8 * i));
}

// A pattern no symmetry hides: a diagonal, a border on the left and top,
// and every third dot of every fifth row.
bool Escuro(unsigned x, unsigned y)
{
    return x == y || x == 0 || y == 0 || (y % 5 == 2 && x % 3 == 1);
}

TEST(MonoBitmapFile, DotsLandWhereThePictureHasThemScaledToTheWidth)
{
    struct Caso {
        const char* nome;
        unsigned largura, altura;  // the picture's
        std::uint32_t impressa;    // the printed width
        test_support::RowOrder ordem;
        bool paletaInvertida;  // entry 0 black: a set bit is white
        bool espelhada;        // a negative width: the rows right to left
    } casos[] = {
        {"the same width", 40, 30, 40, test_support::RowOrder::BottomUp, false, false},
        {"top down", 40, 30, 40, test_support::RowOrder::TopDown, false, false},
        {"the palette inverted", 40, 30, 40, test_support::RowOrder::BottomUp, true, false},
        {"mirrored", 40, 30, 40, test_support::RowOrder::BottomUp, false, true},
        {"halved", 80, 61, 40, test_support::RowOrder::BottomUp, false, false},
        {"enlarged", 17, 9, 576, test_support::RowOrder::BottomUp, false, false},
        {"flatter than one printed row", 1000, 1, 576, test_support::RowOrder::BottomUp, false, false},
        {"one dot wide and tall", 1, 700, 8, test_support::RowOrder::TopDown, false, false},
        // A row of 75,000 bytes, more than one stretch read at a time.
        {"wider than a stretch of a row", 600000, 3, 576, test_support::RowOrder::BottomUp, false, false},
        {"wider than a stretch, mirrored", 600000, 3, 576, test_support::RowOrder::TopDown, false, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        std::string bmp = test_support::OneBitBmp(caso.largura, caso.altura, Escuro, {1, 0, caso.ordem});
        if (caso.paletaInvertida) {
            const std::string branco = bmp.substr(54, 4);
            bmp.replace(54, 4, bmp.substr(58, 4));
            bmp.replace(58, 4, branco);
        }
        if (caso.espelhada)
            PorU32(bmp, 18, static_cast<std::uint32_t>(-static_cast<std::int32_t>(caso.largura)));
        ArquivoAberto arquivo(bmp);
        MonoBitmapFile imagem;
        ASSERT_EQ(imagem.Open(arquivo.Fd()), MonoBitmapFile::Error::kNone);
        EXPECT_EQ(imagem.Width(), caso.largura);
        EXPECT_EQ(imagem.Height(), caso.altura);
        const std::uint64_t linhas = imagem.ScaledHeight(caso.impressa);
        EXPECT_EQ(linhas, std::max<std::uint64_t>(1, std::uint64_t{caso.impressa} * caso.altura / caso.largura));

        RasterImage inteira(caso.impressa, static_cast<std::uint32_t>(linhas));
        ASSERT_TRUE(imagem.ReadScaled(0, inteira));
        unsigned erradas = 0;
        for (std::uint32_t i = 0; i < inteira.height; ++i) {
            for (std::uint32_t k = 0; k < inteira.width; ++k) {
                unsigned x = static_cast<unsigned>(std::uint64_t{k} * caso.largura / caso.impressa);
                if (caso.espelhada)
                    x = caso.largura - 1 - x;
                const auto y = static_cast<unsigned>(std::uint64_t{i} * caso.altura / linhas);
                erradas += inteira.Dot(k, i) != (Escuro(x, y) != caso.paletaInvertida);
            }
        }
        EXPECT_EQ(erradas, 0u);

        // In bands of 7 rows, the last one short: the same dots.
        std::vector<std::uint8_t> emFaixas;
        for (std::uint64_t primeira = 0; primeira < linhas; primeira += 7) {
            RasterImage faixa(caso.impressa, static_cast<std::uint32_t>(std::min<std::uint64_t>(7, linhas - primeira)));
            ASSERT_TRUE(imagem.ReadScaled(primeira, faixa));
            emFaixas.insert(emFaixas.end(), faixa.bits.begin(), faixa.bits.end());
        }
        EXPECT_TRUE(emFaixas == inteira.bits);
    }
}

TEST(MonoBitmapFile, WhatIsNotSuchAPictureIsToldApart)
{
    const std::string bom = test_support::OneBitBmp(20, 10, Escuro);
    const auto com = [&](std::size_t onde, std::uint32_t valor) {
        std::string bytes = bom;
        PorU32(bytes, onde, valor);
        return bytes;
    };
    std::string profundidade = bom;
    profundidade[28] = 24;
    struct Caso {
        const char* nome;
        std::string bytes;
        MonoBitmapFile::Error erro;
    } casos[] = {
        {"empty", "", MonoBitmapFile::Error::kNotBitmap},
        {"not BM", "XY" + bom.substr(2), MonoBitmapFile::Error::kNotBitmap},
        {"headers cut short", bom.substr(0, 30), MonoBitmapFile::Error::kNotBitmap},
        {"a header smaller than the fields", com(14, 12), MonoBitmapFile::Error::kNotBitmap},
        {"24 bits a dot", profundidade, MonoBitmapFile::Error::kNotOneBit},
        {"compressed", com(30, 1), MonoBitmapFile::Error::kNotOneBit},
        {"no width", com(18, 0), MonoBitmapFile::Error::kBadSize},
        {"no height", com(22, 0), MonoBitmapFile::Error::kBadSize},
        {"more rows than the file holds", com(22, 11), MonoBitmapFile::Error::kBadSize},
        {"rows cut short", bom.substr(0, bom.size() - 1), MonoBitmapFile::Error::kBadSize},
        {"rows beyond 4 GiB", com(22, 0x7FFFFFFF), MonoBitmapFile::Error::kBadSize},
        {"whole", bom, MonoBitmapFile::Error::kNone},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ArquivoAberto arquivo(caso.bytes);
        MonoBitmapFile imagem;
        EXPECT_EQ(imagem.Open(arquivo.Fd()), caso.erro);
    }
}

}  // namespace
}  // namespace MonoBitmapFile_test
