#pragma once
// The network address of a printer as the library frame builds it: the
// dotted IPv4 text and the port text.

#include <string>

namespace Palvo::Printer {

struct EnderecoRede {
    std::string ip;
    std::string porta;
};

}  // namespace Palvo::Printer
