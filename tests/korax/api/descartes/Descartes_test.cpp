// Every place of korax's print paths that may leave content off the paper,
// one row each, run as the exports run: inside the call frame, on the
// library context, with the VX693's virtual printer sending to the fake
// printer on loopback TCP. Each row either fails the call (0 "FALSE" and a
// level-3 record that says what was not printed) or shows the content whole
// on the paper the printer received. A place that drops without a row here
// fails the last check.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "korax/api/FrameExportacao.hpp"
#include "korax/base/Descarte.hpp"
#include "korax/base/ExecutarComando.hpp"
#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/documents/layout/ImpressaoDocumento.hpp"
#include "korax/printer/barcode/StandardBarCodePrinter.hpp"
#include "korax/printer/engine/TickThread.hpp"
#include "korax/printer/escpos/EscPOS.hpp"
#include "korax/printer/image/Bitmap.hpp"
#include "korax/printer/pdf417/Pdf417Raster.hpp"
#include "korax/printer/virtual/VirtualPrinter.hpp"
#include "korax/services/CodigosRetorno.hpp"
#include "tests/korax/printer/raster/RasterStream.hpp"
#include "tests/support/clock/ManualClock.hpp"
#include "tests/support/picture/PictureBmp.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"
#include "tests/support/scripted_port/ScriptedPort.hpp"
#include "tools/fake_printer/FakePrinter.hpp"

