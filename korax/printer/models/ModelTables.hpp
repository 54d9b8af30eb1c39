#pragma once
// The fixed description of each printer model.
//
//                     VX462        VX478        VX693
//   resolution (dpi)  203          203          180
//   dots per line     576          576          512
//   lines per burst   32           32           2048
//   lines per GS v 0  0            0            128
//   cut feeds 1, 2    44, 44       44, 44       50, 208
//   fonts             0 "Normal" 12 x 24, 1 "Condensada" 9 x 17 (all models)

#include "korax/printer/Properties.hpp"
#include "korax/printer/ModelFigures.hpp"
#include "korax/printer/ports/UartParameters.hpp"

namespace Palvo::Printer {

enum class Model { VX462, VX478, VX693 };

[[nodiscard]] const ModelFigures& ModelFiguresOf(Model model);
// The port member is null: the constructors set it.
[[nodiscard]] const Properties& ModelProperties(Model model);

// Time-outs while a serial model starts (short writes, reads that return
// at once), and the VX478's once it has started.
inline constexpr UART::Timeouts kStartupTimeouts{-1, 0, 0, 0, 20};
inline constexpr UART::Timeouts kVX478Timeouts{-1, 0, 0, 20, 1000};

// EscPOS query settings: status time-out, identification time-out, read
// slice (ms). A serial model takes kSerialQueries unless it is given others
// (tests give patient ones, so that a loaded machine does not decide what
// they see).
struct QuerySettings {
    int statusTimeout;
    int identificationTimeout;
    int readSlice;
};
inline constexpr QuerySettings kSerialQueries{100, 100, 4};
inline constexpr QuerySettings kNetworkQueries{2500, 2500, 0};

}  // namespace Palvo::Printer
