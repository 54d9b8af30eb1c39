#include "platform/file/ReplaceFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file/RegularFile.hpp"
#include "platform/file/WholeFile.hpp"

namespace platform::file {
namespace {

[[nodiscard]] ReplaceResult Result(Replacement how, int error = 0) { return {how, error}; }

// The errors by which the system refuses a write to this process.
[[nodiscard]] bool Refused(int error) { return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY; }

// How many links in a row are followed, as the system's own limit.
constexpr int kMaxLinks = 40;

// The file that is written: links at the name followed to their target,
// each relative target taken in its link's folder. A link that cannot be
// read leaves the name as it is, and opening it then fails.
struct Target {
  Folder folder;
  std::string name;
};

[[nodiscard]] Target Resolve(const Folder& folder, const std::string& name) {
  Target t{folder, name};
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat info {};
    if (::fstatat(t.folder.Fd(), t.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode)) return t;
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t n = ::readlinkat(t.folder.Fd(), t.name.c_str(), text.data(), text.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= text.size()) return t;  // changed while read
    text.resize(static_cast<std::size_t>(n));
    const PathParts link = SplitPath(t.name);
    const Folder linkFolder = Folder::Open(link.folder, t.folder);
    PathParts target = SplitPath(text);
    if (target.name.empty()) return t;  // a link to a folder: no file to write
    t.folder = Folder::Open(target.folder, linkFolder);
    t.name = std::move(target.name);
  }
  return t;
}

// The new file could not be given one of the old one's extended
// attributes.
struct AttributesNotKept {
  int error;
};

// The names of the file's extended attributes, or nullopt with errno.
[[nodiscard]] std::optional<std::vector<std::string>> AttributeNames(int fd) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP) return std::vector<std::string>{};
      return std::nullopt;
    }
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t n = ::flistxattr(fd, list.data(), list.size());
    if (n < 0 && errno == ERANGE) continue;  // grew in between
    if (n < 0) return std::nullopt;
    std::vector<std::string> names;
    for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
      const std::size_t end = list.find('\0', at);
      if (end == std::string::npos || end == at) break;
      names.push_back(list.substr(at, end - at));
      at = end + 1;
    }
    return names;
  }
  errno = ERANGE;
  return std::nullopt;
}

// The value of one attribute, or nullopt with errno.
[[nodiscard]] std::optional<std::string> AttributeValue(int fd, const std::string& name) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t n = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (n < 0 && errno == ERANGE) continue;
    if (n < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(n));
    return value;
  }
  errno = ERANGE;
  return std::nullopt;
}

// The new file's extended attributes made the old one's, every one of them
// (the access control list is the attribute system.posix_acl_access, and
// setting it also sets the group bits of the mode from its mask, as the old
// file has them): those the new file was given by its folder (a default
// access control list, a security label) and the old one lacks go, the old
// one's are set where the new file's differ. One that cannot be set ends
// the rename: the file is then rewritten in place, which keeps them all.
void CopyAttributes(int from, int to) {
  const auto wanted = AttributeNames(from);
  const auto present = AttributeNames(to);
  if (!wanted || !present) throw AttributesNotKept{errno};
  for (const std::string& name : *present) {
    bool kept = false;
    for (const std::string& w : *wanted) kept = kept || w == name;
    if (!kept && ::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) throw AttributesNotKept{errno};
  }
  for (const std::string& name : *wanted) {
    const auto value = AttributeValue(from, name);
    if (!value) {
      if (errno == ENODATA) continue;  // removed in between
      throw AttributesNotKept{errno};
    }
    const auto current = AttributeValue(to, name);
    if (current && *current == *value) continue;
    if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) throw AttributesNotKept{errno};
  }
}

[[nodiscard]] bool WriteAll(int fd, std::string_view text, off_t at) {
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

// A new file renamed over the old one (`old`, open as `oldFd`; null when
// there is none), with the old one's owner, group, permission bits and
// extended attributes. Nullopt, with nothing changed, when the folder cannot
// take a new file or the new file could not be given the old one's owner or
// attributes or put in its place: the file is then rewritten in place.
[[nodiscard]] std::optional<ReplaceResult> ByRename(const Target& target, const struct stat* old, int oldFd, std::string_view text,
                                      int& error) {
  try {
    WriteWholeFile(target.folder, target.name, text, 0600, [old, oldFd](int fd) {
      if (old == nullptr) return;
      struct stat made {};
      if (::fstat(fd, &made) != 0) throw std::system_error(errno, std::generic_category());
      if ((made.st_uid != old->st_uid || made.st_gid != old->st_gid) && ::fchown(fd, old->st_uid, old->st_gid) != 0)
        throw OwnerNotKept{errno};
      // After the owner: a change of owner clears the set-user and
      // set-group bits.
      if (::fchmod(fd, old->st_mode & 07777) != 0) throw std::system_error(errno, std::generic_category());
      // After the mode, which the access control list's mask then sets
      // again as the old file has it.
      CopyAttributes(oldFd, fd);
    });
  } catch (const OwnerNotKept& e) {
    error = e.error;
    return std::nullopt;
  } catch (const AttributesNotKept& e) {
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
[[nodiscard]] ReplaceResult InPlace(int fd, bool readable, const struct stat& old, std::string_view text) {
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
      (void)WriteAll(fd, *before, 0);  // result dropped: best effort; the first error is the answer
      (void)::ftruncate(fd, old.st_size);  // result dropped: as above
    }
    return Result(Replacement::Failed, error);
  }
  if (::fsync(fd) != 0) return Result(Replacement::Failed, errno);
  return Result(Replacement::RewrittenInPlace);
}

}  // namespace

ReplaceResult ReplaceFile(const std::string& path, std::string_view text) {
  return ReplaceFile(Folder(), path, text, Links::Follow);
}

ReplaceResult ReplaceFile(const Folder& folder, const std::string& name, std::string_view text, Links links) {
  // A link refused is never followed, also by the opens below: the name
  // itself is opened without following one.
  const Target target = links == Links::Follow ? Resolve(folder, name) : Target{folder, name};
  const int noLinks = links == Links::Refuse ? O_NOFOLLOW : 0;
  int error = 0;

  bool readable = true;
  OpenedFile file = OpenRegularFile(target.folder, target.name, O_RDWR | noLinks);
  if (file.status == FileError::Failed && file.error == EACCES) {  // may be written but not read
    readable = false;
    file = OpenRegularFile(target.folder, target.name, O_WRONLY | noLinks);
  }
  switch (file.status) {
    case FileError::None:
      break;
    case FileError::NotFound: {
      // No file yet: only a new one can be made, at the name itself (a
      // link that names nothing is replaced, never made to create what it
      // names; one made there meanwhile is replaced too).
      const auto made = ByRename(Target{folder, name}, nullptr, -1, text, error);
      return made ? *made : Result(Replacement::Denied, error);
    }
    case FileError::SymbolicLink:
      return Result(Replacement::SymbolicLink, ELOOP);
    case FileError::HardLinked:
      return Result(Replacement::HardLinked, EMLINK);
    case FileError::NotRegular:
    case FileError::TooLarge:
      return Result(Replacement::Failed, EINVAL);
    case FileError::Failed:
      return Result(Refused(file.error) ? Replacement::Denied : Replacement::Failed, file.error);
  }
  // A file with other links is rewritten in place, so that every link sees
  // the new contents.
  if (file.info.st_nlink == 1) {
    if (const auto made = ByRename(target, &file.info, file.fd.Get(), text, error)) return *made;
  }
  return InPlace(file.fd.Get(), readable, file.info, text);
}

}  // namespace platform::file
