#include "platform/file/ReplaceFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "platform/file/RegularFile.hpp"
#include "platform/file/WholeFile.hpp"

namespace platform::file {
namespace {

ReplaceResult Result(Replacement how, int error = 0) { return {how, error}; }

// The errors by which the system refuses a write to this process.
bool Refused(int error) { return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY; }

// The file that is written: a link is followed to its target.
std::string Target(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  return path;
}

bool WriteAll(int fd, std::string_view text, off_t at) {
  while (!text.empty()) {
    const ssize_t n = ::pwrite(fd, text.data(), text.size(), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
  return true;
}

// The new file could not be given the old one's owner.
struct OwnerNotKept {
  int error;
};

// A new file renamed over the old one (`old`, null when there is none),
// with the old one's owner, group and permission bits. Nullopt, with
// nothing changed, when the folder cannot take a new file or the new file
// could not be given the old one's owner or put in its place: the file is
// then rewritten in place.
std::optional<ReplaceResult> ByRename(const std::string& target, const struct stat* old, std::string_view text,
                                      int& error) {
  try {
    WriteWholeFile(target, text, 0600, [old](int fd) {
      if (old == nullptr) return;
      struct stat made {};
      if (::fstat(fd, &made) != 0) throw std::system_error(errno, std::generic_category());
      if ((made.st_uid != old->st_uid || made.st_gid != old->st_gid) && ::fchown(fd, old->st_uid, old->st_gid) != 0)
        throw OwnerNotKept{errno};
      // After the owner: a change of owner clears the set-user and
      // set-group bits.
      if (::fchmod(fd, old->st_mode & 07777) != 0) throw std::system_error(errno, std::generic_category());
    });
  } catch (const OwnerNotKept& e) {
    error = e.error;
    return std::nullopt;
  } catch (const std::system_error& e) {
    error = e.code().value();
    // A folder that takes no new file, a sticky folder, or a file that is
    // a mount point refuses the new file or its rename.
    if (Refused(error) || (old != nullptr && (error == EBUSY || error == EXDEV))) return std::nullopt;
    return Result(Replacement::Failed, error);
  }
  return Result(Replacement::Replaced);
}

// The open file rewritten in place. The space the new contents need is
// taken before the first byte is written, so that a full disk leaves the
// file as it was; a write that fails all the same puts the old contents
// back.
ReplaceResult InPlace(int fd, bool readable, const struct stat& old, std::string_view text) {
  std::optional<std::string> before;
  if (readable) {
    WholeFile read = ReadWholeFile(fd, static_cast<std::size_t>(old.st_size));
    if (read.Ok()) before = std::move(read.text);
  }
  if (static_cast<off_t>(text.size()) > old.st_size &&
      ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(text.size())) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS) {
    return Result(Replacement::Failed, errno);
  }
  if (!WriteAll(fd, text, 0) || ::ftruncate(fd, static_cast<off_t>(text.size())) != 0) {
    const int error = errno;
    if (before) {
      (void)WriteAll(fd, *before, 0);
      (void)::ftruncate(fd, old.st_size);
    }
    return Result(Replacement::Failed, error);
  }
  if (::fsync(fd) != 0) return Result(Replacement::Failed, errno);
  return Result(Replacement::RewrittenInPlace);
}

}  // namespace

ReplaceResult ReplaceFile(const std::string& path, std::string_view text) {
  const std::string target = Target(path);
  int error = 0;

  bool readable = true;
  OpenedFile file = OpenRegularFile(target, O_RDWR);
  if (file.status == FileError::Failed && file.error == EACCES) {  // may be written but not read
    readable = false;
    file = OpenRegularFile(target, O_WRONLY);
  }
  switch (file.status) {
    case FileError::None:
      break;
    case FileError::NotFound: {
      // No file yet: only a new one can be made.
      const auto made = ByRename(target, nullptr, text, error);
      return made ? *made : Result(Replacement::Denied, error);
    }
    case FileError::NotRegular:
    case FileError::TooLarge:
      return Result(Replacement::Failed, EINVAL);
    case FileError::Failed:
      return Result(Refused(file.error) ? Replacement::Denied : Replacement::Failed, file.error);
  }
  // A file with other links is rewritten in place, so that every link sees
  // the new contents.
  if (file.info.st_nlink == 1) {
    if (const auto made = ByRename(target, &file.info, text, error)) return *made;
  }
  return InPlace(file.fd.Get(), readable, file.info, text);
}

}  // namespace platform::file
