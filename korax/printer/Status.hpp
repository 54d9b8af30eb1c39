#pragma once
// The status a printer last reported.

namespace Palvo::Printer {

// Bits of Status::flags. The source of each is the Esc/POS real-time status
// (DLE EOT n, bit b of the reply byte, counted from the least significant).
namespace StatusFlag {
inline constexpr int kDrawerPin3High = 0x1;          // DLE EOT 1, bit 2
inline constexpr int kOffline = 0x2;                 // DLE EOT 1, bit 3; also a failed query
inline constexpr int kCoverOpen = 0x4;               // DLE EOT 2, bit 2
inline constexpr int kFeedButton = 0x8;              // DLE EOT 2, bit 3
inline constexpr int kMechanismJam = 0x20;           // set by no driver; reported by the frame
inline constexpr int kCutterError = 0x40;            // DLE EOT 3, bit 3
inline constexpr int kUnrecoverableError = 0x80;     // DLE EOT 3, bit 5
inline constexpr int kAutoRecoverableError = 0x100;  // DLE EOT 3, bit 6
inline constexpr int kPaperNearEnd = 0x200;          // DLE EOT 4, bit 2 or 3
inline constexpr int kPaperEnd = 0x800;              // DLE EOT 4, bit 5 or 6
inline constexpr int kPaperOut = 0x1000;             // set by no driver; tested with kPaperEnd
inline constexpr int kStoppedByPaperEnd = 0x200000;  // DLE EOT 2, bit 5
inline constexpr int kError = 0x400000;              // DLE EOT 2, bit 6
}  // namespace StatusFlag

struct Status {
    int flags = 0;       // StatusFlag bits
    int secondWord = 0;  // 0 in every status this system produces

    // What a driver reports after a failed status query.
    [[nodiscard]] static constexpr Status Offline() { return Status{StatusFlag::kOffline, 0}; }

    [[nodiscard]] bool operator==(const Status&) const = default;
};

}  // namespace Palvo::Printer
