// Access to one printer board on the USB printer class.
//
// The board is the last device the class lists; it is accepted only when
// characters 13 to 16 of its interface path are the vendor id "1781".
// One object serves one operation: create, Connect, one transfer,
// Disconnect, delete. The destructor does not close the device on its own
// account beyond releasing what it owns.
#pragma once

#include <memory>
#include <string>

#include "kx_mopra/Console.hpp"
#include "platform/usbprint/UsbPrint.hpp"

namespace nspQuilmara {

class Quilmara {
 public:
  static constexpr int kDevicePathSize = 255;
  static constexpr const char* kVendor = "1781";
  static constexpr int kStatusWaitMs = 1000;  // a board answers well within this

  Quilmara(platform::usbprint::Backend& backend, kx_mopra::Console& console);
  Quilmara(const Quilmara&) = delete;
  Quilmara& operator=(const Quilmara&) = delete;

  // 0 ok, 1 the class could not be listed, 2 a listed device's details
  // could not be read.
  [[nodiscard]] int FindDevicePath();
  [[nodiscard]] bool OpenDevice();
  void CloseDevice();
  [[nodiscard]] bool Connect();
  void Disconnect();
  // 0 ready (open), 1 not found, 2 found but not open; connects first when
  // the device is not open.
  [[nodiscard]] int GetState();
  // Bytes written; tamanho itself when it is below 1.
  [[nodiscard]] int Write(const char* dados, int tamanho);
  // The 32-bit status word (little-endian), or 0. ReadFailed() tells a
  // failed read from a status of 0.
  [[nodiscard]] int ReadStatus();
  [[nodiscard]] bool ReadFailed() const { return readFailed_; }

  [[nodiscard]] const char* DevicePath() const { return devicePath; }

 private:
  [[nodiscard]] bool VendorAccepted() const;

  std::unique_ptr<platform::usbprint::Channel> handle;  // empty: not open
  int found = 0;
  char devicePath[kDevicePathSize] = {};
  std::string node_;  // the device node of devicePath
  bool readFailed_ = false;

  platform::usbprint::Backend& backend_;
  kx_mopra::Console& console_;
};

}  // namespace nspQuilmara
