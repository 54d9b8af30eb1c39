#include "platform/process/Process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::ProcessLimits;
using platform::ProcessOutcome;
using platform::ProcessSetup;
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
  EXPECT_EQ(RunProcess(Shell("readlink /proc/self/fd/0"), out).outcome, ProcessOutcome::Finished);
  EXPECT_EQ(out, "/dev/null\n");
}

TEST(RunProcess, InheritedDescriptorsAreClosed) {
  int fd = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC on purpose
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::dup2(fd, 57), 57);
  std::string out;
  EXPECT_EQ(RunProcess(Shell("[ -e /proc/$$/fd/57 ] && echo open || echo closed"), out).outcome,
            ProcessOutcome::Finished);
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

// The caller's descriptor is the child's descriptor 3, open on the same
// file whatever its path names by then; nothing else above 2 is inherited.
TEST(RunProcess, TheInputDescriptorIsTheChildsThird) {
  char folder[] = "/tmp/process-input-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/document";
  std::ofstream(path) << "first\n";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const int other = ::open(path.c_str(), O_RDONLY);  // inheritable on purpose
  ASSERT_GE(other, 0);
  std::filesystem::rename(path, path + ".moved");
  std::ofstream(path) << "second\n";
  ProcessSetup setup;
  setup.input = fd;
  std::string out;
  // No pipeline in the shell: its own pipes would be among the listed
  // descriptors while the next command of the pipeline starts.
  const auto r = RunProcess(Shell("cat /dev/fd/3; ls /proc/$$/fd"), out, {}, setup);
  ::close(fd);
  ::close(other);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(r.outcome, ProcessOutcome::Finished);
  EXPECT_EQ(out, "first\n0\n1\n2\n3\n");
}

TEST(RunProcess, TheEnvironmentTakesTheSetupsChanges) {
  ::setenv("PROCESS_TEST_KEPT", "kept", 1);
  ::setenv("PROCESS_TEST_GONE", "gone", 1);
  ::setenv("PROCESS_TEST_SET", "old", 1);
  ProcessSetup setup;
  setup.set = {{"PROCESS_TEST_SET", "new"}, {"PROCESS_TEST_NEW", "a=b"}};
  setup.unset = {"PROCESS_TEST_GONE"};
  std::string out;
  EXPECT_EQ(RunProcess(Shell("env | grep '^PROCESS_TEST_' | sort"), out, {}, setup).outcome,
            ProcessOutcome::Finished);
  ::unsetenv("PROCESS_TEST_KEPT");
  ::unsetenv("PROCESS_TEST_GONE");
  ::unsetenv("PROCESS_TEST_SET");
  EXPECT_EQ(out, "PROCESS_TEST_KEPT=kept\nPROCESS_TEST_NEW=a=b\nPROCESS_TEST_SET=new\n");
}

