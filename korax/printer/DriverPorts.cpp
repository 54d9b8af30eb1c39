// The driver base's view of its current port.

#include <sstream>

#include "korax/base/FluxoClassico.hpp"
#include "korax/printer/Driver.hpp"
#include "korax/printer/ports/PortName.hpp"
#include "korax/printer/ports/Socket.hpp"
#include "korax/printer/ports/UartBase.hpp"

namespace Palvo::Printer {

namespace {

// The description of a port of a type the driver does not know.
constexpr const char* kOtherPort = "Outro";

}  // namespace

bool Driver::OpenPortByName(const char* name) { return OpenPort(PortNameToNumber(name)); }

int Driver::GetPortType() const { return port != nullptr ? port->GetType() : 0; }

int Driver::GetPortNumber() const { return port != nullptr ? port->portNumber : 0; }

std::string Driver::GetPortDescription() const {
    if (port == nullptr) return {};
    switch (port->GetType()) {
        case UART::kTypeSerial: {
            if (!port->devicePath.empty()) return port->devicePath;
            Misc::FluxoClassico text;
            WritePortName(text, port->portNumber);
            return text.str();
        }
        case UART::kTypeNetwork:
            if (const auto* socket = dynamic_cast<const Socket*>(port)) return socket->GetAddress();
            return kOtherPort;
        default:
            return kOtherPort;
    }
}

}  // namespace Palvo::Printer
