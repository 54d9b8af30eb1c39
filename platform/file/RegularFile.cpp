/*
 * Opens regular files by looking at the name with fstatat, opening with openat, then checking the
 * opened descriptor again, and reads whole files with pread from offset 0 up to a byte bound. The
 * path overloads use the current folder. ReadWholeFile by name opens the file with OpenRegularFile
 * and reads it through the descriptor overload; that descriptor closes when the OpenedFile goes.
 */
#include "platform/file/RegularFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform::file {

namespace {

[[nodiscard]] OpenedFile Refused(FileError status, int error) {
  OpenedFile r;
  r.status = status;
  r.error = error;
  return r;
}

[[nodiscard]] WholeFile Unread(FileError status, int error) {
  WholeFile r;
  r.status = status;
  r.error = error;
  return r;
}

}  // namespace

OpenedFile OpenRegularFile(const std::string& path, int flags, mode_t createMode) {
  return OpenRegularFile(Folder(), path, flags, createMode);
}

OpenedFile OpenRegularFile(const Folder& folder, const std::string& name, int flags, mode_t createMode) {
  const bool noLinks = (flags & O_NOFOLLOW) != 0;
  struct stat named {};
  if (::fstatat(folder.Fd(), name.c_str(), &named, noLinks ? AT_SYMLINK_NOFOLLOW : 0) != 0) {
    // A file O_CREAT may make is looked at once it is opened.
    const int error = folder.Ok() ? errno : folder.Error();
    if (error != ENOENT || (flags & O_CREAT) == 0)
      return Refused(error == ENOENT || error == ENOTDIR ? FileError::NotFound : FileError::Failed, error);
  } else if (noLinks && S_ISLNK(named.st_mode)) {
    return Refused(FileError::SymbolicLink, ELOOP);
  } else if (!S_ISREG(named.st_mode)) {
    return Refused(FileError::NotRegular, EINVAL);
  } else if (noLinks && named.st_nlink > 1) {
    return Refused(FileError::HardLinked, EMLINK);
  }
  OpenedFile r;
  // O_NONBLOCK keeps a FIFO swapped in after the look from blocking the open; AboveStandard keeps
  // the number off 0, 1 and 2.
  r.fd.Reset(AboveStandard(::openat(folder.Fd(), name.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, createMode)));
  if (!r.fd) {
    const int error = errno;
    // A link put at the name since the look.
    if (noLinks && error == ELOOP) return Refused(FileError::SymbolicLink, error);
    return Refused(error == ENOENT ? FileError::NotFound : FileError::Failed, error);
  }
  if (::fstat(r.fd.Get(), &r.info) != 0) return Refused(FileError::Failed, errno);
  if (!S_ISREG(r.info.st_mode)) return Refused(FileError::NotRegular, EINVAL);
  // A second name given since the look.
  if (noLinks && r.info.st_nlink > 1) return Refused(FileError::HardLinked, EMLINK);
  const int status = ::fcntl(r.fd.Get(), F_GETFL);
  // Blocking mode is restored so later reads and writes wait as usual; masking only O_NONBLOCK
  // keeps the other status flags.
  if (status < 0 || ::fcntl(r.fd.Get(), F_SETFL, status & ~O_NONBLOCK) != 0) return Refused(FileError::Failed, errno);
  r.status = FileError::None;
  return r;
}

WholeFile ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  return ReadWholeFile(Folder(), path, maxBytes);
}

WholeFile ReadWholeFile(const Folder& folder, const std::string& name, std::size_t maxBytes) {
  OpenedFile opened = OpenRegularFile(folder, name, O_RDONLY);
  if (!opened.Ok()) return Unread(opened.status, opened.error);
  return ReadWholeFile(opened.fd.Get(), maxBytes);
}

WholeFile ReadWholeFile(int fd, std::size_t maxBytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Unread(FileError::Failed, errno);
  if (!S_ISREG(info.st_mode)) return Unread(FileError::NotRegular, EINVAL);
  // A negative size is refused as TooLarge, and the bound is checked against the size before any
  // byte is read.
  if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes) return Unread(FileError::TooLarge, EFBIG);
  WholeFile r;
  r.text.reserve(static_cast<std::size_t>(info.st_size));
  char block[65536];
  // Reading at an explicit offset starts at byte 0 whatever the descriptor's own position, and
  // leaves that position unchanged.
  for (off_t at = 0;;) {
    // One byte past the bound is enough to know the file outgrew it.
    const std::size_t left = maxBytes - r.text.size();
    // Example: with maxBytes 10 and 10 bytes already read, left is 0, so one byte is asked for,
    // and any byte read then exceeds the bound.
    const ssize_t n = ::pread(fd, block, left < sizeof block ? left + 1 : sizeof block, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Unread(FileError::Failed, errno);
    if (n == 0) break;
    if (r.text.size() + static_cast<std::size_t>(n) > maxBytes) return Unread(FileError::TooLarge, EFBIG);
    r.text.append(block, static_cast<std::size_t>(n));
    at += n;
  }
  r.status = FileError::None;
  return r;
}

}  // namespace platform::file
