#include "platform/file/WholeFile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/file/Descriptor.hpp"

namespace platform::file {

namespace {

constexpr std::string_view kPrefix = ".wholefile.";

[[noreturn]] void Fail(int error) { throw std::system_error(error, std::generic_category()); }

[[nodiscard]] bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

[[nodiscard]] bool Running(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes the temporary files of writers that are gone from the folder (a
// descriptor of it). A file another writer still holds, or that changes
// under us, stays.
void RemoveLeftovers(int folder) {
  const int listing = AboveStandard(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    (void)::close(listing);  // result dropped: a listing, only read
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<pid_t> writer = TemporaryFileWriter(entry->d_name);
    if (!writer || Running(*writer)) continue;
    const Descriptor fd(AboveStandard(::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)));
    if (fd.Get() < 0) continue;
    struct stat opened {}, named {};
    if (::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) continue;
    // A live writer holds its lock from before it writes a byte until the
    // file is renamed; without it the file is left over.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(opened, named)) continue;
    (void)::unlinkat(folder, entry->d_name, 0);  // result dropped: a leftover stays for the next sweep
  }
  (void)::closedir(dir);  // result dropped: a listing, only read
}

// The rename is a change of the folder: synced, or a crash soon after may
// bring the old name's text back. A folder this process may write in but
// not read (see the writer's constructor) cannot be opened to be synced,
// and a file system that syncs no folder answers EINVAL: neither is a
// failure of the write.
void SyncFolder(int folder) {
  const Descriptor listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing) {
    if (errno == EACCES) return;
    Fail(errno);
  }
  if (::fsync(listing.Get()) != 0 && errno != EINVAL) Fail(errno);
}

}  // namespace

std::optional<pid_t> TemporaryFileWriter(std::string_view name) {
  if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view pid = name.substr(0, dot), counter = name.substr(dot + 1);
  auto digits = [](std::string_view s) {
    if (s.empty() || s.size() > 10 || (s.size() > 1 && s.front() == '0')) return false;
    for (const char c : s)
      if (c < '0' || c > '9') return false;
    return true;
  };
  if (!digits(pid) || !digits(counter)) return std::nullopt;
  long long n = 0;
  for (const char c : pid) n = n * 10 + (c - '0');
  if (n < 1 || n > 0x7fffffff) return std::nullopt;
  return static_cast<pid_t>(n);
}

WholeFileWriter::WholeFileWriter(const std::string& path, mode_t createMode, std::optional<mode_t> mode,
                                 const std::function<void(int fd)>& prepare)
    : WholeFileWriter(Folder(), path, createMode, mode, prepare) {}

WholeFileWriter::WholeFileWriter(const Folder& base, const std::string& path, mode_t createMode,
                                 std::optional<mode_t> mode, const std::function<void(int fd)>& prepare) {
  // In the target's folder, so the rename stays in one file system. The
  // names are taken relative to the folder, so the temporary's name, which
  // may be longer than the target's, never makes a path too long.
  PathParts parts = SplitPath(path);
  folderPath_ = std::move(parts.folder);
  name_ = std::move(parts.name);
  // O_PATH: a folder one may write in but not list is a folder still.
  folder_ = AboveStandard(::openat(base.Fd(), folderPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder_ < 0) Fail(errno);
  try {
    RemoveLeftovers(folder_);
    static std::atomic<unsigned> counter{0};
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      temp_ = std::string(kPrefix) + std::to_string(::getpid()) + "." + std::to_string(counter++);
      // Never through a link left in its place.
      fd_ = AboveStandard(::openat(folder_, temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode));
      if (fd_ < 0) {
        error = errno;
        if (error != EEXIST) break;
        continue;
      }
      // Locked before anything is written. A folder cleaner of another pid
      // namespace may have taken the new file for a leftover in the moment
      // before: then it holds the lock, or the name is gone, and another name
      // is taken. A file system without locks keeps the file unlocked, and
      // its cleaners never remove it either.
      struct stat opened {}, named {};
      const bool locked = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
      if ((!locked && errno == EWOULDBLOCK) || ::fstat(fd_, &opened) != 0 ||
          ::fstatat(folder_, temp_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(opened, named)) {
        (void)::close(fd_);  // result dropped: refused before anything was written
        fd_ = -1;
      }
    }
    if (fd_ < 0) Fail(error);
    if (mode && ::fchmod(fd_, *mode) != 0) Fail(errno);
    if (prepare) prepare(fd_);
  } catch (...) {
    Discard();
    throw;
  }
}

WholeFileWriter::~WholeFileWriter() { Discard(); }

void WholeFileWriter::Discard() noexcept {
  if (fd_ >= 0) {
    (void)::close(fd_);  // result dropped: synced by Commit, else discarded
    fd_ = -1;
    // result dropped: a leftover is swept by the next writer
    if (!committed_) (void)::unlinkat(folder_, temp_.c_str(), 0);
  }
  if (folder_ >= 0) {
    (void)::close(folder_);  // result dropped: a folder, only read
    folder_ = -1;
  }
  buffer_.clear();
}

void WholeFileWriter::Write(std::string_view text) {
  if (fd_ < 0 || committed_) Fail(EBADF);
  buffer_.append(text);
  if (buffer_.size() >= kBufferSize) Flush();
}

void WholeFileWriter::Flush() {
  if (fd_ < 0) Fail(EBADF);
  for (std::size_t done = 0; done < buffer_.size();) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(errno);
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

std::string WholeFileWriter::TemporaryPath() const { return folderPath_ + "/" + temp_; }

void WholeFileWriter::Commit() {
  Flush();
  if (::fsync(fd_) != 0) Fail(errno);
  // Renamed while still locked; the descriptor closes (and the lock goes)
  // after, when the text is already on disk.
  if (::renameat(folder_, temp_.c_str(), folder_, name_.c_str()) != 0) Fail(errno);
  committed_ = true;
  SyncFolder(folder_);
  Discard();
}

void WriteWholeFile(const std::string& path, std::string_view text, mode_t createMode, std::optional<mode_t> mode) {
  WholeFileWriter file(path, createMode, mode);
  file.Write(text);
  file.Commit();
}

void WriteWholeFile(const std::string& path, std::string_view text, mode_t createMode,
                    const std::function<void(int fd)>& prepare) {
  WriteWholeFile(Folder(), path, text, createMode, prepare);
}

void WriteWholeFile(const Folder& folder, const std::string& name, std::string_view text, mode_t createMode,
                    const std::function<void(int fd)>& prepare) {
  WholeFileWriter file(folder, name, createMode, std::nullopt, prepare);
  file.Write(text);
  file.Commit();
}

}  // namespace platform::file
