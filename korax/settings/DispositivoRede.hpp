#pragma once
// A network device: an entry of the settings file ([IMPRESSORA_REDE_n]), of
// the host's device list, or the current network device.

#include <string>

struct DispositivoRede {
  std::string nome;            // NOME
  std::string enderecoIp;      // ENDERECO_IP, dotted IPv4
  std::string porta;           // PORTA, the TCP port as text
  std::string machineAddress;  // MACHINE_ADDRESS, a further name to find it by
};
