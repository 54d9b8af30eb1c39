#include "korax/printer/models/SerialModels.hpp"

namespace Palvo::Printer {

bool ProbeSerialPorts(UART::Base& port, int number, EscPOSPrinter::EscPOS& driver) {
    constexpr int kCandidates = 19;  // base + 0 ... base + 18
    const int base = number & ~0xFF;

    auto answers = [&](int candidate) {
        port.portNumber = candidate;
        if (!port.Open()) return false;
        driver.RealTimeRequest(2);
        Status status;
        if (driver.GetStatus(status)) return true;
        port.Close();
        return false;
    };

    if (answers(number)) return true;
    for (int k = 0; k < kCandidates; ++k) {
        const int candidate = base + k;
        if (candidate != number && answers(candidate)) return true;
    }
    port.portNumber = number;
    (void)port.Open();  // a port that stays closed fails the model's queries
    return false;
}

}  // namespace Palvo::Printer
