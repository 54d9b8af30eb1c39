// A host that chooses a network device at an address where something other
// than a printer answers (a proxy or web server, a device that echoes its
// line): no model, no status, nothing of its answers taken for a printer's.
#include <gtest/gtest.h>

#include <string>

#include "tests/korax/host/HostBiblioteca.hpp"
#include "tools/fake_printer/FakePrinter.hpp"

namespace {

using fake_printer::Behaviour;
using fake_printer::FakePrinter;
using fake_printer::Replies;
using host_teste::Escrever;
using host_teste::Ler;

class HostIdentificacao : public host_teste::HostBiblioteca {};

// What a proxy answers to any bytes, the status queries among them; the
// model line's fragment in its text must not make it a printer.
Replies Proxy()
{
    const std::string resposta = "HTTP/1.1 400 Bad Request\r\nContent-Length: 4620\r\n\r\n<p>VX693</p>";
    Replies r;
    for (std::string& s : r.status)
        s = resposta;
    for (int n : {49, 50, 51, 65, 66, 67, 68, 16})
        r.identification[n] = resposta;
    return r;
}

TEST_F(HostIdentificacao, AnAddressWhereNoPrinterAnswersGivesNoModelAndNoStatus)
{
    struct Caso {
        const char* oQue;
        Replies respostas;
        bool eco;
    };
    const Caso casos[] = {
        {"a proxy's answer", Proxy(), false},
        {"an echo of every byte", Replies::VX693(), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue);
        Behaviour comportamento;
        comportamento.echo = c.eco;
        auto par = FakePrinter::OnLoopback(c.respostas, comportamento);
        const std::string porta = std::to_string(par->Port());
        Escrever(pasta / "CONVERSOR.ini", "[SISTEMA]\r\n   LOG = 2\r\n[IMPRESSORA_REDE_1]\r\n   NOME = Caixa\r\n"
                                          "   ENDERECO_IP = 127.0.0.1\r\n   PORTA = " + porta + "\r\n");
        Carregar();
        char saida[KORAX_TAMANHO_SAIDA];
        ASSERT_EQ(EXPORT(VX693_Criar_NovoDispositivo)(), 1);
        EXPECT_EQ(EXPORT(VX693_setIP_Porta)(("127.0.0.1:" + porta).c_str()), 0);
        EXPECT_EQ(EXPORT(VX693_ModeloImpressora)(saida), 0);
        EXPECT_STREQ(saida, "");
        EXPECT_EQ(EXPORT(VX693_ConsultaNumeroSerie)(saida), 0);
        EXPECT_EQ(EXPORT(VX693_rConsultaStatusImpressora)(1, 1, saida), 0);
        EXPECT_STREQ(saida, "");
        Descarregar();
        const std::string log = Ler(pasta / "log.txt");
        EXPECT_NE(log.find("Não encontrada a impressora de rede: '127.0.0.1:" + porta + "'"), std::string::npos) << log;
        EXPECT_EQ(log.find("Conectou impressora de rede"), std::string::npos) << log;
    }
}

}  // namespace
