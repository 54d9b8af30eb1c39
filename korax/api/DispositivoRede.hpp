// A network device: the eight network printer entries of "CONVERSOR.ini",
// the host's device list and the current network device.
#pragma once

#include <string>

namespace PALVO_KORAX {

struct DispositivoRede {
    std::string nome;            // NOME
    std::string enderecoIP;      // ENDERECO_IP, dotted IPv4
    std::string porta;           // PORTA, the TCP port as text
    std::string machineAddress;  // MACHINE_ADDRESS, a further name of the device

    bool operator==(const DispositivoRede&) const = default;
};

}  // namespace PALVO_KORAX
