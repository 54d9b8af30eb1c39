#include "kx_mopra/Procedures.hpp"

#include <cstdio>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <vector>

#include "kx_mopra/Quilmara.hpp"
#include "kx_mopra/Texts.hpp"

namespace kx_mopra {

using nspQuilmara::Quilmara;

namespace {

std::unique_ptr<Quilmara> Create(Board board) {
  try {
    return std::make_unique<Quilmara>(board.backend, board.console);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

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
  std::vector<char> buffer(static_cast<std::size_t>(tamanho) + 2, '\0');
  std::copy(texto, texto + tamanho, buffer.begin());
  buffer[static_cast<std::size_t>(tamanho)] = '\n';
  const int written = device->Write(buffer.data(), tamanho + 1);
  device->Disconnect();
  return written == tamanho + 1;
}

int SendFile(Board board, const char* nome) {
  std::FILE* file = std::fopen(nome, "rb");
  if (!file) return -1;
  struct stat st {};
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {  // no folders, no devices
    std::fclose(file);
    return -1;
  }
  std::vector<char> buffer;
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  if (length < 0 || length > 0x7FFFFFFE || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return -1;
  }
  buffer.resize(static_cast<std::size_t>(length) + 1);
  const std::size_t read = std::fread(buffer.data(), 1, static_cast<std::size_t>(length), file);
  std::fclose(file);
  if (read < static_cast<std::size_t>(length)) {
    board.console.Print(texts::kLeituraIncompleta);
    return -1;
  }

  auto device = Create(board);
  if (!device) return -2;
  if (!device->Connect()) return -2;
  const int written = device->Write(buffer.data(), static_cast<int>(length));
  device->Disconnect();
  if (written == length) return 1;
  board.console.Print(Format(texts::kEnvioIncompleto, nome));
  return -2;
}

}  // namespace kx_mopra
