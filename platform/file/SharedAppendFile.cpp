#include "platform/file/SharedAppendFile.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/file/ReplaceFile.hpp"

namespace platform::file {

namespace {

// How often a writer opens the path again when it keeps naming another
// file; each time someone else replaced it in between.
constexpr int kReopenAttempts = 8;

// How long a writer waits for the file's lock that another process holds.
// The others hold it for one append or one cut-back, well within this; a
// process that holds it for longer (stopped, or holding it on purpose) must
// not stop this one's records for good.
constexpr std::chrono::milliseconds kAppendLockWait{2000};
// The pause between two tries of a lock someone else holds.
constexpr std::chrono::milliseconds kLockRetry{1};

enum class LockResult { Held, TimedOut, Unsupported };

[[nodiscard]] LockResult Lock(int fd, int how, std::chrono::milliseconds wait) {
  const auto limit = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, how | LOCK_NB) == 0) return LockResult::Held;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return LockResult::Unsupported;
    if (std::chrono::steady_clock::now() >= limit) return LockResult::TimedOut;
    std::this_thread::sleep_for(kLockRetry);
  }
}

// Holds a flock for the scope, waiting at most `wait` for it.
class Locked {
 public:
  Locked(int fd, int how, std::chrono::milliseconds wait) : fd_(fd), result_(Lock(fd, how, wait)) {}
  ~Locked() {
    if (Held()) (void)::flock(fd_, LOCK_UN);  // result dropped: the close releases it anyway
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  [[nodiscard]] bool Held() const { return result_ == LockResult::Held; }
  [[nodiscard]] LockResult Result() const { return result_; }

 private:
  int fd_;
  LockResult result_;
};

// The name, not followed, still names the open file.
[[nodiscard]] bool SameFile(int fd, const Folder& folder, const std::string& path) {
  struct stat opened {}, named {};
  return ::fstat(fd, &opened) == 0 && ::fstatat(folder.Fd(), path.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

SharedAppendFile::SharedAppendFile(std::string path, mode_t createMode)
    : path_(std::move(path)), createMode_(createMode) {}

SharedAppendFile::SharedAppendFile(Folder folder, std::string path, mode_t createMode)
    : folder_(std::move(folder)), path_(std::move(path)), createMode_(createMode) {}

bool SharedAppendFile::Open() {
  OpenedFile opened = OpenRegularFile(folder_, path_, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, createMode_);
  openStatus_ = opened.status;
  openError_ = opened.error;
  fd_ = std::move(opened.fd);
  return fd_.Valid();
}

bool SharedAppendFile::Current() const { return SameFile(fd_.Get(), folder_, path_); }

bool SharedAppendFile::Append(std::string_view bytes) {
  if (!fd_) return false;
  for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
    {
      // Once the lock was held past the wait, the next records try it
      // without waiting, until it is free again: a holder that never lets
      // go costs one wait, not one per record.
      const Locked lock(fd_.Get(), LOCK_SH, lockStuck_ ? std::chrono::milliseconds(0) : kAppendLockWait);
      lockStuck_ = lock.Result() == LockResult::TimedOut;
      // A file system without locks, or a lock held past the wait, still
      // appends; only a cut-back of another writer may then take a record
      // with it.
      if (!lock.Held() || Current()) {
        while (!bytes.empty()) {
          const ssize_t n = ::write(fd_.Get(), bytes.data(), bytes.size());
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return false;
          bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
      }
    }
    // Replaced under us: the records go to the file the path names now.
    Descriptor held = std::move(fd_);
    if (!Open()) {
      fd_ = std::move(held);
      return false;
    }
  }
  return false;
}

bool SharedAppendFile::CutBack(std::uintmax_t limit, std::uintmax_t keep) {
  for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
    OpenedFile file = OpenRegularFile(folder_, path_, O_RDONLY | O_NOFOLLOW);
    if (!file.Ok()) return false;
    // Not cut when another writer holds the file past the wait: it is cut
    // at a later start.
    const Locked lock(file.fd.Get(), LOCK_EX, kAppendLockWait);
    if (!lock.Held()) return false;
    // Another writer cut it back while we waited for the lock: the size
    // that counts is the new file's.
    if (!SameFile(file.fd.Get(), folder_, path_)) continue;
    struct stat info {};
    if (::fstat(file.fd.Get(), &info) != 0) return false;
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size <= limit) return false;
    const std::uintmax_t from = size > keep ? size - keep : 0;
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    std::size_t read = 0;
    while (read < tail.size()) {
      const ssize_t n = ::pread(file.fd.Get(), tail.data() + read, tail.size() - read, static_cast<off_t>(from + read));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) break;
      read += static_cast<std::size_t>(n);
    }
    tail.resize(read);
    // From the first line break on; a tail without one keeps nothing.
    const std::size_t lineFeed = tail.find('\n');
    tail.erase(0, lineFeed == std::string::npos ? tail.size() : lineFeed + 1);
    return ReplaceFile(folder_, path_, tail, Links::Refuse).Written();
  }
  return false;
}

}  // namespace platform::file
