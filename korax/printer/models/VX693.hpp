#pragma once
// The VX693 receipt printer, on a serial port (through the retrying IO port)
// or over TCP. It identifies itself completely, serial number included.

#include <functional>
#include <string>

#include "korax/printer/escpos/EscPOS.hpp"
#include "korax/printer/models/EnderecoRede.hpp"
#include "korax/printer/models/ModelTables.hpp"

namespace Palvo::Printer {

class VX693 : public EscPOSPrinter::EscPOS {
public:
    // The pauses of the slow operations; tests replace it.
    using Sleeper = std::function<void(int milliseconds)>;

    VX693(const char* portName, bool probe, const QuerySettings& queries = kSerialQueries);
    explicit VX693(const EnderecoRede& address);

    [[nodiscard]] bool QueryPrinterID(PrinterID& out) override;
    // Waits for the printer (10 s), stores the image, then pauses 6 s while
    // the printer writes its memory.
    void DownloadNVImage(int n, const Bitmap& image, int options) override;
    void ResumePort() override;
    void RestorePort() override;
    const char* GetModelName() const override { return "VX693"; }

    const std::string& Host() const { return host_; }
    const std::string& PortText() const { return portText_; }
    void SetSleeper(Sleeper sleeper) { sleep_ = std::move(sleeper); }

private:
    std::string host_;      // empty for a serial printer
    std::string portText_;
    Sleeper sleep_;
};

}  // namespace Palvo::Printer
