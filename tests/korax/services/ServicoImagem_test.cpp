// Image files, the kept raster with its file, and text files.
#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "korax/services/CodigosRetorno.hpp"
#include "tests/korax/services/ServicosTeste.hpp"

using namespace PALVO_KORAX;

namespace {

constexpr const char* ArquivoMemoria = "VX693_iCarregarBMPMemoria.bmp";

// A diagonal stripe: no two rows alike, so a raster that comes back whole
// is the image's own.
bool Listra(int x, int y)
{
    return (x + 2 * y) % 16 < 5;
}

class ServicoImagemTest : public teste::ServicosTest {
protected:
    void SetUp() override
    {
        ServicosTest::SetUp();
        NovoContexto({.printableWidth = 120});
    }
    RegistradorLog registrador{"", NivelLog::Depurar};
};

TEST_F(ServicoImagemTest, AnImageWiderThanThePaperIsScaledDownToIt)
{
    struct Caso {
        int largura;
        int altura;
        const char* chamadas;
    } casos[] = {
        {120, 30, "PrintRaster(0,120,30,-1)"},
        {121, 121, "PrintRaster(0,120,120,-1)"},
        {240, 30, "PrintRaster(0,120,15,-1)"},
        {8, 1, "PrintRaster(0,8,1,-1)"},
        // Far wider than high: still one row.
        {121, 1, "PrintRaster(0,120,1,-1)"},
        {500, 3, "PrintRaster(0,120,1,-1)"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.largura);
        impressora->Clear();
        contexto->larguraPendente = 36;
        teste::Escrever(Arquivo("imagem.bmp"), test_support::OneBitBmp(caso.largura, caso.altura, Listra));
        EntradaLog registro(registrador, NivelLog::Rastro);
        EXPECT_EQ(contexto->ImprimirArquivoImagem(Arquivo("imagem.bmp").c_str(), registro), ResultadoInterno::Sucesso);
        EXPECT_EQ(Chamadas(), caso.chamadas);
        EXPECT_EQ(contexto->larguraPendente, 0);
    }
}

TEST_F(ServicoImagemTest, ImagePathsThatPrintNothing)
{
    teste::Escrever(Arquivo("texto.bmp"), "BM isto nao e uma imagem");
    struct Caso {
        const char* caminho;
        ResultadoInterno resultado;
    } casos[] = {
        {nullptr, ResultadoInterno::ParametroNulo},
        {"", ResultadoInterno::ParametroVazio},
        {"nao-existe.bmp", ResultadoInterno::FalhaAberturaArquivo},
        {"texto.bmp", ResultadoInterno::FalhaAberturaArquivo},
        {".", ResultadoInterno::FalhaAberturaArquivo},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caminho == nullptr ? "(null)" : caso.caminho);
        EntradaLog registro(registrador, NivelLog::Rastro);
        EXPECT_EQ(contexto->ImprimirArquivoImagem(caso.caminho, registro), caso.resultado);
    }
    EXPECT_EQ(Chamadas(), "");
}

TEST_F(ServicoImagemTest, TheKeptImageComesBackFromItsFileInTheNextSession)
{
    const std::string imagem = test_support::OneBitBmp(64, 24, Listra);
    teste::Escrever(Arquivo("logo.bmp"), imagem);
    {
        EntradaLog registro(registrador, NivelLog::Rastro);
        EXPECT_EQ(contexto->CarregarBMPMemoria(Arquivo("logo.bmp").c_str(), 0, registro).Valor(), 1);
        EXPECT_EQ(registro.Final(), "Retorno = 1 (TRUE). ");
    }
    EXPECT_EQ(teste::Ler(ArquivoMemoria), imagem);
    const Palvo::Printer::RasterImage guardado = contexto->rasterGuardado;
    ASSERT_EQ(guardado.width, 64u);
    ASSERT_EQ(guardado.height, 24u);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(guardado.Dot(static_cast<unsigned>(x), static_cast<unsigned>(y)), Listra(x, y)) << x << "," << y;
    EXPECT_EQ(Chamadas(), "RecoverFromError() UpdateStatus()");  // the state check; nothing printed

    // A new session: no kept raster, the file is read back.
    std::filesystem::remove(Arquivo("logo.bmp"));
    NovoContexto({.printableWidth = 120});
    ASSERT_EQ(contexto->rasterGuardado.width, 0u);
    {
        EntradaLog registro(registrador, NivelLog::Rastro);
        EXPECT_EQ(contexto->ImprimirBMPMemoria(registro).Valor(), 1);
    }
    EXPECT_EQ(contexto->rasterGuardado, guardado);
    const auto* linhas = impressora->Find("PrintRasterImage");
    ASSERT_NE(linhas, nullptr);
    EXPECT_EQ(linhas->bytes, std::string(guardado.bits.begin(), guardado.bits.begin() + 8 * 24));
    EXPECT_EQ(impressora->Find("PrintRaster")->args, (std::vector<long long>{0, 64, 24, -1}));

    // Printing does not clear it.
    impressora->Clear();
    EntradaLog denovo(registrador, NivelLog::Rastro);
    EXPECT_EQ(contexto->ImprimirBMPMemoria(denovo).Valor(), 1);
    EXPECT_EQ(impressora->Count("PrintRaster"), 1u);
}

