// USB printer-class devices of the kernel's usblp driver.
//
// The class is listed from /sys/class/usbmisc (entries lpN, in number
// order); each entry's USB device is found by walking up its sysfs path to
// the directory that holds idVendor. Every device gets an interface path in
// the form the tool tests for its vendor:
//   \\?\usb#vid_VVVV&pid_PPPP#SERIAL#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}
// so the vendor id stands at characters 13 to 16. The device node is
// /dev/usb/lpN, opened for reading and writing.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::usbprint {

struct Device {
  std::string interfacePath;  // the text described above
  std::string node;           // /dev/usb/lpN
};

enum class [[nodiscard]] ListResult {
  Ok,           // the class was listed (possibly with no device at all)
  ClassFailed,  // the class folder exists but cannot be read
  DetailFailed  // a listed device's USB attributes cannot be read
};

// An open device. Every call is bounded in time.
class Channel {
 public:
  virtual ~Channel() = default;
  // One write of the whole buffer; the count written, or -1 on a device error.
  [[nodiscard]] virtual long Write(const void* data, std::size_t size) = 0;
  // Waits at most timeoutMs for data, then one read of up to size bytes;
  // the count read (0 when nothing came in time), or -1 on a device error.
  [[nodiscard]] virtual long Read(void* data, std::size_t size, int timeoutMs) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  [[nodiscard]] virtual ListResult List(std::vector<Device>& devices) = 0;
  // nullptr when the node cannot be opened.
  [[nodiscard]] virtual std::unique_ptr<Channel> Open(const std::string& node) = 0;
};

// The system's devices. The sysfs and /dev roots can be moved for tests.
class SystemBackend final : public Backend {
 public:
  explicit SystemBackend(std::string classDir = "/sys/class/usbmisc",
                         std::string devDir = "/dev/usb");
  [[nodiscard]] ListResult List(std::vector<Device>& devices) override;
  [[nodiscard]] std::unique_ptr<Channel> Open(const std::string& node) override;

 private:
  std::string classDir_;
  std::string devDir_;
};

// The interface path text for a vendor, product and serial (hex ids as
// sysfs gives them, four digits).
[[nodiscard]] std::string InterfacePath(const std::string& vendor, const std::string& product,
                          const std::string& serial);

}  // namespace platform::usbprint
