#include "korax/printer/models/SerialModels.hpp"

#include "korax/printer/models/ModelNames.hpp"
#include "korax/printer/ports/PortName.hpp"

namespace Palvo::Printer {

bool ProbeSerialPorts(UART::Base& port, const char* portName, EscPOSPrinter::EscPOS& driver,
                      FunctionRef<bool()> identify) {
    constexpr int kCandidates = 19;  // base + 0 ... base + 18
    // There, but unable to print: kept although it names no model.
    constexpr int kPresent = StatusFlag::kCoverOpen | StatusFlag::kPaperEnd | StatusFlag::kPaperOut;

    auto kept = [&] {
        if (!port.Open()) return false;
        driver.RealTimeRequest(2);
        Status status;
        if (driver.GetStatus(status)) {
            PrinterID& record = driver;
            record.Clear();
            const bool named = identify() && ModelLineOf(record.modelName) != 0;
            if (named || (status.flags & kPresent) != 0) return true;
            record.Clear();
        }
        // result dropped: every port's Close answers true; what a close loses, the port records (UnsentWhenLost)
        (void)port.Close();
        return false;
    };

    if (IsDevicePath(portName)) {
        port.devicePath = portName;
        if (kept()) return true;
        (void)port.Open();  // result dropped: a port that stays closed fails the model's queries
        return false;
    }
    const int number = PortNameToNumber(portName);
    const int base = number & ~0xFF;
    port.devicePath.clear();
    auto keptAt = [&](int candidate) {
        port.portNumber = candidate;
        return kept();
    };
    if (keptAt(number)) return true;
    for (int k = 0; k < kCandidates; ++k) {
        const int candidate = base + k;
        if (candidate != number && keptAt(candidate)) return true;
    }
    port.portNumber = number;
    (void)port.Open();  // result dropped: a port that stays closed fails the model's queries
    return false;
}

}  // namespace Palvo::Printer
