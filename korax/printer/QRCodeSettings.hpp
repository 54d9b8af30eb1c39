#pragma once
// The QR code a driver prints next.

#include <string>

namespace Palvo::Printer {

struct QRCodeSettings {
    int model = 1;       // 0 or 1
    std::string data;    // the bytes to encode, as they are
    int moduleSize = 2;  // dots per module, 0 to 15 (0: one dot)
    int errorLevel = 0;  // 0 L, 1 M, 2 Q, 3 H

    [[nodiscard]] bool operator==(const QRCodeSettings&) const = default;
};

}  // namespace Palvo::Printer
