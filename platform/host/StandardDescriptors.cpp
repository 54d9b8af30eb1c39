#include "platform/host/StandardDescriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::host {

namespace {

// The lowest free number, taken by a descriptor no read or write of the
// process can do harm through; -1 when none could be opened.
[[nodiscard]] int Placeholder() {
  int fd = ::open("/dev/null", O_RDWR | O_NOCTTY);
  if (fd < 0) fd = ::open("/", O_PATH | O_DIRECTORY);
  return fd;
}

[[nodiscard]] bool Open(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

}  // namespace

void OpenStandardDescriptors() noexcept {
  for (int wanted = 0; wanted <= 2; ++wanted) {
    if (Open(wanted)) continue;
    // The lower numbers are open by now, so the next descriptor is this
    // one; when it is another, a thread of the host took this number in
    // the meantime, and it is open.
    const int fd = Placeholder();
    if (fd > wanted) (void)::close(fd);  // result dropped: a copy of one kept open
  }
}

}  // namespace platform::host
