#pragma once
// The serial start-up shared by the models and the search for a printer on
// the serial ports.

#include "korax/printer/Clock.hpp"
#include "korax/printer/escpos/EscPOS.hpp"

namespace Palvo::Printer {

// Looks for the printer on the serial ports, as the models' start-up does
// when asked to search. A port that opens is sent DLE ENQ 2 and asked for its
// status; a port that answers it is identified (`identify`: the model's
// identification into the driver's own record). The first whose
// identification names one of the models' lines (ModelNames.hpp), or whose
// status shows a printer that is there but cannot print (cover open, paper
// end or out), stays open and the result is true; a device that answers
// otherwise (echoes, garbage) is passed over, its identification cleared.
//
// The ports tried: a port name that is a device path (IsDevicePath) is that
// device alone, the one the settings name. Otherwise the port number of the
// name, then base + 0 ... base + 18 (base: the number with its low 8 bits
// cleared), skipping the number: at most 20 ports. When none is kept the
// port gets its name back, is opened once more, and the result is false.
[[nodiscard]] bool ProbeSerialPorts(UART::Base& port, const char* portName, EscPOSPrinter::EscPOS& driver,
                      FunctionRef<bool()> identify);

}  // namespace Palvo::Printer
