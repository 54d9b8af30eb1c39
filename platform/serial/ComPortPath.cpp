/*
 * Maps COM port number n to a device path: COMn under KORAX_COM_DIR when that is set, else
 * /dev/ttyS{n-1}.
 */
#include "platform/serial/ComPortPath.hpp"

#include <cstdlib>

namespace platform::serial {

std::string ComPortPath(int number)
{
    const char* dir = std::getenv("KORAX_COM_DIR");
    if (dir != nullptr && *dir != '\0')
        return std::string(dir) + "/COM" + std::to_string(number);
    return "/dev/ttyS" + std::to_string(number - 1);
}

}  // namespace platform::serial
