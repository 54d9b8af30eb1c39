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

namespace platform::file {

namespace {

constexpr std::string_view kPrefix = ".wholefile.";

[[noreturn]] void Fail(int error) { throw std::system_error(error, std::generic_category()); }

// Closes the descriptor and, unless kept, removes the temporary file (a
// name in the folder of `folder`).
class TempFile {
 public:
  TempFile(int fd, int folder, std::string name) : fd_(fd), folder_(folder), name_(std::move(name)) {}
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  void Keep() { name_.clear(); }

 private:
  int fd_;
  int folder_;
  std::string name_;
};

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool Running(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes the temporary files of writers that are gone from the folder (a
// descriptor of it). A file another writer still holds, or that changes
// under us, stays.
void RemoveLeftovers(int folder) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<pid_t> writer = TemporaryFileWriter(entry->d_name);
    if (!writer || Running(*writer)) continue;
    const Descriptor fd(::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) continue;
    struct stat opened {}, named {};
    if (::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) continue;
    // A live writer holds its lock from before it writes a byte until the
    // file is renamed; without it the file is left over.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(opened, named)) continue;
    (void)::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(dir);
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

namespace {

void Write(const std::string& path, std::string_view text, mode_t createMode, std::optional<mode_t> mode,
           const std::function<void(int fd)>& prepare) {
  // In the target's folder, so the rename stays in one file system. The
  // names are taken relative to the folder, so the temporary's name, which
  // may be longer than the target's, never makes a path too long.
  const std::size_t slash = path.rfind('/');
  const std::string folderPath = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // O_PATH: a folder one may write in but not list is a folder still.
  const Descriptor folder(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0) Fail(errno);
  RemoveLeftovers(folder.Get());

  static std::atomic<unsigned> counter{0};
  int fd = -1, error = EEXIST;
  std::string temp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = std::string(kPrefix) + std::to_string(::getpid()) + "." + std::to_string(counter++);
    // Never through a link left in its place.
    fd = ::openat(folder.Get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
    if (fd < 0) {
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
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if ((!locked && errno == EWOULDBLOCK) || ::fstat(fd, &opened) != 0 ||
        ::fstatat(folder.Get(), temp.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(opened, named)) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) Fail(error);
  TempFile file(fd, folder.Get(), temp);
  if (mode && ::fchmod(fd, *mode) != 0) Fail(errno);
  if (prepare) prepare(fd);
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(errno);
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) Fail(errno);
  // Renamed while still locked; the descriptor closes (and the lock goes)
  // after, when the text is already on disk.
  if (::renameat(folder.Get(), temp.c_str(), folder.Get(), name.c_str()) != 0) Fail(errno);
  file.Keep();
}

}  // namespace

void WriteWholeFile(const std::string& path, std::string_view text, mode_t createMode, std::optional<mode_t> mode) {
  Write(path, text, createMode, mode, {});
}

void WriteWholeFile(const std::string& path, std::string_view text, mode_t createMode,
                    const std::function<void(int fd)>& prepare) {
  Write(path, text, createMode, std::nullopt, prepare);
}

}  // namespace platform::file
