// Detection and network printers against the fake printer: pseudo-terminals
// reached as COMn through KORAX_COM_DIR, and a loopback TCP port.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "korax/context/ContextoBiblioteca.hpp"
#include "tests/korax/settings/ArquivosTeste.hpp"
#include "tools/fake_printer/FakePrinter.hpp"
#include "tools/fake_printer/PatientQueries.hpp"

namespace fs = std::filesystem;
using fake_printer::FakePrinter;
using fake_printer::QueryKind;
using fake_printer::Replies;
using namespace PALVO_KORAX;

namespace {

// The session's folder is also the folder of the COMn links.
class DeteccaoDispositivoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(pasta.Caminho().empty());
        anterior = fs::current_path();
        fs::current_path(pasta.Caminho());
        setenv("KORAX_COM_DIR", pasta.Caminho().c_str(), 1);
        std::ofstream("CONVERSOR.ini").close();
    }
    void TearDown() override
    {
        unsetenv("KORAX_COM_DIR");
        fs::current_path(anterior);
    }
    static ParametrosDoArquivoInicializacao Relido()
    {
        ArquivoConfiguracao relido;
        relido.DefinirCaminho("CONVERSOR.ini");
        EXPECT_TRUE(relido.Carregar());
        return relido;
    }
    static bool PerguntouModeloCurto(const FakePrinter& impressora)
    {
        const auto consultas = impressora.Queries();
        return std::any_of(consultas.begin(), consultas.end(),
                           [](const auto& q) { return q.kind == QueryKind::Identification && q.n == 16; });
    }

    teste::PastaTemporaria pasta;
    fs::path anterior;
};

TEST_F(DeteccaoDispositivoTest, OtherModelsAreTriedAfterTheConfiguredOneAndTheFindIsWrittenBack)
{
    // A VX478 on COM2; the settings name no model and the port COM1.
    auto dispositivo = FakePrinter::OnPseudoTerminal(pasta.Caminho(), 2, Replies::VX478());
    ContextoBiblioteca contexto("");
    // The VX693 asks names the VX478 does not give: only its status is patient.
    contexto.DefinirFabrica(CriarFabricaPadrao(fake_printer::kPatientStatusQueries));
    contexto.configuracao.porta = "COM1";
    Palvo::Printer::Driver* impressora = contexto.ImpressoraAtual();
    // The VX693 (type 2) found the port but not its name; the VX462 object
    // (type 1) asked the short identification and got the VX478's name.
    EXPECT_EQ(impressora->modelName, "VX478");
    EXPECT_STREQ(impressora->GetModelName(), "VX462");
    EXPECT_TRUE(PerguntouModeloCurto(*dispositivo));
    const ParametrosDoArquivoInicializacao relido = Relido();
    EXPECT_EQ(relido.modelo, "VX478");
    EXPECT_EQ(relido.porta, impressora->GetPortDescription());
    EXPECT_EQ(relido.porta, "COM2");
}

// On the ports the search tries, an echoing device (COM1, the port named)
// and one that answers garbage to every request (COM2) come before the
// printer (COM3): both are passed over, the printer is found, and only its
// name and port go back to the settings.
TEST_F(DeteccaoDispositivoTest, AnEchoAndGarbageArePassedOverForThePrinter)
{
    fake_printer::Behaviour eco;
    eco.echo = true;
    auto ecoa = FakePrinter::OnPseudoTerminal(pasta.Caminho(), 1, Replies::VX693(), eco);
    Replies lixo;
    lixo.status = {"\xff", "\xfe", "\xfd", "\xfc"};
    for (const int n : {16, 49, 50, 51, 65, 66, 67, 68})
        lixo.identification[n] = "\xff\xfe\xfd\xfc\xfb";
    auto lixeira = FakePrinter::OnPseudoTerminal(pasta.Caminho(), 2, lixo);
    auto dispositivo = FakePrinter::OnPseudoTerminal(pasta.Caminho(), 3, Replies::VX693());
    ContextoBiblioteca contexto("");
    contexto.DefinirFabrica(CriarFabricaPadrao(fake_printer::kPatientStatusQueries));
    contexto.configuracao.porta = "COM1";
    Palvo::Printer::Driver* impressora = contexto.ImpressoraAtual();
    EXPECT_EQ(impressora->modelName, "VX693");
    EXPECT_EQ(impressora->GetPortDescription(), "COM3");
    EXPECT_FALSE(ecoa->Received().empty());  // both were asked
    EXPECT_FALSE(lixeira->Queries().empty());
    const ParametrosDoArquivoInicializacao relido = Relido();
    EXPECT_EQ(relido.modelo, "VX693");
    EXPECT_EQ(relido.porta, "COM3");
}

TEST_F(DeteccaoDispositivoTest, ConfiguredModelIsTriedFirst)
{
    auto dispositivo = FakePrinter::OnPseudoTerminal(pasta.Caminho(), 3, Replies::VX693());
    ContextoBiblioteca contexto("");
    contexto.DefinirFabrica(CriarFabricaPadrao(fake_printer::kPatientQueries));
    contexto.configuracao.modelo = "VX693";
    contexto.configuracao.porta = "COM3";
    Palvo::Printer::Driver* impressora = contexto.ImpressoraAtual();
    EXPECT_EQ(impressora->modelName, "VX693");
    EXPECT_EQ(impressora->serialNumber, "000123456789");
    EXPECT_FALSE(PerguntouModeloCurto(*dispositivo));  // no other model was tried
    EXPECT_EQ(Relido().porta, "COM3");
}

TEST_F(DeteccaoDispositivoTest, NetworkPrinterOnLoopbackIsConnectedOnceAndReused)
{
    auto dispositivo = FakePrinter::OnLoopback(Replies::VX693());
    const std::string porta = std::to_string(dispositivo->Port());
    ContextoBiblioteca contexto("");
    ASSERT_TRUE(contexto.SelecionarDispositivoRede({"", "127.0.0.1", porta, ""}));
    Palvo::Printer::Driver* impressora = contexto.impressoraAtual;
    EXPECT_EQ(impressora->modelName, "VX693");
    EXPECT_EQ(impressora->GetPortType(), 2);
    EXPECT_EQ(impressora->GetPortDescription(), "127.0.0.1:" + porta);
    ASSERT_TRUE(contexto.SelecionarDispositivoRede({"", "127.0.0.1", porta, ""}));
    EXPECT_EQ(contexto.impressoraAtual, impressora);
    EXPECT_EQ(contexto.impressorasRede.size(), 1u);
    EXPECT_EQ(dispositivo->Connections(), 1);
    Palvo::Printer::Status estado;
    EXPECT_TRUE(contexto.EstadoTempoReal(estado));
}

}  // namespace
