// A process tells itself from a child of the one that loaded the library.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/host/ForkedChild.hpp"

namespace platform::host {
namespace {

TEST(ForkedChild, OnlyAChildOfTheRecordedProcessIsOne) {
  RecordLoadingProcess();
  EXPECT_FALSE(InForkedChild());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A grandchild is a child too.
    const pid_t grandchild = ::fork();
    if (grandchild == 0) ::_exit(InForkedChild() ? 0 : 1);
    int status = 0;
    ::waitpid(grandchild, &status, 0);
    ::_exit(InForkedChild() && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(InForkedChild());
}

}  // namespace
}  // namespace platform::host
