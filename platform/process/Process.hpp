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

struct ProcessResult {
  ProcessOutcome outcome = ProcessOutcome::NotStarted;
  // Exit code when the program exited, 128 + signal number when a signal
  // ended it, -1 when it never ran.
  int exitStatus = -1;
};

// Runs argv[0] (a path; the search path is not consulted) with argv as its
// arguments and the caller's environment. The output is appended to
// `output`, which is not cleared first.
ProcessResult RunProcess(std::span<const std::string> argv, std::string& output,
                         const ProcessLimits& limits = {});

}  // namespace platform