TEST_F(ServicoImagemTest, LoadingTheImageFileItselfKeepsIt)
{
    const std::string imagem = test_support::OneBitBmp(16, 8, Listra);
    teste::Escrever(ArquivoMemoria, imagem);
    EntradaLog registro(registrador, NivelLog::Rastro);
    EXPECT_EQ(contexto->CarregarBMPMemoria(ArquivoMemoria, 1, registro).Valor(), 1);
    EXPECT_EQ(teste::Ler(ArquivoMemoria), imagem);
}

TEST_F(ServicoImagemTest, WideImagesAreScaledAndTheModeChoosesTheConversion)
{
    // A grey image: mode 0 thresholds it, mode 1 dithers it.
    teste::Escrever(Arquivo("cinza.bmp"), test_support::Bmp24(240, 16, [](unsigned, unsigned) { return test_support::Rgb{0x90, 0x90, 0x90}; }));
    for (int modo : {0, int{'0'}, 1, int{'1'}}) {
        SCOPED_TRACE(modo);
        EntradaLog registro(registrador, NivelLog::Rastro);
        ASSERT_EQ(contexto->CarregarBMPMemoria(Arquivo("cinza.bmp").c_str(), modo, registro).Valor(), 1);
        const auto& raster = contexto->rasterGuardado;
        EXPECT_EQ(raster.width, 120u);
        EXPECT_EQ(raster.height, 8u);
        int pretos = 0;
        for (unsigned y = 0; y < raster.height; ++y)
            for (unsigned x = 0; x < raster.width; ++x)
                pretos += raster.Dot(x, y) ? 1 : 0;
        if ((modo | 0x30) == '0')
            EXPECT_EQ(pretos, 0);  // light grey is not below the threshold
        else
            EXPECT_GT(pretos, 0);  // error diffusion puts some dots down
    }
}

TEST_F(ServicoImagemTest, KeptImageRefusals)
{
    teste::Escrever(Arquivo("texto.bmp"), "nao e imagem");
    {
        EntradaLog registro(registrador, NivelLog::Rastro);
        EXPECT_EQ(contexto->CarregarBMPMemoria(Arquivo("texto.bmp").c_str(), 0, registro).Valor(), -8);
        EXPECT_EQ(registro.Nivel(), NivelLog::Falha);
        EXPECT_EQ(registro.Mensagem(), "Falha de abertura do arquivo!");
        EXPECT_EQ(registro.Final(), "Retorno = -8 (VX693_ERRO_FALHA_ABERTURA_ARQUIVO). ");
    }
    {
        EntradaLog registro(registrador, NivelLog::Rastro);
        EXPECT_EQ(contexto->ImprimirBMPMemoria(registro).Valor(), 0);
        EXPECT_EQ(registro.Nivel(), NivelLog::Falha);
        EXPECT_EQ(registro.Mensagem(), "Nenhuma imagem foi previamente carregada.");
    }
    // Paper out: the raster is kept, the file is not written, nothing prints.
    impressora->SetStatusReply(Palvo::Printer::Status{0x1000, 0});
    teste::Escrever(Arquivo("logo.bmp"), test_support::OneBitBmp(16, 8, Listra));
    {
        EntradaLog registro(registrador, NivelLog::Rastro);
        EXPECT_EQ(contexto->CarregarBMPMemoria(Arquivo("logo.bmp").c_str(), 0, registro).Valor(), 0);
        EXPECT_EQ(registro.Mensagem(), "Impressora sem papel!");
    }
    EXPECT_EQ(contexto->rasterGuardado.width, 16u);
    EXPECT_FALSE(std::filesystem::exists(ArquivoMemoria));
    {
        EntradaLog registro(registrador, NivelLog::Rastro);
        EXPECT_EQ(contexto->ImprimirBMPMemoria(registro).Valor(), 0);
        EXPECT_EQ(registro.Mensagem(), "Impressora sem papel!");
    }
    EXPECT_EQ(impressora->Count("PrintRaster"), 0u);
}

// The copy that a later session prints could not be written (its name is
// taken by a folder): the call answers 0 and says so, the raster is kept
// for this session.
TEST_F(ServicoImagemTest, ACopyThatCannotBeWrittenFailsTheLoad)
{
    std::filesystem::create_directory(ArquivoMemoria);
    teste::Escrever(Arquivo("logo.bmp"), test_support::OneBitBmp(16, 8, Listra));
    EntradaLog registro(registrador, NivelLog::Rastro);
    EXPECT_EQ(contexto->CarregarBMPMemoria(Arquivo("logo.bmp").c_str(), 0, registro).Valor(), 0);
    EXPECT_EQ(registro.Nivel(), NivelLog::Falha);
    EXPECT_EQ(registro.Mensagem(), "Falha ao gravar o arquivo VX693_iCarregarBMPMemoria.bmp.");
    EXPECT_EQ(registro.Final(), "Retorno = 0 (FALSE). ");
    EXPECT_EQ(contexto->rasterGuardado.width, 16u);
    EXPECT_TRUE(std::filesystem::is_directory(ArquivoMemoria));
}

