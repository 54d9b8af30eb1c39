#pragma once
// The serial start-up shared by the models and the search for a printer on
// the serial ports.

#include "korax/printer/escpos/EscPOS.hpp"

namespace Palvo::Printer {

// Tries the port at number, then base + 0 ... base + 18 (base: number with
// its low 8 bits cleared), skipping number: at most 20 ports. A port that
// opens is sent DLE ENQ 2 and asked for its status; the first that answers
// stays open with its number and the result is true. When none answers the
// port gets its number back, is opened once more, and the result is false.
bool ProbeSerialPorts(UART::Base& port, int number, EscPOSPrinter::EscPOS& driver);

}  // namespace Palvo::Printer