namespace Descartes_test {
namespace {

namespace fs = std::filesystem;

// A clock that a sleep moves on at once.
test_support::ManualClock relogioTeste;
using Misc::Descarte;
using namespace PALVO_KORAX;
using Palvo::Printer::VirtualPrinter;
using Palvo::Printer::VX693;

constexpr char ESC = 0x1B, GS = 0x1D, FS = 0x1C;

std::string Repetir(const std::string& parte, int vezes)
{
    std::string todo;
    for (int i = 0; i < vezes; ++i)
        todo += parte;
    return todo;
}

// A 16-bit value as Esc/POS sends it, low byte first.
std::string Palavra(unsigned valor)
{
    return {static_cast<char>(valor & 0xFF), static_cast<char>(valor >> 8)};
}

// GS v 0 of `bytes` bytes a row and `linhas` rows, every dot black.
std::string Raster(unsigned bytes, unsigned linhas)
{
    return std::string{GS, 'v', '0', 0} + Palavra(bytes) + Palavra(linhas) +
           std::string(std::size_t{bytes} * linhas, '\xFF');
}

// A printer of the Esc/POS command set on a port that takes nothing: every
// byte it sends fails.
Palvo::Printer::ModelFigures FigurasPequenas()
{
    Palvo::Printer::ModelFigures s;
    s.resolution = s.horizontalResolution = s.verticalResolution = 180;
    s.dotsPerLine = 512;
    s.fonts[0] = {"A", 12, 24, 20};
    return s;
}

struct ImpressoraSemLinha final : EscPOSPrinter::EscPOS {
    explicit ImpressoraSemLinha(UART::Base* porta)
        : EscPOS(FigurasPequenas(), Palvo::Printer::Properties{"maker", "Esc/POS", "1.0", porta, 4, 4})
    {
        statusTimeout = 50;
        identificationTimeout = 50;
    }
    const char* GetModelName() const override { return "SEM LINHA"; }
};

// A recording printer that runs `aoImprimir` before the first raster it is
// given: the moment a print is under way.
struct ImpressoraGravadora final : test_support::RecordingDriver {
    using RecordingDriver::RecordingDriver;
    void PrintRaster(int mode, const Palvo::Printer::RasterImage& image, int align) override
    {
        if (aoImprimir) {
            auto acao = std::move(aoImprimir);
            aoImprimir = nullptr;
            acao();
        }
        RecordingDriver::PrintRaster(mode, image, align);
    }
    std::function<void()> aoImprimir;
};

// A printout of the fiscal documents' layout without sections of its own:
// its column and its text, as the printouts set them.
class Documento : public Palvo::DocumentoFiscal::ImpressaoDocumento {
public:
    using ImpressaoDocumento::ImpressaoDocumento;
    void Imprimir() override {}
    using ImpressaoDocumento::AbrirRegiaoColuna;
};

// What a row runs on: a library context of its own in a folder of its own
// (no settings file), its current printer a VX693 on the fake printer.
struct Bancada {
    Bancada()
    {
        std::string modelo = (fs::temp_directory_path() / "korax-descartes-XXXXXX").string();
        if (::mkdtemp(modelo.data()) == nullptr)
            throw std::runtime_error("mkdtemp");
        pasta = modelo;
        anterior = fs::current_path();
        fs::current_path(pasta);
        fake = fake_printer::FakePrinter::OnLoopback(fake_printer::Replies::VX693());
        impressora = std::make_unique<VirtualPrinter<VX693>>(
            &thread, Palvo::Printer::EnderecoRede{"127.0.0.1", std::to_string(fake->Port())});
        contexto = std::make_unique<ContextoBiblioteca>("");
        contexto->registrador.DefinirNivel(NivelLog::Depurar);
        contexto->impressoraAtual = impressora.get();
    }
    ~Bancada()
    {
        contexto->impressoraAtual = nullptr;
        contexto.reset();
        impressora.reset();
        thread.Stop();
        fake.reset();
        fs::current_path(anterior);
        std::error_code erro;
        fs::remove_all(pasta, erro);
    }
    std::string Arquivo(const std::string& nome) const { return (pasta / nome).string(); }
    // The markup text as VX693_iImprimirTexto prints it.
    void Texto(const std::string& texto) { contexto->InterpretarMarcacao(texto.data(), texto.size()); }
    // Bytes as a stream of commands reaches the printer.
    void Bytes(const std::string& bytes)
    {
        ASSERT_TRUE(impressora->WriteRaw(bytes.data(), static_cast<int>(bytes.size())));
    }
    // A printer, connected and ready, that stops reading with a print of
    // 2,400 rows sent to it.
    void ImpressoraParadaNoMeio()
    {
        Palvo::Printer::Status estado;
        ASSERT_TRUE(impressora->ReadStatus(estado));  // connected, ready
        fake_printer::Behaviour parado;
        parado.stopReading = true;
        fake->SetBehaviour(parado);
        Bytes(Raster(64, 2400));
    }
    // The last record of the log, without its time.
    std::string UltimoRegistro() const
    {
        std::ifstream arquivo(Arquivo("log.txt"), std::ios::binary);
        std::string linha, ultima;
        while (std::getline(arquivo, linha))
            if (!linha.empty() && linha[0] != '\t')
                ultima = linha;
        return ultima.size() > 24 ? ultima.substr(24) : ultima;
    }
    // What the printer received up to its next cut. The wait lasts while the
    // printer keeps receiving (a tall image takes long under a sanitizer on a
    // loaded machine) and ends at 10 s without a byte: the output stalled.
    raster_test::Stream PaginaAteOCorte() const
    {
        raster_test::Stream pagina;
        for (;;) {
            const std::size_t recebidos = fake->Received().size();
            pagina = raster_test::Read(fake->Received());
            if (!pagina.cutsAfterRow.empty() || !fake->WaitForReceived(recebidos + 1, 10000))
                break;
            // result dropped: only gathers a burst before the stream is read
            // again; what arrived is read whether or not it reached the count.
            (void)fake->WaitForReceived(recebidos + (std::size_t{1} << 16), 100);
        }
        EXPECT_FALSE(pagina.cutsAfterRow.empty()) << "no cut";
        if (!pagina.cutsAfterRow.empty())
            pagina.rows.resize(pagina.cutsAfterRow.front());
        return pagina;
    }

