#pragma once
// A folder held open, so that the files named in it stay the files of that
// folder whatever becomes of the process's current folder.
//
// A library that works in "its" folder (the one current when its session
// began) opens it once and reaches every file of the session from it
// (openat and the other *at calls): a host that changes its current folder
// later, or a folder renamed under it, changes nothing of where the session's
// files are. The descriptor is a path-only one (O_PATH): a folder one may
// enter but not list is a folder still. Copies share the one descriptor.
// A default Folder is the process's current folder at each use (AT_FDCWD),
// which is what a path without a folder means.

#include <memory>
#include <string>

#include "platform/file/Descriptor.hpp"

namespace platform::file {

class Folder {
 public:
  // The process's current folder, as it is at each use.
  Folder() = default;

  // `path` opened now: relative to `base` (absolute stays absolute),
  // symbolic links in it followed. A folder that cannot be opened gives a
  // Folder that is not Ok(), through which every open fails with Error().
  [[nodiscard]] static Folder Open(const std::string& path, const Folder& base);
  [[nodiscard]] static Folder Open(const std::string& path);

  // The descriptor for the *at calls: AT_FDCWD for the current folder, -1
  // for one that could not be opened.
  [[nodiscard]] int Fd() const;
  [[nodiscard]] bool Ok() const { return error_ == 0; }
  [[nodiscard]] int Error() const { return error_; }

 private:
  std::shared_ptr<const Descriptor> fd_;  // null: the current folder
  int error_ = 0;
};

// The folder part of `path` and its last part: "a/b/c" gives "a/b" and "c",
// "c" gives "." and "c", "/c" gives "/" and "c".
struct PathParts {
  std::string folder, name;
};
[[nodiscard]] PathParts SplitPath(const std::string& path);

}  // namespace platform::file
