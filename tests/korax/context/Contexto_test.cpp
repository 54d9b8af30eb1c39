// The library context: session start and end, banners, log path, printers.
#include "korax/context/ContextoBiblioteca.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace fs = std::filesystem;
using PALVO_KORAX::ContextoBiblioteca;

namespace {

// Reads in binary so the log's bytes and line endings come back unchanged for byte-for-byte
// comparison. A file that cannot be opened gives an empty string, because the iterator range
// starts at end of stream.
std::string Ler(const fs::path& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(arquivo), {}};
}

// Every timestamp "dd-mm-yyyy  hh:mm:ss.mmm" of the text as "<T>".
std::string SemHorarios(std::string texto)
{
    // Slides a 24-byte window over the text and tests only the separator positions, not the
    // digits. After a replacement the text shrinks by 21 bytes and scanning goes on from the next
    // index, so later stamps are still found. The bound i + 24 keeps the window inside the text.
    for (std::size_t i = 0; i + 24 <= texto.size(); ++i) {
        const std::string_view parte(texto.data() + i, 24);
        if (parte[2] == '-' && parte[5] == '-' && parte[10] == ' ' && parte[11] == ' ' && parte[14] == ':' &&
            parte[20] == '.')
            texto.replace(i, 24, "<T>");
    }
    return texto;
}

// The session's opening lines with its timestamp already masked. Each banner test builds its
// expected log from this prefix, so it must match the logger's bytes exactly.
const std::string Banner =
    "_____\n<T> *Exce\xE7\xE3o   Iniciou de sessão: KORAX, versão: 03.00.11 \n";

// The session writes "log.txt" and reads its settings in the current folder.
class ContextoTest : public ::testing::Test {
protected:
    // Each test gets a fresh unique folder and works inside it, so "log.txt" starts absent and
    // there is no "CONVERSOR.ini". A failed mkdtemp stops SetUp, and the body is not run.
    void SetUp() override
    {
        char modelo[] = "/tmp/korax_contexto_XXXXXX";
        ASSERT_NE(mkdtemp(modelo), nullptr);
        pasta = modelo;
        anterior = fs::current_path();
        fs::current_path(pasta);
    }
    // Leaves the folder before deleting it, so the process is never left inside a removed
    // directory.
    void TearDown() override
    {
        fs::current_path(anterior);
        fs::remove_all(pasta);
    }
    fs::path pasta;
    fs::path anterior;
};

// Each case deletes the log so the comparison sees only this session. The context lives in an
// inner scope so that its destructor writes the closing line and clears RegistroGlobal before the
// checks.
TEST_F(ContextoTest, SessionWritesItsBannersWhateverTheLogLevel)
{
    struct Caso {
        const char* programa;
        std::string linhasPrograma;
    } casos[] = {
        {"/opt/pdv/bin/caixa", "\tAplicação: 'caixa'\n\tPasta de trabalho: /opt/pdv/bin/\n"},
        {"caixa", "\tAplicação: 'caixa'\n"},
        {"", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.programa);
        fs::remove("log.txt");
        {
            ContextoBiblioteca contexto(caso.programa);
            EXPECT_EQ(RegistroGlobal.load(), &contexto.registrador);
            EXPECT_EQ(contexto.registrador.Nivel(), 0);
            EXPECT_EQ(contexto.tamanhoModuloQR, 3);
            // An exported call's record at level 0 is not written.
            { EntradaLog(contexto.registrador, 4).DefinirMensagem("chamada"); }
        }
        EXPECT_EQ(RegistroGlobal.load(), nullptr);
        // The program lines depend on the argument: a path gives the name and the folder, a bare
        // name gives the name only, and an empty string gives neither.
        EXPECT_EQ(SemHorarios(Ler("log.txt")), Banner + caso.linhasPrograma +
                                                   "\tMétodo de comunicação configurado: SERIAL\n"
                                                   "\tNível de log: 0 (Desligado)\n\t\n"
                                                   "\n<T> *Exce\xE7\xE3o   Encerrou a seção iniciada em: <T> \n");
    }
}

TEST_F(ContextoTest, ClosingLineNamesTheBannerTimestamp)
{
    std::string inicio;
    {
        ContextoBiblioteca contexto("/x/caixa");
        inicio = contexto.inicioSessao;
    }
    const std::string log = Ler("log.txt");
    ASSERT_EQ(inicio.size(), 24u);
    // The log begins with "_____\n", which is 6 bytes, so the banner's 24-byte timestamp sits at
    // offset 6.
    EXPECT_EQ(log.substr(6, 24), inicio);
    EXPECT_NE(log.find("Encerrou a seção iniciada em: " + inicio + " \n"), std::string::npos) << log;
}

