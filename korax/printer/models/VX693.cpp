#include "korax/printer/models/VX693.hpp"

#include <vector>

#include "korax/printer/models/ModelNames.hpp"
#include "korax/printer/models/ModelTables.hpp"
#include "korax/printer/models/SerialModels.hpp"
#include "korax/printer/ports/PrinterIO.hpp"
#include "korax/printer/ports/Socket.hpp"

namespace Palvo::Printer {
namespace {

constexpr int kWaitBeforeImageMs = 10000;
constexpr int kImageStoreMs = 6000;
constexpr unsigned kNetworkPrimeBytes = 8192;

}  // namespace

VX693::VX693(const char* portName, bool probe, const QuerySettings& queries, Clock* clock)
    : EscPOS(ModelFiguresOf(Model::VX693), ModelProperties(Model::VX693)) {
    SetClock(clock);
    UseModelNameInOrder();
    statusTimeout = queries.statusTimeout;
    identificationTimeout = queries.identificationTimeout;
    readSlice = queries.readSlice;
    ownPort = std::make_unique<IO>();
    ownPort->SetClock(Time());
    port = ownPort.get();

    const UART::Timeouts saved = ownPort->GetTimeouts();
    // result dropped: the model's own port is a UART, whose SetTimeouts always answers true
    (void)ownPort->SetTimeouts(kStartupTimeouts);
    ownPort->flowControl = UART::kFlowNone;
    PrimePort(portName);
    // A printer that does not answer keeps an empty model name, which is
    // what detection reads.
    auto identify = [this] {
        RealTimeRequest(2);
        return QueryPrinterID(*this);
    };
    if (probe)
        (void)ProbeSerialPorts(*ownPort, portName, *this, identify);  // result dropped: the model name tells
    else
        (void)identify();  // result dropped: as the search's
    (void)ownPort->SetTimeouts(saved);  // result dropped: as above
}

VX693::VX693(const EnderecoRede& address, Clock* clock)
    : EscPOS(ModelFiguresOf(Model::VX693), ModelProperties(Model::VX693)) {
    SetClock(clock);
    UseModelNameInOrder();
    statusTimeout = kNetworkQueries.statusTimeout;
    identificationTimeout = kNetworkQueries.identificationTimeout;
    readSlice = kNetworkQueries.readSlice;
    const std::string text = address.ip + ":" + address.porta;
    auto socket = std::make_unique<Socket>(text.c_str());
    Socket& s = *socket;
    s.SetClock(Time());
    ownPort = std::move(socket);
    port = ownPort.get();

    if (!s.Open() || !QueryPrinterID(*this)) s.Suspend();
    // Never destroyed: a print another thread of the host is still in at exit
    // may build a printer after the exit handlers have begun.
    static constexpr char kZeros[kNetworkPrimeBytes] = {};
    (void)s.Write(kZeros, kNetworkPrimeBytes);  // result dropped: priming; nothing goes while closed or suspended
    host_ = address.ip;
    portText_ = address.porta;
}

void VX693::UseModelNameInOrder() {
    // GS I 67, as WaitUntilPrinted asks: "_", the model name, maybe a NUL.
    inOrderQueryCode = 67;
    inOrderHeader = '_';
    inOrderNul = true;
}

bool VX693::QueryPrinterID(PrinterID& out) {
    PrinterID fresh;
    const bool whole = EscPOS::QueryPrinterID(fresh);
    // Whatever answers on the port or address (a proxy, an echo) is taken
    // for a printer only when it names a model: nothing else of its answers
    // is kept either.
    fresh.modelName = ModelNameIn(fresh.modelName);
    if (fresh.modelName.empty()) return false;
    // result dropped: a printer named by its model counts as identified without its serial
    // number, or the rest of the series.
    if (whole) (void)TransmitPrinterID(68, fresh.serialNumber);
    out = fresh;
    return true;
}

void VX693::DownloadNVImage(int n, const Bitmap& image, int options) {
    // result dropped: the image goes after what was printed, or after this long at most.
    (void)WaitUntilPrinted(kWaitBeforeImageMs);
    EscPOS::DownloadNVImage(n, image, options);
    Time().Sleep(kImageStoreMs);
}

void VX693::ResumePort() {
    if (port && port->GetType() == UART::kTypeNetwork)
        if (auto* socket = dynamic_cast<Socket*>(port)) socket->Resume();
}

void VX693::RestorePort() {
    // result dropped: every port's Close answers true; what a close loses, the port records (UnsentWhenLost)
    if (port) (void)port->Close();
    if (port && port != ownPort.get()) port->SetClock(EngineClock::System());
    port = ownPort.get();
}

}  // namespace Palvo::Printer
