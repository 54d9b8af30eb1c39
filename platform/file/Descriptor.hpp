#pragma once
// The one owner of an open file descriptor: closed when the owner goes,
// moved, never copied.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform::file {

// A descriptor just opened, moved above the standard ones (close-on-exec):
// a host that closed 0, 1 or 2 would otherwise have the file take the
// number, and what anything writes to that standard stream would land in
// it. The number is left free; -1 stays -1, with errno.
[[nodiscard]] inline int AboveStandard(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int error = errno;
  (void)::close(fd);  // result dropped: the copy above is what is kept
  errno = error;
  return moved;
}

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Reset(); }

  [[nodiscard]] int Get() const { return fd_; }
  [[nodiscard]] bool Valid() const { return fd_ >= 0; }
  [[nodiscard]] explicit operator bool() const { return Valid(); }

  // Closes the one held (if any) and holds `fd` instead.
  void Reset(int fd = -1) {
    if (fd_ >= 0) (void)::close(fd_);  // result dropped: a writer that must know calls Close
    fd_ = fd;
  }
  // Closes it and tells whether the system took the close (a write-back
  // error of some file systems shows only here).
  [[nodiscard]] bool Close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }
  // The caller owns the descriptor from now on.
  [[nodiscard]] int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

}  // namespace platform::file