TEST_F(ServicoImagemTest, TextFilesAreReadWholeByteForByte)
{
    const std::string bytes("linha 1\r\n\0<b>x</b>\xE7\n", 20);
    teste::Escrever(Arquivo("texto.txt"), bytes);
    teste::Escrever(Arquivo("vazio.txt"), "");
    std::filesystem::create_symlink(Arquivo("texto.txt"), Arquivo("elo.txt"));
    struct Caso {
        std::string caminho;
        int codigo;
        const char* conteudo;
        std::size_t tamanho;
        int nivel;
        const char* mensagem;
    } casos[] = {
        {Arquivo("texto.txt"), 1, bytes.data(), bytes.size(), NivelLog::Rastro, ""},
        {Arquivo("vazio.txt"), 1, "", 0, NivelLog::Rastro, ""},
        {Arquivo("nao-existe.txt"), -27, "", 0, NivelLog::Erro, "Falha de abertura do arquivo."},
        {pasta.string(), -27, "", 0, NivelLog::Erro, "Falha de abertura do arquivo."},
        // A device is no text file: /dev/zero would be read without end.
        {"/dev/zero", -27, "", 0, NivelLog::Erro, "Falha de abertura do arquivo."},
        {"/dev/null", -27, "", 0, NivelLog::Erro, "Falha de abertura do arquivo."},
        {Arquivo("elo.txt"), 1, bytes.data(), bytes.size(), NivelLog::Rastro, ""},  // a link to the file
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caminho);
        EntradaLog registro(registrador, NivelLog::Rastro);
        std::string conteudo;
        EXPECT_EQ(contexto->ImprimirArquivoTexto(caso.caminho.c_str(), registro, conteudo).Valor(), caso.codigo);
        EXPECT_EQ(conteudo, std::string(caso.conteudo, caso.tamanho));
        EXPECT_EQ(registro.Nivel(), caso.nivel);
        EXPECT_EQ(registro.Mensagem(), caso.mensagem);
    }
    EntradaLog registro(registrador, NivelLog::Rastro);
    std::string conteudo;
    EXPECT_EQ(contexto->ImprimirArquivoTexto(nullptr, registro, conteudo).Valor(), -99);
    EXPECT_EQ(registro.Final(), "Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ");
}

// A FIFO or a device given as a text file is refused without being opened
// (opening a serial device raises its modem lines; a terminal may become the
// host's controlling one). inotify reports every open of the FIFO; the test
// holds it open for reading and writing itself, so that an open by the call
// could not block either.
TEST_F(ServicoImagemTest, AFifoIsRefusedWithoutBeingOpened)
{
    const std::string fifo = Arquivo("fila-aberta");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int mantido = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(mantido, 0);
    const int observador = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(observador, 0);
    ASSERT_GE(::inotify_add_watch(observador, fifo.c_str(), IN_OPEN), 0);

    EntradaLog registro(registrador, NivelLog::Rastro);
    std::string conteudo;
    EXPECT_EQ(contexto->ImprimirArquivoTexto(fifo.c_str(), registro, conteudo).Valor(), -27);
    char eventos[4096];
    EXPECT_LT(::read(observador, eventos, sizeof eventos), 0) << "the FIFO was opened";
    ::close(observador);
    ::close(mantido);
}

// A FIFO without a writer is a file that cannot be opened: the call must
// answer at once, not wait for a writer while it holds the API lock.
TEST_F(ServicoImagemTest, AFifoWithoutAWriterIsAFileThatCannotBeOpened)
{
    const std::string fifo = Arquivo("fila");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::mutex mutex;
    std::condition_variable pronto;
    bool terminou = false;
    int codigo = 0;
    std::string conteudo;
    EntradaLog registro(registrador, NivelLog::Rastro);
    std::thread leitura([&] {
        const int r = contexto->ImprimirArquivoTexto(fifo.c_str(), registro, conteudo).Valor();
        std::lock_guard<std::mutex> trava(mutex);
        codigo = r;
        terminou = true;
        pronto.notify_one();
    });
    bool aTempo;
    {
        std::unique_lock<std::mutex> trava(mutex);
        aTempo = pronto.wait_for(trava, std::chrono::seconds(20), [&] { return terminou; });
    }
    if (!aTempo) {
        // The writer the call waits for, so that the test can end.
        const int escritor = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (escritor >= 0)
            ::close(escritor);
    }
    leitura.join();
    EXPECT_TRUE(aTempo) << "the call waited for a writer";
    EXPECT_EQ(codigo, -27);
    EXPECT_EQ(registro.Mensagem(), "Falha de abertura do arquivo.");
    EXPECT_TRUE(conteudo.empty());
}

}  // namespace
