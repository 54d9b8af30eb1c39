// Descriptors 0 to 2 closed in every combination: each closed one is opened
// on /dev/null, each open one is left as it was, and the next file opened
// takes a number above 2.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/StandardDescriptors.hpp"

namespace platform::host {
namespace {

struct Seen {
  bool open = false;
  dev_t rdev = 0;
  ino_t ino = 0;
};

Seen Look(int fd) {
  struct stat s {};
  if (::fstat(fd, &s) != 0) return {};
  return {true, s.st_rdev, s.st_ino};
}

TEST(StandardDescriptors, EachClosedOneIsOpenedOnDevNullAndNoOpenOneIsTouched) {
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  for (int closed = 0; closed < 8; ++closed) {
    SCOPED_TRACE("closed mask " + std::to_string(closed));
    // The test's own 0 to 2 kept aside, and put back before any check (the
    // framework writes to 1 and 2).
    int kept[3];
    for (int fd = 0; fd <= 2; ++fd) kept[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    // Those not closed are given a file of their own, to be known again.
    const int marker = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(marker, 0);
    for (int fd = 0; fd <= 2; ++fd) {
      if ((closed & (1 << fd)) != 0) {
        ::close(fd);
      } else {
        ::dup2(marker, fd);
      }
    }
    const Seen markerSeen = Look(marker);

    OpenStandardDescriptors();
    Seen after[3];
    for (int fd = 0; fd <= 2; ++fd) after[fd] = Look(fd);
    const int next = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);

    for (int fd = 0; fd <= 2; ++fd) ::dup2(kept[fd], fd);
    for (int fd = 0; fd <= 2; ++fd) ::close(kept[fd]);
    ::close(marker);
    ::close(next);

    for (int fd = 0; fd <= 2; ++fd) {
      SCOPED_TRACE("descriptor " + std::to_string(fd));
      EXPECT_TRUE(after[fd].open);
      if ((closed & (1 << fd)) != 0) {
        EXPECT_EQ(after[fd].rdev, null.st_rdev);
      } else {
        EXPECT_EQ(after[fd].ino, markerSeen.ino);
      }
    }
    EXPECT_GT(next, 2);
  }
}

}  // namespace
}  // namespace platform::host
