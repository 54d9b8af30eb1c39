#pragma once
// The VX462 and VX478 serial receipt printers. Both identify themselves by
// their model name only, the answer to GS I 16; the VX478 keeps RTS/CTS flow
// control and long write time-outs.

#include "korax/printer/escpos/EscPOS.hpp"
#include "korax/printer/models/ModelTables.hpp"

namespace Palvo::Printer {

// What the two models share: the GS I 16 queries.
class ShortIdentificationModel : public EscPOSPrinter::EscPOS {
public:
    using EscPOS::EscPOS;
    // GS I 16 with that time-out; true for a non-empty answer.
    [[nodiscard]] bool WaitUntilPrinted(int timeoutMs) override;
    // GS I 16 (1 s, at most 5 bytes): the answer, whole, is the model name.
    [[nodiscard]] bool QueryPrinterID(PrinterID& out) override;

protected:
    // Serial start-up with the given flow control and query settings; the
    // port's time-outs after it are `after` (or the saved ones when null).
    void StartSerial(const char* portName, bool probe, int flowControl, const UART::Timeouts* after,
                     const QuerySettings& queries, Clock* clock);
};

class VX462 : public ShortIdentificationModel {
public:
    // clock: of the start-up's queries and of everything after (null: the
    // system clock).
    VX462(const char* portName, bool probe, const QuerySettings& queries = kSerialQueries, Clock* clock = nullptr);
    [[nodiscard]] const char* GetModelName() const override { return "VX462"; }
};

class VX478 : public ShortIdentificationModel {
public:
    VX478(const char* portName, bool probe, const QuerySettings& queries = kSerialQueries, Clock* clock = nullptr);
    [[nodiscard]] const char* GetModelName() const override { return "VX478"; }
};

}  // namespace Palvo::Printer
