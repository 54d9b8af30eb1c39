/*
 * Runs the board transfers. Each call creates its own Quilmara on the board's backend and console,
 * connects, does one read or write, and disconnects. Create turns an allocation failure into a
 * null device, so callers return an error code instead of throwing.
 */
#include "kx_mopra/Procedures.hpp"

#include <fcntl.h>

#include <memory>
#include <new>
#include <vector>

#include "kx_mopra/Quilmara.hpp"
#include "kx_mopra/Texts.hpp"
#include "platform/file/RegularFile.hpp"

namespace kx_mopra {

using nspQuilmara::Quilmara;

namespace {

// The largest file sent: its length must fit the board's write call.
constexpr std::size_t kMaxFileBytes = 0x7FFFFFFE;

[[nodiscard]] std::unique_ptr<Quilmara> Create(Board board) {
  try {
    return std::make_unique<Quilmara>(board.backend, board.console);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

// Later checks override earlier ones: a failed read gives -4, but a nonzero GetState afterwards
// turns any result into -3. Disconnect follows these checks.
int GetUsbStatus(Board board) {
  auto device = Create(board);
  if (!device) return -1;
  if (!device->Connect()) return -2;
  int s = 0;
  try {
    s = device->ReadStatus();
    if (device->ReadFailed()) s = -4;
  } catch (...) {
    s = -4;
  }
  if (device->GetState() != 0) s = -3;
  device->Disconnect();
  return s;
}

bool SendText(Board board, const char* texto, int tamanho) {
  if (tamanho < 0) return false;
  auto device = Create(board);
  if (!device) return false;
  if (!device->Connect()) return false;
  // The buffer is two bytes longer than the text: the LF at index tamanho is sent and the trailing
  // NUL is not, so "abc" becomes "abc\n\0" and 4 bytes are written.
  std::vector<char> buffer(static_cast<std::size_t>(tamanho) + 2, '\0');
  std::copy(texto, texto + tamanho, buffer.begin());
  buffer[static_cast<std::size_t>(tamanho)] = '\n';
  const int written = device->Write(buffer.data(), tamanho + 1);
  device->Disconnect();
  return written == tamanho + 1;
}

int SendFile(Board board, const char* nome) {
  // No folders, no devices: a FIFO is refused before it is opened.
  const platform::file::OpenedFile file = platform::file::OpenRegularFile(nome, O_RDONLY);
  if (!file.Ok()) return -1;
  // The cap keeps the int cast of the length below within range.
  platform::file::WholeFile read = platform::file::ReadWholeFile(file.fd.Get(), kMaxFileBytes);
  if (read.status == platform::file::FileError::Failed) {
    board.console.Print(texts::kLeituraIncompleta);
    return -1;
  }
  if (!read.Ok()) return -1;
  const long length = static_cast<long>(read.text.size());

  auto device = Create(board);
  if (!device) return -2;
  if (!device->Connect()) return -2;
  const int written = device->Write(read.text.data(), static_cast<int>(length));
  device->Disconnect();
  if (written == length) return 1;
  board.console.Print(Format(texts::kEnvioIncompleto, nome));
  return -2;
}

}  // namespace kx_mopra
