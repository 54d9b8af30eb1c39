// A host that loads the library with dlopen and reaches real devices: the
// fake printer on a pseudo-terminal (COMn through KORAX_COM_DIR) and on a
// loopback TCP port. Checks the exports' codes, their output buffers, their
// call records in "log.txt" and their effect on "CONVERSOR.ini".
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "tests/korax/host/HostBiblioteca.hpp"
#include "tests/korax/printer/raster/RasterStream.hpp"
#include "tools/fake_printer/FakePrinter.hpp"
#include "tools/fake_printer/VirtualClock.hpp"

using fake_printer::FakePrinter;
using fake_printer::Replies;

namespace {

namespace fs = std::filesystem;
using host_teste::Escrever;
using host_teste::Ler;

class HostDispositivos : public host_teste::HostBiblioteca {
protected:
    // The printers the library builds from now on run on `relogio`, with the
    // models' own queries (a serial one waits 0.1 s, a network one 2.5 s),
    // and so does the status cache: how late a loaded machine runs the fake
    // printer is no part of what a call answers.
    void NoRelogio() { Simbolo<void(Palvo::Printer::Clock*)>("korax_teste_Relogio")(&relogio); }
    void NaRede(std::unique_ptr<FakePrinter>& impressora);

    // The clock of the fake printers and the library: it outlives the
    // library, which the fixture unloads in TearDown, and is declared
    // before the printers of the tests.
    fake_printer::VirtualClock relogio;
};

constexpr const char* IniRastro = "[SISTEMA]\r\n   LOG = 2\r\n";

// A VX693 on loopback TCP, named in the settings; the library loaded on
// `relogio` and the printer identified through the exports.
void HostDispositivos::NaRede(std::unique_ptr<FakePrinter>& impressora)
{
    impressora = FakePrinter::OnLoopback(Replies::VX693(), {}, 0, &relogio);
    Escrever(pasta / "CONVERSOR.ini", std::string(IniRastro) + "[VX693]\r\n   METODO_DE_COMUNICACAO = ETHERNET\r\n" +
                                          "   IP_E_PORTA = " + impressora->Address() + "\r\n");
    Carregar();
    NoRelogio();
    char saida[KORAX_TAMANHO_SAIDA];
    ASSERT_EQ(EXPORT(VX693_ModeloImpressora)(saida), 1);
}

TEST_F(HostDispositivos, SerialPrinterIsDetectedQueriedAndWrittenBack)
{
    Replies respostas = Replies::VX693();
    respostas.status[0] = "\x16";  // drawer pin 3 high
    auto impressora = FakePrinter::OnPseudoTerminal(pasta.string(), 2, respostas, {}, &relogio);
    Escrever(pasta / "CONVERSOR.ini", std::string(IniRastro) + "[VX693]\r\n   PORTA = COM1\r\n");
    Carregar();
    NoRelogio();
    char saida[KORAX_TAMANHO_SAIDA];

    EXPECT_EQ(EXPORT(VX693_eBuscarPortaVelocidade)(), 1);
    EXPECT_EQ(EXPORT(VX693_ModeloImpressora)(saida), 1);
    EXPECT_STREQ(saida, "VX693");
    EXPECT_EQ(EXPORT(VX693_ConsultaNumeroSerie)(saida), 1);
    EXPECT_STREQ(saida, "000123456789");
    EXPECT_EQ(EXPORT(VX693_rConsultaStatusImpressora)(7, 1, saida), 1);
    EXPECT_STREQ(saida, "Gaveta aberta");  // kind 7 answers 1 while pin 3 is low
    EXPECT_EQ(EXPORT(VX693_rConsultaStatusImpressora)(2, '0', saida), 1);
    EXPECT_STREQ(saida, "0");
    EXPECT_EQ(EXPORT(VX693_rStatusGaveta)(saida), 1);
    EXPECT_STREQ(saida, "0");
    impressora->ClearReceived();
    EXPECT_EQ(EXPORT(VX693_iAcionarGaveta)(), 1);
    EXPECT_EQ(EXPORT(VX693_fecharPorta)(), 1);
    Descarregar();

    // The printer's thread reads the line in its own time.
    EXPECT_TRUE(impressora->WaitForBytes("\x1B" "p", 5000));
    const std::string ini = Ler(pasta / "CONVERSOR.ini");
    EXPECT_NE(ini.find("   PORTA = COM2\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("   MODELO = VX693\r\n"), std::string::npos) << ini;
    EXPECT_TRUE(TemRegistro("  Rastro    VX693_eBuscarPortaVelocidade(). Retorno = 1 (TRUE). "));
    EXPECT_TRUE(TemRegistro("  Rastro    Conectou impressora serial: VX693 (Porta: COM2, Versão Firmware: 03.00.11) "));
    EXPECT_TRUE(RegistroTermina("Modelo: VX693 Retorno = 1 (TRUE). "));
    EXPECT_TRUE(RegistroTermina("Estado: 'Gaveta aberta'. Retorno = 1 (TRUE). "));
    EXPECT_TRUE(RegistroTermina("Estado da gaveta: '0' Retorno = 1 (TRUE). "));
}

// A PORTA that is a device path (as a USB-serial printer is named) is the
// port of everything: the search, the identification, the status, the
// print, the opens after each idle close and after the printer went away
// and came back at the same path; it is what goes back to PORTA. The port
// numbered 1, where a port number of 0 or 1 would lead, gets nothing.
TEST_F(HostDispositivos, APrinterNamedByItsDevicePathIsUsedForEverything)
{
    const std::string caminho = (pasta / "impressora-usb").string();
    auto impressora = FakePrinter::OnPseudoTerminalAt(caminho, Replies::VX693(), {}, &relogio);
    auto com1 = FakePrinter::OnPseudoTerminal(pasta.string(), 1, Replies::VX693(), {}, &relogio);
    Escrever(pasta / "CONVERSOR.ini", std::string(IniRastro) + "[VX693]\r\n   PORTA = " + caminho + "\r\n");
    Carregar();
    NoRelogio();
    char saida[KORAX_TAMANHO_SAIDA];

    EXPECT_EQ(EXPORT(VX693_ModeloImpressora)(saida), 1);
    EXPECT_STREQ(saida, "VX693");
    EXPECT_EQ(EXPORT(VX693_rStatusGaveta)(saida), 1);
    EXPECT_EQ(EXPORT(VX693_iImprimirTexto)("primeira<gui></gui>", 0), 1);
    EXPECT_TRUE(impressora->WaitForBytes("\x1d" "V", 10000));

    // Gone at the next call's first request, back 300 ms later at the path
    // (the count is of the line since the printer's start).
    fake_printer::Behaviour fora;
    fora.closeAfterBytes = impressora->Received().size() - impressora->ConnectionStarts().back() + 1;
    fora.awayMs = 300;
    impressora->SetBehaviour(fora);
    (void)EXPORT(VX693_rStatusGaveta)(saida);  // result dropped: its answer is the other tests'
    ASSERT_TRUE(impressora->WaitForReturns(1, 10000));
    impressora->ClearReceived();
    EXPECT_EQ(EXPORT(VX693_iImprimirTexto)("segunda<gui></gui>", 0), 1);
    EXPECT_TRUE(impressora->WaitForBytes("\x1d" "V", 10000));
    EXPECT_EQ(EXPORT(VX693_rStatusGaveta)(saida), 1);
    Descarregar();

    EXPECT_EQ(com1->Received(), "");
    const std::string ini = Ler(pasta / "CONVERSOR.ini");
    EXPECT_NE(ini.find("   PORTA = " + caminho + "\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("   MODELO = VX693\r\n"), std::string::npos) << ini;
    EXPECT_TRUE(TemRegistro("  Rastro    Conectou impressora serial: VX693 (Porta: " + caminho +
                            ", Versão Firmware: 03.00.11) "));
}

TEST_F(HostDispositivos, NetworkDevicesAreChosenByIndexAndByName)
{
    auto impressora = FakePrinter::OnLoopback(Replies::VX693(), {}, 0, &relogio);
    const std::string porta = std::to_string(impressora->Port());
    Escrever(pasta / "CONVERSOR.ini", std::string(IniRastro) + "[IMPRESSORA_REDE_1]\r\n   NOME = Caixa\r\n" +
                                          "   ENDERECO_IP = 127.0.0.1\r\n   PORTA = " + porta + "\r\n");
    Carregar();
    NoRelogio();
    char saida[KORAX_TAMANHO_SAIDA];

    EXPECT_EQ(EXPORT(VX693_setIP_Porta)("127.0.0.1"), 0);  // no device chosen yet
    EXPECT_EQ(EXPORT(VX693_Criar_NovoDispositivo)(), 1);
    EXPECT_EQ(EXPORT(VX693_setIP_Porta)(("127.0.0.1:" + porta).c_str()), 1);
    EXPECT_EQ(EXPORT(VX693_ModeloImpressora)(saida), 1);
    EXPECT_STREQ(saida, "VX693");
    EXPECT_EQ(EXPORT(VX693_Set_Dispositivo)(2), 0);
    EXPECT_EQ(EXPORT(VX693_Set_Dispositivo)(1), 1);  // the same address: the same printer
    EXPECT_EQ(EXPORT(VX693_Set_DispositivoPorNome)("CAIXA"), 1);
    EXPECT_EQ(EXPORT(VX693_Set_DispositivoPorNome)("balcao"), 0);
    EXPECT_EQ(EXPORT(VX693_rConsultaStatusImpressora)(1, 1, saida), 1);
    EXPECT_STREQ(saida, "Impressora operacional");
    // Back to the local printer: none answers in this folder.
    EXPECT_EQ(EXPORT(VX693_Set_Dispositivo)(0), 0);
    // No status is read: not the network printer's cached one, and no
    // state that no printer gave.
    EXPECT_EQ(EXPORT(VX693_rConsultaStatusImpressora)(1, 1, saida), 0);
    EXPECT_STREQ(saida, "");
    Descarregar();

    EXPECT_TRUE(TemRegistro(" *Erro      VX693_setIP_Porta(\"127.0.0.1\"). Nenhum dispositivo de rede foi previamente "
                            "selecionado! Retorno = 0 (FALSE). "));
    EXPECT_TRUE(TemRegistro("  Rastro    Conectou impressora de rede: VX693/Caixa (Endereço IP: 127.0.0.1, Porta: " +
                            porta + ", Versão Firmware: 03.00.11) "));
    EXPECT_TRUE(TemRegistro(" *Falha     VX693_Set_Dispositivo(2). Indice inválido. Retorno = 0 (FALSE). "));
    EXPECT_TRUE(TemRegistro("  Rastro    VX693_Set_DispositivoPorNome(\"CAIXA\"). Retorno = 1 (TRUE). "));
}

// The port of VX693_setIP_Porta is a number from 1 to 65535 and nothing
// else: any other text is refused before anything is connected, whether or
// not a network device is chosen, and the record names it as given.
TEST_F(HostDispositivos, PortOfSetIPPortaIsANumberAndNothingElse)
{
    auto impressora = FakePrinter::OnLoopback(Replies::VX693(), {}, 0, &relogio);
    const std::string porta = std::to_string(impressora->Port());
    Escrever(pasta / "CONVERSOR.ini", IniRastro);
    Carregar();
    NoRelogio();
    const struct {
        std::string texto;
        std::string porta;  // as the record names it
    } recusados[] = {
        {"127.0.0.1:" + porta + "abc", porta + "abc"},
        {"127.0.0.1:+" + porta, "+" + porta},
        {"127.0.0.1: " + porta, " " + porta},
        {"127.0.0.1:" + porta + " ", porta + " "},
        {"127.0.0.1:-" + porta, "-" + porta},
        {":+9100", "+9100"},
        {": 9100", " 9100"},
        {"127.0.0.1:", ""},
        {"127.0.0.1:0", "0"},
        {"127.0.0.1:65536", "65536"},
        {"127.0.0.1:0x2382", "0x2382"},
        {"127.0.0.1:" + porta + "\n", porta + "\\n"},
    };
    for (const auto& r : recusados)
        EXPECT_EQ(EXPORT(VX693_setIP_Porta)(r.texto.c_str()), -99) << r.texto;
    EXPECT_EQ(EXPORT(VX693_Criar_NovoDispositivo)(), 1);
    for (const auto& r : recusados)
        EXPECT_EQ(EXPORT(VX693_setIP_Porta)(r.texto.c_str()), -99) << r.texto;
    EXPECT_EQ(impressora->Connections(), 0);
    EXPECT_EQ(EXPORT(VX693_setIP_Porta)(("127.0.0.1:0" + porta).c_str()), 1);  // leading zeros are digits
    Descarregar();

    for (const auto& r : recusados) {
        std::string chamada;
        for (const char c : r.texto)
            chamada += c == '\n' ? std::string("\\n") : std::string(1, c);
        EXPECT_TRUE(TemRegistro(" *Erro      VX693_setIP_Porta(\"" + chamada + "\"). Parametro 1: O valor informado '" +
                                r.porta + "' está fora da faixa válida (1 a 65535). Retorno = -99 "
                                          "(VX693_ERRO_PARAMETRO_INVALIDO). "))
            << r.texto;
    }
}

// The address is a dotted IPv4 address and nothing else: any other text,
// with a good port, is no parameter error but reaches no printer (0), and
// the printer at the address it resembles is never connected to.
TEST_F(HostDispositivos, AddressOfAnotherFormIsNeverConnectedTo)
{
    auto impressora = FakePrinter::OnLoopback(Replies::VX693(), {}, 0, &relogio);
    const std::string porta = std::to_string(impressora->Port());
    Carregar();
    NoRelogio();
    EXPECT_EQ(EXPORT(VX693_Criar_NovoDispositivo)(), 1);
    const std::string enderecos[] = {" 127.0.0.1", "127.0.0.1 ", "localhost",   "127.1",       "0x7f.0.0.1",
                                     "127.0.0.1.", "127.0.0.1abc", "127.0.0.1.0", "127.0.0.256", "127.0.0.0001",
                                     "127.0.0.1:" + porta, ""};
    for (const std::string& endereco : enderecos) {
        const std::string texto = endereco + ":" + porta;
        EXPECT_EQ(EXPORT(VX693_setIP_Porta)(texto.c_str()), 0) << texto;
    }
    EXPECT_EQ(impressora->Connections(), 0);
    EXPECT_EQ(EXPORT(VX693_setIP_Porta)(("127.0.0.1:" + porta).c_str()), 1);
    Descarregar();
}

// A network printer that answers DLE EOT 1 to 4 with four writes tens of
// milliseconds apart (Nagle's delay on its side) reads as ready: printing
// after the first query is not refused as off line.
TEST_F(HostDispositivos, NetworkStatusSentInPiecesIsNotOffline)
{
    fake_printer::Behaviour separadas;
    separadas.answersApartMs = 40;
    auto impressora = FakePrinter::OnLoopback(Replies::VX693(), separadas, 0, &relogio);
    Escrever(pasta / "CONVERSOR.ini", std::string(IniRastro) + "[VX693]\r\n   METODO_DE_COMUNICACAO = ETHERNET\r\n" +
                                          "   IP_E_PORTA = " + impressora->Address() + "\r\n");
    Carregar();
    NoRelogio();
    char saida[KORAX_TAMANHO_SAIDA];

    EXPECT_EQ(EXPORT(VX693_ModeloImpressora)(saida), 1);
    EXPECT_STREQ(saida, "VX693");
    EXPECT_EQ(EXPORT(VX693_rConsultaStatusImpressora)(1, 1, saida), 1);
    EXPECT_STREQ(saida, "Impressora operacional");
    for (int vez = 0; vez < 3; ++vez)
        EXPECT_EQ(EXPORT(VX693_iImprimirTexto)("Ola\n", 0), 1) << vez;
    Descarregar();

    EXPECT_EQ(Ler(pasta / "log.txt").find("Impressora off-line!"), std::string::npos);
    EXPECT_TRUE(RegistroTermina("Retorno = 1 (TRUE). "));
}

// The drawer pulse of 300 ms on and 500 ms off reaches the printer in its
// 2 ms units, as the host asked for it.
TEST_F(HostDispositivos, DrawerPulseReachesThePrinterAsAskedFor)
{
    std::unique_ptr<FakePrinter> impressora;
    ASSERT_NO_FATAL_FAILURE(NaRede(impressora));
    impressora->ClearReceived();
    EXPECT_EQ(EXPORT(VX693_iAcionarGaveta)(), 1);
    const std::string pulso("\x1Bp\x00\x96\xFA", 5);  // ESC p 0 150 250
    EXPECT_TRUE(impressora->WaitForBytes(pulso, 5000)) << impressora->Received().size();
}

// A drawer pulse asked for while the printer has stopped reading in the
// middle of a print cannot be sent: the call answers 0 and says so. Once the
// printer reads again the next pulse goes, and answers 1.
TEST_F(HostDispositivos, ADrawerPulseThatCouldNotBeSentAnswersFalse)
{
    std::unique_ptr<FakePrinter> impressora;
    ASSERT_NO_FATAL_FAILURE(NaRede(impressora));
    // It stops reading once the print is under way (its cover opened).
    fake_printer::Behaviour parada;
    parada.stallMs = 60000;
    parada.stallAfterBytes = 48 * 1024;
    impressora->SetBehaviour(parada);
    std::string texto;
    for (int i = 0; i < 300; ++i)
        texto += "Linha " + std::to_string(i) + " de um texto longo\n";
    texto += "<gui></gui>";
    EXPECT_EQ(EXPORT(VX693_iImprimirTexto)(texto.c_str(), 0), 1);  // its rows are kept for the printer
    ASSERT_TRUE(impressora->Stalling());
    EXPECT_EQ(EXPORT(VX693_iAcionarGaveta)(), 0);
    fake_printer::Behaviour deNovo;  // the stall ends now
    deNovo.stallMs = 1;
    impressora->SetBehaviour(deNovo);
    ASSERT_TRUE(impressora->WaitForStallEnd(1, 10000));
    // The print arrives whole, up to its cut.
    ASSERT_TRUE(relogio.WaitUntil([&] { return raster_test::Cuts(impressora->Received()) > 0; }, 60000));
    ASSERT_FALSE(raster_test::Read(impressora->Received()).cutsAfterRow.empty());
    impressora->ClearReceived();
    EXPECT_EQ(EXPORT(VX693_iAcionarGaveta)(), 1);
    EXPECT_TRUE(impressora->WaitForBytes(std::string("\x1Bp\x00\x96\xFA", 5), 10000));
    Descarregar();
    EXPECT_TRUE(TemRegistro(" *Falha     VX693_iAcionarGaveta(). Impress\xC3\xA3o incompleta: pulso da gaveta, que a "
                            "impressora n\xC3\xA3o recebeu. Retorno = 0 (FALSE). "));
    EXPECT_TRUE(TemRegistro("  Rastro    VX693_iAcionarGaveta(). Retorno = 1 (TRUE). "));
}

// A printer that stops answering the model-name query it answers once it
// has printed what came before (a device that ignores it): the prints go on
// and answer 1, and once the receipts held for that answer went without it
// (30 s of printing in silence), VX693_Consulta_UltimaImpressao answers 0,
// never 1 over receipts nobody said were printed, until the printer has
// given as many answers again.
TEST_F(HostDispositivos, TheLastPrintIsNotConfirmedWhileThePrinterNeverSaidItPrintedIt)
{
    std::unique_ptr<FakePrinter> impressora;
    ASSERT_NO_FATAL_FAILURE(NaRede(impressora));
    Replies mudo = Replies::VX693();
    mudo.identification.clear();
    impressora->SetReplies(mudo);

    EXPECT_EQ(EXPORT(VX693_iImprimirTexto)("Primeiro\n<gui></gui>", 0), 1);
    EXPECT_EQ(EXPORT(VX693_iImprimirTexto)("Segundo\n<gui></gui>", 0), 1);
    ASSERT_TRUE(relogio.WaitUntil([&] { return raster_test::Cuts(impressora->Received()) == 2; }, 30000));
    (void)relogio.WaitUntil([] { return false; }, 32000);  // past the silence
    EXPECT_EQ(EXPORT(VX693_Consulta_UltimaImpressao)(), 0);
    EXPECT_EQ(EXPORT(VX693_Consulta_UltimaImpressao)(), 0);  // not a one-time answer

    impressora->SetReplies(Replies::VX693());
    EXPECT_EQ(EXPORT(VX693_iImprimirTexto)("Terceiro\n<gui></gui>", 0), 1);
    EXPECT_EQ(EXPORT(VX693_iImprimirTexto)("Quarto\n<gui></gui>", 0), 1);
    ASSERT_TRUE(relogio.WaitUntil([&] { return raster_test::Cuts(impressora->Received()) == 4; }, 30000));
    int confirmada = 0;
    for (int vez = 0; vez < 50 && confirmada != 1; ++vez) {
        confirmada = EXPORT(VX693_Consulta_UltimaImpressao)();
        if (confirmada != 1)
            (void)relogio.WaitUntil([] { return false; }, 100);
    }
    EXPECT_EQ(confirmada, 1);
    Descarregar();
}

// The status exports answer only what a printer said: with no printer
// found (no settings, no serial printer), a network port that refuses the
// connection, a printer that never answers, or one switched off after it
// answered, the status kinds answer 0 "FALSE" with the level-3 record and
// an empty output, and no state such as "Papel Ok" or "Gaveta fechada".
TEST_F(HostDispositivos, StatusExportsAnswerFalseWhenNoPrinterAnswered)
{
    struct Caso {
        const char* nome;
        std::function<std::unique_ptr<FakePrinter>(std::string& ini)> preparar;
    };
    const auto rede = [](const std::string& endereco) {
        return std::string("[VX693]\r\n   METODO_DE_COMUNICACAO = ETHERNET\r\n   IP_E_PORTA = ") + endereco + "\r\n";
    };
    const Caso casos[] = {
        {"no printer found", [](std::string&) { return std::unique_ptr<FakePrinter>(); }},
        {"a port that refuses",
         [&](std::string& ini) {
             const std::string endereco = FakePrinter::OnLoopback(Replies::VX693(), {}, 0, &relogio)->Address();  // closed at once
             ini = rede(endereco);
             return std::unique_ptr<FakePrinter>();
         }},
        {"a printer that never answers",
         [&](std::string& ini) {
             fake_printer::Behaviour mudo;
             mudo.silent = true;
             auto impressora = FakePrinter::OnLoopback(Replies::VX693(), mudo, 0, &relogio);
             ini = rede(impressora->Address());
             return impressora;
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::string ini;
        auto impressora = c.preparar(ini);
        Escrever(pasta / "CONVERSOR.ini", std::string(IniRastro) + ini);
        Carregar();
        NoRelogio();
        char saida[KORAX_TAMANHO_SAIDA];
        // The kinds of a general state, the paper, the cover and the drawer
        // (a silent printer takes its whole time-out for each).
        for (int tipo : {1, 3, 5, 7}) {
            std::strcpy(saida, "antes");
            EXPECT_EQ(EXPORT(VX693_rConsultaStatusImpressora)(tipo, 1, saida), 0) << tipo;
            EXPECT_STREQ(saida, "") << tipo;
        }
        EXPECT_EQ(EXPORT(VX693_rStatusGaveta)(saida), 0);
        Descarregar();
        EXPECT_TRUE(RegistroTermina("Falha na atualiza\xC3\xA7\xC3\xA3o do estado em tempo - real! Retorno = 0 (FALSE). "));
        EXPECT_TRUE(RegistroTermina("Falhou a atualiza\xC3\xA7\xC3\xA3o do estado em tempo-real! Retorno = 0 (FALSE). "));
        EXPECT_FALSE(RegistroTermina("Retorno = 1 (TRUE). "));
        fs::remove(pasta / "log.txt");
    }

    // A printer that answered, then is switched off: its states are no
    // longer given.
    auto impressora = FakePrinter::OnLoopback(Replies::VX693(), {}, 0, &relogio);
    Escrever(pasta / "CONVERSOR.ini", std::string(IniRastro) + rede(impressora->Address()));
    Carregar();
    NoRelogio();
    char saida[KORAX_TAMANHO_SAIDA];
    ASSERT_EQ(EXPORT(VX693_rConsultaStatusImpressora)(3, 1, saida), 1);
    EXPECT_STREQ(saida, "Papel Ok");
    impressora.reset();
    // Past the 100 ms in which the library answers from its status cache,
    // on the printers' clock.
    relogio.Sleep(150);
    EXPECT_EQ(EXPORT(VX693_rConsultaStatusImpressora)(3, 1, saida), 0);
    EXPECT_STREQ(saida, "");
    EXPECT_EQ(EXPORT(VX693_rStatusGaveta)(saida), 0);
}

TEST_F(HostDispositivos, SettingsExportsChangeOnlyTheirLineOfTheFile)
{
    Escrever(pasta / "CONVERSOR.ini", IniRastro);
    Carregar();
    // A save that changes nothing gives the file as the library writes it.
    ASSERT_EQ(EXPORT(VX693_regCodePageAutomatico)("1"), 1);
    const std::string base = Ler(pasta / "CONVERSOR.ini");
    const struct {
        const char* funcao;
        const char* valor;
        int codigo;
        const char* antes;
        const char* depois;
    } casos[] = {
        {"VX693_regCodePageAutomatico", "0", 1, "   CODEPAGE_AUTOMATICO = 1\r\n", "   CODEPAGE_AUTOMATICO = 0\r\n"},
        {"VX693_regEnterFinal", "0x", 1, "   ENTERAUTOMATICO = 1\r\n", "   ENTERAUTOMATICO = 0\r\n"},
        {"VX693_regTabulacao", "8,16,24", 1, "   TABULACAO = \r\n", "   TABULACAO = 8,16,24\r\n"},
        // Refused: the file stays as it was.
        {"VX693_regTabulacao", "4\r\n[SISTEMA]", VX693_ERRO_PARAMETRO_INVALIDO, "", ""},
        {"VX693_regEnterFinal", "2", VX693_ERRO_PARAMETRO_INVALIDO, "", ""},
    };
    std::string esperado = base;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.funcao) + " " + c.valor);
        auto* funcao = Simbolo<int(const char*)>(c.funcao);
        ASSERT_NE(funcao, nullptr);
        EXPECT_EQ(funcao(c.valor), c.codigo);
        if (*c.antes != '\0') {
            const std::size_t linha = esperado.find(c.antes);
            ASSERT_NE(linha, std::string::npos);
            esperado.replace(linha, std::strlen(c.antes), c.depois);
        }
        EXPECT_EQ(Ler(pasta / "CONVERSOR.ini"), esperado);
    }
}

// A value that would make "CONVERSOR.ini" too large to be read back is
// refused and the file kept, so the next session still reads every setting
// (the log level among them); the value is not in force either, so the next
// save writes the file as it was.
TEST_F(HostDispositivos, ASettingTheFileCouldNotHoldIsRefusedAndTheFileKept)
{
    Escrever(pasta / "CONVERSOR.ini", IniRastro);
    Carregar();
    ASSERT_EQ(EXPORT(VX693_regCodePageAutomatico)("1"), 1);
    const std::string base = Ler(pasta / "CONVERSOR.ini");
    const std::string longo(5 << 20, '8');
    EXPECT_EQ(EXPORT(VX693_regTabulacao)(longo.c_str()), VX693_ERRO_PARAMETRO_INVALIDO);
    EXPECT_EQ(Ler(pasta / "CONVERSOR.ini"), base);
    ASSERT_EQ(EXPORT(VX693_regEnterFinal)("1"), 1);
    EXPECT_EQ(Ler(pasta / "CONVERSOR.ini"), base);
    const std::string log = Ler(pasta / "log.txt");
    EXPECT_NE(log.find("Parametro 1: O valor deixaria o arquivo de configura\xC3\xA7\xC3\xA3o grande demais para ser lido "
                       "e n\xC3\xA3o foi gravado. Retorno = -99"),
              std::string::npos);
    EXPECT_NE(log.find("' ficaria com "), std::string::npos);
    Descarregar();
    Carregar();
    EXPECT_NE(Ler(pasta / "log.txt").rfind("N\xC3\xADvel de log: 2 (Rastro)"), std::string::npos);
}

TEST_F(HostDispositivos, SettingsExportsCreateNoFile)
{
    Carregar();
    EXPECT_EQ(EXPORT(VX693_regTabulacao)("8"), 1);
    EXPECT_EQ(EXPORT(VX693_regEnterFinal)("1"), 1);
    EXPECT_FALSE(fs::exists(pasta / "CONVERSOR.ini"));
}

// After the printer has dropped the connection (it was restarted on its
// port), the first status call connects again and answers.
TEST_F(HostDispositivos, FirstStatusAfterADroppedConnectionConnectsAgainAndAnswers)
{
    auto impressora = FakePrinter::OnLoopback(Replies::VX693(), {}, 0, &relogio);
    const int porta = impressora->Port();
    Escrever(pasta / "CONVERSOR.ini", std::string(IniRastro) + "[VX693]\r\n   METODO_DE_COMUNICACAO = ETHERNET\r\n" +
                                          "   IP_E_PORTA = " + impressora->Address() + "\r\n");
    Carregar();
    NoRelogio();
    char saida[KORAX_TAMANHO_SAIDA];
    ASSERT_EQ(EXPORT(VX693_rConsultaStatusImpressora)(1, 1, saida), 1);
    ASSERT_STREQ(saida, "Impressora operacional");

    impressora.reset();  // the connection ends with the printer
    impressora = FakePrinter::OnLoopback(Replies::VX693(), {}, porta, &relogio);
    // Past the 100 ms in which the library answers from its status cache,
    // on the printers' clock.
    relogio.Sleep(150);
    EXPECT_EQ(EXPORT(VX693_rConsultaStatusImpressora)(1, 1, saida), 1);
    EXPECT_STREQ(saida, "Impressora operacional");
    EXPECT_EQ(impressora->Connections(), 1);
}

// No line of the log carries a raw control byte: a model name and a
// firmware text with control bytes, and characters out of range given to
// VX693_regEnterFinal, are written escaped as the call text escapes its
// parameters.
TEST_F(HostDispositivos, LogLinesCarryNoRawControlByte)
{
    Replies respostas = Replies::VX693();
    respostas.identification[67] = "_VX693\x1b[2J";
    respostas.identification[65] = "_03.00\x07" "11";
    auto impressora = FakePrinter::OnLoopback(respostas, {}, 0, &relogio);
    Escrever(pasta / "CONVERSOR.ini", std::string(IniRastro) + "[VX693]\r\n   METODO_DE_COMUNICACAO = ETHERNET\r\n" +
                                          "   IP_E_PORTA = " + impressora->Address() + "\r\n");
    Carregar();
    NoRelogio();
    char saida[KORAX_TAMANHO_SAIDA];
    EXPECT_EQ(EXPORT(VX693_ModeloImpressora)(saida), 1);
    EXPECT_EQ(EXPORT(VX693_regEnterFinal)(""), VX693_ERRO_PARAMETRO_INVALIDO);
    EXPECT_EQ(EXPORT(VX693_regEnterFinal)("\n1"), VX693_ERRO_PARAMETRO_INVALIDO);
    Descarregar();

    const std::string log = Ler(pasta / "log.txt");
    std::istringstream linhas(log);
    for (std::string linha; std::getline(linhas, linha);) {
        // A record starts with its time; free text goes on after a tab;
        // the banners end with an empty line.
        const bool inicio =
            linha.empty() || std::isdigit(static_cast<unsigned char>(linha[0])) || linha == "_____";
        EXPECT_TRUE(inicio || linha.rfind('\t', 0) == 0) << "a line inside a record: " << linha;
        for (std::size_t i = 0; i < linha.size(); ++i) {
            const auto c = static_cast<unsigned char>(linha[i]);
            EXPECT_FALSE(c < 0x20 && !(c == '\t' && i == 0)) << "byte " << int(c) << " in: " << linha;
        }
    }
    const std::string porta = std::to_string(impressora->Port());
    EXPECT_TRUE(TemRegistro("  Rastro    Conectou impressora de rede: VX693\\x1b[2J (Endereço IP: 127.0.0.1, Porta: " +
                            porta + ", Versão Firmware: 03.00\\x0711) "));
    EXPECT_TRUE(RegistroTermina("Modelo: VX693\\x1b[2J Retorno = 1 (TRUE). "));
    EXPECT_NE(log.find("Parametro 1: O valor informado '\\x00' está fora da faixa válida ('0' a '1')."),
              std::string::npos);
    EXPECT_NE(log.find("Parametro 1: O valor informado '\\n' está fora da faixa válida ('0' a '1')."),
              std::string::npos);
}

}  // namespace
