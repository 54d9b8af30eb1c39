// The three operations the command line runs against the board. Each one
// creates its own device object, connects, does one transfer, disconnects
// and deletes the object, so nothing stays open between operations.
#pragma once

#include "kx_mopra/Console.hpp"
#include "platform/usbprint/UsbPrint.hpp"

namespace kx_mopra {

struct Board {
  platform::usbprint::Backend& backend;
  Console& console;
};

// The status word (0 or more), or -1 the device object could not be
// created, -2 the board could not be connected, -3 the board was not ready
// after the read, -4 the read failed.
[[nodiscard]] int GetUsbStatus(Board board);

// True when the text and a line feed were written completely.
[[nodiscard]] bool SendText(Board board, const char* texto, int tamanho);

// 1 the whole file was written; -1 the file is missing or could not be read
// completely; -2 the board could not be used or the write was short.
[[nodiscard]] int SendFile(Board board, const char* nome);

}  // namespace kx_mopra
