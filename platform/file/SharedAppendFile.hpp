#pragma once
// A file that several processes append to, and that any of them may cut
// back to its tail while the others go on writing.
//
// The writers of one file agree through flock on it: a record is appended
// under a shared lock, the cut-back runs under an exclusive one, so no
// record is appended between the cut-back's reading of the file and the
// new file taking its place. The wait for the lock is bounded: a record
// whose lock another process holds past it is appended all the same, and a
// cut-back is not made. A writer that finds its path naming another
// file than the one it holds open (cut back, or removed, by someone else)
// opens the path again before it writes, so its records go where the
// others' go. Every descriptor is close-on-exec.
//
// The file is one the program writes on its own (a log, a dump): it is never
// reached through a symbolic link. A link at its name is refused by Open, by
// the reopening and by the cut-back, and the file it names is never
// written, cut or created.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file/Descriptor.hpp"
#include "platform/file/Folder.hpp"
#include "platform/file/RegularFile.hpp"

namespace platform::file {

class SharedAppendFile {
 public:
  // `path` in `folder` (the current folder unless given).
  explicit SharedAppendFile(std::string path = {}, mode_t createMode = 0666);
  SharedAppendFile(Folder folder, std::string path, mode_t createMode = 0666);

  [[nodiscard]] const std::string& Path() const { return path_; }
  // Takes effect at the next Open.
  void SetPath(std::string path) { path_ = std::move(path); }
  void SetPath(Folder folder, std::string path) {
    folder_ = std::move(folder);
    path_ = std::move(path);
  }

  // Opens the regular file for appending, creating it when missing; false
  // when it cannot be opened (then every Append is dropped until it is),
  // and OpenStatus() says why (SymbolicLink for a link at the name).
  [[nodiscard]] bool Open();
  [[nodiscard]] FileError OpenStatus() const { return openStatus_; }
  [[nodiscard]] int OpenError() const { return openError_; }
  void Close() { fd_.Reset(); }
  [[nodiscard]] bool IsOpen() const { return fd_.Valid(); }

  // Appends the bytes at the file's end, together; false when they could
  // not all be written, or the file is not open.
  [[nodiscard]] bool Append(std::string_view bytes);

  // When the file is larger than `limit` bytes, replaces it (ReplaceFile:
  // an exclusive temporary beside it, never a link; its mode, owner and
  // links kept) by its last `keep` bytes from the first line feed in them
  // on; true when it was cut. A file that cannot be read, locked or
  // replaced is left as it was.
  [[nodiscard]] bool CutBack(std::uintmax_t limit, std::uintmax_t keep);

 private:
  // The path names the open file still.
  [[nodiscard]] bool Current() const;

  Folder folder_;
  std::string path_;
  mode_t createMode_;
  Descriptor fd_;
  FileError openStatus_ = FileError::None;
  int openError_ = 0;
  bool lockStuck_ = false;  // the last append found the lock held past the wait
};

}  // namespace platform::file