TEST_F(ContextoTest, BannerNamesTheLogLevel)
{
    const char* nomes[] = {"Desligado", "Falha", "Rastro", "Depurar"};
    // Each pass builds a new context in the same folder, so the banners pile up in one log. The
    // level texts differ, so a find anywhere in the file is enough. With no settings file, the
    // load keeps the level set here and the banner reports it.
    for (int log = 0; log <= 3; ++log) {
        ContextoBiblioteca contexto("");
        contexto.configuracao.log = log;
        contexto.CarregarConfiguracao();
        contexto.RegistrarInicioSessao();
        EXPECT_NE(Ler("log.txt").find("\tNível de log: " + std::to_string(log) + " (" + nomes[log] + ")\n\t\n"),
                  std::string::npos)
            << log;
    }
}

TEST_F(ContextoTest, SessionEndDeletesEveryPrinterOnce)
{
    // impressoraLocal and impressoraAtual alias the first vector element without owning it. The
    // check is that shutting down clears the aliases, the owned detected printer, the thread and
    // the vector.
    ContextoBiblioteca contexto("");
    // The network printer of IP_E_PORTA is the local one too.
    contexto.impressorasRede.push_back(std::make_unique<test_support::RecordingDriver>());
    contexto.impressoraLocal = contexto.impressorasRede.back().get();
    contexto.impressoraAtual = contexto.impressoraLocal;
    contexto.impressorasRede.push_back(std::make_unique<test_support::RecordingDriver>());
    contexto.impressoraDetectada = std::make_unique<test_support::RecordingDriver>();
    contexto.CriarTickThread();
    contexto.EncerrarImpressoras();
    EXPECT_EQ(contexto.impressoraAtual, nullptr);
    EXPECT_EQ(contexto.impressoraLocal, nullptr);
    EXPECT_EQ(contexto.impressoraDetectada, nullptr);
    EXPECT_EQ(contexto.threadRaster, nullptr);
    EXPECT_TRUE(contexto.impressorasRede.empty());
}

TEST_F(ContextoTest, RealTimeStatusIsCachedFor100ms)
{
    ContextoBiblioteca contexto("");
    auto impressora = std::make_unique<test_support::RecordingDriver>();
    impressora->SetStatusReply(Palvo::Printer::Status{0x4, 0});
    contexto.impressoraAtual = impressora.get();
    Palvo::Printer::Status primeiro, segundo;
    // Two reads within the cache window reach the driver once.
    ASSERT_TRUE(contexto.EstadoTempoReal(primeiro));
    ASSERT_TRUE(contexto.EstadoTempoReal(segundo));
    EXPECT_EQ(primeiro.flags, 0x4);
    EXPECT_EQ(segundo.flags, 0x4);
    EXPECT_EQ(impressora->Count("GetStatus"), 1u);

    // A zero timestamp makes the next read go to the driver, and an empty reply makes it fail.
    contexto.momentoEstadoMs = 0;  // expired
    impressora->SetStatusReply(std::nullopt);
    EXPECT_FALSE(contexto.EstadoTempoReal(segundo));
    // impressora is declared after contexto and so is destroyed first. Clearing the pointer keeps
    // the context from holding a dangling printer at its own destruction.
    contexto.impressoraAtual = nullptr;
}

TEST_F(ContextoTest, NetworkPrinterEntriesMatchAddressExactlyAndNamesIgnoringCase)
{
    ContextoBiblioteca contexto("");
    contexto.configuracao.impressorasRede[2] = {"Cozinha", "10.0.0.3", "9100", "COZ-01"};
    EXPECT_EQ(contexto.ProcurarImpressoraRede("cOZINHA"), &contexto.configuracao.impressorasRede[2]);
    EXPECT_EQ(contexto.ProcurarImpressoraRede("coz-01"), &contexto.configuracao.impressorasRede[2]);
    EXPECT_EQ(contexto.ProcurarImpressoraRede("10.0.0.3"), &contexto.configuracao.impressorasRede[2]);
    EXPECT_EQ(contexto.ProcurarImpressoraRede("10.0.0.30"), nullptr);
    EXPECT_EQ(contexto.ProcurarImpressoraRede(""), nullptr);
    EXPECT_EQ(contexto.ProcurarImpressoraRede(nullptr), nullptr);
}

}  // namespace
