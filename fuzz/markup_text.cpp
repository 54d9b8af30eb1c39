// The markup interpreter: the input's first byte chooses the settings the
// interpreter reads (automatic enter, automatic line breaks, the character
// set, a logo for the header tag, and whether the text goes through the
// fiscal printouts' text filter), the second the printer's metrics; the rest
// is the text given to the text-printing exports. The printer is a
// recording driver, new for every input, as the library's current printer.
//
// The library context lives in a temporary folder made the current folder
// at start-up, so that its settings file, its log and every relative path a
// tag names stay inside it; the folder holds one small BMP file ("a.bmp")
// for the image tag and the logo. Refusals of tags go to the standard error
// stream and PDF417 traces to the standard output: both are dropped.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "fuzz/FuzzTarget.hpp"
#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/services/Marcacao.hpp"
#include "tests/support/picture/PictureBmp.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace {

using PALVO_KORAX::ConjuntoCaracteres;

// Bits of the first byte.
constexpr int kEnterAutomatico = 0x01;
constexpr int kQuebraLinha = 0x02;
constexpr int kUtf8 = 0x04;
constexpr int kLogo = 0x08;
constexpr int kFiltro = 0x10;

// Paper and font metrics: the models' own, a narrow paper, and the degenerate
// ones (no width, no font width) that a misconfigured printer reports.
const test_support::RecordingMetrics kMetricas[] = {
    {.resolution = 203, .printableWidth = 576, .fontWidth = 12, .fontHeight = 24},
    {.resolution = 180, .printableWidth = 512, .fontWidth = 9, .fontHeight = 17},
    {.resolution = 203, .printableWidth = 384, .fontWidth = 12, .fontHeight = 24},
    {.resolution = 0, .printableWidth = 0, .fontWidth = 0, .fontHeight = 0},
    {.resolution = 203, .printableWidth = 1, .fontWidth = 1, .fontHeight = 1},
};

std::unique_ptr<PALVO_KORAX::ContextoBiblioteca> contexto;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path pasta = fuzz::TemporaryFolder("kx-fuzz-markup");
    std::filesystem::current_path(pasta);
    // An 8 x 2 one-bit picture: a black row over a white one.
    test_support::WriteFile("a.bmp", test_support::OneBitBmp(8, 2, [](unsigned, unsigned y) { return y == 0; }));
    fuzz::Silence(std::cerr);
    fuzz::Silence(std::cout);
    contexto = std::make_unique<PALVO_KORAX::ContextoBiblioteca>("");
    // The session ends, and the folder is left, before the folder goes.
    std::atexit([] {
        contexto.reset();
        std::filesystem::current_path(std::filesystem::temp_directory_path());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const int opcoes = input.Byte();
    test_support::RecordingDriver impressora(input.Pick(kMetricas));
    const std::string_view texto = input.Rest();

    impressora.SetStatusReply(Palvo::Printer::Status{0, 0});
    PALVO_KORAX::ContextoBiblioteca& c = *contexto;
    // As an export's frame holds it around the interpreter.
    platform::LockGuard sessao(c.mutexApi);
    c.configuracao.enterAutomatico = (opcoes & kEnterAutomatico) != 0;
    c.configuracao.quebraLinhaAutomatica = (opcoes & kQuebraLinha) != 0;
    c.configuracao.conjuntoCaracteres = (opcoes & kUtf8) ? ConjuntoCaracteres::UTF8 : ConjuntoCaracteres::WPC1252;
    c.configuracao.perfilAtivo.arquivoImagemLogomarca = (opcoes & kLogo) ? "a.bmp" : "";
    c.larguraPendente = 0;
    c.deslocamentoTexto = 0;
    c.impressoraAtual = &impressora;

    if (opcoes & kFiltro) {
        // Every literal run lies inside the text.
        const char* inicio = texto.data();
        const char* fim = inicio + texto.size();
        c.InterpretarMarcacao(texto.data(), texto.size(), [&](const char* trecho, unsigned tamanho) {
            fuzz::Require(trecho >= inicio && trecho + tamanho <= fim, "a literal run lies inside the text");
        });
    } else {
        c.InterpretarMarcacao(texto.data(), texto.size());
    }
    c.impressoraAtual = nullptr;
    return 0;
}
