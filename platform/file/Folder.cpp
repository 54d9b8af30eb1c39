/*
 * Opens folders as shared path-only descriptors, and splits paths into a folder and a last name.
 */
#include "platform/file/Folder.hpp"

#include <fcntl.h>

#include <cerrno>

namespace platform::file {

Folder Folder::Open(const std::string& path, const Folder& base) {
  Folder folder;
  const int fd = ::openat(base.Fd(), path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    // When the base itself failed to open, its error is kept rather than the EBADF that openat
    // gives for -1.
    folder.error_ = base.Fd() < 0 && base.Fd() != AT_FDCWD ? base.Error() : errno;
    if (folder.error_ == 0) folder.error_ = EBADF;
    // A failed folder still holds an invalid descriptor, so Fd returns -1 rather than AT_FDCWD.
    folder.fd_ = std::make_shared<const Descriptor>();
    return folder;
  }
  folder.fd_ = std::make_shared<const Descriptor>(fd);
  return folder;
}

Folder Folder::Open(const std::string& path) { return Open(path, Folder()); }

int Folder::Fd() const {
  if (!fd_) return AT_FDCWD;
  return fd_->Valid() ? fd_->Get() : -1;
}

PathParts SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

}  // namespace platform::file
