#pragma once
// Running an outside program with its standard output captured.
//
// The program is started with posix_spawn from an argument vector, so no
// command shell ever interprets a path or an argument. Its standard input is
// /dev/null, its standard output a pipe read by the caller, its standard
// error the caller's; descriptors above 2 are closed in the child. The child
// leads its own process group, and the whole group is killed and reaped when
// the time limit passes or the output reaches its cap, so that a hung or
// runaway program can neither block the caller nor fill its memory.

#include <chrono>
#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct ProcessLimits {
  std::chrono::milliseconds timeLimit{60000};
  std::size_t outputCap = std::size_t{64} << 20;
};

enum class ProcessOutcome {
  Finished,          // the program ended by itself; exitStatus is valid
  NotStarted,        // empty vector, no such program, or no pipe/process
  TimedOut,          // killed at the time limit; the output read so far kept
  OutputCapReached,  // killed when the output reached the cap; cap bytes kept
};

struct [[nodiscard]] ProcessResult {
  ProcessOutcome outcome = ProcessOutcome::NotStarted;
  // Exit code when the program exited, 128 + signal number when a signal
  // ended it, -1 when it never ran.
  int exitStatus = -1;
  // The signal that ended the program, 0 when it exited (or never ran).
  int signal = 0;
};

// A private folder (mode 0700) made empty in $TMPDIR (else /tmp), removed
// with whatever it holds when its owner goes.
class TemporaryFolder {
 public:
  TemporaryFolder() = default;
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();
  // False when no folder could be made.
  [[nodiscard]] bool Make();
  // Empty until Make succeeded.
  [[nodiscard]] const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// What the child gets beyond its standard descriptors.
struct ProcessSetup {
  // An open descriptor of the caller that the child holds as descriptor 3
  // (kInputDescriptor), so that it reads exactly the file the caller
  // opened and checked, whatever its path names by then; -1 for none.
  int input = -1;
  // Variables the child's environment takes in place of the caller's, and
  // names it does not inherit; the rest of the caller's environment is kept.
  std::vector<std::pair<std::string, std::string>> set;
  std::vector<std::string> unset;
  // A temporary folder of the child's own: created empty, mode 0700, in the
  // caller's $TMPDIR (else /tmp), named by TMPDIR, TEMP and TMP in the
  // child's environment, and removed with whatever the child left in it once
  // the child is reaped. A folder that cannot be made leaves the program
  // not started.
  bool ownTemporaryFolder = false;
  // Or the caller's folder (made, and removed when the caller is done with
  // it): the child's temporary folder all the same, kept after the child
  // so that the caller reads what the child wrote there.
  const TemporaryFolder* temporaryFolder = nullptr;
  // What the child's temporary folder may hold, all its files together, in
  // bytes (0: no bound): less than this. Checked while it runs (at least
  // every 20 ms) and once it ended; a folder that reaches it stops the
  // child as at the output cap (outcome OutputCapReached, also when the
  // child ended by itself). From right after its start no file of the
  // child's grows past it either (its file size limit), so that a runaway
  // file is stopped at once.
  std::size_t temporaryFolderCap = 0;
};

inline constexpr int kInputDescriptor = 3;

// Runs argv[0] (a path; the search path is not consulted) with argv as its
// arguments and the caller's environment as `setup` changes it. The output
// is appended to `output`, which is not cleared first.
[[nodiscard]] ProcessResult RunProcess(std::span<const std::string> argv, std::string& output,
                         const ProcessLimits& limits = {}, const ProcessSetup& setup = {});

}  // namespace platform
