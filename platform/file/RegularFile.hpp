#pragma once
// Opening a file that must be a regular file, and reading one whole.
//
// Anything but a regular file is refused before it is opened: opening a
// device has effects of its own (a serial line raises its modem lines, a
// terminal may become the controlling one, a tape rewinds), and a FIFO put
// in a file's place would make the open wait for a writer that may never
// come. The open itself never waits (O_NONBLOCK), never takes a controlling
// terminal (O_NOCTTY) and is close-on-exec, and what was opened is checked
// again, so that nothing put in the file's place between the two looks is
// read or written. A symbolic link is followed (what counts is the file it
// names) unless the flags hold O_NOFOLLOW: then a link at the name is
// refused (SymbolicLink) and the file it names is never touched, as a file
// the program writes on its own must be.
//
// A name is taken in a Folder (Folder.hpp): the process's current folder
// unless one is given.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/file/Descriptor.hpp"
#include "platform/file/Folder.hpp"

namespace platform::file {

enum class FileError {
  None,
  NotFound,    // nothing at the path (or a folder of it is missing)
  NotRegular,  // a folder, FIFO, socket or device: never opened
  TooLarge,    // larger than the bound the reader gave
  SymbolicLink,  // a link at the name, and O_NOFOLLOW asked for none
  Failed,      // the system refused (see `error`: EACCES, EIO...)
};

struct [[nodiscard]] OpenedFile {
  Descriptor fd;
  FileError status = FileError::Failed;
  int error = 0;       // errno of the step that failed
  struct stat info {};  // of the opened file
  [[nodiscard]] bool Ok() const { return status == FileError::None; }
};

// Opens `path` with `flags` (O_RDONLY, O_WRONLY | O_APPEND, with or without
// O_CREAT...); `createMode` less the umask for a file O_CREAT makes. The
// descriptor is in blocking mode again once checked.
[[nodiscard]] OpenedFile OpenRegularFile(const std::string& path, int flags, mode_t createMode = 0666);
// The same for `name` in `folder` (an absolute name ignores the folder).
[[nodiscard]] OpenedFile OpenRegularFile(const Folder& folder, const std::string& name, int flags,
                                         mode_t createMode = 0666);

struct [[nodiscard]] WholeFile {
  std::string text;
  FileError status = FileError::Failed;
  int error = 0;
  [[nodiscard]] bool Ok() const { return status == FileError::None; }
};

// The bytes of the regular file at `path`, at most `maxBytes` of them: a
// larger file (or one that grows past the bound while it is read) gives
// TooLarge and no text, and is never read to its end.
[[nodiscard]] WholeFile ReadWholeFile(const std::string& path, std::size_t maxBytes);
[[nodiscard]] WholeFile ReadWholeFile(const Folder& folder, const std::string& name, std::size_t maxBytes);

// The same from an open descriptor, read from its start.
[[nodiscard]] WholeFile ReadWholeFile(int fd, std::size_t maxBytes);

}  // namespace platform::file
