// Printer detection and selection: the model types, the detection attempts
// and the write-back of MODELO and PORTA, network printers and devices,
// the status cache across switches. A scripted factory stands in for the
// printer objects; the device tests against the fake printer are in
// DeteccaoDispositivo_test.cpp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/context/TipoModelo.hpp"
#include "tests/korax/settings/ArquivosTeste.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace fs = std::filesystem;
using namespace PALVO_KORAX;
using test_support::RecordingDriver;

namespace {

// The cases also cover raw device bytes. Strings built with an explicit length keep the zero
// bytes, and the text that follows still yields a type.
TEST(TipoModeloTest, FirstFragmentFoundGivesTheType)
{
    const struct {
        std::string nome;
        int tipo;
    } casos[] = {
        {"VX462", 1},
        {"vx693 ", 2},
        {"VX4780", 5},  // not taken for a VX478
        {"VX478", 3},
        {"Kestra K1", 4},
        {"Palvo Talma", 6},
        {"VX462/693", 1},  // the first test wins
        {std::string("VX693\0", 6), 2},  // raw device bytes: a zero byte ends nothing
        {std::string("\0\r\nVX478\r\n", 10), 3},
        {"", 0},
        {"VX46", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TipoModelo(c.nome), c.tipo) << c.nome;
}

// What the scripted printer of a model type answers at its construction.
struct Resposta {
    std::string modelo;
    int flags = 0;
};

// One record per CriarLocal call, including calls that build nothing. The defaulted == lets tests
// compare whole call lists.
struct Chamada {
    int tipo;
    std::string porta;
    bool sondar;
    bool operator==(const Chamada&) const = default;
};

// Scripts what each model type and network address answers, records every request, and hands its
// objects to the context, which owns them.
class FabricaRoteirizada final : public FabricaImpressora {
public:
    std::map<int, Resposta> locais;        // types 1, 2, 3, 5 build a printer
    // Looked up with operator[], so an address with no script yields a silent printer with an
    // empty name.
    std::map<std::string, std::string> rede;  // "ip:port" -> model name ("" silent)
    std::vector<Chamada> chamadas;
    std::vector<std::string> conexoes;
    // Raw pointers in creation order; they stay valid only while the context keeps the objects.
    std::vector<RecordingDriver*> criadas;

    // Only the TipoTalma attempt may arrive without a tick thread.
    std::unique_ptr<Palvo::Printer::Driver> CriarLocal(int tipo, const std::string& porta,
                                                       Palvo::Printer::TickThread* thread, bool sondar) override
    {
        if (tipo != TipoTalma) {
            EXPECT_NE(thread, nullptr) << tipo;
        }
        chamadas.push_back({tipo, porta, sondar});
        // Every other type, including 6, 7 and 8, yields no printer, so those attempts always
        // fail.
        if (tipo != 1 && tipo != 2 && tipo != 3 && tipo != 5)
            return nullptr;
        auto impressora = std::make_unique<RecordingDriver>();
        const auto achada = locais.find(tipo);
        if (achada != locais.end()) {
            impressora->modelName = achada->second.modelo;
            impressora->flags = achada->second.flags;
        }
        // Every local printer reports port "7", which is why "7" is the PORTA written back and the
        // port named in the log.
        impressora->SetPort(1, 7, "7");
        criadas.push_back(impressora.get());
        return impressora;
    }

    std::unique_ptr<Palvo::Printer::Driver> CriarRede(Palvo::Printer::TickThread* thread,
                                                      const Palvo::Printer::EnderecoRede& endereco) override
    {
        EXPECT_NE(thread, nullptr);
        // Rejoins ip and port with ':', so a port that itself holds ':' gives back the full
        // configured text.
        const std::string chave = endereco.ip + ":" + endereco.porta;
        conexoes.push_back(chave);
        auto impressora = std::make_unique<RecordingDriver>();
        impressora->modelName = rede[chave];
        impressora->SetPort(2, 0, chave);
        criadas.push_back(impressora.get());
        return impressora;
    }
};

// The session reads and writes "CONVERSOR.ini" and "log.txt" in the current
// folder; an empty settings file lets detection write back.
class DeteccaoTest : public ::testing::Test {
protected:
    // The settings file must exist before the context is built. The factory is swapped in after
    // construction, and level 2 is set in both the settings and the logger so the detection lines
    // reach the log.
    void SetUp() override
    {
        ASSERT_FALSE(pasta.Caminho().empty());
        anterior = fs::current_path();
        fs::current_path(pasta.Caminho());
        std::ofstream("CONVERSOR.ini").close();
        contexto = std::make_unique<ContextoBiblioteca>("");
        auto nova = std::make_unique<FabricaRoteirizada>();
        fabrica = nova.get();
        contexto->DefinirFabrica(std::move(nova));
        contexto->configuracao.log = 2;
        contexto->registrador.DefinirNivel(NivelRegistrador(2));
    }
    // The context is destroyed while the temporary folder is still current, so its closing log
    // lines and settings writes land there.
    void TearDown() override
    {
        contexto.reset();
        fs::current_path(anterior);
    }
    // Reads the file afresh, independent of the context's copy in memory, to see what was really
    // written.
    ParametrosDoArquivoInicializacao Relido() const
    {
        ArquivoConfiguracao relido;
        relido.DefinirCaminho("CONVERSOR.ini");
        EXPECT_TRUE(relido.Carregar());
        return relido;
    }
    std::string Log()
    {
        // Flushes buffered records first; otherwise recent lines may be missing from the file.
        contexto->registrador.Descarregar();
        return teste::Ler("log.txt");
    }

    teste::PastaTemporaria pasta;
    fs::path anterior;
    std::unique_ptr<ContextoBiblioteca> contexto;
    FabricaRoteirizada* fabrica = nullptr;
};

TEST_F(DeteccaoTest, ConfiguredModelIsTriedFirstThenTheOthersInOrder)
{
    const struct {
        const char* modelo;
        std::vector<int> tentativas;
    } casos[] = {
        // Nothing named: the built-in type 2 first; type 4 is excluded.
        {"", {2, 1, 3, 5, 6, 7, 8}},
        {"VX478", {3, 1, 2, 5, 6, 7, 8}},
        {"Kestra", {2, 1, 3, 5, 6, 7, 8}},  // excluded: falls back to type 2
        {"VX4780", {5, 1, 2, 3, 6, 7, 8}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        fabrica->chamadas.clear();
        fabrica->locais = {{8, {"VX462"}}};  // type 8 builds nothing: none answers
        contexto->configuracao.modelo = c.modelo;
        contexto->configuracao.porta = "COM7";
        ASSERT_NE(contexto->DetectarImpressora(), nullptr);
        ASSERT_EQ(fabrica->chamadas.size(), 31u);  // 0 and 4 skipped, then the last resort
        for (std::size_t i = 0; i < c.tentativas.size(); ++i) {
            EXPECT_EQ(fabrica->chamadas[i].tipo, c.tentativas[i]) << i;
            EXPECT_TRUE(fabrica->chamadas[i].sondar);
            EXPECT_EQ(fabrica->chamadas[i].porta, "COM7");
        }
    }
}

TEST_F(DeteccaoTest, FirstPrinterNamingAKnownModelWinsAndIsWrittenBack)
{
    // Type 2 answers "XYZ", which is no known model, so the search goes on. Type 1's answer holds
    // "VX478" and is accepted, so type 3 is never built.
    fabrica->locais = {{2, {"XYZ"}}, {1, {"[VX478]\r\n"}}, {3, {"VX478"}}};
    Palvo::Printer::Driver* impressora = contexto->ImpressoraAtual();
    ASSERT_NE(impressora, nullptr);
    // The configured port is empty, so every attempt gets "" and searches.
    EXPECT_EQ((std::vector<Chamada>{{2, "", true}, {1, "", true}}), fabrica->chamadas);
    EXPECT_EQ(impressora, fabrica->criadas[1]);  // kept as the object of type 1
    EXPECT_EQ(contexto->impressoraLocal, impressora);
    // The device's name goes back without its control characters and brackets.
    const ParametrosDoArquivoInicializacao relido = Relido();
    EXPECT_EQ(relido.modelo, "VX478");
    EXPECT_EQ(relido.porta, "7");
    const std::string arquivo = teste::Ler("CONVERSOR.ini");
    EXPECT_NE(arquivo.find("   MODELO = VX478\r\n"), std::string::npos) << arquivo;
    EXPECT_NE(arquivo.find("   PORTA = 7\r\n"), std::string::npos) << arquivo;
    EXPECT_NE(Log().find("Conectou impressora serial: [VX478] (Porta: 7)"), std::string::npos);
    // The start settings: FONTE_PADRAO 9 of the 80 mm roll, UTF8 as page 25.
    const auto* gravadora = fabrica->criadas[1];
    ASSERT_NE(gravadora->Find("SelectFont"), nullptr);
    // One argument each: font 1 and code page 25.
    EXPECT_EQ(gravadora->Find("SelectFont")->args, std::vector<long long>{1});
    ASSERT_NE(gravadora->Find("SetCodePage"), nullptr);
    EXPECT_EQ(gravadora->Find("SetCodePage")->args, std::vector<long long>{25});
}

TEST_F(DeteccaoTest, PrinterThatAnswersWithCoverOpenOrPaperOutIsKept)
{
    for (const int flags : {0x4, 0x800, 0x1000}) {
        SCOPED_TRACE(flags);
        fabrica->chamadas.clear();
        // Type 2 is built first and answers with an empty name and no flags. Type 1 then answers
        // with only the flags and is kept, even though it gives no name.
        fabrica->locais = {{1, {"", flags}}};
        auto impressora = contexto->ProcurarModelo(2);
        ASSERT_NE(impressora, nullptr);
        EXPECT_EQ(fabrica->chamadas.size(), 2u);
        EXPECT_EQ(impressora->flags, flags);
    }
}

TEST_F(DeteccaoTest, WithoutSalvarIniOnlyTheConfiguredTypeIsBuilt)
{
    const struct {
        const char* porta;
        // Sondar is true only when no port is configured.
        bool sondar;  // the other ports are searched only without a port
    } casos[] = {{"COM4", false}, {"", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.porta);
        fabrica->chamadas.clear();
        contexto->configuracao.salvarIni = false;
        contexto->configuracao.modelo = "VX462";
        contexto->configuracao.porta = c.porta;
        fabrica->locais = {{1, {"VX462"}}};
        auto impressora = contexto->DetectarImpressora();
        ASSERT_NE(impressora, nullptr);
        EXPECT_EQ((std::vector<Chamada>{{1, c.porta, c.sondar}}), fabrica->chamadas);
    }
}

// The one printer built without the search keeps whatever its device
// answered, but only a model's name is written back: an echo of the
// identification request, garbage or status bytes are no model.
TEST_F(DeteccaoTest, OnlyAModelsNameIsWrittenBack)
{
    const struct {
        std::string nome;
        bool gravado;
    } casos[] = {
        {"\x1dIC", false},
        {"\xff\xfe\xfd\xfc\xfb", false},
        {"\x12\x12\x12\x12", false},
        {"XYZ", false},
        {"VX693", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Emptied before each case so that "not written" can be checked as an empty file.
        std::ofstream("CONVERSOR.ini").close();
        contexto->configuracao.salvarIni = false;
        contexto->configuracao.modelo = "VX693";
        contexto->configuracao.porta = "COM4";
        fabrica->locais = {{2, {c.nome}}};
        auto impressora = contexto->DetectarImpressora();
        ASSERT_NE(impressora, nullptr);
        EXPECT_EQ(impressora->modelName, c.nome);
        const std::string arquivo = teste::Ler("CONVERSOR.ini");
        if (c.gravado)
            EXPECT_NE(arquivo.find("   MODELO = VX693\r\n"), std::string::npos) << arquivo;
        else
            EXPECT_EQ(arquivo, "");  // not written at all
    }
}

TEST_F(DeteccaoTest, PrinterOfTheLastResortIsKeptButNotWrittenBack)
{
    // No scripted answers: every built printer has an empty name, all 30 attempts fail, and type 2
    // is built on COM3 without the search.
    contexto->configuracao.modelo = "VX693";
    contexto->configuracao.porta = "COM3";
    const std::string antes = teste::Ler("CONVERSOR.ini");
    Palvo::Printer::Driver* impressora = contexto->ImpressoraAtual();
    ASSERT_EQ(fabrica->chamadas.size(), 31u);  // 30 attempts, then type 2 without search
    EXPECT_EQ(fabrica->chamadas.back(), (Chamada{2, "COM3", false}));
    EXPECT_EQ(impressora, fabrica->criadas.back());
    EXPECT_EQ(teste::Ler("CONVERSOR.ini"), antes);
    // The log gives the configured model but the port the printer reports, "7".
    EXPECT_NE(Log().find("Nenhuma impressora foi detectada! Foi ajustada a última configuração válida (VX693 em 7)."),
              std::string::npos);
}

TEST_F(DeteccaoTest, ModelWithoutAPrinterObjectRaisesAndLeavesNoPrinter)
{
    contexto->configuracao.salvarIni = false;
    contexto->configuracao.modelo = "Palvo Talma";
    // result dropped: only the throw is checked
    EXPECT_THROW((void)contexto->ImpressoraAtual(), std::bad_alloc);
    EXPECT_EQ(contexto->impressoraAtual, nullptr);
    EXPECT_EQ(contexto->impressoraLocal, nullptr);
    EXPECT_EQ((std::vector<Chamada>{{6, "", true}, {6, "", false}}), fabrica->chamadas);
    EXPECT_EQ(contexto->threadRaster, nullptr);  // the TALMA line needs none
}

TEST_F(DeteccaoTest, IpEPortaConnectsTheLocalPrinterOverTheNetwork)
{
    contexto->configuracao.metodoComunicacao = MetodoComunicacao::ETHERNET;
    contexto->configuracao.ipEPorta = "10.0.0.9:9100:x";  // split at the first ':'
    fabrica->rede["10.0.0.9:9100:x"] = "VX693";
    Palvo::Printer::Driver* impressora = contexto->ImpressoraAtual();
    EXPECT_EQ(fabrica->conexoes, std::vector<std::string>{"10.0.0.9:9100:x"});
    EXPECT_EQ(contexto->impressoraLocal, impressora);
    ASSERT_EQ(contexto->impressorasRede.size(), 1u);
    EXPECT_EQ(contexto->impressorasRede[0].get(), impressora);
    EXPECT_EQ(contexto->impressoraDetectada, nullptr);  // one owner: the network list
    EXPECT_EQ(contexto->dispositivoAtual.enderecoIp, "10.0.0.9");
    EXPECT_EQ(contexto->dispositivoAtual.porta, "9100:x");
    EXPECT_TRUE(fabrica->chamadas.empty());
}

TEST_F(DeteccaoTest, SelectingTheSameAddressTwiceConnectsOnce)
{
    fabrica->rede = {{"10.0.0.5:6001", "VX693"}, {"10.0.0.6:9100", "VX693"}};
    contexto->configuracao.impressorasRede[0] = {"Cozinha", "10.0.0.5", "6001", ""};
    // The empty port is taken from the configured entry with the same IP, "Cozinha" at 6001, whose
    // name the log also shows.
    ASSERT_TRUE(contexto->SelecionarDispositivoRede({"", "10.0.0.5", "", ""}));  // empty port: 6001
    Palvo::Printer::Driver* primeira = contexto->impressoraAtual;
    ASSERT_TRUE(contexto->SelecionarDispositivoRede({"", "10.0.0.6", "9100", ""}));
    // Already connected: the existing printer is reused, so only two connections are ever opened.
    ASSERT_TRUE(contexto->SelecionarDispositivoRede({"", "10.0.0.5", "6001", ""}));
    EXPECT_EQ(contexto->impressoraAtual, primeira);
    EXPECT_EQ(fabrica->conexoes, (std::vector<std::string>{"10.0.0.5:6001", "10.0.0.6:9100"}));
    EXPECT_EQ(contexto->impressorasRede.size(), 2u);
    // The switch back finished and deactivated the other, activated this one.
    const auto* segunda = fabrica->criadas[1];
    EXPECT_EQ(segunda->Count("Deactivate"), 1u);
    EXPECT_EQ(fabrica->criadas[0]->Count("Activate"), 1u);
    EXPECT_NE(Log().find("Conectou impressora de rede: VX693/Cozinha (Endereço IP: 10.0.0.5, Porta: 6001)"),
              std::string::npos);
}

TEST_F(DeteccaoTest, SilentNetworkDeviceIsDiscardedWhileAnotherIsCurrent)
{
    fabrica->rede = {{"10.0.0.5:6001", "VX693"}, {"10.0.0.7:6001", ""}};
    ASSERT_TRUE(contexto->ConectarImpressoraRede("10.0.0.5", "6001"));
    Palvo::Printer::Driver* atual = contexto->impressoraAtual;
    // The silent device is refused and dropped, and the printer that was current is activated
    // again.
    EXPECT_FALSE(contexto->ConectarImpressoraRede("10.0.0.7", "6001"));
    EXPECT_EQ(contexto->impressoraAtual, atual);
    EXPECT_EQ(contexto->impressorasRede.size(), 1u);
    EXPECT_EQ(fabrica->criadas[0]->Count("Activate"), 1u);  // served again
    EXPECT_EQ(contexto->dispositivoAtual.enderecoIp, "10.0.0.5");
}

TEST_F(DeteccaoTest, FirstNetworkPrinterIsKeptEvenWhenSilent)
{
    // With no current printer, even a silent one is kept. The call still reports failure and logs
    // the address.
    EXPECT_FALSE(contexto->ConectarImpressoraRede("10.0.0.7", "6001"));
    ASSERT_NE(contexto->impressoraAtual, nullptr);
    EXPECT_EQ(contexto->impressorasRede.size(), 1u);
    EXPECT_NE(Log().find("Não encontrada a impressora de rede: '10.0.0.7:6001'"), std::string::npos);
}

TEST_F(DeteccaoTest, StatusCacheIsEmptiedOnEverySwitch)
{
    fabrica->rede = {{"10.0.0.5:6001", "VX693"}, {"10.0.0.6:6001", "VX693"}};
    ASSERT_TRUE(contexto->ConectarImpressoraRede("10.0.0.5", "6001"));
    auto* primeira = fabrica->criadas[0];
    primeira->SetStatusReply(Palvo::Printer::Status{0x4, 0});
    Palvo::Printer::Status estado;
    ASSERT_TRUE(contexto->EstadoTempoReal(estado));
    EXPECT_EQ(estado.flags, 0x4);
    // The switch empties the cache, so the second printer's status is asked at once, although its
    // own first read falls inside the cache window.
    ASSERT_TRUE(contexto->ConectarImpressoraRede("10.0.0.6", "6001"));
    auto* segunda = fabrica->criadas[1];
    segunda->SetStatusReply(Palvo::Printer::Status{0, 0});
    ASSERT_TRUE(contexto->EstadoTempoReal(estado));
    EXPECT_EQ(estado.flags, 0);
    EXPECT_EQ(segunda->Count("GetStatus"), 1u);
    // And back, through AtivarImpressora.
    contexto->AtivarImpressora(primeira);
    ASSERT_TRUE(contexto->EstadoTempoReal(estado));
    EXPECT_EQ(estado.flags, 0x4);
    // Switching back also empties the cache, so the first printer is asked a second time.
    EXPECT_EQ(primeira->Count("GetStatus"), 2u);
}

}  // namespace
