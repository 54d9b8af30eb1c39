// A host that loads the library with dlopen and reaches real devices: the
// fake printer on a pseudo-terminal (COMn through KORAX_COM_DIR) and on a
// loopback TCP port. Checks the exports' codes, their output buffers, their
// call records in "log.txt" and their effect on "CONVERSOR.ini".
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/korax/host/HostBiblioteca.hpp"
#include "tests/support/fake_printer/FakePrinter.hpp"

using fake_printer::FakePrinter;
using fake_printer::Replies;

namespace {

namespace fs = std::filesystem;
using host_teste::Escrever;
using host_teste::Ler;

class HostDispositivos : public host_teste::HostBiblioteca {};

constexpr const char* IniRastro = "[SISTEMA]\r\n   LOG = 2\r\n";

TEST_F(HostDispositivos, SerialPrinterIsDetectedQueriedAndWrittenBack)
{
    Replies respostas = Replies::VX693();
    respostas.status[0] = "\x16";  // drawer pin 3 high
    auto impressora = FakePrinter::OnPseudoTerminal(pasta.string(), 2, respostas);
    Escrever(pasta / "CONVERSOR.ini", std::string(IniRastro) + "[VX693]\r\n   PORTA = COM1\r\n");
    Carregar();
    Simbolo<void()>("korax_teste_ConsultasPacientes")();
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

TEST_F(HostDispositivos, NetworkDevicesAreChosenByIndexAndByName)
{
    auto impressora = FakePrinter::OnLoopback(Replies::VX693());
    const std::string porta = std::to_string(impressora->Port());
    Escrever(pasta / "CONVERSOR.ini", std::string(IniRastro) + "[IMPRESSORA_REDE_1]\r\n   NOME = Caixa\r\n" +
                                          "   ENDERECO_IP = 127.0.0.1\r\n   PORTA = " + porta + "\r\n");
    Carregar();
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
    // Its status is read as off-line, not the network printer's cached one.
    EXPECT_EQ(EXPORT(VX693_rConsultaStatusImpressora)(1, 1, saida), 1);
    EXPECT_STREQ(saida, "Impressora em falha");
    Descarregar();

    EXPECT_TRUE(TemRegistro(" *Erro      VX693_setIP_Porta(\"127.0.0.1\"). Nenhum dispositivo de rede foi previamente "
                            "selecionado! Retorno = 0 (FALSE). "));
    EXPECT_TRUE(TemRegistro("  Rastro    Conectou impressora de rede: VX693/Caixa (Endereço IP: 127.0.0.1, Porta: " +
                            porta + ", Versão Firmware: 03.00.11) "));
    EXPECT_TRUE(TemRegistro(" *Falha     VX693_Set_Dispositivo(2). Indice inválido. Retorno = 0 (FALSE). "));
    EXPECT_TRUE(TemRegistro("  Rastro    VX693_Set_DispositivoPorNome(\"CAIXA\"). Retorno = 1 (TRUE). "));
}

// A network printer that answers DLE EOT 1 to 4 with four writes tens of
// milliseconds apart (Nagle's delay on its side) reads as ready: printing
// after the first query is not refused as off line.
TEST_F(HostDispositivos, NetworkStatusSentInPiecesIsNotOffline)
{
    fake_printer::Behaviour separadas;
    separadas.answersApartMs = 40;
    auto impressora = FakePrinter::OnLoopback(Replies::VX693(), separadas);
    Escrever(pasta / "CONVERSOR.ini", std::string(IniRastro) + "[VX693]\r\n   METODO_DE_COMUNICACAO = ETHERNET\r\n" +
                                          "   IP_E_PORTA = " + impressora->Address() + "\r\n");
    Carregar();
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
    auto impressora = FakePrinter::OnLoopback(Replies::VX693());
    Escrever(pasta / "CONVERSOR.ini", std::string(IniRastro) + "[VX693]\r\n   METODO_DE_COMUNICACAO = ETHERNET\r\n" +
                                          "   IP_E_PORTA = " + impressora->Address() + "\r\n");
    Carregar();
    char saida[KORAX_TAMANHO_SAIDA];
    ASSERT_EQ(EXPORT(VX693_ModeloImpressora)(saida), 1);
    impressora->ClearReceived();
    EXPECT_EQ(EXPORT(VX693_iAcionarGaveta)(), 1);
    const std::string pulso("\x1Bp\x00\x96\xFA", 5);  // ESC p 0 150 250
    EXPECT_TRUE(impressora->WaitForBytes(pulso, 5000)) << impressora->Received().size();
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

TEST_F(HostDispositivos, SettingsExportsCreateNoFile)
{
    Carregar();
    EXPECT_EQ(EXPORT(VX693_regTabulacao)("8"), 1);
    EXPECT_EQ(EXPORT(VX693_regEnterFinal)("1"), 1);
    EXPECT_FALSE(fs::exists(pasta / "CONVERSOR.ini"));
}

}  // namespace
