#pragma once
// The identification texts a printer reports about itself.

#include <string>

namespace Palvo::Printer {

// Seven texts, each empty while unknown, in the order of the printer's
// GS I answers. A non-empty model name means that the printer identified
// itself: the library frame tests exactly that.
struct PrinterID {
    std::string modelIdentifier;  // GS I 49
    std::string typeIdentifier;   // GS I 50
    std::string version;          // GS I 51
    std::string firmwareVersion;  // GS I 65
    std::string maker;            // GS I 66
    std::string serialNumber;     // GS I 68 (VX693 only)
    std::string modelName;        // GS I 67 (VX462, VX478: GS I 16)

    // Makes all seven texts empty.
    void Clear() { *this = PrinterID{}; }

    [[nodiscard]] bool operator==(const PrinterID&) const = default;
};

}  // namespace Palvo::Printer
