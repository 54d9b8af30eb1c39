#pragma once

#include <string>

namespace platform::serial {

// The device path of port "COMn": $KORAX_COM_DIR/COMn when that variable is
// set and not empty, else /dev/ttyS{n-1}.
[[nodiscard]] std::string ComPortPath(int number);

}  // namespace platform::serial
