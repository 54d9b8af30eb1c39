#pragma once
// The per-model texts, the current port and the cut feeds of a driver.

namespace UART {
class Base;
}

namespace Palvo::Printer {

struct Properties {
    const char* makerText = nullptr;       // static text
    const char* commandSetText = nullptr;  // static text
    const char* versionText = nullptr;     // static text
    // The port the driver talks through; null when it has none. Borrowed:
    // the model classes own their ports, SelectPort/RestorePort switch it.
    UART::Base* port = nullptr;
    int cutFeed1 = 0;  // dots fed before a cut with flag 1
    int cutFeed2 = 0;  // dots fed before a cut with flag 2
};

}  // namespace Palvo::Printer
