#include "platform/process/Process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/file/Descriptor.hpp"

extern char** environ;

namespace platform {
namespace {

using file::Descriptor;

// How often the bound of a child's temporary folder is checked.
constexpr long long kFolderCheckMs = 20;

class SpawnActions {
 public:
  SpawnActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() {
    if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  [[nodiscard]] bool Ok() const { return ok_; }
  [[nodiscard]] posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { ok_ = ::posix_spawnattr_init(&attributes_) == 0; }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  ~SpawnAttributes() {
    if (ok_) ::posix_spawnattr_destroy(&attributes_);
  }
  [[nodiscard]] bool Ok() const { return ok_; }
  [[nodiscard]] posix_spawnattr_t* Get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
  bool ok_ = false;
};

// The caller's environment with the setup's changes, as the child gets it.
[[nodiscard]] std::vector<std::string> ChildEnvironment(const ProcessSetup& setup, const std::string& temporaryFolder) {
  std::vector<std::pair<std::string, std::string>> set = setup.set;
  if (!temporaryFolder.empty()) {
    for (const char* name : {"TMPDIR", "TEMP", "TMP"}) set.emplace_back(name, temporaryFolder);
  }
  auto replaced = [&](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    return std::any_of(set.begin(), set.end(), [&](const auto& v) { return v.first == name; }) ||
           std::any_of(setup.unset.begin(), setup.unset.end(), [&](const std::string& n) { return n == name; });
  };
  std::vector<std::string> environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (!replaced(*entry)) environment.emplace_back(*entry);
  }
  for (const auto& [name, value] : set) environment.push_back(name + "=" + value);
  return environment;
}

// The result's exit status and signal from a wait status.
void SetEnd(ProcessResult& result, int status) {
  result.signal = 0;
  if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    result.exitStatus = 128 + result.signal;
  } else {
    result.exitStatus = -1;
  }
}

// Waits for the child, retrying on signals; the child is always reaped.
void Reap(pid_t pid, ProcessResult& result) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      result.exitStatus = -1;
      result.signal = 0;
      return;
    }
  }
  SetEnd(result, status);
}

// The bytes of the regular files in the folder, its subfolders' too; the
// child may be writing them meanwhile, so what cannot be read counts 0.
[[nodiscard]] std::uintmax_t FolderBytes(const std::string& folder) {
  std::uintmax_t total = 0;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code ignored;
    if (it->is_regular_file(ignored)) {
      const std::uintmax_t size = it->file_size(ignored);
      if (!ignored) total += size;
    }
  }
  return total;
}

// What a child's temporary folder may hold; no bound when cap is 0. A
// folder that holds the cap has reached it: a file the size limit stopped
// at the cap cannot be told from one that ended there.
struct FolderBound {
  const std::string& folder;
  std::size_t cap;
  [[nodiscard]] bool Passed() const { return cap != 0 && FolderBytes(folder) >= cap; }
};

// Waits for the child until the deadline, or until its folder passes its
// bound; false when it is still running then. A program that closed its
// output may go on running: both bounds hold for it as well.
template <class Clock>
[[nodiscard]] bool ReapBefore(pid_t pid, typename Clock::time_point deadline, const FolderBound& bound, ProcessResult& result) {
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      SetEnd(result, status);
      return true;
    }
    if (done < 0 && errno != EINTR) {
      result.exitStatus = -1;  // already reaped elsewhere (SIGCHLD ignored)
      return true;
    }
    if (Clock::now() >= deadline || bound.Passed()) return false;
    ::usleep(2000);
  }
}

[[nodiscard]] bool PrepareChild(SpawnActions& actions, SpawnAttributes& attributes, int pipeWrite, int input) {
  if (!actions.Ok() || !attributes.Ok()) return false;
  auto* a = actions.Get();
  if (::posix_spawn_file_actions_addopen(a, 0, "/dev/null", O_RDONLY, 0) != 0) return false;
  if (::posix_spawn_file_actions_adddup2(a, pipeWrite, 1) != 0) return false;
  // After the pipe: the write end may itself be descriptor 3.
  if (input >= 0 && ::posix_spawn_file_actions_adddup2(a, input, kInputDescriptor) != 0) return false;
  const int firstClosed = input >= 0 ? kInputDescriptor + 1 : kInputDescriptor;
  if (::posix_spawn_file_actions_addclosefrom_np(a, firstClosed) != 0) return false;

  // Default dispositions and an empty mask: the host may ignore SIGPIPE or
  // block signals, which the child must not inherit.
  sigset_t all;
  sigset_t none;
  ::sigfillset(&all);
  ::sigemptyset(&none);
  auto* t = attributes.Get();
  if (::posix_spawnattr_setsigdefault(t, &all) != 0) return false;
  if (::posix_spawnattr_setsigmask(t, &none) != 0) return false;
  if (::posix_spawnattr_setpgroup(t, 0) != 0) return false;
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP;
  return ::posix_spawnattr_setflags(t, flags) == 0;
}

}  // namespace

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

