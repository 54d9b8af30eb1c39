#include "kx_mopra/Quilmara.hpp"

#include <cstring>
#include <exception>
#include <typeinfo>
#include <vector>

#include "kx_mopra/Texts.hpp"

namespace nspQuilmara {

using platform::usbprint::ListResult;

Quilmara::Quilmara(platform::usbprint::Backend& backend, kx_mopra::Console& console)
    : backend_(backend), console_(console) {}

int Quilmara::FindDevicePath() {
  std::vector<platform::usbprint::Device> devices;
  const ListResult result = backend_.List(devices);
  if (result == ListResult::ClassFailed) return 1;
  // Each listed device overwrites the path, so the last one stays; the
  // devices before a failing one are kept as the original enumeration did.
  for (const auto& device : devices) {
    std::memset(devicePath, 0, sizeof devicePath);
    std::strncpy(devicePath, device.interfacePath.c_str(), sizeof devicePath - 1);
    node_ = device.node;
  }
  return result == ListResult::DetailFailed ? 2 : 0;
}

bool Quilmara::VendorAccepted() const {
  // Characters 13 to 16, counting from 1; a shorter path has zeros there.
  return std::strncmp(devicePath + 12, kVendor, 4) == 0;
}

bool Quilmara::OpenDevice() {
  if (!found) return false;
  if (handle) return true;
  handle = backend_.Open(node_);
  return handle != nullptr;
}

void Quilmara::CloseDevice() { handle.reset(); }

bool Quilmara::Connect() {
  found = FindDevicePath() == 0 ? 1 : 0;
  if (!VendorAccepted()) return false;
  return OpenDevice();
}

void Quilmara::Disconnect() {
  CloseDevice();
  found = 0;
  std::memset(devicePath, 0, sizeof devicePath);
  node_.clear();
}

int Quilmara::GetState() {
  // result dropped: the state is read from found and handle, which Connect leaves set
  if (!handle) (void)Connect();
  if (!found) return 1;
  if (!handle) return 2;
  return 0;
}

int Quilmara::Write(const char* dados, int tamanho) {
  if (tamanho < 1) return tamanho;
  if (!handle && !Connect()) return 0;
  const long written = handle->Write(dados, static_cast<std::size_t>(tamanho));
  if (written < 0) {
    console_.MessageBox(kx_mopra::texts::kPortaIndisponivel, kx_mopra::texts::kEnvioNegado);
    Disconnect();
    return 0;
  }
  return static_cast<int>(written);
}

int Quilmara::ReadStatus() {
  readFailed_ = false;
  if (!handle && !Connect()) {
    readFailed_ = true;
    return 0;
  }
  unsigned char buffer[4] = {0, 0, 0, 0};
  bool ok = false;
  try {
    const long n = handle->Read(buffer, sizeof buffer, kStatusWaitMs);
    if (n < 0) {
      console_.MessageBox(kx_mopra::texts::kPortaIndisponivel, kx_mopra::texts::kEnvioNegado);
    } else {
      // A board that sends nothing in time has not answered at all.
      ok = n > 0;
    }
  } catch (const std::exception& e) {
    console_.MessageBox(kx_mopra::texts::ExceptionMessage(e.what(), typeid(e).name(), __LINE__, __FILE__),
                        "");
  } catch (...) {
    console_.MessageBox(kx_mopra::texts::kPortaIndisponivel, kx_mopra::texts::kEnvioNegado);
  }
  if (!ok) {
    readFailed_ = true;
    Disconnect();
    return 0;
  }
  const unsigned int word = static_cast<unsigned int>(buffer[0]) | static_cast<unsigned int>(buffer[1]) << 8 |
                            static_cast<unsigned int>(buffer[2]) << 16 | static_cast<unsigned int>(buffer[3]) << 24;
  return static_cast<int>(word);
}

}  // namespace nspQuilmara
