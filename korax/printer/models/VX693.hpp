#pragma once
// The VX693 receipt printer, on a serial port (through the retrying IO port)
// or over TCP. It identifies itself completely, serial number included.

#include <string>

#include "korax/printer/escpos/EscPOS.hpp"
#include "korax/printer/models/EnderecoRede.hpp"
#include "korax/printer/models/ModelTables.hpp"

namespace Palvo::Printer {

class VX693 : public EscPOSPrinter::EscPOS {
public:
    // clock: of the start-up's queries and of everything after (null: the
    // system clock).
    VX693(const char* portName, bool probe, const QuerySettings& queries = kSerialQueries, Clock* clock = nullptr);
    explicit VX693(const EnderecoRede& address, Clock* clock = nullptr);

    [[nodiscard]] bool QueryPrinterID(PrinterID& out) override;
    // Waits for the printer (10 s), stores the image, then pauses 6 s (on
    // the driver's clock) while the printer writes its memory.
    void DownloadNVImage(int n, const Bitmap& image, int options) override;
    void ResumePort() override;
    void RestorePort() override;
    [[nodiscard]] const char* GetModelName() const override { return "VX693"; }

    [[nodiscard]] const std::string& Host() const { return host_; }
    [[nodiscard]] const std::string& PortText() const { return portText_; }

private:
    // The in-order request of the output line (Driver::InOrderQuery).
    void UseModelNameInOrder();
    std::string host_;      // empty for a serial printer
    std::string portText_;
};

}  // namespace Palvo::Printer
