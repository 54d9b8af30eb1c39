#include "platform/process/Process.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::ProcessLimits;
using platform::ProcessOutcome;
using platform::RunProcess;

std::vector<std::string> Shell(const std::string& script) {
  return {"/bin/sh", "-c", script};
}

TEST(RunProcess, CapturesOutputAndExitStatusAndAppends) {
  std::string out = "kept:";
  auto r = RunProcess(Shell("printf 'a\\0b'; exit 3"), out);
  EXPECT_EQ(r.outcome, ProcessOutcome::Finished);
  EXPECT_EQ(r.exitStatus, 3);
  EXPECT_EQ(out, std::string("kept:a\0b", 8));
}

TEST(RunProcess, ArgumentsReachTheProgramUninterpreted) {
  // With a shell in between, the quote, ';' and '$' would be interpreted.
  std::string out;
  auto r = RunProcess({{"/bin/echo", "a b\"; echo injected $HOME", "*"}}, out);
  EXPECT_EQ(r.outcome, ProcessOutcome::Finished);
  EXPECT_EQ(out, "a b\"; echo injected $HOME *\n");
}

TEST(RunProcess, StandardInputIsDevNull) {
  std::string out;
  RunProcess(Shell("readlink /proc/self/fd/0"), out);
  EXPECT_EQ(out, "/dev/null\n");
}

TEST(RunProcess, InheritedDescriptorsAreClosed) {
  int fd = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC on purpose
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::dup2(fd, 57), 57);
  std::string out;
  RunProcess(Shell("[ -e /proc/$$/fd/57 ] && echo open || echo closed"), out);
  ::close(57);
  ::close(fd);
  EXPECT_EQ(out, "closed\n");
}

TEST(RunProcess, ProgramThatCannotStart) {
  struct Case {
    std::vector<std::string> argv;
  } cases[] = {{{}}, {{""}}, {{"/nonexistent/program"}}, {{"sh", "-c", "true"}}};
  for (const auto& c : cases) {
    std::string out;
    auto r = RunProcess(c.argv, out);
    EXPECT_EQ(r.outcome, ProcessOutcome::NotStarted) << (c.argv.empty() ? "" : c.argv[0]);
    EXPECT_EQ(r.exitStatus, -1);
    EXPECT_TRUE(out.empty());
  }
}

TEST(RunProcess, TimeLimitKillsTheWholeGroup) {
  // The grandchild keeps the pipe open; only killing the group ends it.
  ProcessLimits limits;
  limits.timeLimit = std::chrono::milliseconds(200);
  std::string out;
  auto start = std::chrono::steady_clock::now();
  auto r = RunProcess(Shell("echo started; sleep 20 & sleep 20"), out, limits);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.outcome, ProcessOutcome::TimedOut);
  EXPECT_EQ(r.exitStatus, 128 + 9);
  EXPECT_EQ(out, "started\n");
  EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(RunProcess, TimeLimitHoldsAfterTheOutputIsClosed) {
  ProcessLimits limits;
  limits.timeLimit = std::chrono::milliseconds(200);
  std::string out;
  auto start = std::chrono::steady_clock::now();
  auto r = RunProcess(Shell("echo bye; exec >&-; sleep 20"), out, limits);
  EXPECT_EQ(r.outcome, ProcessOutcome::TimedOut);
  EXPECT_EQ(out, "bye\n");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(RunProcess, OutputCapStopsARunawayProgram) {
  ProcessLimits limits;
  limits.outputCap = 10000;
  std::string out;
  auto r = RunProcess({{"/usr/bin/yes"}}, out, limits);
  EXPECT_EQ(r.outcome, ProcessOutcome::OutputCapReached);
  EXPECT_EQ(out.size(), 10000u);
}

TEST(RunProcess, OutputExactlyAtTheCapIsComplete) {
  ProcessLimits limits;
  limits.outputCap = 5;
  std::string out;
  auto r = RunProcess(Shell("printf 12345"), out, limits);
  EXPECT_EQ(r.outcome, ProcessOutcome::Finished);
  EXPECT_EQ(out, "12345");
}

}  // namespace