bool TemporaryFolder::Make() {
  if (!path_.empty()) return true;
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      (base != nullptr && *base != '\0' ? std::string(base) : std::string("/tmp")) + "/korax-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  path_ = pattern;
  return true;
}

ProcessResult RunProcess(std::span<const std::string> argv, std::string& output,
                         const ProcessLimits& limits, const ProcessSetup& setup) {
  ProcessResult result;
  if (argv.empty() || argv.front().empty()) return result;
  if (setup.input == 0 || setup.input == 1 || setup.input == 2) return result;

  // Declared first, so that it is removed only after the child is reaped.
  TemporaryFolder temporary;
  if (setup.ownTemporaryFolder && !temporary.Make()) return result;
  const std::string& folder = setup.temporaryFolder != nullptr ? setup.temporaryFolder->Path() : temporary.Path();
  if (setup.temporaryFolder != nullptr && folder.empty()) return result;
  std::vector<std::string> environment = ChildEnvironment(setup, folder);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return result;
  Descriptor readEnd(fds[0]);
  Descriptor writeEnd(fds[1]);

  SpawnActions actions;
  SpawnAttributes attributes;
  if (!PrepareChild(actions, attributes, writeEnd.Get(), setup.input)) return result;

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  if (::posix_spawn(&pid, argv.front().c_str(), actions.Get(), attributes.Get(), args.data(),
                    envp.data()) != 0) {
    return result;
  }
  // The child holds the only write end now. A close that reports an error
  // has still released the descriptor; nothing was written through it.
  (void)writeEnd.Close();  // result dropped: released all the same, nothing written
  const std::size_t folderCap = folder.empty() ? 0 : setup.temporaryFolderCap;
  const FolderBound bound{folder, folderCap};
  if (folderCap != 0) {
    // No file of the child's past the cap: a write beyond it fails and
    // raises SIGXFSZ. Set once the child runs (posix_spawn cannot), which is
    // long before a program gets to write its output.
    const rlimit limit{static_cast<rlim_t>(folderCap), static_cast<rlim_t>(folderCap)};
    (void)::prlimit(pid, RLIMIT_FSIZE, &limit, nullptr);  // result dropped: the folder's own check below still holds
  }

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limits.timeLimit;
  char buffer[4096];
  result.outcome = ProcessOutcome::Finished;
  std::size_t taken = 0;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      result.outcome = ProcessOutcome::TimedOut;
      break;
    }
    if (bound.Passed()) {
      result.outcome = ProcessOutcome::OutputCapReached;
      break;
    }
    pollfd p{readEnd.Get(), POLLIN, 0};
    const long long wait = folderCap != 0 ? kFolderCheckMs : 1000;
    int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), wait)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      result.outcome = ProcessOutcome::TimedOut;  // cannot wait: treat as hung
      break;
    }
    if (ready == 0) continue;
    ssize_t n = ::read(readEnd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      break;
    }
    if (n == 0) break;  // every write end closed: the program is done
    std::size_t room = limits.outputCap - taken;
    std::size_t keep = std::min(room, static_cast<std::size_t>(n));
    output.append(buffer, keep);
    taken += keep;
    if (keep < static_cast<std::size_t>(n)) {  // more than the cap allows
      result.outcome = ProcessOutcome::OutputCapReached;
      break;
    }
  }

  (void)readEnd.Close();  // result dropped: only read from: no write to lose
  if (result.outcome == ProcessOutcome::Finished && !ReapBefore<Clock>(pid, deadline, bound, result))
    result.outcome = bound.Passed() ? ProcessOutcome::OutputCapReached : ProcessOutcome::TimedOut;
  if (result.outcome != ProcessOutcome::Finished) {
    ::kill(-pid, SIGKILL);
    Reap(pid, result);
  }
  // A file the cap stopped: the cap's outcome, not the signal's; and a
  // child that wrote past the bound and ended before a check saw it.
  if (result.outcome == ProcessOutcome::Finished && folderCap != 0 &&
      (result.signal == SIGXFSZ || bound.Passed()))
    result.outcome = ProcessOutcome::OutputCapReached;
  return result;
}

}  // namespace platform
