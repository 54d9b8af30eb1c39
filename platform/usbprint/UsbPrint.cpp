/*
 * Lists usblp printers from a sysfs class folder and opens their device nodes as channels. List
 * takes the lpN entries in number order, resolves each to its real sysfs path and climbs to the
 * directory holding idVendor, reading idProduct and serial there with fallbacks, then pairs the
 * interface path with the node under devDir. Open hands back a FileChannel that owns the
 * descriptor and closes it on destruction; its calls retry on EINTR.
 */
#include "platform/usbprint/UsbPrint.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/file/RegularFile.hpp"

namespace platform::usbprint {
namespace {

namespace fs = std::filesystem;

constexpr const char* kClassGuid = "{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
constexpr std::size_t kAttributeBytes = 4096;
constexpr int kMaxWalkUp = 6;  // lpN -> usbmisc -> interface -> device, with slack

// First line of a sysfs attribute, without its line break; false when absent.
[[nodiscard]] bool ReadAttribute(const fs::path& file, std::string& value) {
  // A sysfs attribute is a regular file of one page at most.
  const platform::file::WholeFile read = platform::file::ReadWholeFile(file.string(), kAttributeBytes);
  if (!read.Ok()) return false;
  // When there is no line break, find gives npos and substr keeps the whole text.
  value = read.text.substr(0, read.text.find('\n'));
  // Trims a trailing CR or spaces, so "04b8 \r" becomes "04b8".
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' '))
    value.pop_back();
  return true;
}

// "lp12" -> 12; -1 for any other name.
[[nodiscard]] long LpNumber(const std::string& name) {
  // "lp" alone is rejected here; names like "lpt" fail on their first non-digit below.
  if (name.size() < 3 || name.compare(0, 2, "lp") != 0) return -1;
  long n = 0;
  for (std::size_t i = 2; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // Checking n before multiplying keeps it at most 1000009, so the long cannot overflow.
    if (c < '0' || c > '9' || n > 100000) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

class FileChannel final : public Channel {
 public:
  explicit FileChannel(int fd) : fd_(fd) {}
  ~FileChannel() override { (void)::close(fd_); }  // result dropped: each write was answered on its own
  FileChannel(const FileChannel&) = delete;
  FileChannel& operator=(const FileChannel&) = delete;

  [[nodiscard]] long Write(const void* data, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::write(fd_, data, size);
      // One write may take fewer bytes than asked; the count is returned and the caller must send
      // the rest.
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) return -1;
    }
  }

  [[nodiscard]] long Read(void* data, std::size_t size, int timeoutMs) override {
    pollfd p{fd_, POLLIN, 0};
    for (;;) {
      const int r = ::poll(&p, 1, timeoutMs);
      if (r == 0) return 0;
      if (r > 0) break;
      if (errno != EINTR) return -1;
    }
    // poll reported readiness without POLLIN, which leaves only error, hang-up or invalid
    // descriptor.
    if ((p.revents & POLLIN) == 0) return -1;  // error or hang-up only
    for (;;) {
      const ssize_t n = ::read(fd_, data, size);
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) return -1;
    }
  }

 private:
  int fd_;
};

}  // namespace

std::string InterfacePath(const std::string& vendor, const std::string& product,
                          const std::string& serial) {
  return "\\\\?\\usb#vid_" + vendor + "&pid_" + product + "#" + serial + "#" + kClassGuid;
}

SystemBackend::SystemBackend(std::string classDir, std::string devDir)
    : classDir_(std::move(classDir)), devDir_(std::move(devDir)) {}

ListResult SystemBackend::List(std::vector<Device>& devices) {
  devices.clear();
  std::error_code ec;
  if (!fs::exists(classDir_, ec)) return ListResult::Ok;  // no usblp driver: no device

  std::vector<std::pair<long, std::string>> entries;
  fs::directory_iterator it(classDir_, ec);
  if (ec) return ListResult::ClassFailed;
  for (const auto& entry : it) {
    const std::string name = entry.path().filename().string();
    const long n = LpNumber(name);
    if (n >= 0) entries.emplace_back(n, name);
  }
  // Sorting on the parsed number puts lp2 before lp10, which sorting the names as text would not.
  std::sort(entries.begin(), entries.end());

  for (const auto& [number, name] : entries) {
    // The class entry is a link into the device tree; canonical resolves it so parent_path climbs
    // through the real USB hierarchy.
    fs::path dir = fs::canonical(fs::path(classDir_) / name, ec);
    if (ec) return ListResult::DetailFailed;
    std::string vendor, product, serial;
    bool found = false;
    // Stops at the filesystem root or after kMaxWalkUp levels, whichever comes first.
    for (int up = 0; up < kMaxWalkUp && !dir.empty() && dir != dir.root_path(); ++up) {
      if (ReadAttribute(dir / "idVendor", vendor)) {
        found = true;
        break;
      }
      dir = dir.parent_path();
    }
    if (!found) return ListResult::DetailFailed;
    // A missing product or serial does not drop the device; "0000" and "0" stand in their place.
    if (!ReadAttribute(dir / "idProduct", product)) product = "0000";
    if (!ReadAttribute(dir / "serial", serial)) serial = "0";
    devices.push_back({InterfacePath(vendor, product, serial), devDir_ + "/" + name});
  }
  return ListResult::Ok;
}

std::unique_ptr<Channel> SystemBackend::Open(const std::string& node) {
  // Opened without O_NONBLOCK, so Write blocks until the driver takes the bytes.
  const int fd = ::open(node.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {  // a device, never a plain file
    (void)::close(fd);  // result dropped: refused before any byte went through it
    return nullptr;
  }
  return std::make_unique<FileChannel>(fd);
}

}  // namespace platform::usbprint