// The child's own temporary folder: in the caller's $TMPDIR, empty, for
// its owner only, named by the three variables, gone afterwards with what
// the child left in it, also when the child is killed at the time limit.
TEST(RunProcess, AnOwnTemporaryFolderIsMadeEmptyAndRemoved) {
  char base[] = "/tmp/process-tmp-XXXXXX";
  ASSERT_NE(::mkdtemp(base), nullptr);
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  ::setenv("TMPDIR", base, 1);
  ProcessSetup setup;
  setup.ownTemporaryFolder = true;
  struct Case {
    const char* script;
    ProcessOutcome outcome;
  } cases[] = {
      {"echo \"$TMPDIR|$TEMP|$TMP\"; ls -A \"$TMPDIR\"; stat -c %a \"$TMPDIR\"; "
       "mkdir \"$TMPDIR/d\"; echo x > \"$TMPDIR/d/f\"",
       ProcessOutcome::Finished},
      {"echo \"$TMPDIR|$TEMP|$TMP\"; ls -A \"$TMPDIR\"; stat -c %a \"$TMPDIR\"; "
       "echo x > \"$TMPDIR/f\"; sleep 20",
       ProcessOutcome::TimedOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ProcessLimits limits;
    limits.timeLimit = std::chrono::milliseconds(c.outcome == ProcessOutcome::TimedOut ? 500 : 60000);
    std::string out;
    const auto r = RunProcess(Shell(c.script), out, limits, setup);
    EXPECT_EQ(r.outcome, c.outcome);
    const std::string folder = out.substr(0, out.find('|'));
    EXPECT_EQ(folder.rfind(std::string(base) + "/", 0), 0u) << out;
    EXPECT_EQ(out, folder + "|" + folder + "|" + folder + "\n700\n");
    EXPECT_TRUE(std::filesystem::is_empty(base));
  }
  if (before) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
  std::filesystem::remove_all(base);
}

TEST(RunProcess, ATemporaryFolderThatCannotBeMadeStartsNothing) {
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  ::setenv("TMPDIR", "/nonexistent/folder", 1);
  ProcessSetup setup;
  setup.ownTemporaryFolder = true;
  std::string out;
  const auto r = RunProcess(Shell("echo ran"), out, {}, setup);
  if (before) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
  EXPECT_EQ(r.outcome, ProcessOutcome::NotStarted);
  EXPECT_EQ(out, "");
}

// A folder the caller made: the child's temporary folder all the same, kept
// with what the child wrote until the caller is done with it, and bounded:
// one file that reaches the bound (which stops at it), or all of them
// together, whether the child is still writing or has ended, is as the
// output cap.
TEST(RunProcess, ACallersTemporaryFolderIsKeptAndItsBoundHolds) {
  struct Case {
    const char* name;
    const char* script;
    ProcessOutcome outcome;
  } cases[] = {
      {"within the bound", "head -c 60000 /dev/zero > \"$TMPDIR/1\"; head -c 30000 /dev/zero > \"$TMPDIR/2\"",
       ProcessOutcome::Finished},
      {"one file past it", "head -c 200000 /dev/zero > \"$TMPDIR/1\"; exit 0", ProcessOutcome::OutputCapReached},
      {"all files past it, the child still running",
       "for i in 1 2 3 4; do head -c 40000 /dev/zero > \"$TMPDIR/$i\"; done; sleep 20",
       ProcessOutcome::OutputCapReached},
      {"all files past it, the child ended at once",
       "for i in 1 2 3 4; do head -c 40000 /dev/zero > \"$TMPDIR/$i\"; done", ProcessOutcome::OutputCapReached},
      {"in a subfolder", "mkdir \"$TMPDIR/d\"; for i in 1 2 3; do head -c 50000 /dev/zero > \"$TMPDIR/d/$i\"; done",
       ProcessOutcome::OutputCapReached},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path;
    {
      platform::TemporaryFolder folder;
      ASSERT_TRUE(folder.Make());
      path = folder.Path();
      ProcessSetup setup;
      setup.temporaryFolder = &folder;
      setup.temporaryFolderCap = 100000;
      std::string out;
      const auto r = RunProcess(Shell(std::string("echo \"$TMPDIR\"; ") + c.script), out, {}, setup);
      EXPECT_EQ(r.outcome, c.outcome);
      if (c.outcome == ProcessOutcome::Finished) {  // a stopped child's output may be unread
        EXPECT_EQ(out, path + "\n");
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_EQ(std::filesystem::file_size(path + "/1"), 60000u);
      }
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "removed with its owner";
  }
}

// A child that a signal ended has not ended well: the result names the
// signal apart from an exit status of the same number.
TEST(RunProcess, TheSignalThatEndedTheChildIsReported) {
  struct Case {
    const char* script;
    int signal;
    int exitStatus;
  } cases[] = {
      {"kill -TERM $$", SIGTERM, 128 + SIGTERM},
      {"kill -KILL $$", SIGKILL, 128 + SIGKILL},
      {"exit 137", 0, 137},
      {"exit 0", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string out;
    const auto r = RunProcess(Shell(c.script), out);
    EXPECT_EQ(r.outcome, ProcessOutcome::Finished);
    EXPECT_EQ(r.signal, c.signal);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
  }
}

}  // namespace
