// What the hosts that print on the fake printer share: the library loaded
// with its settings pointed at a network printer on loopback TCP, and the
// page that printer received up to its next cut.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/korax/host/HostBiblioteca.hpp"
#include "tests/korax/printer/raster/RasterStream.hpp"
#include "tools/fake_printer/FakePrinter.hpp"
#include "tools/fake_printer/VirtualClock.hpp"

namespace host_teste {

class HostImpressora : public HostBiblioteca {
protected:
    // extra: more settings of [VX693], then further sections, in the file's
    // form. LOG = 3: every call record is written. With a clock, the fake
    // printer, the library's printers and the waits below run on it; it must
    // outlive the library (the fixture unloads it in TearDown). The printer
    // behaves as `comportamento` from its start.
    void Conectar(const std::string& extra = "", fake_printer::VirtualClock* relogio = nullptr,
                  const fake_printer::Behaviour& comportamento = {})
    {
        impressora = fake_printer::FakePrinter::OnLoopback(fake_printer::Replies::VX693(), comportamento, 0, relogio);
        Escrever(pasta / "CONVERSOR.ini", "[SISTEMA]\r\n   LOG = 3\r\n"
                                          "[VX693]\r\n   METODO_DE_COMUNICACAO = ETHERNET\r\n   IP_E_PORTA = " +
                                              impressora->Address() + "\r\n" + extra);
        Carregar();
        relogio_ = relogio;
        if (relogio != nullptr)
            Simbolo<void(Palvo::Printer::Clock*)>("korax_teste_Relogio")(relogio);
    }
    // What the printer received up to its next cut (on the clock 60 s at
    // most, for a page of megabytes under load; else 10 s), read
    // back; the received bytes are cleared for the next page.
    raster_test::Stream PaginaAteOCorte()
    {
        raster_test::Stream pagina;
        if (relogio_ != nullptr) {
            // The page read below says whether the cut came.
            (void)relogio_->WaitUntil([&] { return raster_test::Cuts(impressora->Received()) > 0; }, 60000);
            pagina = raster_test::Read(impressora->Received());
        } else {
            const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while ((pagina = raster_test::Read(impressora->Received())).cutsAfterRow.empty() &&
                   std::chrono::steady_clock::now() < limite)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(pagina.cutsAfterRow.empty()) << "no cut";
        EXPECT_FALSE(pagina.malformed);
        impressora->ClearReceived();
        return pagina;
    }

    // The clock of the tests of a stalled printer (Conectar with it),
    // declared before the printer so that it outlives it.
    fake_printer::VirtualClock relogio;
    std::unique_ptr<fake_printer::FakePrinter> impressora;

private:
    fake_printer::VirtualClock* relogio_ = nullptr;
};

}  // namespace host_teste
