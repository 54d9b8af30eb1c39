// What the hosts that print on the fake printer share: the library loaded
// with its settings pointed at a network printer on loopback TCP or a
// serial one on a pseudo-terminal, both on the test clock, and the page that
// printer received up to its next cut.
#pragma once

#include <chrono>
#include <functional>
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
    // Where the library that prints on the fake printer runs its waits: on
    // the fixture's clock, so that how late a loaded machine runs the
    // printer or the library is no part of what a call answers (a serial
    // query waits 0.1 s); in real time only where that library runs in
    // another process, whose waits no clock of this one can see.
    enum class Tempo { kRelogio, kReal };

    // extra: more settings of [VX693], then further sections, in the file's
    // form. LOG = 3: every call record is written. The fake printer, the
    // library's printers and the waits below run on `relogio` (it outlives
    // the library, which the fixture unloads in TearDown) unless `tempo` is
    // kReal. The printer behaves as `comportamento` from its start.
    void Conectar(const std::string& extra = "", const fake_printer::Behaviour& comportamento = {},
                  Tempo tempo = Tempo::kRelogio)
    {
        fake_printer::VirtualClock* const usado = tempo == Tempo::kRelogio ? &relogio : nullptr;
        impressora = fake_printer::FakePrinter::OnLoopback(fake_printer::Replies::VX693(), comportamento, 0, usado);
        Escrever(pasta / "CONVERSOR.ini", "[SISTEMA]\r\n   LOG = 3\r\n"
                                          "[VX693]\r\n   METODO_DE_COMUNICACAO = ETHERNET\r\n   IP_E_PORTA = " +
                                              impressora->Address() + "\r\n" + extra);
        Carregar();
        NoRelogio(usado);
    }
    // The same with a serial printer at COM`com` (a pseudo-terminal in the
    // test's folder), with the models' own serial queries, on the clock; the
    // printer answers as `modelo` ("VX693", "VX478" or "VX462") and the
    // settings name that model.
    void ConectarSerial(int com, const std::string& extra = "", const std::string& modelo = "VX693")
    {
        const fake_printer::Replies respostas = modelo == "VX478"   ? fake_printer::Replies::VX478()
                                                : modelo == "VX462" ? fake_printer::Replies::VX462()
                                                                    : fake_printer::Replies::VX693();
        impressora = fake_printer::FakePrinter::OnPseudoTerminal(pasta.string(), com, respostas, {}, &relogio);
        Escrever(pasta / "CONVERSOR.ini", "[SISTEMA]\r\n   LOG = 3\r\n"
                                          "[VX693]\r\n   PORTA = COM" +
                                              std::to_string(com) + "\r\n   MODELO = " + modelo + "\r\n" + extra);
        Carregar();
        NoRelogio(&relogio);
    }
    // Waits at most `ms` for `feito`, on the printer's clock when it has
    // one: the way a test waits for what the printer received.
    bool Aguardar(const std::function<bool()>& feito, int ms)
    {
        if (relogio_ != nullptr)
            return relogio_->WaitUntil(feito, ms);
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!feito()) {
            if (std::chrono::steady_clock::now() >= limite)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // What the printer received up to its next cut (60 s at most, for a
    // page of megabytes under load), read back; the received bytes are
    // cleared for the next page.
    raster_test::Stream PaginaAteOCorte()
    {
        // result dropped: the page read below says whether the cut came
        (void)Aguardar([&] { return raster_test::Cuts(impressora->Received()) > 0; }, 60000);
        raster_test::Stream pagina = raster_test::Read(impressora->Received());
        EXPECT_FALSE(pagina.cutsAfterRow.empty()) << "no cut";
        EXPECT_FALSE(pagina.malformed);
        impressora->ClearReceived();
        return pagina;
    }

    // The clock of the library and its printer, declared before the printer
    // so that it outlives it.
    fake_printer::VirtualClock relogio;
    std::unique_ptr<fake_printer::FakePrinter> impressora;

private:
    void NoRelogio(fake_printer::VirtualClock* usado)
    {
        relogio_ = usado;
        if (usado != nullptr)
            Simbolo<void(Palvo::Printer::Clock*)>("korax_teste_Relogio")(usado);
    }

    fake_printer::VirtualClock* relogio_ = nullptr;
};

}  // namespace host_teste