    fs::path pasta;
    fs::path anterior;
    Palvo::Printer::TickThread thread;
    std::unique_ptr<fake_printer::FakePrinter> fake;
    std::unique_ptr<VirtualPrinter<VX693>> impressora;
    std::unique_ptr<ContextoBiblioteca> contexto;
};

// Runs of rows with ink between white rows (lines of text, symbols).
std::size_t FaixasDeTinta(const raster_test::Stream& pagina)
{
    std::size_t faixas = 0;
    bool dentro = false;
    for (const auto& linha : pagina.rows) {
        const bool tinta = std::find(linha.begin(), linha.end(), true) != linha.end();
        faixas += tinta && !dentro;
        dentro = tinta;
    }
    return faixas;
}

// Ink right of dot `coluna`: beside a QR code at the left whose text is a
// letter or two, what reaches there is the rule.
bool TintaAlemDe(const raster_test::Stream& pagina, std::size_t coluna)
{
    for (const auto& linha : pagina.rows)
        for (std::size_t x = coluna; x < linha.size(); ++x)
            if (linha[x])
                return true;
    return false;
}

struct Linha {
    const char* funcao;              // where the content is left off
    std::optional<Descarte> local;   // the place it records; none: printed whole
    const char* como;
    // The call's body: what it prints, and its code (1 when it returns none).
    std::function<std::optional<CodigoExportacao>(Bancada&, EntradaLog&)> corpo;
    // For a row printed whole: what the paper up to the cut after it holds.
    std::function<void(const raster_test::Stream&)> papel = {};
    int codigo = 0;  // a dropping row's code
};

template <class F>
std::function<std::optional<CodigoExportacao>(Bancada&, EntradaLog&)> Faz(F f)
{
    return [f](Bancada& b, EntradaLog&) -> std::optional<CodigoExportacao> {
        f(b);
        return std::nullopt;
    };
}

std::vector<Linha> Tabela()
{
    const std::string pdfGrande = std::string(5421, 'A');
    return {
        // --- The markup interpreter and its tags -----------------------
        {"ContextoBiblioteca::InterpretarMarcacao", Descarte::ConteudoMarcacaoRecusado, "a content the tag refuses",
         Faz([](Bancada& b) { b.Texto("<sl>0</sl>x\n"); })},
        {"ContextoBiblioteca::InterpretarMarcacao", Descarte::MarcacaoSemFechamento, "a raw tag never closed",
         Faz([](Bancada& b) { b.Texto("a<cabecalho>b\n"); })},
        {"the <ibmp> action", Descarte::ImagemMarcacaoIlegivel, "a picture file that cannot be read",
         Faz([](Bancada& b) { b.Texto("<ibmp>nao-existe.bmp</ibmp>x\n"); })},
        {"ContextoBiblioteca::ImprimirCabecalho", Descarte::CabecalhoDentroDoCabecalho,
         "a CABECALHO setting that holds the header tag", Faz([](Bancada& b) {
             b.contexto->configuracao.cabecalho = "A<cabecalho></cabecalho>B";
             b.Texto("<cabecalho></cabecalho>");
         })},
        {"the bar-code tags", Descarte::CodigoBarrasMaisLargoQueOPapel, "a Code 39 wider than the paper",
         Faz([](Bancada& b) { b.Texto("<code39>" + std::string(23, 'K') + "</code39>"); })},
        {"the <i2of5> action", Descarte::CodigoBarrasDigitosImpares, "an odd count of digits",
         Faz([](Bancada& b) { b.Texto("<i2of5>123</i2of5>"); })},
        {"the <qrcode> action", Descarte::QRCodeAlemDaCapacidade, "more data than a QR code holds",
         Faz([](Bancada& b) { b.Texto("<qrcode>" + std::string(5000, 'A') + "</qrcode>"); })},
        {"ContextoBiblioteca::AcaoPDF417", Descarte::PDF417AlemDaCapacidade, "more data than PDF417 holds",
         Faz([pdfGrande](Bancada& b) { b.Texto("<pdf>" + pdfGrande + "</pdf>"); })},
        {"ContextoBiblioteca::AcaoPDF417", Descarte::PDF417MaisLargoQueOPapel, "a symbol wider than the paper",
         Faz([](Bancada& b) { b.Texto("<pdf>" + std::string(1000, 'A') + "</pdf>"); })},
        {"ContextoBiblioteca::AcaoRepetirCaractere", Descarte::RepeticaoSemLargura, "a font slot without width",
         Faz([](Bancada& b) {
             b.impressora->SelectFont(9);
             b.Texto("<tc>-</tc>");
         })},
        {"ContextoBiblioteca::AcaoRepetirCaractere", std::nullopt,
         "a row after text on the line, ENTERAUTOMATICO off: a line of its own", Faz([](Bancada& b) {
             b.contexto->configuracao.enterAutomatico = false;
             b.Texto("abc<tc>-</tc>def\n");
             b.impressora->Cut(Palvo::Printer::kFullCut);
         }),
         [](const raster_test::Stream& papel) { EXPECT_EQ(FaixasDeTinta(papel), 3u); }},

        {"ContextoBiblioteca::AcaoLinhaHorizontal", std::nullopt,
         "a rule beside a QR code: across the column beside it, whole", Faz([](Bancada& b) {
             EXPECT_EQ(b.contexto->ImprimirQRCodeTextoDireita("https://www.exemplo.com.br", "a <ln></ln> b"),
                       ResultadoInterno::Sucesso);
             b.impressora->Cut(Palvo::Printer::kFullCut);
         }),
         [](const raster_test::Stream& papel) { EXPECT_TRUE(TintaAlemDe(papel, 300)); }},

        // --- The PDF service ------------------------------------------------
        {"ContextoBiblioteca::ImprimirPDF", Descarte::PaginaPDFIlegivel,
         "a page file cut short while the page before it prints",
         [](Bancada& b, EntradaLog& registro) -> std::optional<CodigoExportacao> {
             ::setenv("TMPDIR", b.pasta.c_str(), 1);
             std::string saida;
             std::ofstream(b.Arquivo("doc.ps"))
                 << "%!PS\n<< /PageSize [144 72] >> setpagedevice\n"
                    "10 10 60 30 rectfill showpage 20 20 40 20 rectfill showpage\n";
             EXPECT_TRUE(Misc::ExecutarComando({"/usr/bin/gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                                                "-sDEVICE=pdfwrite", "-sOutputFile=" + b.Arquivo("doc.pdf"),
                                                b.Arquivo("doc.ps")},
                                               saida))
                 << saida;
             // The renderer's folder is the only one it makes in TMPDIR.
             ImpressoraGravadora gravadora;
             gravadora.SetStatusReply(Palvo::Printer::Status{0, 0});
             gravadora.aoImprimir = [&] {
                 for (const auto& entrada : fs::directory_iterator(b.pasta))
                     if (entrada.is_directory() && fs::exists(entrada.path() / "2.bmp"))
                         fs::resize_file(entrada.path() / "2.bmp", 100);
             };
             b.contexto->impressoraAtual = &gravadora;
             const ResultadoInterno resultado = b.contexto->ImprimirPDF(b.Arquivo("doc.pdf").c_str(), registro);
             b.contexto->impressoraAtual = b.impressora.get();
             ::unsetenv("TMPDIR");
             // Page 1 whole: 406 x 203 dots at the recorder's 203 dpi, scaled
             // to its 576 dots; nothing of page 2.
             long long linhas = 0;
             for (const auto& chamada : gravadora.TopLevel())
                 if (chamada.name == "PrintRaster")
                     linhas += chamada.args[2];
             EXPECT_EQ(linhas, 288);
             return CodigoRetornoInterno(resultado, registro);
         }},

        // --- The fiscal documents' layout ---------------------------------
        {"ImpressaoDocumento::ImprimirQuebrandoLinhas", Descarte::TextoMaisLargoQueAColuna,
         "a column narrower than one character of the size", Faz([](Bancada& b) {
             Palvo::DocumentoFiscal::ParametrosImpressao parametros(Palvo::DocumentoFiscal::ParametrosCabecalho(),
                                                                    "R$", 0, 1, 1, 80, 0, 0, 0, b.impressora.get());
             Documento documento(Palvo::DocumentoFiscal::ModeloDANFE, parametros);
             documento.AbrirRegiaoColuna(500, 0, 12, 0, {});
             b.impressora->SetCharacterSize(1, 0);
             documento.ImprimirTexto("abc");
         })},

        // --- The driver base --------------------------------------------------
        {"Driver::PrintFormatted", Descarte::TextoFormatadoCortado, "more than its buffer holds",
         Faz([](Bancada& b) { b.impressora->PrintFormatted("%s", std::string(5000, 'x').c_str()); })},
        {"Driver::ImageToRaster", Descarte::ImagemCortadaNaLargura, "a picture wider than the paper, not scaled",
         Faz([](Bancada& b) {
             test_support::WriteFile(b.Arquivo("larga.bmp"),
                                     test_support::OneBitBmp(600, 8, [](unsigned, unsigned) { return true; }));
             Bitmap imagem;
             ASSERT_TRUE(imagem.Load(b.Arquivo("larga.bmp").c_str()));
             b.impressora->PrintRaster(0, b.impressora->ImageToRaster(std::move(imagem), 0, 128), -1);
         })},
        {"Driver::PrintHorizontalLine", Descarte::ReguaMaisGrossaQueOQuadro, "a rule thicker than its buffer",
         Faz([](Bancada& b) { b.impressora->PrintHorizontalLine(0, 512, 40); })},
        {"Driver::PrintPdf417", Descarte::PDF417AlemDaCapacidade, "more data than PDF417 holds",
         Faz([pdfGrande](Bancada& b) {
             Palvo::Printer::Pdf417Request pedido;
             pedido.text = pdfGrande;
             (void)b.impressora->PrintPdf417(pedido);  // result dropped: what it recorded is what is checked
         })},
        {"Driver::PrintStoredQRCode", Descarte::QRCodeAlemDaCapacidade,
         "a stored QR code beyond the capacity of its level (GS ( k)", Faz([](Bancada& b) {
             const std::string dados(3000, 'A');
             b.Bytes(std::string{GS, '(', 'k', 3, 0, 49, 69, 51} + std::string{GS, '(', 'k'} +
                     Palavra(static_cast<unsigned>(dados.size()) + 3) + std::string{49, 80, 48} + dados +
                     std::string{GS, '(', 'k', 3, 0, 49, 81, 48});
         })},
        {"StandardBarCodePrinter::Print", Descarte::CodigoBarrasMaisLargoQueOPapel,
         "a software bar code wider than the paper", Faz([](Bancada& b) {
             Palvo::Printer::StandardBarCodePrinter impressor(*b.impressora);
             const auto ajustes = Palvo::Printer::BarCodePrintSettings::Defaults();
             const std::string dados(60, 'K');
             // result dropped: what it recorded is what is checked
             (void)impressor.Generate(4, &ajustes, dados.data(), static_cast<unsigned>(dados.size()));
         })},

        // --- The Esc/POS commands ----------------------------------------------
        {"EscPOS::PrintBarcode", Descarte::CodigoBarrasNaoEnviado, "data longer than GS k carries",
         Faz([](Bancada& b) {
             const std::string dados(300, 'K');
             b.impressora->PrintBarcode(4, dados.data(), static_cast<int>(dados.size()));
         })},
        {"EscPOS::StoreQRData", Descarte::QRCodeNaoEnviado, "more than the largest symbol holds",
         Faz([](Bancada& b) { b.impressora->StoreQRData(std::string(7090, 'A')); })},
        {"EscPOS::PrintRasterImage", Descarte::ImagemNaoEnviada, "a mode GS v 0 has not",
         Faz([](Bancada& b) {
             const std::string linha(1, '\xFF');
             b.impressora->PrintRasterImage(9, 8, 1, linha.data());
         })},
        {"EscPOS::PrintRasterImage", std::nullopt, "taller than GS v 0 carries: in several, whole",
         Faz([](Bancada& b) {
             const std::string linhas(70000, '\x80');
             b.impressora->PrintRasterImage(0, 8, 70000, linhas.data());
             b.impressora->Cut(Palvo::Printer::kFullCut);
         }),
         [](const raster_test::Stream& papel) {
             std::size_t comTinta = 0;
             for (const auto& linha : papel.rows)
                 comTinta += !linha.empty() && linha[0];
             EXPECT_EQ(comTinta, 70000u);
         }},
        {"EscPOS::PrintBitImage", Descarte::ImagemNaoEnviada, "a mode ESC * has not", Faz([](Bancada& b) {
             const std::string coluna(8, '\xFF');
             b.impressora->PrintBitImage(9, 8, coluna.data());
         })},
        {"EscPOS::OpenDrawer", Descarte::PulsoGavetaNaoEnviado, "a port that takes nothing",
         Faz([](Bancada& b) {
             test_support::ScriptedPort porta;
             porta.open = false;
             ImpressoraSemLinha semLinha(&porta);
             b.contexto->impressoraAtual = &semLinha;
             b.contexto->ImpressoraAtual()->OpenDrawer(0, 300, 500);
             b.contexto->impressoraAtual = b.impressora.get();
         })},

        // --- The software printer (engine) ---------------------------------------
        {"Engine::OpenDrawer", Descarte::PulsoGavetaNaoEnviado, "a printer that stopped reading mid-print",
         Faz([](Bancada& b) {
             b.ImpressoraParadaNoMeio();
             // The print backs up part-way: the pulse would go into it.
             // result dropped: that backing up is the case
             (void)b.impressora->WaitUntilPrinted(3000);
             b.impressora->OpenDrawer(0, 300, 500);
             b.fake->SetBehaviour({});
         })},
        {"Engine::SetPaperWidth", Descarte::LinhasNaoEnviadasNaTrocaDeLargura,
         "a printer that stopped reading, then a narrower paper", Faz([](Bancada& b) {
             b.ImpressoraParadaNoMeio();
             // The drain's 10 s pass on the test clock.
             b.impressora->GetEngine().SetClock(&relogioTeste);
             EXPECT_TRUE(b.impressora->SetPaperWidth(400));
             b.impressora->GetEngine().SetClock(nullptr);
             b.fake->SetBehaviour({});
         })},
        {"Engine::PutCharacter", Descarte::CaractereAlemDaLinha, "a line longer than the paper, no wrap",
         Faz([](Bancada& b) { b.Bytes(std::string(60, 'x') + "\n"); })},
        {"Engine::LayoutLine", Descarte::LinhaSemEspaco, "a page of lines taller than the band (page mode)",
         Faz([](Bancada& b) { b.Bytes(std::string{ESC, 'L'} + Repetir("x\n", 400) + std::string{ESC, '\f'}); })},
        {"the ESC * handler", Descarte::ImagemNaoEnviada, "a density ESC * has not",
         Faz([](Bancada& b) { b.Bytes(std::string{ESC, '*', 2, 8, 0} + std::string(8, '\0')); })},
        {"the GS v 0 handler", Descarte::ImagemNaoEnviada, "a mode GS v 0 has not",
         Faz([](Bancada& b) {
             std::string raster = Raster(1, 8);
             raster[3] = 9;
             b.Bytes(raster);
         })},
        {"Engine::StartImage", Descarte::ImagemMaisLargaQueOPapel, "a raster wider than the paper",
         Faz([](Bancada& b) { b.Bytes(Raster(80, 1)); })},
        {"Engine::RecordInkPastEdge", Descarte::ImagemAlemDaBorda, "a raster from a position too far right",
         Faz([](Bancada& b) { b.Bytes(std::string{ESC, '$'} + Palavra(400) + Raster(16, 1)); })},
        {"Engine::RecordInkPastEdge", Descarte::ImagemAlemDaBorda, "a bit image's inked column past the edge",
         Faz([](Bancada& b) { b.Bytes(std::string{ESC, '$'} + Palavra(505) + std::string{ESC, '*', 1, 8, 0} +
                                      std::string(7, '\0') + '\xFF'); })},
        {"Engine::RecordInkPastEdge", std::nullopt, "only white columns past the edge (a row's padding): whole",
         Faz([](Bancada& b) {
             b.Bytes(std::string{ESC, '$'} + Palavra(400) + std::string{GS, 'v', '0', 0} + Palavra(16) + Palavra(2) +
                     std::string(8, '\xFF') + std::string(8, '\0') + std::string(8, '\xFF') + std::string(8, '\0'));
             b.impressora->Cut(Palvo::Printer::kFullCut);
         }),
         [](const raster_test::Stream& papel) {
             std::size_t linhas = 0;
             for (const auto& linha : papel.rows) {
                 std::size_t tinta = 0;
                 for (std::size_t x = 0; x < linha.size(); ++x)
                     tinta += linha[x] && x >= 400 && x < 464;
                 linhas += tinta == 64 && std::count(linha.begin(), linha.end(), true) == 64;
             }
             EXPECT_EQ(linhas, 2u);
         }},
        {"Engine::DrawImageGroup", Descarte::ImagemSemEspaco, "a page's raster taller than the band",
         Faz([](Bancada& b) { b.Bytes(std::string{ESC, 'L'} + Raster(1, 8000) + std::string{ESC, '\f'}); })},
        {"Engine::FeedDots", Descarte::AvancoSemEspaco, "a page's feed longer than the band", Faz([](Bancada& b) {
             b.Bytes(std::string{ESC, 'L'} + Repetir(std::string{ESC, 'J', '\xFF'}, 40) + std::string{ESC, '\f'});
         })},
        {"Engine::PrintColumnGraphics", Descarte::GraficoColunasRecusado, "columns right of the paper",
         Faz([](Bancada& b) {
             const std::vector<std::uint8_t> colunas(200, 0xFF);
             b.impressora->PrintColumnGraphics(600, 0, 700, 0, colunas.data());
         })},
        {"the FS q handler", Descarte::ImagemGuardadaRecusada, "a stored image number beyond 7",
         Faz([](Bancada& b) { b.Bytes(std::string{FS, 'q', 9} + Palavra(1) + Palavra(1) + std::string(8, '\xFF')); })},
        {"Engine::DefineNVImageFromStream", Descarte::ImagemGuardadaRecusada, "a stored image wider than the paper",
         Faz([](Bancada& b) {
             b.Bytes(std::string{FS, 'q', 1} + Palavra(80) + Palavra(1) + std::string(640, '\xFF'));
         })},
        {"Engine::PrintNVImage", Descarte::ImagemGuardadaAusente, "an image never stored",
         Faz([](Bancada& b) { b.Bytes(std::string{FS, 'p', 5, 0}); })},
        {"Engine::BeginQRCommand", Descarte::ComandoQRRecusado, "a GS ( k block too short for any function",
         Faz([](Bancada& b) { b.Bytes(std::string{GS, '(', 'k', 2, 0, 'A', 'B'}); })},
        {"BarCodeGenerator::Generate", Descarte::CodigoBarrasRecusado, "letters for EAN-13 (GS k)",
         Faz([](Bancada& b) { b.Bytes(std::string{GS, 'k', 67, 12} + "ABCDEFGHIJKL"); })},
        {"VirtualBarCodePrinter::Print", Descarte::CodigoBarrasMaisLargoQueOPapel,
         "a Code 39 wider than the paper (GS k)",
         Faz([](Bancada& b) { b.Bytes(std::string{GS, 'k', 69, 40} + std::string(40, 'K')); })},
        {"VirtualBarCodePrinter (bars)", Descarte::CodigoBarrasSemEspaco,
         "a page of bar codes taller than the band", Faz([](Bancada& b) {
             b.Bytes(std::string{ESC, 'L', GS, 'h', '\xFF'} + Repetir(std::string{GS, 'k', 69, 1, 'A'}, 40) +
                     std::string{ESC, '\f'});
         })},
        {"VirtualBarCodePrinter (text)", Descarte::TextoCodigoBarrasOmitido, "a text wider than its bars",
         Faz([](Bancada& b) {
             b.Bytes(std::string{GS, 'w', 1, GS, 'H', 2, GS, 'k', 68, 8} + "12345670");
         })},
    };
}

TEST(Descartes, EveryPlaceFailsTheCallOrPrintsWhole)
{
    std::set<Descarte> cobertos;
    for (const Linha& linha : Tabela()) {
        SCOPED_TRACE(std::string(linha.funcao) + ": " + linha.como);
        Bancada b;
        ::testing::internal::CaptureStderr();  // the tags' refusals go there too
        const int codigo = ExecutarExportacao(*b.contexto, [&](ContextoBiblioteca&, EntradaLog& registro) {
            registro.IniciarChamada("VX693_teste", 0);
            if (const std::optional<CodigoExportacao> proprio = linha.corpo(b, registro))
                return *proprio;
            return Retornar(registro, Retorno::Verdadeiro);
        });
        (void)::testing::internal::GetCapturedStderr();  // result dropped: only ends the capture
        if (!linha.local) {
            EXPECT_EQ(codigo, 1);
            EXPECT_TRUE(b.contexto->descartes.Vazio()) << b.contexto->descartes.Mensagem();
            linha.papel(b.PaginaAteOCorte());
            continue;
        }
        cobertos.insert(*linha.local);
        EXPECT_EQ(codigo, linha.codigo);
        EXPECT_GE(b.contexto->descartes.Vezes(*linha.local), 1u) << b.contexto->descartes.Mensagem();
        const std::string registro = b.UltimoRegistro();
        EXPECT_EQ(registro.rfind(" *Falha     VX693_teste(). Impress\xC3\xA3o incompleta: ", 0), 0u) << registro;
        EXPECT_NE(registro.find(std::string(Misc::TextoDescarte(*linha.local))), std::string::npos) << registro;
        EXPECT_TRUE(registro.ends_with(" Retorno = 0 (FALSE). ")) << registro;
    }
    for (std::size_t i = 0; i < Misc::QuantidadeDescartes; ++i)
        EXPECT_EQ(cobertos.count(static_cast<Descarte>(i)), 1u)
            << "no row for " << Misc::TextoDescarte(static_cast<Descarte>(i));
}

// docs/falhas.md lists what "Impressão incompleta" may name, a row per
// place with the text the log shows: a place added without its row, or a
// text changed on one side only, leaves the callers' page untrue.
TEST(Descartes, TheFailuresPageNamesEveryPlaceAsTheLogDoes)
{
    std::ifstream pagina(KX_FIXTURES_DIR "/../../docs/falhas.md", std::ios::binary);
    ASSERT_TRUE(pagina) << "docs/falhas.md";
    const std::string texto{std::istreambuf_iterator<char>(pagina), std::istreambuf_iterator<char>()};
    for (std::size_t i = 0; i < Misc::QuantidadeDescartes; ++i) {
        const std::string linha = "| \"" + std::string(Misc::TextoDescarte(static_cast<Descarte>(i))) + "\" |";
        EXPECT_NE(texto.find(linha), std::string::npos) << linha;
    }
}

}  // namespace
}  // namespace Descartes_test
