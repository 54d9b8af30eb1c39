#include "korax/printer/models/VX462.hpp"

#include "korax/printer/models/ModelNames.hpp"
#include "korax/printer/models/ModelTables.hpp"
#include "korax/printer/models/SerialModels.hpp"
#include "korax/printer/ports/Uart.hpp"

namespace Palvo::Printer {
namespace {

const std::string kModelNameQuery{'\x1D', 'I', '\x10'};
constexpr int kIdentificationMs = 1000;
constexpr unsigned kModelNameLimit = 5;

}  // namespace

bool ShortIdentificationModel::WaitUntilPrinted(int timeoutMs) {
    std::string reply;
    // Only a printer's answer says it has printed what came before: an echo
    // of the query says nothing.
    return Transact(kModelNameQuery, reply, timeoutMs, 255, ReplyForm::kText) && !ModelNameIn(reply).empty();
}

bool ShortIdentificationModel::QueryPrinterID(PrinterID& out) {
    std::string reply;
    if (!Transact(kModelNameQuery, reply, kIdentificationMs, kModelNameLimit, ReplyForm::kText)) return false;
    // An echo of the query or garbage names no model: no identification.
    PrinterID fresh;
    fresh.modelName = ModelNameIn(reply);
    if (fresh.modelName.empty()) return false;
    out = fresh;
    return true;
}

void ShortIdentificationModel::StartSerial(const char* portName, bool probe, int flowControl,
                                           const UART::Timeouts* after, const QuerySettings& queries,
                                           Clock* clock) {
    SetClock(clock);
    // GS I 16, as WaitUntilPrinted asks: the model name alone, no end byte.
    inOrderQueryCode = kModelNameQuery[2];
    statusTimeout = queries.statusTimeout;
    identificationTimeout = queries.identificationTimeout;
    readSlice = queries.readSlice;
    ownPort = std::make_unique<UART::UART>();
    ownPort->SetClock(Time());
    port = ownPort.get();

    const UART::Timeouts saved = ownPort->GetTimeouts();
    // result dropped: the model's own port is a UART, whose SetTimeouts always answers true
    (void)ownPort->SetTimeouts(kStartupTimeouts);
    ownPort->flowControl = flowControl;
    PrimePort(portName);
    // Without the search the port is still closed here, and the query fails
    // without effect. A printer that does not answer keeps an empty model
    // name, which is what detection reads.
    auto identify = [this] { return QueryPrinterID(*this); };
    if (probe)
        (void)ProbeSerialPorts(*ownPort, portName, *this, identify);  // result dropped: the model name tells
    else
        (void)identify();  // result dropped: as the search's
    (void)ownPort->SetTimeouts(after ? *after : saved);  // result dropped: as above
}

VX462::VX462(const char* portName, bool probe, const QuerySettings& queries, Clock* clock)
    : ShortIdentificationModel(ModelFiguresOf(Model::VX462), ModelProperties(Model::VX462)) {
    StartSerial(portName, probe, UART::kFlowNone, nullptr, queries, clock);
}

VX478::VX478(const char* portName, bool probe, const QuerySettings& queries, Clock* clock)
    : ShortIdentificationModel(ModelFiguresOf(Model::VX478), ModelProperties(Model::VX478)) {
    StartSerial(portName, probe, UART::kFlowRtsCts, &kVX478Timeouts, queries, clock);
}

}  // namespace Palvo::Printer
