#include "platform/file/ExclusiveFile.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <thread>

namespace platform::file {

namespace {

// The pause between two tries of a lock someone else holds.
constexpr std::chrono::milliseconds kRetry{1};

[[nodiscard]] bool NamesLockedFile(int fd, const Folder& folder, const std::string& name) {
  struct stat opened {}, named {};
  return ::fstat(fd, &opened) == 0 && ::fstatat(folder.Fd(), name.c_str(), &named, 0) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

ExclusiveFile::ExclusiveFile(const Folder& folder, const std::string& name, std::chrono::milliseconds wait) {
  const auto limit = std::chrono::steady_clock::now() + wait;
  // The file is opened again each time someone else replaced it between its
  // opening and its lock, for as long as the wait lasts: busy writers that
  // replace it by renames, one after the other, are no reason to give up
  // before then.
  for (;;) {
    // A file one may write but not read is locked all the same.
    OpenedFile file = OpenRegularFile(folder, name, O_RDONLY);
    readable_ = file.Ok();
    if (file.status == FileError::Failed && file.error == EACCES) file = OpenRegularFile(folder, name, O_WRONLY);
    if (!file.Ok()) {
      state_ = file.status == FileError::NotFound ? LockState::Missing : LockState::Unlockable;
      error_ = file.error;
      return;
    }
    for (;;) {
      if (::flock(file.fd.Get(), LOCK_EX | LOCK_NB) == 0) break;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) {
        state_ = LockState::Unlockable;
        error_ = errno;
        return;
      }
      if (std::chrono::steady_clock::now() >= limit) {
        state_ = LockState::TimedOut;
        error_ = EWOULDBLOCK;
        return;
      }
      std::this_thread::sleep_for(kRetry);
    }
    if (NamesLockedFile(file.fd.Get(), folder, name)) {
      fd_ = std::move(file.fd);
      state_ = LockState::Held;
      return;
    }
    // Replaced while we waited.
    if (std::chrono::steady_clock::now() >= limit) {
      state_ = LockState::TimedOut;
      error_ = EWOULDBLOCK;
      return;
    }
  }
}

}  // namespace platform::file
