#pragma once
// What the print-service tests share: a library context in a private
// current folder with a recording printer as its current printer, the
// recorded calls as short texts, BMP files written by hand, and the
// independent bar-code reader.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "korax/base/ExecutarComando.hpp"
#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/printer/image/RasterImage.hpp"
#include "tests/support/picture/PictureBmp.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace teste {

// A recorded call as Name(args;"bytes"), control and high bytes escaped.
inline std::string Descrever(const test_support::RecordingDriver::Call& chamada)
{
    std::ostringstream texto;
    texto << chamada.name << '(';
    const char* separador = "";
    for (long long arg : chamada.args) {
        texto << separador << arg;
        separador = ",";
    }
    if (!chamada.bytes.empty() || chamada.name == "PrintText") {
        texto << separador << '"';
        for (unsigned char c : chamada.bytes) {
            if (c == '\t')
                texto << "\\t";
            else if (c == '\n')
                texto << "\\n";
            else if (c < 0x20 || c >= 0x7F) {
                static const char hexa[] = "0123456789ABCDEF";
                texto << "\\x" << hexa[c >> 4] << hexa[c & 15];
            } else
                texto << c;
        }
        texto << '"';
    }
    texto << ')';
    return texto.str();
}

// The calls made by the code under test (depth 0), without the queries, in
// order, separated by one blank.
inline std::string Chamadas(const test_support::RecordingDriver& impressora)
{
    std::string todas;
    for (const auto& chamada : impressora.TopLevel()) {
        if (chamada.name.rfind("Get", 0) == 0)
            continue;
        if (!todas.empty())
            todas += ' ';
        todas += Descrever(chamada);
    }
    return todas;
}

// A context whose current folder is a new temporary folder (so no settings
// file: every setting at its default), printing on a recording printer that
// is ready to print.
class ServicosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string modelo = (std::filesystem::temp_directory_path() / "korax-servicos-XXXXXX").string();
        ASSERT_NE(::mkdtemp(modelo.data()), nullptr);
        pasta = modelo;
        anterior = std::filesystem::current_path();
        std::filesystem::current_path(pasta);
        NovoContexto();
    }
    void TearDown() override
    {
        contexto->impressoraAtual = nullptr;
        contexto.reset();
        std::filesystem::current_path(anterior);
        std::error_code erro;
        std::filesystem::remove_all(pasta, erro);
    }
    // A new session in the same folder, on a new recording printer.
    void NovoContexto(const test_support::RecordingMetrics& metricas = {})
    {
        if (contexto)
            contexto->impressoraAtual = nullptr;
        contexto.reset();
        impressora = std::make_unique<test_support::RecordingDriver>(metricas);
        impressora->SetStatusReply(Palvo::Printer::Status{0, 0});
        contexto = std::make_unique<PALVO_KORAX::ContextoBiblioteca>("");
        contexto->impressoraAtual = impressora.get();
    }
    std::string Chamadas() const { return teste::Chamadas(*impressora); }
    std::string Arquivo(const std::string& nome) const { return (pasta / nome).string(); }

    std::filesystem::path pasta;
    std::filesystem::path anterior;
    std::unique_ptr<test_support::RecordingDriver> impressora;
    std::unique_ptr<PALVO_KORAX::ContextoBiblioteca> contexto;
};

inline std::string Ler(const std::string& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    std::ostringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

inline void Escrever(const std::string& caminho, const std::string& conteudo)
{
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

// A raster of rows (most significant bit leftmost, 1 black), with a white
// border of `margem` dots, as a one-bit BMP file.
inline void EscreverRaster(const std::string& caminho, const std::string& linhas, int largura, int altura,
                           int margem = 16)
{
    const int porLinha = (largura + 7) / 8;
    const auto preto = [&](unsigned x, unsigned y) {
        const auto byte = static_cast<unsigned char>(linhas[static_cast<std::size_t>(y) * porLinha + x / 8]);
        return (byte & (0x80 >> (x % 8))) != 0;
    };
    test_support::WriteFile(caminho, test_support::OneBitBmp(static_cast<unsigned>(largura),
                                                             static_cast<unsigned>(altura), preto,
                                                             {1, static_cast<unsigned>(margem)}));
}

// What the independent reader finds in the image: its text, or "" when it
// finds no symbol of the format.
inline std::string Decodificar(const std::string& caminho, const std::string& formato)
{
    std::string saida;
    if (!Misc::ExecutarComando({"/usr/bin/ZXingReader", "-format", formato, "-bytes", caminho}, saida))
        return "(ZXingReader falhou)";
    return saida;
}

}  // namespace teste
